#pragma once
// The sound recorder of the podcast dialog: records from a sound input straight into an MP3 file
// (11025 Hz, mono, 8-bit samples, average 80 kbit/s, as "lame --alt-preset 80" makes it), plays
// that file back, and gives the spectrum of what it records or plays.
//
// The samples come from the input on the window's thread and are encoded there with libmp3lame
// in small pieces; no program is started. Failures are kept as text (LastError) for the dialog to
// show; nothing here shows a window.
#include "platform/media/Spectrum.h"

#include <QString>
#include <QStringList>

#include <memory>

class TqxMediaBase {
public:
    TqxMediaBase();
    virtual ~TqxMediaBase();
    // Whether a sound output exists (playing back needs one).
    bool OutputReady() const;
    // The last failure, "" when the last call succeeded.
    QString LastError() const { return m_lastError; }

protected:
    QString m_lastError;
};

class TqxMediaRecorder : public TqxMediaBase {
public:
    TqxMediaRecorder();
    ~TqxMediaRecorder() override;

    static constexpr int RecordRate = 11025;
    static constexpr int RecordChannels = 1;
    static constexpr int AverageKbps = 80;

    // The recording devices (default first); the position is the device number.
    QStringList GetDevices() const;
    // A device's inputs: the sound system offers one, the device itself.
    QStringList GetInputs(int device) const;

    // Records into file (replaced); device -1 is the default. False, with LastError, when the
    // device or the encoder does not start.
    bool StartRecording(const QString &file, int device, int input);
    // While recording: ends the recording and completes the file; otherwise stops the playback.
    void Stop();
    void Pause();
    // Resumes a paused recording or playback.
    void Resume();
    // Plays the recorded file from its start; false with LastError when it cannot.
    bool PlayRecording();
    // The spectrum of what is being recorded or played.
    plat::SpectrumData GetData() const;

    bool Recording() const { return m_recording; }
    bool Playing() const;
    QString File() const { return m_file; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    bool m_recording = false;
    QString m_file;
};
