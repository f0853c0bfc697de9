// The commands of bouncetron-zvr, each run once its arguments are checked: compile, check,
// dump, trace, render and sync.
#include "zvr_commands.h"

#include <algorithm>
#include <cstdio>

#include "music/song.h"
#include "platform/replay/replay_host.h"
#include "platform/vgm_writer.h"
#include "song_compiler.h"
#include "song_dump.h"
#include "song_runner.h"
#include "song_source.h"
#include "zevrin_file.h"

namespace {

constexpr int exitFailed = 1;
constexpr int64_t syncLimitNs = 20000000;  // the channels may part by 20 ms at a loop point
constexpr int64_t longestRunNs = 3600000000000;

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadSongFile(const std::string& path, ZevrinImage& image) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(path, bytes)) {
    std::fprintf(stderr, "bouncetron-zvr: cannot read %s\n", path.c_str());
    return false;
  }
  if (!DecodeZevrin(bytes, image, error)) {
    std::fprintf(stderr, "bouncetron-zvr: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

void PrintWrites(int64_t call, const std::vector<FmRegisterWrite>& writes, void*) {
  for (const FmRegisterWrite& write : writes) {
    std::printf("%lld %lld.%06lld %02x %02x\n", static_cast<long long>(call),
                static_cast<long long>(write.timeNs / 1000000000),
                static_cast<long long>(write.timeNs % 1000000000 / 1000), write.reg, write.value);
  }
}

void ReportNotLoaded(const std::string& path, int16_t result) {
  std::fprintf(stderr, "bouncetron-zvr: %s: %s %d\n", path.c_str(), SongResultName(result), result);
}

// Loads the song for a run on the virtual clock, or says why it cannot be run.
bool BeginRun(const std::string& path) {
  const int16_t result = BeginSongRun(path);
  if (result != SongLoaded) ReportNotLoaded(path, result);
  return result == SongLoaded;
}

}  // namespace

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

int Compile(const std::string& sourcePath, const std::string& outputPath) {
  std::vector<uint8_t> text;
  if (!ReadWholeFile(sourcePath, text)) {
    std::fprintf(stderr, "bouncetron-zvr: cannot read %s\n", sourcePath.c_str());
    return exitFailed;
  }
  SongSource song;
  ZevrinImage image;
  std::string error;
  const std::string name = BaseName(sourcePath);
  if (!ParseSongSource(std::string(text.begin(), text.end()), name, song, error) ||
      !CompileSong(song, name, image, error) ||
      !WriteFileWhole(outputPath, EncodeZevrin(image), error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return exitFailed;
  }
  return 0;
}

int Dump(const std::string& path, bool asSource) {
  ZevrinImage image;
  if (!ReadSongFile(path, image)) return exitFailed;
  if (!asSource) {
    std::fputs(SongListing(image).c_str(), stdout);
    return 0;
  }
  std::string source, error;
  if (!SongAsSource(image, source, error)) {
    std::fprintf(stderr, "bouncetron-zvr: %s cannot be written as a source: %s\n", path.c_str(),
                 error.c_str());
    return exitFailed;
  }
  std::fputs(source.c_str(), stdout);
  // The source is only worth having if it gives these very bytes again.
  SongSource song;
  ZevrinImage again;
  if (!ParseSongSource(source, "(dump)", song, error) ||
      !CompileSong(song, "(dump)", again, error) || EncodeZevrin(again) != EncodeZevrin(image)) {
    std::fprintf(stderr,
                 "bouncetron-zvr: %s: the source above does not compile back to the same "
                 "bytes%s%s\n",
                 path.c_str(), error.empty() ? "" : ": ", error.c_str());
    return exitFailed;
  }
  return 0;
}

int Check(const std::string& path) {
  const int16_t result = BeginSongRun(path);
  std::printf("%s %d\n", SongResultName(result), result);
  return result == SongLoaded ? 0 : exitFailed;
}

int Trace(const std::string& path, int64_t calls, int64_t intervalNs) {
  if (!BeginRun(path)) return exitFailed;
  PrintWrites(0, ReplayFmWrites(), nullptr);
  RunSongCalls(calls, intervalNs, PrintWrites, nullptr);
  return 0;
}

int Render(const std::string& path, const std::string& output, int64_t durationNs,
           int64_t intervalNs) {
  const bool vgm = EndsWith(output, ".vgm");
  if (durationNs <= 0) {
    durationNs = 60000000000;
    int64_t earliest = INT64_MAX;
    for (const ChannelLoopEnd& end : MeasureLoopEnds(path, 0, intervalNs, longestRunNs)) {
      if (end.reached && end.endNs < earliest) earliest = end.endNs;
    }
    if (earliest != INT64_MAX) durationNs = earliest + 1000000000;
  }
  int16_t result = 0;
  const std::vector<FmRegisterWrite> writes = SongRunWrites(path, durationNs, intervalNs, result);
  if (result != SongLoaded) {
    ReportNotLoaded(path, result);
    return exitFailed;
  }
  std::string error;
  if (vgm ? !WriteFileWhole(output, EncodeVgm(writes, durationNs), error)
          : !RenderFmWritesToWav(writes, durationNs, output)) {
    std::fprintf(stderr, "bouncetron-zvr: %s\n",
                 error.empty() ? ("cannot write " + output).c_str() : error.c_str());
    return exitFailed;
  }
  return 0;
}

int Sync(const std::string& path, int64_t intervalNs, int64_t loops, double startSeconds) {
  if (!BeginRun(path)) return exitFailed;
  int64_t firstCallNs = 0;
  int64_t widestSpreadNs = 0;
  bool allEnded = true;
  for (int64_t loop = 1; loop <= loops && allEnded; ++loop) {
    const std::vector<ChannelLoopEnd> ends =
        MeasureLoopEnds(path, firstCallNs, intervalNs, firstCallNs + longestRunNs, startSeconds);
    int64_t earliest = INT64_MAX, latest = 0;
    for (const ChannelLoopEnd& end : ends) {
      if (!end.reached) continue;
      earliest = std::min(earliest, end.endNs);
      latest = std::max(latest, end.endNs);
    }
    std::printf("loop %lld, from %.6f s:\n", static_cast<long long>(loop), firstCallNs / 1e9);
    for (const ChannelLoopEnd& end : ends) {
      if (!end.reached) {
        std::printf("  channel %d never reaches its end command\n", end.channel);
        allEnded = false;
        continue;
      }
      std::printf("  channel %d ends at %.6f s, drift %+.3f s\n", end.channel, end.endNs / 1e9,
                  (end.endNs - earliest) / 1e9);
    }
    if (!allEnded || ends.empty()) break;
    std::printf("  spread %.3f s\n", (latest - earliest) / 1e9);
    widestSpreadNs = std::max(widestSpreadNs, latest - earliest);
    firstCallNs = earliest + intervalNs;
  }
  if (!allEnded) return exitFailed;
  const bool together = widestSpreadNs <= syncLimitNs;
  std::printf("widest spread %.3f s, %s 0.020 s\n", widestSpreadNs / 1e9,
              together ? "within" : "more than");
  return together ? 0 : exitFailed;
}
