#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Running a program to its end and keeping what it said: the one way the
// tests do it. Header only.
namespace support {

struct ProcessRun {
    bool started = false;
    int exitCode = -1;  // -1 when it crashed or did not end in time
    QByteArray out;     // standard output, or both channels when merged
    QByteArray err;

    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
};

// Waits for a started process to end (killing it after `timeoutMs`) and
// collects its output.
inline ProcessRun finishProcess(QProcess &process, int timeoutMs = 60000)
{
    ProcessRun run;
    run.started = process.state() != QProcess::NotRunning || process.error() != QProcess::FailedToStart;
    if (!run.started)
        return run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

struct RunOptions {
    bool mergeChannels = false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    int timeoutMs = 60000;
};

// Runs `program` to its end.
inline ProcessRun runProcess(const QString &program, const QStringList &arguments, const RunOptions &options = {})
{
    QProcess process;
    process.setProcessEnvironment(options.environment);
    if (options.mergeChannels)
        process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForStarted();
    return finishProcess(process, options.timeoutMs);
}

}  // namespace support
