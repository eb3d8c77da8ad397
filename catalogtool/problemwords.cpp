/*
 * Turns the problem records of the catalog and of the user lists into English phrases. For a list
 * problem, problemText() takes the reason from listText() and puts the line number in front;
 * listText() in turn calls problemText() for the first skipped entry when no entry was usable. For
 * a catalog problem, the path and the cause are worked out first and then set into one sentence. A
 * value that no case handles gives an empty string.
 */
#include "catalogtool/problemwords.h"

#include "platform/console.h"
#include "playlists/problemwords.h"

namespace catalogtool {
namespace {

QString causeText(catalog::Problem::Cause cause)
{
    using Cause = catalog::Problem::Cause;
    switch (cause) {
    case Cause::Damaged:
        return QStringLiteral("it is damaged");
    case Cause::Unreadable:
        return QStringLiteral("it cannot be read");
    case Cause::Newer:
        return QStringLiteral("it comes from a later version of Kesmira");
    case Cause::NotAFile:
        return QStringLiteral("it is not a regular file");
    case Cause::NoFolder:
        return QStringLiteral("its folder cannot be made");
    // problemText() words a failed write itself, from the problem's detail, so nothing is returned
    // for it here.
    case Cause::WriteFailed:
    case Cause::None:
        break;
    }
    return {};
}

QString moduleFaultText(const net::ModuleProblem &problem)
{
    switch (problem.fault) {
    case net::ModuleProblem::Fault::Missing:
        return QStringLiteral("no such file");
    case net::ModuleProblem::Fault::NotLoaded:
        // The loader's own message is passed on unchanged; it ends up after the module's path in
        // the HttpModule phrase.
        return problem.loaderError;
    case net::ModuleProblem::Fault::Foreign:
        return QStringLiteral("not the HTTP module of this program");
    }
    return {};
}

QString listText(const userlists::ListProblem &problem, const std::vector<userlists::ListProblem> &skipped)
{
    using Kind = userlists::ListProblem::Kind;
    switch (problem.kind) {
    case Kind::NameMissing:
        return QStringLiteral("a list needs a name");
    case Kind::NameTooLong:
        return QStringLiteral("a list's name has at most %1 characters").arg(problem.number);
    case Kind::NameControl:
        return QStringLiteral("a list's name may not hold control characters");
    case Kind::NameBlank:
        return QStringLiteral("a list's name may not start or end with a blank");
    case Kind::NameTaken:
        return QStringLiteral("a list named \"%1\" exists already").arg(problem.detail);
    case Kind::NoSuchList:
        return QStringLiteral("there is no list named \"%1\"").arg(problem.detail);
    case Kind::NotFetchable:
        return QStringLiteral("only http and https addresses can be fetched");
    case Kind::NoSuchFile:
        return QStringLiteral("there is no such file");
    case Kind::FileGone:
        return QStringLiteral("its file is gone");
    case Kind::FileUnreadable:
        return problem.detail;
    case Kind::HttpStatus:
        return QStringLiteral("the server answered %1").arg(problem.number);
    case Kind::HostNotFound:
        return QStringLiteral("the server's name was not found");
    case Kind::Refused:
        return QStringLiteral("the server refused the connection");
    case Kind::ConnectionFailed:
        return QStringLiteral("the connection failed");
    case Kind::TimedOut:
        return QStringLiteral("no complete answer within %1 s").arg(problem.number);
    case Kind::CutShort:
        return QStringLiteral("the answer was cut short");
    case Kind::TwoLengths:
        return QStringLiteral("the server announced two different lengths");
    case Kind::TooManyRedirects:
        return QStringLiteral("redirected too often");
    case Kind::InsecureRedirect:
        return QStringLiteral("redirected from https to plain http, which is refused");
    case Kind::HttpModule:
        // Both values go in with a single arg() call, so a "%2" inside the path stays as it is;
        // with chained calls the second one would replace it.
        return QStringLiteral("the program's HTTP module is unusable: %1: %2").arg(problem.module.path, moduleFaultText(problem.module));
    case Kind::TransferFailed:
        return QStringLiteral("the transfer failed");
    case Kind::Empty:
        return QStringLiteral("it is empty");
    case Kind::TooLarge:
        // The shift turns bytes into whole MiB, rounding down: 8388608 gives 8, and a limit of 1.5
        // MiB would read as 1.
        return QStringLiteral("it is too large (more than %1 MiB)").arg(problem.number >> 20);
    case Kind::Binary:
        return QStringLiteral("it is a binary file, not a playlist");
    case Kind::WebPage:
        return QStringLiteral("it is a web page (HTML), not a playlist");
    case Kind::NoFormat:
        return QStringLiteral("it is not a playlist (M3U, XSPF, PLS or ASX)");
    case Kind::Unusable:
        // Without a reader problem the phrase ends after the colon, and nothing is dereferenced.
        return QStringLiteral("it is not a usable playlist: ")
               + (problem.reader ? playlists::englishTextWithLine(*problem.reader) : QString());
    case Kind::LinesNotEntries:
        return QStringLiteral("it does not read as a playlist: %1 of its %2 lines name nothing to open")
            .arg(problem.number)
            .arg(problem.total);
    case Kind::NoEntries:
        return QStringLiteral("it holds no entries");
    case Kind::NoneUsable:
        return QStringLiteral("none of its %1 entries can be opened (%2)")
            .arg(problem.total)
            .arg(skipped.empty() ? QString() : problemText(skipped.front()));
    case Kind::Shrank:
        // `number` is the new count and `total` the old one: 3 and 40 give "it now has 3 entries
        // where it had 40".
        return QStringLiteral("it now has %1 entries where it had %2 (refresh --force takes it so)").arg(problem.number).arg(problem.total);
    case Kind::NotKept:
        return QStringLiteral("it could not be kept: ") + problem.detail;
    // For these two the detail is the whole phrase, so it has to make sense alone.
    case Kind::NotRemoved:
    case Kind::NotWritten:
        return problem.detail;
    case Kind::FromReader:
        return problem.reader ? playlists::englishText(*problem.reader) : QString();
    case Kind::NoAddress:
        return QStringLiteral("no address");
    case Kind::DashAddress:
        return QStringLiteral("an address starting with '-' is refused");
    case Kind::ControlInAddress:
        return QStringLiteral("an address holding a control character is refused");
    case Kind::SchemeWithoutAddress:
        return QStringLiteral("'%1:' without an address after '//'").arg(problem.detail);
    case Kind::FileFromAddress:
        return QStringLiteral("a list from an address may not name files on this computer");
    case Kind::BadFileAddress:
        return QStringLiteral("an unusable file: address");
    case Kind::NotAStreamScheme:
        return QStringLiteral("'%1:' is not a stream a player opens").arg(problem.detail);
    case Kind::WindowsPath:
        return QStringLiteral("a Windows path");
    case Kind::NotAStream:
        return QStringLiteral("'%1' does not name a stream").arg(problem.detail);
    case Kind::NotMedia:
        return QStringLiteral("'%1' is not a media or playlist file").arg(problem.detail);
    case Kind::AddressTooLong:
        return QStringLiteral("an address longer than %1 bytes is refused").arg(problem.number);
    case Kind::PastEntryCap:
        // Here `total` counts the entries left out, not all of them: 5000 and 20 read "at most
        // 5000 entries; the 20 from here on were left out".
        return QStringLiteral("a list holds at most %1 entries; the %2 from here on were left out").arg(problem.number).arg(problem.total);
    }
    return {};
}

}  // namespace

QString problemText(const userlists::ListProblem &problem, const std::vector<userlists::ListProblem> &skipped)
{
    const QString text = listText(problem, skipped);
    // A line of 0 or less means the problem belongs to no line, and the prefix is dropped. The
    // text is filled in last, so percent signs in it are not taken for place markers.
    return problem.line > 0 ? QStringLiteral("line %1: %2").arg(problem.line).arg(text) : text;
}

QString problemText(const catalog::Problem &problem)
{
    using Kind = catalog::Problem::Kind;
    const QString path = platform::printable(problem.path);
    // A failed write is explained by its recorded detail, which is made printable like the path;
    // the other causes have fixed words.
    const QString cause = problem.cause == catalog::Problem::Cause::WriteFailed ? platform::printable(problem.detail)
                                                                                : causeText(problem.cause);
    switch (problem.kind) {
    case Kind::ListSetAside:
        return QStringLiteral("a kept list could not be read and was set aside as %1").arg(path);
    case Kind::ListsUnreadable:
        return QStringLiteral("the lists' folder %1 cannot be read: no list is shown").arg(path);
    case Kind::HabitsSetAside:
        // The cause comes first and the path second here, the reverse of the two cases below, so
        // the arguments are swapped as well.
        return QStringLiteral("the favourites and recent opens could not be used (%1) and were set aside as %2; "
                              "they start empty")
            .arg(cause, path);
    case Kind::HabitsLeftAlone:
        return QStringLiteral("the favourites and recent opens in %1 cannot be used (%2); changes are not kept")
            .arg(path, cause);
    case Kind::HabitsNotKept:
        return QStringLiteral("the favourites and recent opens cannot be written to %1 (%2)").arg(path, cause);
    }
    return {};
}

}  // namespace catalogtool
