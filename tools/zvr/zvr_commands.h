// The commands of bouncetron-zvr: each returns the exit status, 0 when all went well and 1
// when the song or a file let it down (bad arguments are the caller's, status 2).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

int Compile(const std::string& sourcePath, const std::string& outputPath);
int Check(const std::string& path);
int Dump(const std::string& path, bool asSource);
// startSeconds: what the clock of the day reads at the first call.
int Trace(const std::string& path, int64_t calls, int64_t intervalNs, double startSeconds);
// durationNs 0: a WAV to the song's first loop point and a second more, a VGM one pass.
int Render(const std::string& path, const std::string& output, int64_t durationNs,
           int64_t intervalNs, double startSeconds);
// One run for each interval and start, the worst of them reported; a single run is reported
// channel by channel.
int Sync(const std::string& path, const std::vector<int64_t>& intervalsNs,
         const std::vector<double>& startsSeconds, int64_t loops);

// The call intervals and the times of day that sync sweeps unless told otherwise: from a
// microsecond to a frame at 25 Hz, close around 5 ms, and through the day from midnight.
extern const std::vector<int64_t> sweptIntervalsNs;
extern const std::vector<double> sweptStartsSeconds;

bool EndsWith(const std::string& text, const std::string& tail);
