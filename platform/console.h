#pragma once

#include <QByteArray>
#include <QString>

// Standard output and error as the command-line programs write them: text in
// the locale's character set, every write checked.
namespace platform {

// Text as it may be shown in a terminal report: control characters (C0,
// DEL, C1, ESC), format characters such as the bidirectional overrides and
// line separators each become '?', so that a name or an address from a file
// can neither start a line of its own nor reorder or colour what follows.
QString printable(const QString &text);

// Arguments as the program received them: every byte from 0x80 up stands for
// itself as a private-use character, so the bytes a user typed come back
// exactly, whatever the locale, while options (plain ASCII) parse as text.
QString argumentFromBytes(const QByteArray &bytes);
QByteArray argumentBytes(const QString &argument);
// An argument as text: its bytes in the locale's character set (a list's
// name, an address).
QString argumentText(const QString &argument);
// An argument as the user sees it, for a message.
QString shownArgument(const QString &argument);

// Every write to standard output is checked: a full disk, or a reader gone
// while SIGPIPE is ignored, is a failure. With SIGPIPE at its default a gone
// reader ends the program quietly, as it ends every other filter.
class Console {
public:
    // `program` names the program in its own messages.
    explicit Console(QString program) : m_program(std::move(program)) {}

    // Text goes out in the locale's character set; bytes as they are.
    void out(const QString &text);
    void outBytes(const QByteArray &bytes);
    void err(const QString &text);

    // Flushes and closes standard output; false when anything written to it
    // was lost, after saying so in one line on standard error.
    bool finish();

private:
    QString m_program;
    int m_outError = 0;  // errno of the first failed write to standard output
};

}  // namespace platform
