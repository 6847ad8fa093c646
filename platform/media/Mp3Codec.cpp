/*
 * MP3 data is decoded with libmpg123 and encoded with LAME, each library handle living in a
 * private Impl that the owning object frees. The decoder works as a feed and drain loop: Feed
 * hands over bytes, Read is called until it answers 0, and then more bytes are due. DecodeFile
 * runs that loop over a whole file. The encoder takes any number of Encode calls and then one
 * Flush, whose bytes belong at the end of the output.
 */
#include "platform/media/Mp3Codec.h"

#include <QFile>

#include <lame/lame.h>
#include <mpg123.h>

#include <algorithm>
#include <mutex>

namespace plat {

namespace {

void initMpg123Once()
{
    // The library's global setup runs once even when several threads make their first decoder
    // together.
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

} // namespace

struct Mp3Decoder::Impl {
    mpg123_handle *handle = nullptr;
};

Mp3Decoder::Mp3Decoder(int outputRate) : d(std::make_unique<Impl>())
{
    initMpg123Once();
    int error = 0;
    d->handle = mpg123_new(nullptr, &error);
    if (!d->handle) {
        m_failed = true;
        return;
    }
    mpg123_param(d->handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Only 16-bit stereo comes out, at whatever rate the stream has.
    mpg123_format_none(d->handle);
    const long *rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    if (outputRate > 0) {
        // The forced rate must also be an accepted format, so the same number goes into both
        // calls.
        mpg123_param(d->handle, MPG123_FORCE_RATE, outputRate, 0);
        mpg123_format(d->handle, outputRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    } else {
        for (size_t i = 0; i < count; ++i)
            mpg123_format(d->handle, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_open_feed(d->handle) != MPG123_OK)
        m_failed = true;
}

Mp3Decoder::~Mp3Decoder()
{
    if (d->handle)
        mpg123_delete(d->handle);
}

void Mp3Decoder::Feed(const QByteArray &bytes)
{
    if (d->handle && !bytes.isEmpty())
        mpg123_feed(d->handle, reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()));
}

int Mp3Decoder::Read(int16_t *out, int maxFrames)
{
    if (!d->handle || maxFrames <= 0)
        return 0;
    size_t done = 0;
    // A stereo frame is 4 bytes, so 4096 frames ask for 16384 bytes.
    const size_t wanted = size_t(maxFrames) * 2 * sizeof(int16_t);
    auto *bytes = reinterpret_cast<unsigned char *>(out);
    while (done < wanted) {
        size_t got = 0;
        const int result = mpg123_read(d->handle, bytes + done, wanted - done, &got);
        done += got;
        // This result announces a format and is not an error. It is the one place that sets
        // m_rate, so Rate() stays 0 until it has come; with a forced rate, the output rate is what
        // gets stored.
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(d->handle, &rate, &channels, &encoding);
            m_rate = int(rate);
            continue;
        }
        if (result == MPG123_OK)
            continue;
        if (result == MPG123_NEED_MORE || result == MPG123_DONE)
            break;
        // A damaged frame: mpg123 resynchronises on the next call; stop for now.
        if (got == 0)
            break;
    }
    return int(done / (2 * sizeof(int16_t)));
}

bool Mp3Decoder::DecodeFile(const QString &path, QVector<int16_t> &samples, int &rate, int outputRate)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Mp3Decoder decoder(outputRate);
    samples.clear();
    int16_t buffer[2 * 4096];
    while (!file.atEnd()) {
        decoder.Feed(file.read(64 * 1024));
        // The decoder is drained before the next 64 KB go in. One piece can hold far more sound
        // than the buffer's 4096 frames, hence the inner loop.
        while (const int frames = decoder.Read(buffer, 4096)) {
            const qsizetype at = samples.size();
            samples.resize(at + frames * 2);
            std::copy(buffer, buffer + frames * 2, samples.begin() + at);
        }
    }
    rate = decoder.Rate();
    // A file without MP3 frames, or a decoder that got no handle, leaves the rate at 0 and so ends
    // as false.
    return rate > 0 && !samples.isEmpty();
}

struct Mp3Encoder::Impl {
    lame_global_flags *flags = nullptr;
    int channels = 1;
    bool valid = false;
    bool flushed = false;
};

Mp3Encoder::Mp3Encoder(int rate, int channels, int averageKbps) : d(std::make_unique<Impl>())
{
    // Any count other than 2 is treated as mono, and Encode then reads one sample a frame.
    d->channels = channels == 2 ? 2 : 1;
    d->flags = lame_init();
    if (!d->flags)
        return;
    lame_set_in_samplerate(d->flags, rate);
    lame_set_num_channels(d->flags, d->channels);
    lame_set_mode(d->flags, d->channels == 2 ? JOINT_STEREO : MONO);
    lame_set_VBR(d->flags, vbr_abr);
    lame_set_VBR_mean_bitrate_kbps(d->flags, averageKbps);
    lame_set_write_id3tag_automatic(d->flags, 0);
    // The settings above take effect here, so they must come first. A negative answer leaves valid
    // false, and Encode and Flush then return nothing.
    d->valid = lame_init_params(d->flags) >= 0;
}

Mp3Encoder::~Mp3Encoder()
{
    if (d->flags)
        lame_close(d->flags);
}

bool Mp3Encoder::IsValid() const
{
    return d->valid;
}

QByteArray Mp3Encoder::Encode(const int16_t *samples, int frames)
{
    if (!d->valid || d->flushed || frames <= 0)
        return {};
    // lame's own bound of the output size: 1.25 times the samples plus 7200 bytes.
    QByteArray out(int(1.25 * frames) + 7200, Qt::Uninitialized);
    auto *buffer = reinterpret_cast<unsigned char *>(out.data());
    int written = 0;
    if (d->channels == 2)
        written = lame_encode_buffer_interleaved(d->flags, const_cast<short *>(samples), frames, buffer, int(out.size()));
    else
        written = lame_encode_buffer(d->flags, samples, samples, frames, buffer, int(out.size()));
    // A negative count is a LAME error and gives an empty array, just as when the encoder is still
    // holding the samples back.
    out.resize(written > 0 ? written : 0);
    return out;
}

QByteArray Mp3Encoder::Flush()
{
    if (!d->valid || d->flushed)
        return {};
    // Set before the flush, so later Encode and Flush calls return empty arrays.
    d->flushed = true;
    QByteArray out(7200, Qt::Uninitialized);
    const int written = lame_encode_flush(d->flags, reinterpret_cast<unsigned char *>(out.data()), int(out.size()));
    out.resize(written > 0 ? written : 0);
    return out;
}

} // namespace plat
