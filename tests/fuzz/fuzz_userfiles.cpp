// Feeds the readers of the small files a user keeps, and of what another
// start asks of the launcher: one byte picks which, then the bytes. What
// is taken is written again and read back the same.
#include "favourites/habitsfile.h"
#include "instance/request.h"
#include "linkcheck/checkedlinks.h"
#include "tests/fuzz/require.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        if (const favourites::ParsedHabits parsed = favourites::parseHabits(bytes); parsed.data) {
            const favourites::ParsedHabits again = favourites::parseHabits(favourites::habitsToJson(*parsed.data));
            require(again.data && again.data->favourites == parsed.data->favourites
                    && again.data->recent.size() == parsed.data->recent.size());
        }
        break;
    case 1:
        linkcheck::deserialized(bytes);
        break;
    case 2:
        if (const std::optional<instance::Request> request = instance::requestFrom(bytes)) {
            require(request->hints.startupId.size() <= instance::kMaxHintBytes
                    && request->hints.activationToken.size() <= instance::kMaxHintBytes);
            const std::optional<instance::Request> again = instance::requestFrom(instance::serialized(*request));
            require(again && again->argument == request->argument && again->hints.startupId == request->hints.startupId);
        }
        break;
    }
    return 0;
}
