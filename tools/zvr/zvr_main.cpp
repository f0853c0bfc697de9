// bouncetron-zvr: compiles song sources into song files, checks, dumps, traces, renders,
// plays and times them with the game's own loader and sequencer.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "build_settings.h"
#include "song_player.h"
#include "writers/tool_files.h"
#include "zvr_commands.h"

namespace {

constexpr int exitBadArguments = 2;

struct Command {
  const char* name;
  const char* usage;
  const char* help;
  std::vector<std::string> valueOptions;  // options that take a value
  std::vector<std::string> flagOptions;
  size_t positionals;
};

const Command commands[] = {
    {"compile",
     "compile SRC.song -o OUT.zvr",
     "Compiles a song source into a song file. On an error nothing is written.",
     {"-o"},
     {},
     1},
    {"check",
     "check FILE",
     "Loads FILE with the game's LoadSong and prints the result, e.g. \"SongLoaded 1\"; for a\n"
     "file it does not load the standard error says which limit the file breaks, for one it\n"
     "loads what of it the game never reads. Exit status 0 only for a loaded song.",
     {},
     {},
     1},
    {"dump",
     "dump [--source] FILE",
     "Prints the loader's verdict, the header, the instruments and every channel's rows by\n"
     "their meaning, marking rows past the buffer's end or its wrap point. --source prints\n"
     "a song source instead that compiles back to the same bytes.",
     {},
     {"--source"},
     1},
    {"trace",
     "trace FILE [--calls N] [--interval S] [--start T]",
     "Loads FILE and calls MusicTick N times (default 1000), S seconds apart (default 0.002),\n"
     "on a clock from 0. Prints every register write as CALL SECONDS REG VALUE; the load's\n"
     "writes have call 0. --start T: the clock of the day reads T seconds since midnight at\n"
     "the first call (default 0).",
     {"--calls", "--interval", "--start"},
     {},
     1},
    {"render",
     "render FILE -o OUT.wav|OUT.vgm [--seconds S] [--interval S] [--start T]",
     "Runs the song as trace does (default interval 0.002) for S seconds and writes 16-bit\n"
     "PCM WAV through the emulated chip (by default to its first loop point and one second\n"
     "more), or a VGM 1.51 file of the register writes for a YM3812 (by default one pass,\n"
     "which loops back to the top as the game does). --start T as for trace.",
     {"-o", "--seconds", "--interval", "--start"},
     {},
     1},
    {"play",
     "play FILE [--interval S]",
     "Plays the song through the speakers until Enter, calling MusicTick every S seconds\n"
     "(default 0.002) on the real clock.",
     {"--interval"},
     {},
     1},
    {"sync",
     "sync FILE [--interval S] [--start T] [--loops K]",
     "Steps each channel every S seconds from the top to its end command, K times over\n"
     "(default 2, each loop starting where the earliest channel ended), with the clock\n"
     "reading T seconds since midnight at the first call, and reports how far the channels\n"
     "part. Without --interval it sweeps intervals from 0.000001 to 0.04 s, without --start\n"
     "times of day from midnight on, and reports the worst; one interval from one start is\n"
     "reported channel by channel. Exit status 1 if they part by more than 0.020 s.",
     {"--interval", "--loops", "--start"},
     {},
     1},
};

int Usage(std::FILE* out = stderr) {
  std::fputs("usage: bouncetron-zvr COMMAND ARGUMENTS (COMMAND --help for more)\n", out);
  std::fputs("       bouncetron-zvr --help | --version\n", out);
  for (const Command& command : commands) std::fprintf(out, "  bouncetron-zvr %s\n", command.usage);
  return exitBadArguments;
}

int BadArguments(const Command& command, const std::string& message) {
  std::fprintf(stderr, "bouncetron-zvr %s: %s\nusage: bouncetron-zvr %s\n", command.name,
               message.c_str(), command.usage);
  return exitBadArguments;
}

struct Arguments {
  std::vector<std::string> positionals;
  std::map<std::string, std::string> values;
  std::map<std::string, bool> flags;
};

bool Contains(const std::vector<std::string>& list, const std::string& word) {
  for (const std::string& item : list) {
    if (item == word) return true;
  }
  return false;
}

bool ParseSeconds(const std::string& text, double lowest, double highest, int64_t& ns) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(value) || value < lowest || value > highest) {
    return false;
  }
  ns = std::llround(value * 1e9);
  return true;
}

bool ParseCount(const std::string& text, int64_t highest, int64_t& count) {
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 1 || value > highest) return false;
  count = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CheckStandardOutputAtExit("bouncetron-zvr");
  if (argc < 2) return Usage();
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    Usage(stdout);
    return 0;
  }
  if (name == "--version") {
    std::printf("bouncetron-zvr %s\n", gameVersion);
    return 0;
  }
  const Command* command = nullptr;
  for (const Command& candidate : commands) {
    if (name == candidate.name) command = &candidate;
  }
  if (command == nullptr) {
    std::fprintf(stderr, "bouncetron-zvr: unknown command `%s`\n", name.c_str());
    return Usage();
  }
  Arguments arguments;
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--help" || word == "-h") {
      std::printf("usage: bouncetron-zvr %s\n%s\n", command->usage, command->help);
      return 0;
    }
    if (Contains(command->valueOptions, word)) {
      if (i + 1 >= argc) return BadArguments(*command, word + " needs a value");
      if (arguments.values.count(word) != 0)
        return BadArguments(*command, word + " is given twice");
      arguments.values[word] = argv[++i];
    } else if (Contains(command->flagOptions, word)) {
      arguments.flags[word] = true;
    } else if (word.size() > 1 && word[0] == '-') {
      return BadArguments(*command, "unknown option " + word);
    } else {
      arguments.positionals.push_back(word);
    }
  }
  if (arguments.positionals.size() != command->positionals) {
    return BadArguments(*command,
                        arguments.positionals.empty() ? "a file is needed" : "one file only");
  }
  const std::string& file = arguments.positionals[0];
  const auto value = [&](const std::string& option) {
    const auto found = arguments.values.find(option);
    return found == arguments.values.end() ? std::string() : found->second;
  };
  int64_t intervalNs = 2000000;
  if (!value("--interval").empty() && !ParseSeconds(value("--interval"), 1e-6, 1.0, intervalNs)) {
    return BadArguments(*command, "--interval takes seconds from 0.000001 to 1");
  }
  int64_t startNs = 0;
  if (!value("--start").empty() && !ParseSeconds(value("--start"), 0.0, 86399.0, startNs)) {
    return BadArguments(*command, "--start takes seconds since midnight, 0 to 86399");
  }
  const double startSeconds = static_cast<double>(startNs) / 1e9;
  const bool needsOutput = name == "compile" || name == "render";
  if (needsOutput && value("-o").empty()) return BadArguments(*command, "-o OUT is needed");
  std::string fileError;
  if (needsOutput && OutputIsAnInput(value("-o"), {file}, fileError)) {
    return BadArguments(*command, fileError);
  }
  // The song loader answers a missing file itself; a folder or a device is refused here.
  if (IsOddInput(file, fileError)) {
    std::fprintf(stderr, "bouncetron-zvr: %s\n", fileError.c_str());
    return 1;
  }
  if (name == "compile") return Compile(file, value("-o"));
  if (name == "check") return Check(file);
  if (name == "dump") return Dump(file, arguments.flags.count("--source") != 0);
  if (name == "trace") {
    int64_t calls = 1000;
    if (!value("--calls").empty() && !ParseCount(value("--calls"), 1000000000, calls)) {
      return BadArguments(*command, "--calls takes a whole number from 1");
    }
    return Trace(file, calls, intervalNs, startSeconds);
  }
  if (name == "render") {
    const std::string output = value("-o");
    if (!EndsWith(output, ".wav") && !EndsWith(output, ".vgm")) {
      return BadArguments(*command, "-o names a .wav or a .vgm file");
    }
    int64_t durationNs = 0;
    if (!value("--seconds").empty() &&
        !ParseSeconds(value("--seconds"), 0.001, 3600.0, durationNs)) {
      return BadArguments(*command, "--seconds takes seconds from 0.001 to 3600");
    }
    return Render(file, output, durationNs, intervalNs, startSeconds);
  }
  if (name == "play") {
    std::string error;
    if (!PlaySongUntilEnter(file, intervalNs, error)) {
      std::fprintf(stderr, "bouncetron-zvr: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  int64_t loops = 2;
  if (!value("--loops").empty() && !ParseCount(value("--loops"), 100, loops)) {
    return BadArguments(*command, "--loops takes a whole number from 1 to 100");
  }
  const std::vector<int64_t> intervals =
      value("--interval").empty() ? sweptIntervalsNs : std::vector<int64_t>{intervalNs};
  const std::vector<double> starts =
      value("--start").empty() ? sweptStartsSeconds : std::vector<double>{startSeconds};
  return Sync(file, intervals, starts, loops);
}
