/*
 * Blocks of samples become magnitudes per frequency bin, with magnitudes doing the windowing,
 * transform and scaling for both callers. ComputeSpectrum uses a fixed size for drawing, while
 * PeakFrequency picks a larger size for accuracy and looks for the strongest bin. MonoOf prepares
 * the -1 to 1 floats that both take.
 */
#include "platform/media/Spectrum.h"

#include <kiss_fftr.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace plat {

namespace {

struct FftrDeleter {
    void operator()(kiss_fftr_state *cfg) const { kiss_fftr_free(cfg); }
};

// Magnitudes of the Hann-windowed real transform of n samples (n even).
std::vector<float> magnitudes(const float *samples, int count, int n)
{
    std::unique_ptr<kiss_fftr_state, FftrDeleter> cfg(kiss_fftr_alloc(n, 0, nullptr, nullptr));
    std::vector<kiss_fft_scalar> in(size_t(n), 0.0f);
    // Only the newest n samples count; with fewer, the rest of the input stays zero.
    const int offset = count > n ? count - n : 0;
    const int used = count > n ? n : count;
    for (int i = 0; i < used; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
        in[size_t(i)] = float(samples[offset + i] * window);
    }
    std::vector<kiss_fft_cpx> out(size_t(n / 2 + 1));
    kiss_fftr(cfg.get(), in.data(), out.data());
    std::vector<float> result(out.size());
    for (size_t k = 0; k < out.size(); ++k)
        result[k] = 2.0f * std::hypot(out[k].r, out[k].i) / float(n);
    return result;
}

} // namespace

SpectrumData ComputeSpectrum(const float *samples, int count)
{
    SpectrumData spectrum{};
    const std::vector<float> values = magnitudes(samples, count < 0 ? 0 : count, SpectrumSamples);
    // The transform of 512 samples gives 257 bins; the last one, at half the rate, is dropped.
    for (int k = 0; k < SpectrumValues; ++k)
        spectrum[size_t(k)] = values[size_t(k)];
    return spectrum;
}

double PeakFrequency(const QVector<float> &samples, int rate)
{
    int n = 2;
    // 1000 samples give n = 512, of which the last 512 are analysed.
    while (n * 2 <= samples.size() && n < 65536)
        n *= 2;
    if (samples.size() < 64 || rate <= 0)
        return 0;
    const std::vector<float> values = magnitudes(samples.constData(), int(samples.size()), n);
    // Bin 0 is the constant offset, not a tone, so the search starts at 1.
    size_t best = 1;
    for (size_t k = 1; k < values.size(); ++k)
        if (values[k] > values[best])
            best = k;
    if (values[best] < 1e-4f)
        return 0;
    // Bin 654 at 44100 Hz with n = 65536 is about 440.1 Hz.
    return double(best) * rate / n;
}

QVector<float> MonoOf(const int16_t *samples, int frames, int channels)
{
    QVector<float> mono(frames);
    for (int i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += samples[i * channels + c];
        // Stereo samples 16384 and 0 average to 8192, which becomes 0.25.
        mono[i] = sum / float(channels) / 32768.0f;
    }
    return mono;
}

} // namespace plat
