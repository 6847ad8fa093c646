#pragma once
// The spectrum of the sound being played or recorded, as the visualisers draw it: 512 samples,
// Hann window, 256 magnitudes (bin k is k * rate / 512 Hz), a full-scale sine giving about 0.5 in
// its bin. KissFFT does the transform.
#include <QVector>

#include <array>
#include <cstdint>

namespace plat {

constexpr int SpectrumSamples = 512;
constexpr int SpectrumValues = 256;
using SpectrumData = std::array<float, SpectrumValues>;

// The spectrum of the last 512 mono samples (-1..1); fewer samples are padded with silence.
SpectrumData ComputeSpectrum(const float *samples, int count);

// The frequency (Hz) of the strongest component of mono samples at a rate, over the largest
// power of two of them up to 65536 (finer bins than the visualiser's); 0 for silence.
double PeakFrequency(const QVector<float> &samples, int rate);

// Mono floats of interleaved 16-bit samples (channels averaged).
QVector<float> MonoOf(const int16_t *samples, int frames, int channels);

} // namespace plat
