/*
 * One external program is run to its end or its time limit, and the outcome is packed into a
 * ProgramResult. Describe turns that result into text, testing the earliest failure first because
 * later fields keep their defaults when the start failed.
 */
#include "platform/media/RunProgram.h"

#include <QProcess>

namespace plat {

QString ProgramResult::Describe(const QString &program) const
{
    if (!started)
        return QStringLiteral("The program %1 could not be started. Is it installed?").arg(program);
    if (timedOut)
        return QStringLiteral("The program %1 did not finish in time and was stopped.").arg(program);
    QString text = QStringLiteral("The program %1 failed (exit code %2).").arg(program).arg(exitCode);
    const QString last = errorOutput.trimmed();
    // The tail is kept because programs usually print the cause of a failure last.
    if (!last.isEmpty())
        text += QStringLiteral("\n\n") + last.right(1500);
    return text;
}

ProgramResult RunProgram(const QString &program, const QStringList &arguments, int timeoutMs)
{
    ProgramResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // With no input to wait for, a program that asks a question reads end of file instead of
    // hanging.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(10000))
        return result;
    result.started = true;
    if (!process.waitForFinished(timeoutMs)) {
        result.timedOut = true;
        process.kill();
        // Waits for the killed process to end, so that its last error output can be read below.
        process.waitForFinished(5000);
    }
    result.errorOutput = QString::fromLocal8Bit(process.readAllStandardError()).right(4000);
    // A crashed or killed program has no usable exit code and gets -1, which cannot pass for
    // success.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

} // namespace plat
