// The commands of bouncetron-zvr, each run once its arguments are checked: compile, check,
// dump, trace and render (sync has a file of its own).
#include "zvr_commands.h"

#include <algorithm>
#include <cstdio>

#include "fm/vgm_writer.h"
#include "hosts/replay/replay_host.h"
#include "music/song.h"
#include "song_compiler.h"
#include "song_dump.h"
#include "song_runner.h"
#include "song_source.h"
#include "song_verdict.h"
#include "writers/fm_wav.h"
#include "zevrin_file.h"

namespace {

constexpr int exitFailed = 1;
// One hour in nanoseconds, the furthest Render looks for the end of a channel.
constexpr int64_t longestRunNs = 3600000000000;
// The most MusicTick calls a render makes, a few seconds of work: more is refused at once
// rather than run for minutes into a file of gigabytes.
constexpr int64_t mostRenderCalls = 100000000;

// Shortens the path to the file's own name, which Compile uses in its messages. A path without a
// slash comes back whole.
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadSongFile(const std::string& path, ZevrinImage& image) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(path, bytes, error)) {
    std::fprintf(stderr, "bouncetron-zvr: %s\n", error.c_str());
    return false;
  }
  if (!DecodeZevrin(bytes, image, error)) {
    // The path is added here because DecodeZevrin's messages do not name the file, whereas those
    // of ReadWholeFile begin with it.
    std::fprintf(stderr, "bouncetron-zvr: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// The unused last parameter is there to fit the callback that RunSongCalls takes; Trace also calls
// this directly.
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
bool BeginRun(const std::string& path, double startSeconds) {
  const int16_t result = BeginSongRun(path, startSeconds);
  if (result != SongLoaded) ReportNotLoaded(path, result);
  return result == SongLoaded;
}

}  // namespace

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size test must come first: with a tail longer than the text the subtraction would wrap
  // round and compare would throw.
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

int Compile(const std::string& sourcePath, const std::string& outputPath) {
  std::vector<uint8_t> text;
  std::string error;
  if (!ReadWholeFile(sourcePath, text, error)) {
    std::fprintf(stderr, "bouncetron-zvr: %s\n", error.c_str());
    return exitFailed;
  }
  SongSource song;
  ZevrinImage image;
  const std::string name = BaseName(sourcePath);
  // CompileSong runs only on a song that parsed, and error holds the message of whichever step
  // failed. Nothing is written to outputPath until both have succeeded.
  if (!ParseSongSource(std::string(text.begin(), text.end()), name, song, error) ||
      !CompileSong(song, name, image, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return exitFailed;
  }
  if (!WriteFileWhole(outputPath, EncodeZevrin(image), error)) {
    std::fprintf(stderr, "bouncetron-zvr: %s\n", error.c_str());
    return exitFailed;
  }
  // A song with nothing to play is still written and still returns 0; the warning goes to stderr
  // only.
  const std::string warning = EmptySongWarning(song);
  if (!warning.empty()) std::fprintf(stderr, "%s: warning: %s\n", name.c_str(), warning.c_str());
  return 0;
}

int Dump(const std::string& path, bool asSource) {
  const SongVerdict verdict = JudgeSongFile(path);
  // The verdict shares stdout with the listing or the source, so its lines are marked with `# `
  // when a source follows. They are printed even if the file then turns out to be unreadable.
  const std::string lead = asSource ? "# " : "";
  std::printf("%sloader: %s\n", lead.c_str(), VerdictLine(verdict).c_str());
  for (const std::string& note : verdict.notes) {
    std::printf("%sloader: %s\n", lead.c_str(), note.c_str());
  }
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
  // The source is on stdout by now, so a failed comparison shows in the message and the exit code.
  // The encoded bytes are compared, not the images.
  if (!ParseSongSource(source, "(dump)", song, error) ||
      !CompileSong(song, "(dump)", again, error) || EncodeZevrin(again) != EncodeZevrin(image)) {
    // error is empty when both steps succeeded and only the bytes differ, and then the colon is
    // left out too.
    std::fprintf(stderr,
                 "bouncetron-zvr: %s: the source above does not compile back to the same "
                 "bytes%s%s\n",
                 path.c_str(), error.empty() ? "" : ": ", error.c_str());
    return exitFailed;
  }
  return 0;
}

int Check(const std::string& path) {
  const SongVerdict verdict = JudgeSongFile(path);
  // The result goes to stdout in every case, while reasons and warnings go to stderr. Warnings
  // alone do not change the exit code.
  std::printf("%s %d\n", SongResultName(verdict.result), verdict.result);
  if (!verdict.reason.empty()) {
    std::fprintf(stderr, "bouncetron-zvr: %s: %s\n", path.c_str(), verdict.reason.c_str());
  }
  for (const std::string& note : verdict.notes) {
    std::fprintf(stderr, "bouncetron-zvr: %s: warning: %s\n", path.c_str(), note.c_str());
  }
  return verdict.result == SongLoaded ? 0 : exitFailed;
}

int Trace(const std::string& path, int64_t calls, int64_t intervalNs, double startSeconds) {
  if (!BeginRun(path, startSeconds)) return exitFailed;
  // The writes already there after loading are printed as call 0, before RunSongCalls goes on with
  // the rest.
  PrintWrites(0, ReplayFmWrites(), nullptr);
  RunSongCalls(calls, intervalNs, PrintWrites, nullptr);
  return 0;
}

int Render(const std::string& path, const std::string& output, int64_t durationNs,
           int64_t intervalNs, double startSeconds) {
  const bool vgm = EndsWith(output, ".vgm");
  // Stands for no end found, so that the first real end is smaller and replaces it.
  int64_t earliestEndNs = INT64_MAX;
  // Measuring takes a run of its own, so it is skipped for a WAV of given length, which needs no
  // loop point.
  if (vgm || durationNs <= 0) {
    for (const ChannelLoopEnd& end :
         MeasureLoopEnds(path, 0, intervalNs, longestRunNs, startSeconds)) {
      if (end.reached && end.endNs < earliestEndNs) earliestEndNs = end.endNs;
    }
  }
  const bool loops = earliestEndNs != INT64_MAX;
  // The call after the first end command starts the song again, as the first call did.
  const int64_t loopEndNs = loops ? earliestEndNs + intervalNs : 0;
  // Without a given length, a song with no end found gets 60 s, a VGM its first pass up to the
  // restart, and a WAV one second past the earliest end.
  if (durationNs <= 0)
    durationNs = !loops ? 60000000000 : vgm ? loopEndNs : earliestEndNs + 1000000000;
  // A VGM that holds the whole first pass ends there and loops back to its top, as the game
  // does; a player outside the game plays the passes after it from the loop.
  const bool vgmLoops = vgm && loops && durationNs >= loopEndNs;
  // A looping VGM is run only as far as the earliest end, one interval short of loopEndNs, so the
  // writes of the call that restarts the song are not recorded on top of the loop.
  const int64_t runNs = vgmLoops ? earliestEndNs : durationNs;
  // The extra one is the call at time 0: 1 s at an interval of 10 ms makes 101 calls. intervalNs
  // must be above 0 for this division.
  if (runNs / intervalNs + 1 > mostRenderCalls) {
    std::fprintf(stderr,
                 "bouncetron-zvr: %s: %.3f s at an interval of %.6f s takes %lld calls, more "
                 "than the %lld a run may make; choose a longer interval\n",
                 path.c_str(), runNs / 1e9, intervalNs / 1e9,
                 static_cast<long long>(runNs / intervalNs + 1),
                 static_cast<long long>(mostRenderCalls));
    return exitFailed;
  }
  int16_t result = 0;
  size_t loadWrites = 0;
  const std::vector<FmRegisterWrite> writes =
      SongRunWrites(path, runNs, intervalNs, startSeconds, result, &loadWrites);
  if (result != SongLoaded) {
    ReportNotLoaded(path, result);
    return exitFailed;
  }
  std::string error;
  // The loop is set by the number of writes that loading made, so that playback returns to the
  // point after them and does not repeat them.
  const VgmLoop loop{loadWrites, 0};
  // The looping VGM is given loopEndNs as its length although the run stopped at the earliest end;
  // the difference is the one interval of waiting before the song starts again.
  const bool written = vgm ? WriteFileWhole(output,
                                            EncodeVgm(writes, vgmLoops ? loopEndNs : durationNs,
                                                      vgmLoops ? &loop : nullptr),
                                            error)
                           : RenderFmWritesToWav(writes, durationNs, output, error);
  if (!written) {
    std::fprintf(stderr, "bouncetron-zvr: %s\n", error.c_str());
    return exitFailed;
  }
  return 0;
}
