// bouncetron-replay: runs the whole game headless on a virtual clock, from a script of
// waits, keys and snaps, writing its snaps, register log and sound as files.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "display/glyph_font.h"
#include "hosts/replay/replay_host.h"
#include "music/soundtrack_screen.h"
#include "shell/program.h"
#include "writers/tool_files.h"

namespace {

const char* usage =
    "usage: bouncetron-replay [--data DIR] [--start-time SECONDS] [--registers FILE]\n"
    "                         [--wav FILE] SCRIPT\n"
    "\n"
    "Runs Bouncetron from its start-up with DIR (default: the current directory) as its\n"
    "current directory, on a virtual clock starting SECONDS after midnight (default 43200),\n"
    "with the keys of SCRIPT. Script steps, one a line (# starts a comment):\n"
    "  wait S         let the program run for S seconds of virtual time\n"
    "  key NAME       queue one key: Enter, Escape, Backspace, Tab, Space, Up, Down, Left,\n"
    "                 Right, Home, End, PageUp, PageDown, Insert, Delete, F1..F10, or one\n"
    "                 printable character\n"
    "  type TEXT      queue each character of the rest of the line\n"
    "  snap FILE.png  write what the player sees now, 320 x 200\n"
    "--registers FILE writes every FM register write as 'SECONDS REG VALUE'; --wav FILE the\n"
    "music as the emulated chip plays it. Virtual time: 1 us per tick read, clock read and\n"
    "key poll, 1 ms per idle pass of a key wait. Outputs are replaced whole or not at all;\n"
    "a named pipe nobody reads is refused, a link is written through, a link loop refused.\n"
    "Exit status: the game's own (0), 1 when an output could not be written, 2 for a bad\n"
    "script or bad options (among them an output that is the script or a data file the\n"
    "game loads, or two outputs that are one file).\n";

// Returns the exit status for bad usage, so that main can report and leave in one statement.
int BadArguments(const std::string& message) {
  std::fprintf(stderr, "bouncetron-replay: %s\n%s", message.c_str(), usage);
  return 2;
}

// Resolves against the directory current at the time of the call, so it has to run before main
// changes to the data folder. Normalizing works on the text alone: "." and ".." are folded without
// looking at links.
std::string Absolute(const std::string& path) {
  return std::filesystem::absolute(path).lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
  CheckStandardOutputAtExit("bouncetron-replay");
  TakeFileSizeLimitAsWriteFailure();
  ReplayOptions options;
  std::string dataDir = ".";
  std::string scriptPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option standing last without its value fails its own branch below and ends up in the
    // "unknown or incomplete option" message.
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
      return 0;
    } else if (arg == "--data" && hasValue) {
      dataDir = argv[++i];
    } else if (arg == "--start-time" && hasValue) {
      char* end = nullptr;
      options.startSecondsSinceMidnight = std::strtod(argv[++i], &end);
      // Written as !(x >= 0.0) so that "nan", which strtod accepts, is refused as well: each
      // comparison with it is false. 86400 itself is out of range, being midnight again.
      if (*end != '\0' || !(options.startSecondsSinceMidnight >= 0.0) ||
          options.startSecondsSinceMidnight >= 86400.0) {
        return BadArguments("--start-time needs seconds since midnight, 0 to 86400");
      }
    } else if (arg == "--registers" && hasValue) {
      // Made absolute while the caller's directory is still the current one; a relative path would
      // otherwise end up inside DIR.
      options.registersPath = Absolute(argv[++i]);
    } else if (arg == "--wav" && hasValue) {
      options.wavPath = Absolute(argv[++i]);
    } else if (!arg.empty() && arg[0] == '-') {
      return BadArguments("unknown or incomplete option " + arg);
    } else if (scriptPath.empty()) {
      // Can stay as given, since the script is read before the change of directory.
      scriptPath = arg;
    } else {
      return BadArguments("only one script, please");
    }
  }
  if (scriptPath.empty()) return BadArguments("no script given");

  std::string text;
  std::string error;
  if (!ReadInputFile(scriptPath, text, error))
    return BadArguments("cannot read the script: " + error);
  std::vector<ReplayStep> steps;
  if (!ParseReplayScript(text, steps, error)) {
    std::fprintf(stderr, "bouncetron-replay: %s: %s\n", scriptPath.c_str(), error.c_str());
    return 2;
  }
  // Each output with what the command line or the script called it, for the messages.
  std::vector<std::string> outputs;
  std::vector<std::string> roles;
  // An empty path means the option was not given. Both lists grow together, so an index into
  // outputs also finds its role.
  const auto addOutput = [&](const std::string& path, const std::string& role) {
    if (path.empty()) return;
    outputs.push_back(path);
    roles.push_back(role);
  };
  // These two go in before the snaps: the comparison of outputs below takes the first
  // writtenAtTheEnd entries to be the log and the sound.
  addOutput(options.registersPath, "--registers");
  addOutput(options.wavPath, "--wav");
  for (ReplayStep& step : steps) {
    if (step.kind != ReplayStepKind::Snap) continue;
    // Changed in the step itself, as the same steps are handed to ReplayBegin and the snaps are to
    // land relative to the caller's directory.
    step.path = Absolute(step.path);
    addOutput(step.path, "the snap of line " + std::to_string(step.line));
  }
  // The data files the game will load from DIR: an output over one would destroy it.
  std::vector<std::string> inputs = {scriptPath, dataDir + "/" + glyphFontFile};
  for (const char* song : soundtrackSongFiles) inputs.push_back(dataDir + "/" + song);
  for (const std::string& output : outputs) {
    if (OutputIsAnInput(output, inputs, error)) return BadArguments(error);
  }
  // The log and the sound are written at the end, over whatever else went to their file. A
  // snap may replace an earlier snap of the same name: the script says which comes last.
  const size_t writtenAtTheEnd =
      (options.registersPath.empty() ? 0 : 1) + (options.wavPath.empty() ? 0 : 1);
  // With both options and two snaps, the outputs are 0 to 3: 0 is compared with 1, 2 and 3, then 1
  // with 2 and 3, but the snaps 2 and 3 never with each other. With neither option the loop does
  // not run.
  for (size_t earlier = 0; earlier < writtenAtTheEnd; ++earlier) {
    for (size_t later = earlier + 1; later < outputs.size(); ++later) {
      if (!SameOutputFile(outputs[earlier], outputs[later])) continue;
      return BadArguments(outputs[later] + ": " + roles[later] + " is the same file as " +
                          roles[earlier] + "; one of the two would be lost");
    }
  }
  // Comes after all the checks, because the script path and the input paths built from dataDir are
  // relative to the caller's directory and would name other files from here on.
  if (chdir(dataDir.c_str()) != 0) return BadArguments("cannot enter the data folder " + dataDir);

  ReplayBegin(options, steps);
  const int status = RunProgram();
  // Called whatever status the game returned, so a run that ended with a failure still gets its
  // outputs finished.
  const bool written = ReplayFinish();
  // Groups as (written || status != 0) ? status : 1. A failed write turns status 0 into 1, while a
  // game status of 3 stays 3 whether or not the outputs were written.
  return written || status != 0 ? status : 1;
}
