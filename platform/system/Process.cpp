/*
 * Splits a command line into program and arguments and starts it detached through QProcess; both
 * entry points share that one path.
 */
#include "platform/system/Process.h"

#include <QProcess>
#include <QStringList>

std::uint32_t StartHiddenProcess(const std::string& commandLine) {
    // Quotes are not understood: a "b c" becomes three words, two of them holding a stray quote.
    QStringList words = QString::fromStdString(commandLine).split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return 0;
    QProcess process;
    process.setProgram(words.takeFirst());
    process.setArguments(words);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid) || pid <= 0)
        return 0;
    return static_cast<std::uint32_t>(pid);
}

std::uint32_t StartProcess(const std::string& commandLine, std::uint16_t) {
    return StartHiddenProcess(commandLine);
}
