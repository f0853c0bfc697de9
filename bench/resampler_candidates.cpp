// The converters that could carry the chip's 49,716 Hz to the device's rate, measured side by
// side: for sines across the band, how much each adds (all that is not the tone) and how much
// it loses of the tone, and what a second of sound costs. Not part of the test suite.
//
//   resampler_candidates [OUTPUT_RATE]   (default 44100)
#include <SDL.h>
#include <samplerate.h>
#include <soxr.h>
#include <speex/speex_resampler.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Both the input rate and, in main, the length of a test tone in samples, so every tone lasts
// exactly one second.
constexpr int chipRateHz = 49716;
// Measure takes this as its 0 dB mark, so the tones it is given have to be made at this amplitude.
constexpr double toneAmplitude = 0.5;
// All lie below 22,050 Hz, half the default output rate. At a lower output rate the top tones may
// no longer fit in the band. Every tone is printed, but main's worst figures stop at 16 kHz for
// gain and 18 kHz for what is added.
const double toneHz[] = {100, 1000, 6200, 10000, 15000, 16000, 18000, 20000, 20500, 21000};

using Converter = std::function<std::vector<float>(const std::vector<float>&, int)>;

// The name is the row's label; the call takes mono samples at the chip's rate plus the output
// rate, and returns the whole converted signal.
struct Candidate {
  std::string name;
  Converter convert;
};

std::vector<float> Speex(const std::vector<float>& in, int outRate, int quality) {
  int error = 0;
  SpeexResamplerState* state = speex_resampler_init(1, chipRateHz, outRate, quality, &error);
  // Drops the filter's leading delay, so the output begins with the signal and not with padding.
  speex_resampler_skip_zeros(state);
  // Room for the expected length and some slack: one second to 44,100 Hz gives 44,100 + 1,024
  // samples. Starting from in.size() keeps the product in size_t, which a minute's input needs, as
  // it passes 32 bits.
  std::vector<float> out(in.size() * outRate / chipRateHz + 1024);
  spx_uint32_t inLen = in.size();
  spx_uint32_t outLen = out.size();
  // Both lengths go in as what is available and come back as what was used, hence the resize to
  // outLen.
  speex_resampler_process_float(state, 0, in.data(), &inLen, out.data(), &outLen);
  out.resize(outLen);
  speex_resampler_destroy(state);
  return out;
}

std::vector<float> Src(const std::vector<float>& in, int outRate, int type) {
  std::vector<float> out(in.size() * outRate / chipRateHz + 1024);
  SRC_DATA data{};
  data.data_in = in.data();
  data.input_frames = static_cast<long>(in.size());
  data.data_out = out.data();
  data.output_frames = static_cast<long>(out.size());
  // Output over input, about 0.887 for 44,100 Hz.
  data.src_ratio = static_cast<double>(outRate) / chipRateHz;
  src_simple(&data, type, 1);
  out.resize(data.output_frames_gen);
  return out;
}

// The SoX Resampler, the converter behind sox's own rate effect, at a quality recipe of its own.
std::vector<float> Soxr(const std::vector<float>& in, int outRate, unsigned long recipe) {
  std::vector<float> out(in.size() * outRate / chipRateHz + 1024);
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  // The recipe carries both the quality and the phase response; no further flags are set.
  const soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
  size_t outLen = 0;
  soxr_oneshot(chipRateHz, outRate, 1, in.data(), in.size(), nullptr, out.data(), out.size(),
               &outLen, &io, &quality, nullptr);
  out.resize(outLen);
  return out;
}

std::vector<float> SdlStream(const std::vector<float>& in, int outRate) {
  SDL_AudioStream* stream =
      SDL_NewAudioStream(AUDIO_F32SYS, 1, chipRateHz, AUDIO_F32SYS, 1, outRate);
  SDL_AudioStreamPut(stream, in.data(), static_cast<int>(in.size() * sizeof(float)));
  // Pushes out the samples the stream still holds back, so it must come before the size is asked
  // for.
  SDL_AudioStreamFlush(stream);
  // The stream counts in bytes, not samples, here and in the put and get calls.
  std::vector<float> out(SDL_AudioStreamAvailable(stream) / sizeof(float));
  SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size() * sizeof(float)));
  SDL_FreeAudioStream(stream);
  return out;
}

// Fits the tone (its frequency known) to the middle of the output by least squares; what is
// left over is everything the converter added.
void Measure(const std::vector<float>& out, double hz, int rate, double& gainDb, double& addedDb) {
  // Leaves out the first and last fifth, where the filter starts up and runs out: of 44,100
  // samples, 8,820 up to 35,280 are used.
  const size_t from = out.size() / 5;
  const size_t to = out.size() - out.size() / 5;
  double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
  for (size_t i = from; i < to; ++i) {
    const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate;
    const double c = std::cos(phase), s = std::sin(phase);
    // The sums of the normal equations for a cosine and a sine part. Fitting both lets the tone
    // have any phase, so a converter's delay does not count as an error.
    cc += c * c, ss += s * s, cs += c * s, yc += out[i] * c, ys += out[i] * s;
  }
  // Zero if the cosine and sine samples are proportional, as for a tone at exactly half the rate,
  // where every sine is zero.
  const double det = cc * ss - cs * cs;
  const double a = (yc * ss - ys * cs) / det;
  const double b = (ys * cc - yc * cs) / det;
  double residual = 0;
  for (size_t i = from; i < to; ++i) {
    const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate;
    const double e = out[i] - (a * std::cos(phase) + b * std::sin(phase));
    residual += e * e;
  }
  const double amplitude = std::hypot(a, b);
  gainDb = 20.0 * std::log10(amplitude / toneAmplitude);
  // Mean square of the remainder against the fitted tone's own power, both in dB. For an amplitude
  // of 0.5 the tone is at -9.03 dB, so a remainder of 1.25e-7 (-69.03 dB) gives -60 dB.
  addedDb = 10.0 * std::log10(residual / static_cast<double>(to - from)) -
            20.0 * std::log10(amplitude / std::sqrt(2.0));
}

}  // namespace

int main(int argc, char** argv) {
  const int outRate = argc > 1 ? std::atoi(argv[1]) : 44100;
  std::vector<Candidate> candidates;
  for (int q : {3, 5, 7, 8, 9, 10}) {
    // The quality is captured by value, since the converter is called long after this loop has
    // ended.
    candidates.push_back({"speexdsp quality " + std::to_string(q),
                          [q](const std::vector<float>& in, int r) { return Speex(in, r, q); }});
  }
  const std::pair<const char*, int> srcTypes[] = {{"libsamplerate fastest", SRC_SINC_FASTEST},
                                                  {"libsamplerate medium", SRC_SINC_MEDIUM_QUALITY},
                                                  {"libsamplerate best", SRC_SINC_BEST_QUALITY}};
  for (auto [name, type] : srcTypes) {
    candidates.push_back(
        {name, [type](const std::vector<float>& in, int r) { return Src(in, r, type); }});
  }
  const std::pair<const char*, unsigned long> soxrRecipes[] = {
      {"libsoxr HQ linear", SOXR_HQ | SOXR_LINEAR_PHASE},
      {"libsoxr 24-bit linear", SOXR_24_BITQ | SOXR_LINEAR_PHASE},
      {"libsoxr VHQ linear", SOXR_VHQ | SOXR_LINEAR_PHASE}};
  for (auto [name, recipe] : soxrRecipes) {
    candidates.push_back(
        {name, [recipe](const std::vector<float>& in, int r) { return Soxr(in, r, recipe); }});
  }
  // No subsystem is started: the stream converts in memory and needs no audio device.
  SDL_Init(0);
  candidates.push_back({"SDL_AudioStream", SdlStream});

  std::printf("to %d Hz; per tone: passband dB / everything added dB under the tone\n", outRate);
  for (const Candidate& c : candidates) {
    std::printf("%-24s", c.name.c_str());
    // Added sound starts far below any expected reading, so the first tone replaces it; gain
    // starts at no change.
    double worstAdded = -300, worstGain = 0;
    for (double hz : toneHz) {
      std::vector<float> in(chipRateHz);
      for (size_t i = 0; i < in.size(); ++i) {
        in[i] = static_cast<float>(toneAmplitude *
                                   std::sin(2.0 * std::numbers::pi * hz * i / chipRateHz));
      }
      double gainDb = 0, addedDb = 0;
      Measure(c.convert(in, outRate), hz, outRate, gainDb, addedDb);
      std::printf(" %5.0f:%+.3f/%.0f", hz, gainDb, addedDb);
      // Compares by size but keeps the sign, so -0.5 dB replaces +0.2 dB and prints as a loss.
      if (hz <= 16000 && std::fabs(gainDb) > std::fabs(worstGain)) worstGain = gainDb;
      if (hz <= 18000 && addedDb > worstAdded) worstAdded = addedDb;
    }
    // The cost: 60 s of a busy signal, timed on the machine's clock (a benchmark, not a test).
    std::vector<float> minute(60 * chipRateHz);
    for (size_t i = 0; i < minute.size(); ++i) minute[i] = std::sin(i * 0.37f) * 0.3f;
    const auto start = std::chrono::steady_clock::now();
    // The time covers the converter's set-up, its output buffer and its teardown as well as the
    // conversion.
    const std::vector<float> out = c.convert(minute, outRate);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Time spent over the 60 s of sound it made: 0.3 s prints as 0.5 %.
    std::printf(
        "\n%-24s worst passband to 16 kHz %+.3f dB, worst added %.1f dB, %.3f %% of a core"
        " (%zu frames)\n",
        "", worstGain, worstAdded, 100.0 * seconds / 60.0, out.size());
  }
  SDL_Quit();
  return 0;
}
