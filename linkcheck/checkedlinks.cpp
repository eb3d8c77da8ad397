/*
 * Reduces the results of a link check to one state per target and keeps them as a JSON file in the
 * user's cache. Saving goes from the results through serialized() to the file; loading reads the
 * file with a size limit and passes its bytes to deserialized(). Both sides share the format
 * number and the table of state words. Reading is all or nothing: one unusable target makes the
 * whole file count as absent.
 */
#include "linkcheck/checkedlinks.h"

#include "catalog/streamaddress.h"
#include "platform/regularfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace linkcheck {
namespace {

// The format's name and number, the file's first member.
const QLatin1String kFormatKey("kesmiraLinkCheck");
// Files with another number are refused whole, so a change of layout that old readers would
// misread needs a new number.
constexpr int kFormat = 1;

struct StateWord {
    LinkState state;
    QLatin1String word;
};
// Each LinkState needs a row: wordOf() falls back to the first one, so a state left out would be
// saved as "working".
constexpr StateWord kStateWords[] = {
    {LinkState::Working, QLatin1String("working")},
    {LinkState::Unconfirmed, QLatin1String("unconfirmed")},
    {LinkState::Dead, QLatin1String("dead")},
    {LinkState::NotChecked, QLatin1String("not checked")},
};

QLatin1String wordOf(LinkState state)
{
    for (const StateWord &known : kStateWords) {
        if (known.state == state)
            return known.word;
    }
    return kStateWords[0].word;
}

std::optional<LinkState> stateNamed(const QString &word)
{
    for (const StateWord &known : kStateWords) {
        if (word == known.word)
            return known.state;
    }
    return std::nullopt;
}

}  // namespace

LinkState stateOf(const ProbeResult &result)
{
    // Tested before reachable(), so that a target no probe could ask is never reported as Dead.
    if (result.outcome == Outcome::NotChecked)
        return LinkState::NotChecked;
    if (!result.reachable())
        return LinkState::Dead;
    return result.confirmed ? LinkState::Working : LinkState::Unconfirmed;
}

QString checkedLinksFile()
{
    // The generic cache location has no application name in it, so programs with different names
    // still share this one file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1String("/kesmira/links.json");
}

QString targetKey(const QString &address, const QByteArray &file)
{
    // A file path wins over the address. Slashes stay readable and other special bytes are
    // escaped: "/a b" becomes "file:/a%20b". Working on bytes keeps paths that are not valid UTF-8
    // distinct.
    if (!file.isEmpty())
        return QLatin1String("file:") + QString::fromLatin1(file.toPercentEncoding("/"));
    return catalog::maskedPassword(address);
}

QString targetKey(const CheckTarget &target)
{
    return targetKey(target.address, target.file);
}

CheckedLinks checkedLinksOf(const std::vector<CheckResult> &results, const QDateTime &checked)
{
    CheckedLinks links{checked, {}};
    links.targets.reserve(results.size());
    for (const CheckResult &result : results)
        links.targets.push_back({targetKey(result.target), stateOf(result.result), result.target.entries});
    return links;
}

// Writes the same key, state and entries that checkedLinksOf() builds in memory; the two must
// change together, or a reloaded check would differ from the one just finished.
QByteArray serialized(const std::vector<CheckResult> &results, const QDateTime &checked)
{
    QJsonArray targets;
    for (const CheckResult &result : results) {
        targets.append(QJsonObject{
            {QStringLiteral("target"), targetKey(result.target)},
            {QStringLiteral("state"), wordOf(stateOf(result.result))},
            {QStringLiteral("entries"), QJsonArray::fromStringList(result.target.entries)},
        });
    }
    const QJsonObject file{
        {kFormatKey, kFormat},
        {QStringLiteral("checked"), checked.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("targets"), targets},
    };
    return QJsonDocument(file).toJson(QJsonDocument::Compact);
}

std::optional<CheckedLinks> deserialized(const QByteArray &bytes)
{
    const QJsonObject file = QJsonDocument::fromJson(bytes).object();
    // Malformed JSON needs no test of its own: it gives an empty object, whose missing format
    // number reads as 0 and not 1.
    if (file.value(kFormatKey).toInt() != kFormat)
        return std::nullopt;
    CheckedLinks links;
    links.checked = QDateTime::fromString(file.value(QLatin1String("checked")).toString(), Qt::ISODateWithMs);
    if (!links.checked.isValid())
        return std::nullopt;
    // A missing list reads as an empty one, so such a file is accepted as a check without targets.
    const QJsonArray targets = file.value(QLatin1String("targets")).toArray();
    links.targets.reserve(size_t(targets.size()));
    for (const QJsonValue &value : targets) {
        const QJsonObject target = value.toObject();
        const std::optional<LinkState> state = stateNamed(target.value(QLatin1String("state")).toString());
        const QString key = target.value(QLatin1String("target")).toString();
        // An unknown state word or an empty key rejects the file, not just this target.
        if (!state || key.isEmpty())
            return std::nullopt;
        QStringList entries;
        for (const QJsonValue &entry : target.value(QLatin1String("entries")).toArray())
            entries << entry.toString();
        links.targets.push_back({key, *state, entries});
    }
    return links;
}

QString saveCheckedLinks(const std::vector<CheckResult> &results, const QDateTime &checked)
{
    return platform::writeUserFile(checkedLinksFile(), serialized(results, checked));
}

std::optional<CheckedLinks> loadCheckedLinks()
{
    // The path is converted to the bytes the file system uses before it is opened.
    const platform::FileContent content = platform::readRegularFile(QFile::encodeName(checkedLinksFile()), kMaxCheckedLinksBytes);
    if (!content.ok())
        return std::nullopt;
    return deserialized(content.bytes);
}

}  // namespace linkcheck
