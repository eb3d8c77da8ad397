// Feeds the import with lists from anywhere: one byte picks where the list
// came from (a file or an address, and its name), then the content. What is
// kept opens something, and is kept and read back whole.
#include "tests/fuzz/require.h"
#include "userlists/listimport.h"
#include "userlists/liststore.h"

#include <cstdint>
#include <iterator>

namespace {

const userlists::ListSource kSources[] = {
    {QStringLiteral("/home/user/tv.m3u"), false},  {QStringLiteral("/home/user/radio.pls"), false},
    {QStringLiteral("/home/user/list.xspf"), false}, {QStringLiteral("http://h.example/live.m3u8"), true},
    {QStringLiteral("https://h.example/get.php?type=m3u"), true, "text/html"},
};

bool opensSomething(const catalog::Entry &entry)
{
    if (entry.action == catalog::ActionKind::Sources)
        return entry.children.size() >= 2 && std::all_of(entry.children.begin(), entry.children.end(), opensSomething);
    return (entry.action == catalog::ActionKind::Stream || entry.action == catalog::ActionKind::LocalFile)
           && !entry.target.isEmpty() && entry.children.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const userlists::ListSource &source = kSources[data[0] % std::size(kSources)];
    const QByteArray content(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const userlists::ImportResult result = userlists::importPlaylist(content, source, QStringLiteral("fuzz"));
    if (!result.ok())
        return 0;
    require(!result.list.root.children.empty() && result.list.entryCount() <= userlists::kMaxEntries);
    for (const catalog::Entry &child : result.list.root.children) {
        if (userlists::isGroup(child))
            require(!child.children.empty() && std::all_of(child.children.begin(), child.children.end(), opensSomething));
        else
            require(opensSomething(child));
    }
    userlists::UserList back;
    QString problem;
    require(userlists::store::deserialized(userlists::store::serialized(result.list), &back, &problem));
    require(back.entryCount() == result.list.entryCount());
    return 0;
}
