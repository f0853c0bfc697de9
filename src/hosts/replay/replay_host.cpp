// The headless host: a virtual clock advanced by the game's own host calls, a scripted key
// queue, PNG snaps of the screen model, and a log of every FM register write.
#include "hosts/replay/replay_host.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "machine/host.h"
#include "machine/screen.h"
#include "shell/program.h"
#include "writers/fm_wav.h"
#include "writers/png_writer.h"
#include "writers/tool_files.h"

namespace {

struct ReplayRun {
  ReplayOptions options;
  std::vector<ReplayStep> steps;
  size_t nextStep = 0;
  // Absolute virtual time, moved on only by Wait steps.
  int64_t nextStepDueNs = 0;
  int64_t nowNs = 0;
  std::deque<std::string> keys;
  std::vector<FmRegisterWrite> fmWrites;
  std::string textOutput;
  uint32_t offeredChangeCount = 0;
  int framesOffered = 0;
  bool ending = false;
  bool outputFailed = false;  // a snap, the register log or the WAV could not be written
  // Deepest and shallowest frames seen at key polls: the spread stays fixed unless some
  // transfer grows the stack.
  uintptr_t lowestFrame = UINTPTR_MAX;
  uintptr_t highestFrame = 0;
};

ReplayRun run;

void DefaultScriptEnd() {
  std::fputs("script ended\n", stdout);
  std::exit(ReplayFinish() ? 0 : 1);
}

void ReportOutputFailure(const std::string& error) {
  std::fprintf(stderr, "bouncetron-replay: %s\n", error.c_str());
  run.outputFailed = true;
}

// The end handler may call host functions that advance the clock and land here again; the flag
// stops that recursion. It is cleared once a handler returns, so a run that goes on can end again.
void EndScript() {
  if (run.ending) return;
  run.ending = true;
  std::fflush(stdout);
  (run.options.onScriptEnd != nullptr ? run.options.onScriptEnd : DefaultScriptEnd)();
  run.ending = false;
}

void Snap(const ReplayStep& step) {
  std::string error;
  if (!WritePng(step.path, screenWidth, screenHeight, ScreenToRgb(), error)) {
    ReportOutputFailure(error);
  }
}

// Times are cut, not rounded, to microseconds: 1234567890 ns with register 0x20 and value 0x01
// gives "1.234567 20 01". After a failed write the file still goes to CommitOutputFile, whose
// result is the one returned.
bool WriteRegisterLog(const std::string& path, std::string& error) {
  OutputFile file;
  if (!OpenOutputFile(file, path, error)) return false;
  char line[32];
  for (const FmRegisterWrite& w : run.fmWrites) {
    const int length = std::snprintf(
        line, sizeof line, "%lld.%06lld %02x %02x\n", static_cast<long long>(w.timeNs / 1000000000),
        static_cast<long long>(w.timeNs % 1000000000 / 1000), w.reg, w.value);
    if (!WriteOutputBytes(file, line, static_cast<size_t>(length))) break;
  }
  return CommitOutputFile(file, error);
}

// Runs every script step that is due by now; ends the run once the last wait has passed.
void RunDueSteps() {
  // Without this, an empty script would count as finished at time 0 and end the run on the first
  // advance.
  if (run.steps.empty()) return;
  while (run.nextStep < run.steps.size() && run.nowNs >= run.nextStepDueNs) {
    const ReplayStep& step = run.steps[run.nextStep++];
    switch (step.kind) {
      case ReplayStepKind::Wait:
        // Added to the previous due time, not to nowNs, so an advance that overshoots does not
        // delay later steps: after waits of 10 ms and 5 ms, a clock that jumps to 12 ms still has
        // the next step due at 15 ms.
        run.nextStepDueNs += step.waitNs;
        break;
      case ReplayStepKind::Key:
        run.keys.push_back(step.key);
        break;
      case ReplayStepKind::Snap:
        Snap(step);
        break;
    }
  }
  if (run.nextStep == run.steps.size() && run.nowNs >= run.nextStepDueNs) EndScript();
}

// All virtual time passes through here, so keys and snaps come only as the clock moves. If the end
// handler returns at the time limit, the due steps still run, and each later advance calls it
// again.
void Advance(int64_t ns) {
  run.nowNs += ns;
  if (run.nowNs >= run.options.maxVirtualNs) EndScript();
  RunDueSteps();
}

}  // namespace

// The cost is charged before the time is returned, so a loop that does nothing but read the clock
// still moves it on and reaches the script's next step.
int64_t HostNowNanoseconds(HostClockUse use) {
  const ReplayCosts& costs = run.options.costs;
  switch (use) {
    case HostClockUse::TickRead:
      Advance(costs.tickReadNs);
      break;
    case HostClockUse::ClockRead:
      Advance(costs.clockReadNs);
      break;
    case HostClockUse::KeyPoll:
      Advance(costs.keyPollNs);
      break;
  }
  return run.nowNs;
}

double HostStartSecondsSinceMidnight() {
  return run.options.startSecondsSinceMidnight;
}

bool HostTakeKey(std::string& key) {
  // The address of this function's own frame shifts with the depth of its callers, which makes it
  // a measure of stack use at each poll.
  const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (frame < run.lowestFrame) run.lowestFrame = frame;
  if (frame > run.highestFrame) run.highestFrame = frame;
  if (run.keys.empty()) return false;
  key = run.keys.front();
  run.keys.pop_front();
  return true;
}

void HostIdle() {
  // A key wait with no key left and no step to bring one can never end.
  if (run.keys.empty() && run.nextStep == run.steps.size() &&
      (run.steps.empty() || run.nowNs >= run.nextStepDueNs)) {
    EndScript();
  }
  Advance(run.options.costs.idleNs);
}

// Several screen changes between two offers count as one frame, and an offer with no change counts
// as none.
void HostOfferFrame() {
  if (screen.changeCount != run.offeredChangeCount) {
    run.offeredChangeCount = screen.changeCount;
    ++run.framesOffered;
  }
}

void HostSetGraphicsMode(bool) {}

void HostWriteText(const std::string& text) {
  run.textOutput += text;
  if (run.options.echoTextToStdout) std::fwrite(text.data(), 1, text.size(), stdout);
}

// Recording does not advance the clock, so successive writes may share a time; their order in the
// vector is then what tells them apart.
void HostWriteFmRegister(uint8_t reg, uint8_t value) {
  run.fmWrites.push_back(FmRegisterWrite{run.nowNs, reg, value});
}

// Runs no step itself: keys and snaps ahead of the first wait are due at time 0 and happen on the
// first advance.
void ReplayBegin(const ReplayOptions& options, const std::vector<ReplayStep>& steps) {
  run = ReplayRun{};
  run.options = options;
  run.steps = steps;
  screen = ScreenModel{};
}

void ReplayBeginProgram(ReplayEndHandler onEnd, ReplayOptions options,
                        const std::vector<ReplayStep>& steps) {
  ResetProgramState();
  options.echoTextToStdout = false;
  // With a null onEnd the run falls back to DefaultScriptEnd, which exits the process.
  options.onScriptEnd = onEnd;
  ReplayBegin(options, steps);
}

// A failed register log does not keep the WAV from being tried, and an earlier failed snap also
// makes the result false.
bool ReplayFinish() {
  std::fflush(stdout);
  std::string error;
  if (!run.options.registersPath.empty() && !WriteRegisterLog(run.options.registersPath, error)) {
    ReportOutputFailure(error);
  }
  if (!run.options.wavPath.empty() &&
      !RenderFmWritesToWav(run.fmWrites, run.nowNs, run.options.wavPath, error)) {
    ReportOutputFailure(error);
  }
  return !run.outputFailed;
}

void ReplayQueueKey(const std::string& key) {
  run.keys.push_back(key);
}
size_t ReplayPendingKeys() {
  return run.keys.size();
}
int64_t ReplayNowNanoseconds() {
  return run.nowNs;
}
void ReplayAdvanceNanoseconds(int64_t ns) {
  Advance(ns);
}
// The reference is to the live log: later writes, a clear or a new run change what it shows, so
// copy it to keep it.
const std::vector<FmRegisterWrite>& ReplayFmWrites() {
  return run.fmWrites;
}
// Cleared writes are also gone from the register log and WAV that ReplayFinish makes.
void ReplayClearFmWrites() {
  run.fmWrites.clear();
}
const std::string& ReplayTextOutput() {
  return run.textOutput;
}
int ReplayFramesOffered() {
  return run.framesOffered;
}
// Before the first key poll the lowest frame is still above the highest, and the check gives 0
// instead of a wrapped difference.
size_t ReplayStackSpreadBytes() {
  return run.highestFrame >= run.lowestFrame ? run.highestFrame - run.lowestFrame : 0;
}
