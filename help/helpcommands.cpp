/*
 * Supplies the help menu's commands as a constant table and finds one by its entry name. Nothing
 * is opened or shown here: a row carries either a target or a box text, and the caller acts on
 * whichever is set.
 */
#include "help/helpcommands.h"

#include "buildsettings.h"

#include <QStringList>

namespace help {
namespace {

// Download-counter page: the installer's own address stands in the query
// unencoded, as the download site expects it.
#define KESMIRA_COUNTER(id, fileHost, port, path) \
    "http://" KESMIRA_DOWNLOAD_COUNTER_HOST "/softdown.php?id=" id "&url=http://" fileHost ":" port path

// No line break follows the last line; an empty string in the list gives a blank line.
QString lines(const QStringList &list)
{
    return list.join(QLatin1String("\r\n"));
}

// Both constants are copied into the table when commands() is first called. That call must not
// come from another source file's static initialisation, where they may not be constructed yet.
const QString kContact = QStringLiteral(KESMIRA_CONTACT_ADDRESS);
const QString kVersionTitle = QStringLiteral("KesmiraV" KESMIRA_VERSION);

}  // namespace

const std::vector<Command> &commands()
{
    // Built on the first call and constant from then on, so pointers into it stay valid until the
    // program exits. KESMIRA_COUNTER joins adjacent literals, which is why the port is given as
    // "8080" in quotes.
    static const std::vector<Command> table = {
        {"Realplayer8", QStringLiteral("http://" KESMIRA_REALONE_HOST "/soft/RealOnePlayer.exe"), {}, {}},
        {"MicMedia9", QStringLiteral(KESMIRA_COUNTER("6856", KESMIRA_DOWNLOAD_FILE_HOST_A, "8080", "/down/mpsetup_9x.exe")), {}, {}},
        {"divx4", QStringLiteral(KESMIRA_COUNTER("6856", KESMIRA_DOWNLOAD_FILE_HOST_A, "8080", "/down/mpsetup_9x.exe")), {}, {}},
        {"moviesdown01", QStringLiteral(KESMIRA_COUNTER("9541", KESMIRA_DOWNLOAD_FILE_HOST_B, "8081", "/down/NVTESetup.EXE")), {}, {}},
        {"moviesdown02", QStringLiteral(KESMIRA_COUNTER("14052", KESMIRA_DOWNLOAD_FILE_HOST_B, "8081", "/down/greedBT_v2.6.3_gb2312.exe")), {}, {}},
        {"moviesdown03", QStringLiteral(KESMIRA_COUNTER("5955", KESMIRA_DOWNLOAD_FILE_HOST_B, "8081", "/down/svcr10b31c.exe")), {}, {}},
        {"moviegongneng", {}, QStringLiteral("此功能开发中，预计在下个版本中使用！"), {}},
        {"wentibaogao02", QStringLiteral("mailto:" KESMIRA_REPORT_ADDRESS), {}, {}},
        {"wentibaogao03", QStringLiteral("mailto:" KESMIRA_CONTACT_ADDRESS), {}, {}},
        {"softshengming", {},
         lines({QStringLiteral("                    严正声明          "), QString(),
                QStringLiteral("本软件所包含的所有电影均来源自互联网，仅供个人观"),
                QStringLiteral("看；不得有意传播，如果您比较喜欢，请购买正版电影！"),
                QStringLiteral("同样，如果我们侵犯了您的权益，可以与我们联系，我"),
                QStringLiteral("们联系方式是：") + kContact}),
         kVersionTitle},
        {"about", {},
         lines({QStringLiteral("      KesmiraV" KESMIRA_VERSION "      "), QString(),
                QStringLiteral("       作者：Kesmira       "),
                QStringLiteral("     ") + kContact + QStringLiteral("     ")}),
         kVersionTitle},
    };
    return table;
}

// Compares the whole name, case included: "about" finds its row, "About" gives nullptr.
const Command *commandOf(const QString &entryName)
{
    for (const Command &command : commands()) {
        if (entryName == QLatin1String(command.entry))
            return &command;
    }
    return nullptr;
}

}  // namespace help
