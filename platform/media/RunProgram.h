#pragma once
// External programs (ffmpeg, lame): started with an argument list, never through a shell, with a
// bounded run time; what they wrote to their error output is kept for the message the user sees.
// Blocking: call it off the window's thread.
#include <QString>
#include <QStringList>

namespace plat {

struct ProgramResult {
    bool started = false;  // false: the program is not installed or cannot run
    bool timedOut = false; // killed after the time limit
    int exitCode = -1;
    QString errorOutput;   // the last 4000 characters of its standard error

    bool Succeeded() const { return started && !timedOut && exitCode == 0; }
    // A message for the user: what failed and the program's own last words.
    QString Describe(const QString &program) const;
};

ProgramResult RunProgram(const QString &program, const QStringList &arguments, int timeoutMs);

} // namespace plat
