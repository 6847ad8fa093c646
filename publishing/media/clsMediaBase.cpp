/*
 * Records sound into an MP3 file and plays it back. While recording, the input hands blocks to
 * receive, which encodes them into the open file and keeps the latest samples for the spectrum;
 * playback goes through a TMediaStream. m_recording decides which of the two Stop, Pause, Resume
 * and GetData act on. A recording must be ended by Stop, since only then are the encoder's last
 * bytes written.
 */
#include "publishing/media/clsMediaBase.h"

#include "platform/media/Mp3Codec.h"
#include "platform/media/SoundDevices.h"
#include "publishing/media/MediaStream.h"

#include <QFile>

#include <algorithm>
#include <vector>

TqxMediaBase::TqxMediaBase() = default;
TqxMediaBase::~TqxMediaBase() = default;

bool TqxMediaBase::OutputReady() const
{
    return plat::SoundInput::HasOutput();
}

struct TqxMediaRecorder::Impl {
    plat::SoundInput input;
    std::unique_ptr<plat::Mp3Encoder> encoder;
    QFile out;
    TMediaStream playback;
    float recent[plat::SpectrumSamples] = {};
    int recentPos = 0;

    void receive(const QByteArray &bytes)
    {
        // 8-bit unsigned samples to 16-bit signed for the encoder.
        std::vector<int16_t> samples(size_t(bytes.size()));
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            // Silence is 128 in unsigned samples: 128 becomes 0, 0 becomes -32768 and 255 becomes
            // 127 * 256 = 32512, so the result always fits 16 bits.
            const int value = int(uchar(bytes[i])) - 128;
            samples[size_t(i)] = int16_t(value * 256);
            recent[recentPos] = float(value) / 128.0f;
            recentPos = (recentPos + 1) % plat::SpectrumSamples;
        }
        if (encoder && out.isOpen())
            out.write(encoder->Encode(samples.data(), int(samples.size())));
    }
};

TqxMediaRecorder::TqxMediaRecorder() : d(std::make_unique<Impl>()) {}

TqxMediaRecorder::~TqxMediaRecorder()
{
    // Completes a recording that is still running.
    Stop();
}

QStringList TqxMediaRecorder::GetDevices() const
{
    return plat::SoundInput::Devices();
}

QStringList TqxMediaRecorder::GetInputs(int device) const
{
    const QStringList devices = GetDevices();
    // -1, the default device for StartRecording, gives an empty list here.
    if (device < 0 || device >= devices.size())
        return {};
    return {devices[device]};
}

bool TqxMediaRecorder::StartRecording(const QString &file, int device, int input)
{
    Q_UNUSED(input)
    Stop();
    // Stop returns early after ending a recording, so the playback is stopped here in any case.
    d->playback.Stop();
    m_lastError.clear();
    // Encoder and file are made ready before the input starts, because receive drops samples while
    // either is missing. Each failure below undoes the steps before it.
    d->encoder = std::make_unique<plat::Mp3Encoder>(RecordRate, RecordChannels, AverageKbps);
    if (!d->encoder->IsValid()) {
        m_lastError = QStringLiteral("The MP3 encoder could not be started.");
        d->encoder.reset();
        return false;
    }
    d->out.setFileName(file);
    if (!d->out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_lastError = QStringLiteral("The file %1 cannot be written.").arg(file);
        d->encoder.reset();
        return false;
    }
    // Set only once the file is open, so a path that cannot be written leaves the earlier
    // recording's name in place.
    m_file = file;
    Impl *impl = d.get();
    if (!d->input.Start(device, RecordRate, RecordChannels, plat::SampleKind::UInt8,
                        [impl](const QByteArray &bytes) { impl->receive(bytes); })) {
        m_lastError = d->input.ErrorText();
        d->out.close();
        d->encoder.reset();
        return false;
    }
    m_recording = true;
    return true;
}

void TqxMediaRecorder::Stop()
{
    if (m_recording) {
        m_recording = false;
        // The input ends before the flush, so no samples can follow the encoder's last bytes; the
        // file is closed after them.
        d->input.Stop();
        if (d->encoder && d->out.isOpen())
            d->out.write(d->encoder->Flush());
        d->out.close();
        d->encoder.reset();
        std::fill(std::begin(d->recent), std::end(d->recent), 0.0f);
        return;
    }
    d->playback.Stop();
}

void TqxMediaRecorder::Pause()
{
    if (m_recording)
        d->input.Suspend();
    else
        d->playback.Pause();
}

void TqxMediaRecorder::Resume()
{
    // Play continues a paused stream; after Stop the stream is closed and this does nothing.
    if (m_recording)
        d->input.Resume();
    else
        d->playback.Play();
}

bool TqxMediaRecorder::PlayRecording()
{
    m_lastError.clear();
    // The file has to be completed before it is read back.
    if (m_recording)
        Stop();
    if (!d->playback.OpenFile(m_file)) {
        m_lastError = QStringLiteral("The recording %1 cannot be read.").arg(m_file);
        return false;
    }
    if (!d->playback.Play()) {
        m_lastError = d->playback.OutputError();
        return false;
    }
    return true;
}

plat::SpectrumData TqxMediaRecorder::GetData() const
{
    if (!m_recording)
        return d->playback.Spectrum();
    // The ring is read from its oldest sample on, as the spectrum needs the samples in order of
    // time.
    float ordered[plat::SpectrumSamples];
    for (int i = 0; i < plat::SpectrumSamples; ++i)
        ordered[i] = d->recent[(d->recentPos + i) % plat::SpectrumSamples];
    return plat::ComputeSpectrum(ordered, plat::SpectrumSamples);
}

bool TqxMediaRecorder::Playing() const
{
    return d->playback.IsPlaying();
}
