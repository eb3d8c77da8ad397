// Feeds server answers to the update file reader and to the judgement of
// what an answer is. An input is one status byte, a Content-Type up to the
// first NUL, then the body.
#include "update/updatefiles.h"

#include <QByteArrayView>

#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace {

constexpr int kStatuses[] = {200, 200, 200, 200, 204, 206, 302, 304, 404, 500};

void require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int status = kStatuses[data[0] % std::size(kStatuses)];
    const QByteArrayView rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype typeEnd = rest.indexOf('\0');
    const QByteArrayView contentType = typeEnd < 0 ? QByteArrayView() : rest.first(typeEnd);
    const QByteArrayView body = typeEnd < 0 ? rest : rest.sliced(typeEnd + 1);

    const update::FetchedFile judged = update::judgeFetchedFile(status, contentType, body);
    if (judged == update::FetchedFile::Valid)
        require(status == 200 && !body.isEmpty());
    if (status == 200 && body.isEmpty())
        require(judged == update::FetchedFile::NoContent);

    // Lines never hold a line end, and there is at most one more line than
    // there are CRs.
    const QStringList lines = update::readGbkLines(body.toByteArray());
    require(lines.size() <= body.count('\r') + 1);
    for (const QString &line : lines)
        require(!line.contains(QLatin1Char('\r')));
    return 0;
}
