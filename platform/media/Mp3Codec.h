#pragma once
// MP3 in and out: decoding with libmpg123 (fed in pieces, as a download arrives) and encoding
// with libmp3lame (the encoder library itself, no command line).
//
// Decoded sound is always 16-bit signed, interleaved stereo: mpg123 turns a mono stream into two
// equal channels (and resamples when asked), so that one sound output format serves every file.
#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>

namespace plat {

class Mp3Decoder {
public:
    // outputRate 0: the stream's own rate; otherwise every stream is resampled to that rate.
    explicit Mp3Decoder(int outputRate = 0);
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder &) = delete;
    Mp3Decoder &operator=(const Mp3Decoder &) = delete;

    // Hands the decoder the next bytes of the stream.
    void Feed(const QByteArray &bytes);
    // Decodes up to maxFrames stereo frames into out (2 samples a frame); answers the frames
    // written, 0 when the bytes fed so far hold no further whole MP3 frame.
    int Read(int16_t *out, int maxFrames);
    // The stream's rate, known once the first frame was decoded (0 before).
    int Rate() const { return m_rate; }
    // Frames of the stream that could not be read (damaged data is skipped, not fatal).
    bool Failed() const { return m_failed; }

    // A whole file at once: interleaved stereo samples and the rate; false when the file cannot
    // be read or holds no MP3 frame.
    static bool DecodeFile(const QString &path, QVector<int16_t> &samples, int &rate, int outputRate = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    int m_rate = 0;
    bool m_failed = false;
};

class Mp3Encoder {
public:
    // Average bit rate in kbit/s (ABR), as "--alt-preset <kbps>" of the lame program sets it.
    Mp3Encoder(int rate, int channels, int averageKbps);
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder &) = delete;
    Mp3Encoder &operator=(const Mp3Encoder &) = delete;

    bool IsValid() const; // false when lame refused the settings
    // Encodes interleaved 16-bit frames (channels samples a frame); answers the MP3 bytes ready.
    QByteArray Encode(const int16_t *samples, int frames);
    // Answers the last bytes; the encoder takes nothing more afterwards.
    QByteArray Flush();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace plat
