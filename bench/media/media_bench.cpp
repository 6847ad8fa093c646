// Decoding and spectrum of a 60-minute MP3, as the player does them while it plays: the whole
// stream decoded (resampled to 44100 Hz stereo) and one 512-point spectrum every 50 ms of sound.
// Goal: under 5 % of one core in real time, reported as "core_percent" (decode and spectrum time
// over play time). The MP3 (a tone over noise, 128 kbit/s) is made once by ffmpeg.
#include "platform/media/Mp3Codec.h"
#include "platform/media/Spectrum.h"
#include "publishing/media/MediaStream.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int Minutes = 60;

QByteArray longMp3()
{
    static QByteArray bytes;
    if (!bytes.isEmpty())
        return bytes;
    const QString file = QDir::tempPath() + QStringLiteral("/quillbox-bench-60min.mp3");
    if (!QFileInfo::exists(file)) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                      QStringLiteral("sine=frequency=440:duration=%1").arg(Minutes * 60), "-f", "lavfi", "-i",
                      QStringLiteral("anoisesrc=amplitude=0.1:duration=%1").arg(Minutes * 60), "-filter_complex",
                      "amix=inputs=2", "-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "128k", file});
        ffmpeg.waitForFinished(-1);
    }
    QFile in(file);
    if (in.open(QIODevice::ReadOnly))
        bytes = in.readAll();
    return bytes;
}

void BM_DecodeAndSpectrum60Minutes(benchmark::State &state)
{
    const QByteArray mp3 = longMp3();
    if (mp3.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the MP3");
        return;
    }
    constexpr int Rate = TMediaStream::OutputRate;
    constexpr int FramesPer50ms = Rate / 20;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        plat::Mp3Decoder decoder(Rate);
        std::vector<int16_t> buffer(size_t(FramesPer50ms) * 2);
        qint64 frames = 0;
        float last = 0;
        // Fed in network-sized pieces, read in 50 ms pieces, each followed by its spectrum.
        for (qsizetype at = 0; at < mp3.size(); at += 16384) {
            decoder.Feed(mp3.mid(at, 16384));
            while (const int got = decoder.Read(buffer.data(), FramesPer50ms)) {
                frames += got;
                const QVector<float> mono = plat::MonoOf(buffer.data() + (got - std::min(got, 512)) * 2, std::min(got, 512), 2);
                last += plat::ComputeSpectrum(mono.constData(), int(mono.size()))[10];
            }
        }
        benchmark::DoNotOptimize(last);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["played_minutes"] = double(frames) / Rate / 60;
    }
    state.counters["core_percent"] = 100.0 * seconds / (Minutes * 60.0);
}
BENCHMARK(BM_DecodeAndSpectrum60Minutes)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
