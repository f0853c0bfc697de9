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

// The bad-arguments status, kept apart from the 1 that a command returns when the song or a file
// lets it down, so a script can tell a wrong call from a wrong song.
constexpr int exitBadArguments = 2;

// Declared ahead because the two types need each other: Invocation points at its Command, and
// Command holds a pointer to a function that takes an Invocation.
struct Command;

struct Arguments {
  // Words that are not options, in the order given. A lone "-" counts as one of them.
  std::vector<std::string> positionals;
  std::map<std::string, std::string> values;
  // An entry exists only for a flag that was given, so its presence is what callers test.
  std::map<std::string, bool> flags;
};

// A command's words once read, with the options every command shares already checked.
struct Invocation {
  // Points into the static commands table, so it stays valid for the whole run. main sets it
  // before anything reads it.
  const Command* command = nullptr;
  Arguments arguments;
  std::string file;
  // 2000000 ns is the 0.002 s that the help texts name as the default. It stays in place when
  // --interval is absent or the command does not take it.
  int64_t intervalNs = 2000000;
  double startSeconds = 0.0;

  // An option that was not given and one given as an empty string both come back empty, and
  // callers treat both as absent. An option the command does not list is also empty here, since
  // ReadArguments refuses it, which lets the shared checks ask for any option of any command.
  std::string Value(const std::string& option) const {
    const auto found = arguments.values.find(option);
    return found == arguments.values.end() ? std::string() : found->second;
  }
};

// Declared before the table, which stores their addresses, while the definitions further down use
// the parsing helpers.
int RunCompile(const Invocation& run);
int RunCheck(const Invocation& run);
int RunDump(const Invocation& run);
int RunTrace(const Invocation& run);
int RunRender(const Invocation& run);
int RunPlay(const Invocation& run);
int RunSync(const Invocation& run);

// One row of the table that drives reading, checking, help and dispatch. The rows are filled by
// position, so a field moved or added here has to be moved or added in every row.
struct Command {
  const char* name;
  const char* usage;
  const char* help;
  std::vector<std::string> valueOptions;  // options that take a value
  std::vector<std::string> flagOptions;
  // The exact number of positionals, neither a minimum nor a maximum. CheckSharedOptions reads the
  // first one unconditionally, so it must be at least 1.
  size_t positionals;
  // A row that sets this must also list -o among its valueOptions, or ReadArguments would refuse
  // the very option that CheckSharedOptions demands.
  bool writesOutput;  // -o OUT is needed, and must not be the input
  int (*run)(const Invocation&);
};

// Usage lists the commands in this order. A new command needs a row here and a Run function
// declared above; main itself needs no change.
const Command commands[] = {
    {"compile",
     "compile SRC.song -o OUT.zvr",
     "Compiles a song source into a song file. On an error nothing is written.",
     {"-o"},
     {},
     1,
     true,
     RunCompile},
    {"check",
     "check FILE",
     "Loads FILE with the game's LoadSong and prints the result, e.g. \"SongLoaded 1\"; for a\n"
     "file it does not load the standard error says which limit the file breaks, for one it\n"
     "loads what of it the game never reads. Exit status 0 only for a loaded song.",
     {},
     {},
     1,
     false,
     RunCheck},
    {"dump",
     "dump [--source] FILE",
     "Prints the loader's verdict, the header, the instruments and every channel's rows by\n"
     "their meaning, marking rows past the buffer's end or its wrap point. --source prints\n"
     "a song source instead that compiles back to the same bytes.",
     {},
     {"--source"},
     1,
     false,
     RunDump},
    {"trace",
     "trace FILE [--calls N] [--interval S] [--start T]",
     "Loads FILE and calls MusicTick N times (default 1000), S seconds apart (default 0.002),\n"
     "on a clock from 0. Prints every register write as CALL SECONDS REG VALUE; the load's\n"
     "writes have call 0. --start T: the clock of the day reads T seconds since midnight at\n"
     "the first call (default 0).",
     {"--calls", "--interval", "--start"},
     {},
     1,
     false,
     RunTrace},
    {"render",
     "render FILE -o OUT.wav|OUT.vgm [--seconds S] [--interval S] [--start T]",
     "Runs the song as trace does (default interval 0.002) for S seconds and writes 16-bit\n"
     "PCM WAV through the emulated chip (by default to its first loop point and one second\n"
     "more), or a VGM 1.51 file of the register writes for a YM3812 (by default one pass,\n"
     "which loops back to the top as the game does). --start T as for trace.",
     {"-o", "--seconds", "--interval", "--start"},
     {},
     1,
     true,
     RunRender},
    {"play",
     "play FILE [--interval S]",
     "Plays the song through the speakers until Enter, calling MusicTick every S seconds\n"
     "(default 0.002) on the real clock.",
     {"--interval"},
     {},
     1,
     false,
     RunPlay},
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
     1,
     false,
     RunSync},
};

// Returns the bad-arguments status for callers that end on it; main ignores that and returns 0
// when the user asked for the help, which then goes to standard output.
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

bool Contains(const std::vector<std::string>& list, const std::string& word) {
  for (const std::string& item : list) {
    if (item == word) return true;
  }
  return false;
}

// Reads seconds and gives whole nanoseconds, rounded to the nearest: "0.002" and "2e-3" both
// become 2000000. Both bounds are allowed. On failure ns is left untouched, so a caller's default
// survives. The highest bound must stay below about 9.2e9 seconds for the result to fit in 64
// bits.
bool ParseSeconds(const std::string& text, double lowest, double highest, int64_t& ns) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The whole text must be a number, so "2s" fails on the "s". Empty text needs its own test,
  // because strtod stops at its terminator and reports 0. NaN would pass both range comparisons,
  // which isfinite prevents.
  if (text.empty() || *end != '\0' || !std::isfinite(value) || value < lowest || value > highest) {
    return false;
  }
  ns = std::llround(value * 1e9);
  return true;
}

// Takes whole decimal numbers from 1 to highest; "1e3" fails because strtoll stops at the "e". A
// number too large for long long comes back as the largest one, which the range test refuses as
// long as highest is below it. count changes only on success.
bool ParseCount(const std::string& text, int64_t highest, int64_t& count) {
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 1 || value > highest) return false;
  count = value;
  return true;
}

// Reads the words after the command's name. False when the command is not to run, with the
// exit status: 0 after --help, else that of bad arguments.
bool ReadArguments(const Command& command, int argc, char** argv, Arguments& arguments,
                   int& status) {
  // argv[0] is the program and argv[1] the command's name. Words are handled from left to right,
  // so --help wins over a mistake after it but not over one before it.
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--help" || word == "-h") {
      std::printf("usage: bouncetron-zvr %s\n%s\n", command.usage, command.help);
      status = 0;
      return false;
    }
    // Tested before the check for a leading dash, and the next word is taken as the value whatever
    // it looks like. With "--start -1" the value is "-1", which the range check then refuses.
    if (Contains(command.valueOptions, word)) {
      if (i + 1 >= argc) {
        status = BadArguments(command, word + " needs a value");
        return false;
      }
      if (arguments.values.count(word) != 0) {
        status = BadArguments(command, word + " is given twice");
        return false;
      }
      arguments.values[word] = argv[++i];
    } else if (Contains(command.flagOptions, word)) {
      arguments.flags[word] = true;
    } else if (word.size() > 1 && word[0] == '-') {
      status = BadArguments(command, "unknown option " + word);
      return false;
    } else {
      arguments.positionals.push_back(word);
    }
  }
  // Every row asks for one positional, so a mismatch means either none or too many, and the two
  // messages cover both.
  if (arguments.positionals.size() != command.positionals) {
    status =
        BadArguments(command, arguments.positionals.empty() ? "a file is needed" : "one file only");
    return false;
  }
  return true;
}

// Checks what every command shares: the file, the call interval, the time of day and the
// output. 0 when the command may run, else the exit status.
int CheckSharedOptions(Invocation& run) {
  const Command& command = *run.command;
  run.file = run.arguments.positionals[0];
  const std::string interval = run.Value("--interval");
  // ParseSeconds writes straight into the invocation, so without the option the default interval
  // stays. The lower bound of a microsecond keeps it from becoming 0.
  if (!interval.empty() && !ParseSeconds(interval, 1e-6, 1.0, run.intervalNs)) {
    return BadArguments(command, "--interval takes seconds from 0.000001 to 1");
  }
  int64_t startNs = 0;
  const std::string start = run.Value("--start");
  if (!start.empty() && !ParseSeconds(start, 0.0, 86399.0, startNs)) {
    return BadArguments(command, "--start takes seconds since midnight, 0 to 86399");
  }
  // Passing through nanoseconds rounds the start to a whole nanosecond; without --start it is 0,
  // midnight.
  run.startSeconds = static_cast<double>(startNs) / 1e9;
  if (command.writesOutput && run.Value("-o").empty()) {
    return BadArguments(command, "-o OUT is needed");
  }
  std::string fileError;
  // Must follow the test for a missing -o, so that there is an output name to compare with the
  // input.
  if (command.writesOutput && OutputIsAnInput(run.Value("-o"), {run.file}, fileError)) {
    return BadArguments(command, fileError);
  }
  // The song loader answers a missing file itself; a folder or a device is refused here.
  if (IsOddInput(run.file, fileError)) {
    // Status 1 without the usage line, since the command was well formed and the file is what let
    // it down.
    std::fprintf(stderr, "bouncetron-zvr: %s\n", fileError.c_str());
    return 1;
  }
  return 0;
}

int RunCompile(const Invocation& run) {
  return Compile(run.file, run.Value("-o"));
}

int RunCheck(const Invocation& run) {
  return Check(run.file);
}

int RunDump(const Invocation& run) {
  return Dump(run.file, run.arguments.flags.count("--source") != 0);
}

int RunTrace(const Invocation& run) {
  int64_t calls = 1000;
  // A billion calls at the longest interval, 1 s, span 1e18 ns, which still fits in int64_t.
  if (!run.Value("--calls").empty() && !ParseCount(run.Value("--calls"), 1000000000, calls)) {
    return BadArguments(*run.command, "--calls takes a whole number from 1");
  }
  return Trace(run.file, calls, run.intervalNs, run.startSeconds);
}

int RunRender(const Invocation& run) {
  const std::string output = run.Value("-o");
  if (!EndsWith(output, ".wav") && !EndsWith(output, ".vgm")) {
    return BadArguments(*run.command, "-o names a .wav or a .vgm file");
  }
  // 0 tells Render to choose the length itself. A given --seconds can't be mistaken for it, as the
  // shortest allowed, 0.001, is 1000000 ns.
  int64_t durationNs = 0;
  if (!run.Value("--seconds").empty() &&
      !ParseSeconds(run.Value("--seconds"), 0.001, 3600.0, durationNs)) {
    return BadArguments(*run.command, "--seconds takes seconds from 0.001 to 3600");
  }
  return Render(run.file, output, durationNs, run.intervalNs, run.startSeconds);
}

int RunPlay(const Invocation& run) {
  std::string error;
  if (!PlaySongUntilEnter(run.file, run.intervalNs, error)) {
    std::fprintf(stderr, "bouncetron-zvr: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int RunSync(const Invocation& run) {
  int64_t loops = 2;
  if (!run.Value("--loops").empty() && !ParseCount(run.Value("--loops"), 100, loops)) {
    return BadArguments(*run.command, "--loops takes a whole number from 1 to 100");
  }
  // Without an interval or a start given, sync sweeps them.
  const std::vector<int64_t> intervals =
      run.Value("--interval").empty() ? sweptIntervalsNs : std::vector<int64_t>{run.intervalNs};
  const std::vector<double> starts =
      run.Value("--start").empty() ? sweptStartsSeconds : std::vector<double>{run.startSeconds};
  return Sync(run.file, intervals, starts, loops);
}

}  // namespace

int main(int argc, char** argv) {
  CheckStandardOutputAtExit("bouncetron-zvr");
  TakeFileSizeLimitAsWriteFailure();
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
  Invocation run;
  for (const Command& candidate : commands) {
    if (name == candidate.name) run.command = &candidate;
  }
  if (run.command == nullptr) {
    std::fprintf(stderr, "bouncetron-zvr: unknown command `%s`\n", name.c_str());
    return Usage();
  }
  // ReadArguments sets this whenever it returns false, so a --help ends with 0 and a bad word with
  // 2.
  int status = 0;
  if (!ReadArguments(*run.command, argc, argv, run.arguments, status)) return status;
  // Has to come after ReadArguments, which guarantees the positional that it reads, and before the
  // command runs, which relies on the file, interval and start it fills in.
  status = CheckSharedOptions(run);
  if (status != 0) return status;
  return run.command->run(run);
}
