#pragma once
// The computer's sound output and inputs, over Qt Multimedia (QAudioSink, QAudioSource), kept
// behind these small classes so that Qt Multimedia's headers stay out of the rest of the program.
// Both live on the thread that made them (the window's), which must run an event loop.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace plat {

enum class SampleKind { UInt8, Int16 };

// Plays 16-bit interleaved sound pulled from a source as the device needs it.
class SoundOutput {
public:
    // Fills up to maxBytes; answers the bytes written (0: nothing right now, the device idles).
    using Pull = std::function<qint64(char *data, qint64 maxBytes)>;

    SoundOutput();
    ~SoundOutput();
    SoundOutput(const SoundOutput &) = delete;
    SoundOutput &operator=(const SoundOutput &) = delete;

    // Opens the default output; false when there is none or it refuses the format.
    bool Start(int rate, int channels, Pull pull);
    void Suspend();
    void Resume();
    void Stop();
    bool IsActive() const; // started and not suspended or stopped
    QString ErrorText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Records from an input device; the recorded bytes come to the receiver on the owner's thread.
class SoundInput {
public:
    using Receive = std::function<void(const QByteArray &bytes)>;

    SoundInput();
    ~SoundInput();
    SoundInput(const SoundInput &) = delete;
    SoundInput &operator=(const SoundInput &) = delete;

    // Descriptions of the input devices, default first.
    static QStringList Devices();
    static bool HasOutput();

    // device: an index into Devices(), -1 for the default. False when it cannot start.
    bool Start(int device, int rate, int channels, SampleKind kind, Receive receive);
    void Suspend();
    void Resume();
    void Stop(); // delivers what is left, then closes the device
    bool IsActive() const;
    QString ErrorText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace plat
