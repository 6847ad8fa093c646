/*
 * Plays one MP3 stream. OpenUrl starts a thread whose HTTP answer passes through TTeeDevice into
 * the save file and the shared TDownload buffer, while OpenFile feeds a whole file to the decoder
 * at once. Play hands pull to the sound output, and pull moves waiting bytes into the decoder and
 * takes samples out. A stream must be opened before Play. Both open methods, Stop and the
 * destructor go through close, which ends the output and the thread before it frees what they use.
 */
#include "publishing/media/MediaStream.h"

#include "platform/media/Mp3Codec.h"
#include "publishing/media/MediaRules.h"
#include "platform/media/SoundDevices.h"
#include "platform/net/HttpClient.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// What the download thread and the window's thread share.
struct TDownload {
    std::mutex lock;
    QByteArray pending; // received, not yet decoded
    bool finished = false;
    QString error;
    // Atomic, so BytesReceived reads it without waiting for the lock.
    std::atomic<qint64> received{0};
    media_rules::TMp3Length length; // under lock
    plat::HttpClient client; // abort() is the one call made from the other thread
};

// The body of the answer: to the save file (while recording) and to the shared buffer.
class TTeeDevice : public QIODevice {
public:
    // save is null when no file was asked for or it could not be opened; the caller keeps the
    // QFile alive as long as this device.
    TTeeDevice(TDownload &download, QFile *save, std::shared_ptr<std::atomic<bool>> record)
        : m_download(download), m_save(save), m_record(std::move(record))
    {
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // The switch is read anew for every block, so recording can go on and off during a
        // download; blocks that arrive while it is off are left out of the file.
        if (m_save && m_save->isOpen() && m_record && m_record->load())
            m_save->write(data, size);
        {
            std::lock_guard guard(m_download.lock);
            m_download.pending.append(data, size);
            m_download.length.Add(QByteArray(data, int(size)));
        }
        m_download.received += size;
        return size;
    }

private:
    TDownload &m_download;
    QFile *m_save;
    std::shared_ptr<std::atomic<bool>> m_record;
};

} // namespace

struct TMediaStream::Impl {
    std::unique_ptr<plat::Mp3Decoder> decoder;
    std::shared_ptr<TDownload> download;
    std::thread worker;
    QByteArray fileBytes; // a file's bytes, fed at once
    plat::SoundOutput output;
    bool started = false; // the output runs (maybe paused)
    bool paused = false;
    bool atEnd = false;
    std::atomic<qint64> framesPlayed{0}; // counted where the output pulls
    double fileSeconds = 0;               // an opened file's length
    QString outputError;
    // The last samples played, for the spectrum (mono, -1..1).
    float recent[plat::SpectrumSamples] = {};
    int recentPos = 0;

    void close()
    {
        // The output stops first, because pull uses the decoder and the download that are freed
        // below.
        output.Stop();
        started = false;
        paused = false;
        if (download) {
            // The abort ends a running request, so that the join does not wait for the rest of the
            // stream.
            download->client.abort();
            if (worker.joinable())
                worker.join();
            download.reset();
        }
        decoder.reset();
        fileBytes.clear();
        framesPlayed = 0;
        fileSeconds = 0;
        // recentPos may keep its value: a ring of zeros reads the same from any start. atEnd is
        // cleared by the open methods, not here.
        std::fill(std::begin(recent), std::end(recent), 0.0f);
    }

    qint64 pull(char *data, qint64 maxBytes)
    {
        if (!decoder)
            return 0;
        bool downloading = false;
        if (download) {
            QByteArray bytes;
            {
                // The swap keeps the lock short, as decoding happens outside it. The thread sets
                // finished after its last append, so a true read together with the bytes means
                // that none are still to come.
                std::lock_guard guard(download->lock);
                bytes.swap(download->pending);
                downloading = !download->finished;
            }
            decoder->Feed(bytes);
        }
        // A frame is two 16-bit samples, 4 bytes: a request for 4096 bytes asks for 1024 frames.
        const int maxFrames = int(maxBytes / 4);
        auto *samples = reinterpret_cast<int16_t *>(data);
        const int frames = decoder->Read(samples, maxFrames);
        if (frames > 0)
            framesPlayed += frames;
        for (int i = 0; i < frames; ++i) {
            // The mean of left and right, scaled to -1..1: 16384 on both sides gives 32768 / 65536
            // = 0.5.
            recent[recentPos] = (float(samples[2 * i]) + float(samples[2 * i + 1])) / 65536.0f;
            recentPos = (recentPos + 1) % plat::SpectrumSamples;
        }
        if (frames > 0)
            return qint64(frames) * 4;
        // At most 1764 bytes are given, 441 frames or 10 ms, so new data is heard soon; clearing
        // the two low bits keeps whole frames. framesPlayed leaves this silence out, so the played
        // time stands still meanwhile.
        if (downloading) {
            // Waiting for the network: silence keeps the output running.
            const qint64 quiet = std::min<qint64>(maxBytes, 4 * 441) & ~qint64(3);
            std::memset(data, 0, size_t(quiet));
            return quiet;
        }
        atEnd = true;
        return 0;
    }
};

TMediaStream::TMediaStream() : d(std::make_unique<Impl>()) {}

TMediaStream::~TMediaStream()
{
    d->close();
}

bool TMediaStream::OpenUrl(const QString &url, const QString &saveFile, std::shared_ptr<std::atomic<bool>> record)
{
    // An earlier stream is closed even when the new address is then refused.
    d->close();
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
        return false;
    d->decoder = std::make_unique<plat::Mp3Decoder>(OutputRate);
    d->atEnd = false;
    auto download = std::make_shared<TDownload>();
    d->download = download;
    auto save = std::make_shared<QFile>(saveFile);
    // No lock is needed yet, as the thread does not exist. The stream still plays without its
    // file, and a later download failure replaces this text.
    if (!saveFile.isEmpty() && !save->open(QIODevice::WriteOnly | QIODevice::Truncate))
        download->error = QStringLiteral("The file %1 cannot be written.").arg(saveFile);
    d->worker = std::thread([download, save, record, url] {
        TTeeDevice tee(*download, save->isOpen() ? save.get() : nullptr, record);
        tee.open(QIODevice::WriteOnly);
        QString error;
        // An exception that left the thread's function would end the program, so both kinds become
        // text.
        try {
            download->client.Get(url, &tee);
        } catch (const Exception &e) {
            error = e.Message;
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
        // Closed before finished is set, so whoever sees the end of the download finds the
        // buffered bytes written out.
        save->close();
        std::lock_guard guard(download->lock);
        download->finished = true;
        if (!error.isEmpty())
            download->error = error;
    });
    return true;
}

bool TMediaStream::OpenFile(const QString &path)
{
    d->close();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    d->decoder = std::make_unique<plat::Mp3Decoder>(OutputRate);
    const QByteArray bytes = file.readAll();
    media_rules::TMp3Length length;
    length.Add(bytes);
    d->fileSeconds = length.Seconds();
    // The decoder gets everything here; without a download, pull only reads from it.
    d->decoder->Feed(bytes);
    d->atEnd = false;
    return true;
}

bool TMediaStream::IsOpen() const
{
    return bool(d->decoder);
}

bool TMediaStream::Play()
{
    if (!d->decoder)
        return false;
    if (d->started) {
        d->output.Resume();
        d->paused = false;
        return true;
    }
    // The callback keeps a plain pointer: Impl stays at its address for the object's life, and
    // close stops the output before Impl goes.
    Impl *impl = d.get();
    if (!d->output.Start(OutputRate, 2, [impl](char *data, qint64 maxBytes) { return impl->pull(data, maxBytes); })) {
        d->outputError = d->output.ErrorText();
        return false;
    }
    d->started = true;
    d->paused = false;
    return true;
}

void TMediaStream::Pause()
{
    if (d->started && !d->paused) {
        d->output.Suspend();
        d->paused = true;
    }
}

void TMediaStream::Stop()
{
    d->close();
}

bool TMediaStream::IsPlaying() const
{
    return d->started && !d->paused && !d->atEnd;
}

plat::SpectrumData TMediaStream::Spectrum() const
{
    // recentPos is the next place to overwrite and so the oldest sample; starting there puts the
    // ring in order of time.
    float ordered[plat::SpectrumSamples];
    for (int i = 0; i < plat::SpectrumSamples; ++i)
        ordered[i] = d->recent[(d->recentPos + i) % plat::SpectrumSamples];
    return plat::ComputeSpectrum(ordered, plat::SpectrumSamples);
}

bool TMediaStream::DownloadFinished() const
{
    if (!d->download)
        return true;
    std::lock_guard guard(d->download->lock);
    return d->download->finished;
}

QString TMediaStream::DownloadError() const
{
    if (!d->download)
        return {};
    std::lock_guard guard(d->download->lock);
    return d->download->error;
}

qint64 TMediaStream::BytesReceived() const
{
    return d->download ? d->download->received.load() : 0;
}

QString TMediaStream::OutputError() const
{
    return d->outputError;
}

bool TMediaStream::AtEnd() const
{
    return d->atEnd;
}

double TMediaStream::PlayedSeconds() const
{
    return double(d->framesPlayed.load()) / double(OutputRate);
}

double TMediaStream::LengthSeconds() const
{
    if (!d->download)
        return d->fileSeconds;
    std::lock_guard guard(d->download->lock);
    // A count from part of the stream would be too short, so 0 stands for unknown until the
    // download ends without an error.
    return d->download->finished && d->download->error.isEmpty() ? d->download->length.Seconds() : 0.0;
}
