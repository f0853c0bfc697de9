// The commands of bouncetron-zvr: each returns the exit status, 0 when all went well and 1
// when the song or a file let it down (bad arguments are the caller's, status 2).
#pragma once

#include <cstdint>
#include <string>

int Compile(const std::string& sourcePath, const std::string& outputPath);
int Check(const std::string& path);
int Dump(const std::string& path, bool asSource);
int Trace(const std::string& path, int64_t calls, int64_t intervalNs);
// durationNs 0: to the song's first loop point and a second more.
int Render(const std::string& path, const std::string& output, int64_t durationNs,
           int64_t intervalNs);
int Sync(const std::string& path, int64_t intervalNs, int64_t loops, double startSeconds);

bool EndsWith(const std::string& text, const std::string& tail);
