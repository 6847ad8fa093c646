#pragma once
// Sound made by the tests themselves: MP3 tones from Debian's ffmpeg, and the strongest
// frequency of an MP3 file decoded again.
#include "platform/media/Mp3Codec.h"
#include "platform/media/Spectrum.h"

#include <QFile>
#include <QProcess>
#include <QString>

namespace mediatest {

// An MP3 of a sine tone made by ffmpeg (libmp3lame); empty when ffmpeg fails.
inline QByteArray MakeToneMp3(const QString &file, int frequency, double seconds, int rate = 44100)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=%1:duration=%2:sample_rate=%3").arg(frequency).arg(seconds).arg(rate),
                  QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("128k"), file});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    QFile mp3(file);
    return mp3.open(QIODevice::ReadOnly) ? mp3.readAll() : QByteArray();
}

// The strongest frequency of an MP3 file's sound (0 when it cannot be decoded); rate: its own.
inline double PeakOfMp3(const QString &file, int *rate = nullptr, double *seconds = nullptr)
{
    QVector<int16_t> samples;
    int r = 0;
    if (!plat::Mp3Decoder::DecodeFile(file, samples, r))
        return 0;
    if (rate)
        *rate = r;
    if (seconds)
        *seconds = double(samples.size()) / 2 / r;
    return plat::PeakFrequency(plat::MonoOf(samples.constData(), int(samples.size() / 2), 2), r);
}

} // namespace mediatest
