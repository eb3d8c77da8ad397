// Feeds the reader of the kept lists with files whose digest holds, as a
// hand or another program could write them: the body is what it reads.
// What it takes is written again and read back the same.
#include "tests/fuzz/require.h"
#include "userlists/liststore.h"

#include <QCryptographicHash>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray file = body + QCryptographicHash::hash(body, QCryptographicHash::Sha1);
    userlists::UserList list;
    QString problem;
    if (!userlists::store::deserialized(file, &list, &problem)) {
        require(!problem.isEmpty());
        return 0;
    }
    userlists::UserList again;
    require(userlists::store::deserialized(userlists::store::serialized(list), &again, &problem));
    require(again.name == list.name && again.entryCount() == list.entryCount());
    return 0;
}
