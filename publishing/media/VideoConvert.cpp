/*
 * Turns a recording into an MP4 by running ffmpeg and checking what it left behind. SaveVideoAs
 * calls ConvertToMp4, which writes beside the recording, then copies the result to its destination
 * and removes the intermediate file. Failures come back as text in the result.
 */
#include "publishing/media/VideoConvert.h"

#include "platform/media/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TVideoConversion ConvertToMp4(const QString &recording, int frameRate, int width, int height, const QString &title,
                              int timeoutMs)
{
    TVideoConversion result;
    const QFileInfo info(recording);
    if (!info.exists()) {
        result.error = QStringLiteral("No file is recorded");
        return result;
    }
    // Beside the recording, under a name of its own (the recording may itself be an .mp4).
    result.output = info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral("-converted.mp4");
    // Each item reaches ffmpeg as one argument, so blanks or quotes in a path or title need no
    // escaping. Clearing the lowest bit makes sizes even: 321 becomes 320. With -y an earlier
    // converted file is overwritten without a question, and -nostdin keeps ffmpeg from waiting for
    // input.
    const QStringList arguments = {
        QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-hide_banner"),
        QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-i"), info.absoluteFilePath(),
        // Deinterlaced and scaled; even sizes, as H.264 in 4:2:0 needs them.
        QStringLiteral("-vf"), QStringLiteral("yadif,scale=%1:%2").arg(width & ~1).arg(height & ~1),
        QStringLiteral("-r"), QString::number(frameRate),
        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
        QStringLiteral("-b:v"), QStringLiteral("360k"),
        QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("56k"),
        QStringLiteral("-ar"), QStringLiteral("22050"), QStringLiteral("-ac"), QStringLiteral("1"),
        QStringLiteral("-movflags"), QStringLiteral("+faststart"),
        QStringLiteral("-metadata"), QStringLiteral("title=") + title,
        QStringLiteral("-f"), QStringLiteral("mp4"), result.output};
    const plat::ProgramResult run = plat::RunProgram(QStringLiteral("ffmpeg"), arguments, timeoutMs);
    // A successful run is not enough: a missing or empty output has size 0 and counts as a failure
    // too.
    if (!run.Succeeded() || !QFileInfo(result.output).size()) {
        result.error = QStringLiteral("No file is recorded\n\n") + run.Describe(QStringLiteral("ffmpeg"));
        return result;
    }
    result.ok = true;
    return result;
}

TVideoSave SaveVideoAs(const QString &recording, const QString &destination, const QString &title)
{
    TVideoSave save;
    // 25 pictures a second at 320 x 240, with the default limit of ten minutes.
    const TVideoConversion converted = ConvertToMp4(recording, 25, 320, 240, title.trimmed());
    if (!converted.ok) {
        save.error = converted.error;
        return save;
    }
    QDir().mkpath(QFileInfo(destination).absolutePath());
    // QFile::copy does not overwrite, so an existing file has to go first.
    QFile::remove(destination);
    if (!QFile::copy(converted.output, destination)) {
        save.error = QStringLiteral("The video could not be copied to %1.").arg(destination);
        return save;
    }
    QFile::remove(converted.output);
    save.ok = true;
    return save;
}
