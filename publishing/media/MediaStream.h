#pragma once
// One open sound stream of the media windows: an MP3 from the web or from a file, decoded with
// libmpg123 and played through the default sound output, with the spectrum of what is playing.
//
// Threads: a web stream is downloaded on a thread of its own with the program's HTTP client; the
// bytes go, as they come, to the save file (while the record switch is on) and to a buffer that
// the window's thread decodes from when the sound output asks for more. Everything else, and the
// object itself, belongs to the window's thread. Stop (or destruction) aborts the download and
// waits for its thread.
//
// Why this road: Qt Multimedia's player (Qt 6.4) hands out neither the decoded samples (the
// spectrum needs them) nor the downloaded bytes (the save file needs them). So the bytes come
// through the program's own HTTP client, libmpg123 decodes them (made for MP3 alone, small, with a
// feed interface that takes a download piece by piece and a resampler, so that one output format
// serves every stream; libavcodec would bring all of FFmpeg for one codec), QAudioSink plays, and
// KissFFT computes the spectrum (a 512-point real transform twenty times a second needs no plans
// or wisdom files of FFTW; Debian packages it as libkissfft-dev). libmp3lame encodes the
// recorder's MP3, in the program, in place of a lame program fed through a pipe.
//
// Like a stream that frees itself when it stops, a stopped stream is gone: Play then answers
// false until the stream is opened anew.
#include "platform/media/Spectrum.h"

#include <QString>

#include <atomic>
#include <memory>

class TMediaStream {
public:
    TMediaStream();
    ~TMediaStream();
    TMediaStream(const TMediaStream &) = delete;
    TMediaStream &operator=(const TMediaStream &) = delete;

    // Starts downloading the address. saveFile: created at once (empty) and filled while
    // *record is on; empty for none. False for an address that is not http(s).
    bool OpenUrl(const QString &url, const QString &saveFile, std::shared_ptr<std::atomic<bool>> record);
    // Reads an MP3 file.
    bool OpenFile(const QString &path);

    bool IsOpen() const;
    // Starts or resumes playing; false when nothing is open or the sound output refuses.
    bool Play();
    void Pause();
    void Stop(); // stops and closes the stream
    bool IsPlaying() const;

    plat::SpectrumData Spectrum() const;
    // The download: finished (all bytes received or failed), its failure text ("" when none),
    // and the bytes received so far.
    bool DownloadFinished() const;
    QString DownloadError() const;
    qint64 BytesReceived() const;
    // The sound output's failure text after Play answered false.
    QString OutputError() const;
    // Every sample has been played (the file or the download is at its end).
    bool AtEnd() const;
    // The seconds played so far, and the stream's length in seconds (0 until the whole stream is
    // there: a download that has not finished).
    double PlayedSeconds() const;
    double LengthSeconds() const;

    static constexpr int OutputRate = 44100;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
