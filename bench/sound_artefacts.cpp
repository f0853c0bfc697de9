// What the way out after the chip adds to the songs, measured on bouncetron-zvr's own
// renders of them: the thump of a song change and the tick at the songs' note boundaries.
// Not part of the test suite (bench/measure-sound-artefacts.sh runs it).
//
//   sound_artefacts chip SONG.zvr SECONDS OUT.wav   the chip's own samples, as the game's
//       way out to 44.1 kHz makes them, each write on the chip frame it lands on there; says
//       how many frames the game's render starts after them (the converter's latency) and
//       how many chip frames past its output frame's time a write lands (its reach)
//   sound_artefacts change FROM.zvr TO.zvr AT_SECONDS      one song, then the other
//   sound_artefacts ticks SONG.zvr SECONDS                 5-16 kHz at and between notes
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fm/emulator.h"
#include "fm/rate_converter.h"
#include "song_runner.h"
#include "support/sound_measure.h"
#include "writers/fm_wav.h"
#include "writers/wav_writer.h"

namespace {

constexpr int rate = fmSampleRate;
constexpr int64_t callIntervalNs = 2'000'000;
constexpr int wavHeaderBytes = 44;

std::vector<FmRegisterWrite> SongWrites(const std::string& song, double seconds) {
  int16_t result = 0;
  std::vector<FmRegisterWrite> writes =
      SongRunWrites(song, static_cast<int64_t>(seconds * 1e9), callIntervalNs, 0.0, result);
  if (writes.empty())
    std::fprintf(stderr, "%s: no writes (load result %d)\n", song.c_str(), result);
  return writes;
}

std::string ScratchPath(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + name;
}

// The left channel of a render of the writes, in full scale.
std::vector<double> Render(const std::vector<FmRegisterWrite>& writes, double seconds) {
  const std::string path = ScratchPath("sound-artefacts.wav");
  RenderFmWritesToWav(writes, static_cast<int64_t>(seconds * 1e9), path);
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  std::vector<double> left;
  for (size_t at = wavHeaderBytes; at + 4 <= bytes.size(); at += 4) {
    const int16_t sample = static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                                (static_cast<uint8_t>(bytes[at + 1]) << 8));
    left.push_back(sample / 32768.0);
  }
  return left;
}

double Dbfs(double level) {
  return 20.0 * std::log10(std::max(level, 1e-12));
}

double Rms(const std::vector<double>& s, size_t from, size_t to) {
  double sum = 0.0;
  to = std::min(to, s.size());
  for (size_t i = from; i < to; ++i) sum += s[i] * s[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// The 99.9th percentile of the sample-to-sample change, in 16-bit steps.
double StepPercentile(const std::vector<double>& s, size_t from, size_t to) {
  std::vector<double> steps;
  for (size_t i = from + 1; i < std::min(to, s.size()); ++i) {
    steps.push_back(std::fabs(s[i] - s[i - 1]) * 32768.0);
  }
  if (steps.empty()) return 0.0;
  std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
  return steps[steps.size() * 999 / 1000];
}

double LargestStep(const std::vector<double>& s, size_t from, size_t to) {
  double largest = 0.0;
  for (size_t i = from + 1; i < std::min(to, s.size()); ++i) {
    largest = std::max(largest, std::fabs(s[i] - s[i - 1]) * 32768.0);
  }
  return largest;
}

// The first sample at or after a time, as the WAV renders place a write.
int64_t FrameAt(int64_t timeNs, int sampleRate) {
  return timeNs <= 0 ? 0 : (timeNs * static_cast<__int128>(sampleRate) + 999999999) / 1000000000;
}

// The stream of a 44.1 kHz render starts the latency before frame 0 and makes each write the
// latency before its frame: on the emulator's own count, on the frame the write is due.
int ChipSamples(const std::string& song, double seconds, const std::string& out) {
  const std::vector<FmRegisterWrite> writes = SongWrites(song, seconds);
  FmRateConverter converter;
  StartFmRateConverter(converter, fmChipRateHz, rate);
  FmEmulator* chip = CreateFmEmulator(fmChipRateHz);
  WavWriter wav;
  if (!OpenWav(wav, out, fmChipRateHz, 2)) return 1;
  std::vector<int16_t> frames;
  int64_t made = 0;
  const auto renderTo = [&](int64_t frame) {
    if (frame <= made) return;
    frames.resize(2 * static_cast<size_t>(frame - made));
    FmEmulatorRender(chip, frames.data(), static_cast<int>(frame - made));
    WriteWavFrames(wav, frames.data(), static_cast<int>(frame - made));
    made = frame;
  };
  for (const FmRegisterWrite& w : writes) {
    renderTo(FmChipFramesFor(converter, FrameAt(w.timeNs, rate)));
    FmEmulatorWrite(chip, w.reg, w.value);
  }
  renderTo(FmChipFramesFor(converter, FrameAt(static_cast<int64_t>(seconds * 1e9), rate)));
  DestroyFmEmulator(chip);
  std::printf("%d %lld\n", converter.latencyFrames,
              static_cast<long long>(converter.reachChipFrames));
  StopFmRateConverter(converter);
  return CloseWav(wav) ? 0 : 1;
}

int Change(const std::string& from, const std::string& to, double atSeconds) {
  constexpr double afterSeconds = 4.0;
  const int64_t atNs = static_cast<int64_t>(atSeconds * 1e9);
  std::vector<FmRegisterWrite> alone = SongWrites(to, afterSeconds);
  for (FmRegisterWrite& w : alone) w.timeNs += atNs;
  std::vector<FmRegisterWrite> both = SongWrites(from, atSeconds);
  std::erase_if(both, [&](const FmRegisterWrite& w) { return w.timeNs >= atNs; });
  const size_t firstSongWrites = both.size();
  both.insert(both.end(), alone.begin(), alone.end());
  const std::vector<double> withChange = Render(both, atSeconds + afterSeconds);
  const std::vector<double> newAlone = Render(alone, atSeconds + afterSeconds);
  const std::vector<double> oldAlone =
      Render(std::vector<FmRegisterWrite>(both.begin(), both.begin() + firstSongWrites), atSeconds);
  const size_t change = static_cast<size_t>(atSeconds * rate);
  const size_t ms = rate / 1000;
  const double ownSteps = std::max(StepPercentile(oldAlone, 0, change),
                                   StepPercentile(newAlone, change, newAlone.size()));
  std::vector<double> difference(withChange.size());
  for (size_t i = 0; i < difference.size() && i < newAlone.size(); ++i) {
    difference[i] = withChange[i] - newAlone[i];
  }
  const double level = Rms(newAlone, change, newAlone.size());
  std::printf(
      "%s to %s at %.3f s (%s core): largest step at the change %.0f LSB, of what the "
      "change adds %.0f LSB (songs' own 99.9th percentile %.0f); new song's level %.2f dBFS; over "
      "the 100 ms after the "
      "change, the difference from the new song alone %.2f dBFS (%.1f dB under its level), "
      "from 10 ms on %.2f dBFS (%.1f dB under)\n",
      from.substr(from.find_last_of('/') + 1).c_str(), to.substr(to.find_last_of('/') + 1).c_str(),
      atSeconds, FmCoreName(FmCoreFromEnvironment()),
      LargestStep(withChange, change - 10 * ms, change + 10 * ms),
      LargestStep(difference, change - 10 * ms, change + 10 * ms), ownSteps, Dbfs(level),
      Dbfs(Rms(difference, change, change + 100 * ms)),
      Dbfs(level) - Dbfs(Rms(difference, change, change + 100 * ms)),
      Dbfs(Rms(difference, change + 10 * ms, change + 100 * ms)),
      Dbfs(level) - Dbfs(Rms(difference, change + 10 * ms, change + 100 * ms)));
  return 0;
}

// The note boundaries: the times at which a channel is keyed on, a millisecond apart at least.
std::vector<int64_t> KeyOnTimes(const std::vector<FmRegisterWrite>& writes) {
  std::vector<int64_t> times;
  uint8_t keys[9] = {};
  for (const FmRegisterWrite& w : writes) {
    if (w.reg < 0xB0 || w.reg > 0xB8) continue;
    const bool on = (w.value & 0x20) != 0 && (keys[w.reg - 0xB0] & 0x20) == 0;
    keys[w.reg - 0xB0] = w.value;
    if (on && (times.empty() || w.timeNs - times.back() > 1'000'000)) times.push_back(w.timeNs);
  }
  return times;
}

int Ticks(const std::string& song, double seconds) {
  const std::vector<FmRegisterWrite> writes = SongWrites(song, seconds);
  const std::vector<double> band =
      sound_measure::BandBetween(Render(writes, seconds), rate, 5000.0, 16000.0);
  const std::vector<int64_t> times = KeyOnTimes(writes);
  const size_t ms = rate / 1000;
  double atSum = 0.0, betweenSum = 0.0;
  int count = 0;
  for (size_t i = 1; i + 1 < times.size(); ++i) {
    const size_t at = static_cast<size_t>(times[i] * 1e-9 * rate);
    const size_t next = static_cast<size_t>(times[i + 1] * 1e-9 * rate);
    if (next - at < 30 * ms) continue;
    // Ten milliseconds around the boundary; ten in the middle of the note after it.
    atSum += std::pow(Rms(band, at - 2 * ms, at + 8 * ms), 2);
    betweenSum += std::pow(Rms(band, (at + next) / 2 - 5 * ms, (at + next) / 2 + 5 * ms), 2);
    ++count;
  }
  const double atDb = Dbfs(std::sqrt(atSum / count)),
               betweenDb = Dbfs(std::sqrt(betweenSum / count));
  std::printf(
      "%s (%s core), %d boundaries in %.0f s: 5-16 kHz at a boundary %.1f dBFS, between "
      "notes %.1f dBFS, %+.1f dB\n",
      song.substr(song.find_last_of('/') + 1).c_str(), FmCoreName(FmCoreFromEnvironment()), count,
      seconds, atDb, betweenDb, atDb - betweenDb);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "chip") {
    return ChipSamples(args[1], std::atof(args[2].c_str()), args[3]);
  }
  if (args.size() == 4 && args[0] == "change")
    return Change(args[1], args[2], std::atof(args[3].c_str()));
  if (args.size() == 3 && args[0] == "ticks") return Ticks(args[1], std::atof(args[2].c_str()));
  std::fprintf(stderr,
               "usage: sound_artefacts chip SONG.zvr SECONDS OUT.wav\n"
               "       sound_artefacts change FROM.zvr TO.zvr AT_SECONDS\n"
               "       sound_artefacts ticks SONG.zvr SECONDS\n");
  return 2;
}
