/*
 * Sound goes out through a QAudioSink that pulls from a callback, and comes in through a
 * QAudioSource whose readyRead signal pushes bytes to a receiver. Both classes hold their Qt
 * objects in an Impl, begin Start with Stop, and leave a text for ErrorText when starting fails.
 * Teardown order matters in both: the sink goes before the device it reads from, and the input is
 * drained before its source is stopped. Suspend, Resume and Stop do nothing while no device is
 * open.
 */
#include "platform/media/SoundDevices.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

namespace plat {

namespace {

// The output's source: hands the device what the pull function gives.
class PullDevice : public QIODevice {
public:
    explicit PullDevice(SoundOutput::Pull pull) : m_pull(std::move(pull)) {}
    bool isSequential() const override { return true; }
    // A constant amount is reported on top of QIODevice's own buffer, since the callback cannot
    // say in advance what it has; the sink therefore keeps asking.
    qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override { return m_pull ? m_pull(data, maxSize) : 0; }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    SoundOutput::Pull m_pull;
};

QString stateError(QAudio::Error error)
{
    switch (error) {
    case QAudio::NoError:
        return {};
    case QAudio::OpenError:
        return QStringLiteral("The sound device could not be opened.");
    case QAudio::IOError:
        return QStringLiteral("The sound device failed while in use.");
    // An underrun only means the source had too little data for a moment, so it yields no text,
    // like NoError.
    case QAudio::UnderrunError:
        return {};
    case QAudio::FatalError:
        return QStringLiteral("The sound device is not available.");
    }
    return {};
}

} // namespace

struct SoundOutput::Impl {
    std::unique_ptr<QAudioSink> sink;
    std::unique_ptr<PullDevice> source;
    QString error;
};

SoundOutput::SoundOutput() : d(std::make_unique<Impl>()) {}

SoundOutput::~SoundOutput()
{
    // Members are destroyed in reverse order, which would free the source while the sink still
    // used it; Stop frees the sink first.
    Stop();
}

bool SoundOutput::Start(int rate, int channels, Pull pull)
{
    Stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        d->error = QStringLiteral("There is no sound output.");
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    d->sink = std::make_unique<QAudioSink>(device, format);
    d->source = std::make_unique<PullDevice>(std::move(pull));
    // The device must be open for reading before the sink starts pulling from it.
    d->source->open(QIODevice::ReadOnly);
    d->sink->start(d->source.get());
    d->error = stateError(d->sink->error());
    // A sink that is still stopped after start() has failed, even if it reports no error; the
    // general text covers that case.
    if (d->sink->state() == QAudio::StoppedState) {
        d->error = d->error.isEmpty() ? QStringLiteral("The sound output refused to start.") : d->error;
        d->sink.reset();
        d->source.reset();
        return false;
    }
    return true;
}

void SoundOutput::Suspend()
{
    if (d->sink)
        d->sink->suspend();
}

void SoundOutput::Resume()
{
    if (d->sink)
        d->sink->resume();
}

void SoundOutput::Stop()
{
    if (d->sink)
        d->sink->stop();
    d->sink.reset();
    d->source.reset();
}

bool SoundOutput::IsActive() const
{
    // Idle counts as active: the callback has nothing right now, but playing goes on when it gives
    // data again.
    return d->sink && (d->sink->state() == QAudio::ActiveState || d->sink->state() == QAudio::IdleState);
}

QString SoundOutput::ErrorText() const
{
    return d->error;
}

struct SoundInput::Impl {
    std::unique_ptr<QAudioSource> source;
    // Owned by the source, so it is set to null whenever the source is destroyed.
    QIODevice *device = nullptr;
    Receive receive;
    QString error;

    void drain()
    {
        if (device && receive) {
            const QByteArray bytes = device->readAll();
            if (!bytes.isEmpty())
                receive(bytes);
        }
    }
};

SoundInput::SoundInput() : d(std::make_unique<Impl>()) {}

SoundInput::~SoundInput()
{
    // Stop would otherwise deliver the remaining bytes to a receiver whose owner may already be
    // going away.
    d->receive = nullptr;
    Stop();
}

QStringList SoundInput::Devices()
{
    QStringList names;
    const QAudioDevice standard = QMediaDevices::defaultAudioInput();
    if (!standard.isNull())
        names << standard.description();
    for (const QAudioDevice &device : QMediaDevices::audioInputs())
        if (device.id() != standard.id())
            names << device.description();
    return names;
}

bool SoundInput::HasOutput()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

bool SoundInput::Start(int device, int rate, int channels, SampleKind kind, Receive receive)
{
    Stop();
    QAudioDevice chosen = QMediaDevices::defaultAudioInput();
    if (device >= 0) {
        // The index counts in the order of Devices(), which differs from audioInputs(), so it is
        // translated through the description. An index past the end keeps the default.
        const QStringList names = Devices();
        if (device < names.size())
            for (const QAudioDevice &candidate : QMediaDevices::audioInputs())
                if (candidate.description() == names[device])
                    chosen = candidate;
    }
    if (chosen.isNull()) {
        d->error = QStringLiteral("There is no sound input.");
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(kind == SampleKind::UInt8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    d->source = std::make_unique<QAudioSource>(chosen, format);
    d->receive = std::move(receive);
    d->device = d->source->start();
    if (!d->device || d->source->state() == QAudio::StoppedState) {
        d->error = stateError(d->source->error());
        if (d->error.isEmpty())
            d->error = QStringLiteral("The sound input refused to start.");
        d->source.reset();
        d->device = nullptr;
        return false;
    }
    Impl *impl = d.get();
    // The device is also the context object, so the connection ends with it. The plain Impl
    // pointer stays valid because Impl owns the source, and the source owns the device.
    QObject::connect(d->device, &QIODevice::readyRead, d->device, [impl] { impl->drain(); });
    return true;
}

void SoundInput::Suspend()
{
    if (d->source) {
        // Hands over what was recorded up to now before the pause begins.
        d->drain();
        d->source->suspend();
    }
}

void SoundInput::Resume()
{
    if (d->source)
        d->source->resume();
}

void SoundInput::Stop()
{
    if (!d->source)
        return;
    // Must come before stop(), after which the device can no longer be read.
    d->drain();
    d->source->stop();
    d->source.reset();
    d->device = nullptr;
}

bool SoundInput::IsActive() const
{
    return d->source && d->source->state() != QAudio::StoppedState && d->source->state() != QAudio::SuspendedState;
}

QString SoundInput::ErrorText() const
{
    return d->error;
}

} // namespace plat
