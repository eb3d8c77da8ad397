#include "playlists/m3uplaylist.h"

#include "platform/console.h"

#include <QStringView>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <utility>

namespace playlists {
namespace {

using catalog::Detail;

struct ExtInf {
    QString title;
    QString group;
    QString details[catalog::kDetailCount];
    int line = 0;
};

// The attributes a list gives a stream, by their names in the list.
struct NamedDetail {
    QStringView name;
    Detail detail;
};
constexpr NamedDetail kAttributes[] = {
    {u"tvg-id", Detail::GuideId},   {u"tvg-name", Detail::GuideName},           {u"tvg-logo", Detail::Logo},
    {u"radio", Detail::Radio},      {u"catchup", Detail::Catchup},              {u"catchup-source", Detail::CatchupSource},
    {u"catchup-days", Detail::CatchupDays},
};

// Each `key="value"`, `key='value'` or `key=value` from `at` on, handed to
// `take`, up to the first comma outside quotes; the position after that
// comma, or -1 when there is none (or an unclosed quote swallows the rest).
template <typename Take>
qsizetype readAttributes(QStringView rest, qsizetype at, Take take)
{
    const qsizetype size = rest.size();
    while (at < size) {
        while (at < size && rest[at].isSpace())
            ++at;
        if (at >= size)
            break;
        if (rest[at] == u',')
            return at + 1;
        const qsizetype keyStart = at;
        while (at < size && rest[at] != u'=' && rest[at] != u',' && !rest[at].isSpace())
            ++at;
        const QStringView key = rest.mid(keyStart, at - keyStart);
        if (at >= size || rest[at] != u'=')
            continue;  // a bare word: nothing to keep
        ++at;
        QStringView value;
        if (at < size && (rest[at] == u'"' || rest[at] == u'\'')) {
            const qsizetype close = rest.indexOf(rest[at], at + 1);
            if (close < 0)
                return -1;
            value = rest.mid(at + 1, close - at - 1);
            at = close + 1;
        } else {
            const qsizetype valueStart = at;
            while (at < size && !rest[at].isSpace() && rest[at] != u',')
                ++at;
            value = rest.mid(valueStart, at - valueStart);
        }
        take(key, value.trimmed());
    }
    return -1;
}

// The attributes between the duration and the title; the title is what
// follows the first comma outside quotes.
bool parseExtInf(QStringView rest, ExtInf *info)
{
    qsizetype at = 0;
    // The duration: "-1", "0", "123.5".
    while (at < rest.size() && !rest[at].isSpace() && rest[at] != u',')
        ++at;
    const qsizetype title = readAttributes(rest, at, [info](QStringView key, QStringView value) {
        if (key.compare(u"group-title", Qt::CaseInsensitive) == 0) {
            info->group = value.toString();
            return;
        }
        for (const NamedDetail &attribute : kAttributes) {
            if (key.compare(attribute.name, Qt::CaseInsensitive) == 0)
                info->details[int(attribute.detail)] = value.toString();
        }
    });
    if (title < 0)
        return false;
    info->title = rest.mid(title).trimmed().toString();
    return true;
}

// "#EXTM3U x-tvg-url="a.xml.gz,b.xml"": the guide's addresses, as either
// name gives them.
void readHeader(QStringView rest, QStringList *guides)
{
    readAttributes(rest, 0, [guides](QStringView key, QStringView value) {
        if (key.compare(u"x-tvg-url", Qt::CaseInsensitive) != 0 && key.compare(u"url-tvg", Qt::CaseInsensitive) != 0)
            return;
        for (QStringView address : value.split(u',')) {
            const QString trimmed = address.trimmed().toString();
            if (!trimmed.isEmpty() && !guides->contains(trimmed))
                guides->append(trimmed);
        }
    });
}

bool startsWithTag(QStringView line, QStringView tag)
{
    return line.startsWith(tag, Qt::CaseInsensitive);
}

// A header's value as a list gives it, or none where it could end the
// header early or start another (a control character, %0D%0A decoded), or
// is longer than any server needs.
QString headerValue(const QString &value)
{
    constexpr qsizetype kMaxHeaderValue = 1024;
    const bool unsafe = std::any_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    return unsafe || value.size() > kMaxHeaderValue ? QString() : value;
}

// "#EXTVLCOPT:http-user-agent=…" and "…:http-referrer=…"; others (caching,
// a proxy) are the player's own business.
// What a player takes from the list for the next address.
struct Options {
    QString userAgent;
    QString referrer;
};

void readVlcOption(QStringView option, Options *options)
{
    const qsizetype equals = option.indexOf(u'=');
    if (equals <= 0)
        return;
    const QStringView key = option.left(equals).trimmed();
    const QString value = headerValue(option.mid(equals + 1).trimmed().toString());
    if (key.compare(u"http-user-agent", Qt::CaseInsensitive) == 0)
        options->userAgent = value;
    else if (key.compare(u"http-referrer", Qt::CaseInsensitive) == 0 || key.compare(u"http-referer", Qt::CaseInsensitive) == 0)
        options->referrer = value;
}

// An address with the headers its server wants after a '|', as Kodi writes
// them ("http://h/a.m3u8|User-Agent=Mozilla%2F5.0&Referer=http://h/"): the
// address alone, the User-Agent and Referer kept, other headers dropped.
QStringView cutHeaders(QStringView address, Options *options)
{
    const qsizetype bar = address.indexOf(u'|');
    if (bar <= 0 || !address.left(bar).contains(u"://"))
        return address;
    for (QStringView pair : address.mid(bar + 1).split(u'&')) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QStringView key = pair.left(equals).trimmed();
        const QString value = headerValue(QUrl::fromPercentEncoding(pair.mid(equals + 1).trimmed().toUtf8()));
        if (key.compare(u"User-Agent", Qt::CaseInsensitive) == 0)
            options->userAgent = value;
        else if (key.compare(u"Referer", Qt::CaseInsensitive) == 0 || key.compare(u"Referrer", Qt::CaseInsensitive) == 0)
            options->referrer = value;
    }
    return address.left(bar).trimmed();
}

}  // namespace

Playlist readM3u(const QString &text)
{
    Playlist playlist;
    std::optional<ExtInf> pending;
    Options options;  // for the next address
    QString groupFromExtGrp;
    int lineNumber = 0;

    const auto noAddressAfter = [&playlist](const ExtInf &info) {
        playlist.problems.push_back({Problem::Kind::InfoWithoutAddress, info.line});
    };

    QStringView rest(text);
    if (rest.startsWith(u'\xFEFF'))
        rest = rest.mid(1);
    while (!rest.isEmpty()) {
        // LF, CRLF or CR ends a line.
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != u'\n' && rest[end] != u'\r')
            ++end;
        const QStringView line = rest.left(end).trimmed();
        const bool crlf = end + 1 < rest.size() && rest[end] == u'\r' && rest[end + 1] == u'\n';
        rest = rest.mid(std::min(rest.size(), end + (crlf ? 2 : 1)));
        ++lineNumber;

        if (line.isEmpty())
            continue;
        if (startsWithTag(line, u"#EXTINF:")) {
            if (pending)
                noAddressAfter(*pending);
            ExtInf info;
            info.line = lineNumber;
            if (!parseExtInf(line.mid(8), &info))
                playlist.problems.push_back({Problem::Kind::InfoWithoutTitle, lineNumber});
            pending = std::move(info);
            continue;
        }
        if (startsWithTag(line, u"#EXTM3U")) {
            readHeader(line.mid(7), &playlist.guideAddresses);
            continue;
        }
        if (startsWithTag(line, u"#EXTVLCOPT:")) {
            readVlcOption(line.mid(11), &options);
            continue;
        }
        if (startsWithTag(line, u"#EXTGRP:")) {
            groupFromExtGrp = line.mid(8).trimmed().toString();
            continue;
        }
        if (line.startsWith(u'#'))
            continue;

        Item item;
        // A quote left around an address (a list written by hand, or cut
        // from a web page) is no part of it.
        QStringView target = line;
        while (!target.isEmpty() && (target.front() == u'"' || target.front() == u'\''))
            target = target.mid(1).trimmed();
        while (!target.isEmpty() && (target.back() == u'"' || target.back() == u'\''))
            target.chop(1);
        if (target.trimmed().isEmpty())
            continue;  // quotes alone name nothing
        item.target = cutHeaders(target.trimmed(), &options).toString();
        item.line = lineNumber;
        item.group = groupFromExtGrp;
        QString noDetails[catalog::kDetailCount];
        QString (&details)[catalog::kDetailCount] = pending ? pending->details : noDetails;
        if (pending) {
            item.title = pending->title.isEmpty() ? details[int(Detail::GuideName)] : pending->title;
            if (!pending->group.isEmpty())
                item.group = pending->group;
        }
        details[int(Detail::UserAgent)] = std::exchange(options.userAgent, {});
        details[int(Detail::Referrer)] = std::exchange(options.referrer, {});
        item.details = catalog::StreamDetails::of(details);
        pending.reset();
        playlist.items.push_back(std::move(item));
    }
    if (pending)
        noAddressAfter(*pending);
    return playlist;
}

QByteArray writeM3u(const std::vector<WrittenItem> &items, const QStringList &guideAddresses)
{
    using platform::printable;
    // Attribute values are quoted; a caption's own quote would end one
    // early, and a line break would start a line of its own.
    const auto attribute = [](QStringView value) { return printable(value.toString()).replace(QLatin1Char('"'), QLatin1Char('\'')); };
    QByteArray m3u = "#EXTM3U";
    if (!guideAddresses.isEmpty())
        m3u += " x-tvg-url=\"" + attribute(guideAddresses.join(QLatin1Char(','))).toUtf8() + '"';
    m3u += '\n';
    for (const WrittenItem &item : items) {
        QString info = QStringLiteral("#EXTINF:-1");
        for (const NamedDetail &named : kAttributes) {
            if (const QStringView value = item.details[named.detail]; !value.isEmpty())
                info += QStringLiteral(" %1=\"%2\"").arg(named.name, attribute(value));
        }
        info += QStringLiteral(" group-title=\"%1\",%2\n").arg(attribute(item.group), printable(item.title));
        m3u += info.toUtf8();
        if (const QStringView agent = item.details[Detail::UserAgent]; !agent.isEmpty())
            m3u += "#EXTVLCOPT:http-user-agent=" + printable(agent.toString()).toUtf8() + '\n';
        if (const QStringView referrer = item.details[Detail::Referrer]; !referrer.isEmpty())
            m3u += "#EXTVLCOPT:http-referrer=" + printable(referrer.toString()).toUtf8() + '\n';
        m3u += (item.isFile() ? item.file : item.address.toUtf8()) + '\n';
    }
    return m3u;
}

}  // namespace playlists
