/*
 * Turns a Problem into an English phrase and puts the line number before it when there is one. The
 * phrase is picked by kind, and the problem's detail, number or expected name is filled in where
 * the wording has a place for it.
 */
#include "playlists/problemwords.h"

namespace playlists {

QString englishText(const Problem &problem)
{
    using Kind = Problem::Kind;
    // With no default label, a compiler that checks enum switches can point out a Kind added
    // without words; such a kind gives the empty string at the end.
    switch (problem.kind) {
    case Kind::InfoWithoutAddress:
        return QStringLiteral("#EXTINF with no address after it");
    case Kind::InfoWithoutTitle:
        return QStringLiteral("#EXTINF has no title after a comma");
    case Kind::NotKeyValue:
        return QStringLiteral("not a KEY=value line");
    case Kind::UnknownKey:
        return QStringLiteral("unknown key '%1'").arg(problem.detail);
    case Kind::TitleWithoutFile:
        // Both places take the one number: 7 gives "Title7 has no File7".
        return QStringLiteral("Title%1 has no File%1").arg(problem.number);
    case Kind::TrackWithoutLocation:
        return QStringLiteral("a track without a <location>");
    case Kind::NotUtf8:
        return QStringLiteral("bytes that are not UTF-8 were replaced");
    case Kind::NoFormat:
        return QStringLiteral("not a playlist (M3U, XSPF, PLS or ASX)");
    case Kind::WrongRoot:
        // The two-argument arg() fills both places in one pass, so what goes in for %1 is not
        // itself searched for places.
        return QStringLiteral("the root element is <%1>, not <%2>").arg(problem.detail, problem.expected);
    case Kind::NoRoot:
        return QStringLiteral("no <%1> element").arg(problem.expected);
    case Kind::NoReference:
        return QStringLiteral("no <REF> inside");
    case Kind::NoPlaylistSection:
        return QStringLiteral("no [playlist] section");
    case Kind::DocumentType:
        return QStringLiteral("a document type declaration, which playlists do not need, is refused");
    case Kind::TooDeep:
        return QStringLiteral("elements nested more than %1 deep").arg(problem.number);
    case Kind::XmlError:
        return problem.detail;
    }
    return {};
}

QString englishTextWithLine(const Problem &problem)
{
    // The line is filled in first, so a "%1" within the problem's own text, such as an unknown
    // key, stays as it is.
    return problem.line > 0 ? QStringLiteral("line %1: %2").arg(problem.line).arg(englishText(problem))
                            : englishText(problem);
}

}  // namespace playlists
