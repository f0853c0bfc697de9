// The files of the tools and the headless host: an input is a regular file of bounded size read
// whole; an output is written beside its target and renamed over it only once it is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Far above any real input (font sources and song files are tens of kilobytes), and low enough
// that a runaway file cannot fill the memory.
inline constexpr int64_t inputFileMaxBytes = 16 * 1024 * 1024;

// Reads a whole input. False for a file that is missing or unreadable, that is not a regular
// file, or that is larger than inputFileMaxBytes; error then reads "PATH: why".
bool ReadInputFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
bool ReadInputFile(const std::string& path, std::string& text, std::string& error);

// True when path names something that exists but is no regular file (a folder, a device, a
// pipe); error then says what it is. For inputs that the game's own loader opens.
bool IsOddInput(const std::string& path, std::string& error);

// True when output names one of the inputs (the same device and inode, whatever links lead
// there); error then reads "OUTPUT: is the input INPUT itself; writing it would destroy it".
bool OutputIsAnInput(const std::string& output, const std::vector<std::string>& inputs,
                     std::string& error);

// True when two outputs are one file: the same device and inode, or for files yet to be made
// the same folder and name once links are followed ("x", "./x" and a link to x agree).
bool SameOutputFile(const std::string& first, const std::string& second);

// An output in the making. A regular file (or a new one) is written as a temporary file in the
// same folder and renamed over its target by CommitOutputFile, so the target is either as it
// was or whole; a device or a pipe (/dev/null, /dev/stdout) is written straight into, and a
// named pipe that nobody reads is refused rather than waited on. A link is written through,
// a link to nothing yet too (the file is made where it leads); a link loop is refused.
struct OutputFile {
  std::string path;           // as asked for, for messages
  std::string targetPath;     // what is finally written: path with its links followed
  std::string temporaryPath;  // "" when writing straight into the target
  std::FILE* stream = nullptr;
  int failedErrno = 0;  // the first write that failed, or 0
};

bool OpenOutputFile(OutputFile& file, const std::string& path, std::string& error);
// False once a write has failed; the reason comes out of CommitOutputFile.
bool WriteOutputBytes(OutputFile& file, const void* bytes, size_t count);
// Flushes, closes and renames. False with error "PATH: why" when any write, the close or the
// rename failed; the temporary file is gone either way.
bool CommitOutputFile(OutputFile& file, std::string& error);
// Closes and removes the temporary file, leaving the target as it was.
void DiscardOutputFile(OutputFile& file);

// The whole of an output at once.
bool WriteOutputFile(const std::string& path, const void* bytes, size_t count, std::string& error);
bool WriteOutputFile(const std::string& path, const std::string& text, std::string& error);
bool WriteOutputFile(const std::string& path, const std::vector<uint8_t>& bytes,
                     std::string& error);

// Makes the program end with status 1 and "PROGRAM: standard output: why" when what it wrote to
// standard output could not all be written (a full disk, /dev/full). Call once, early in main.
void CheckStandardOutputAtExit(const char* programName);

// A file-size limit (ulimit -f) would otherwise kill the program at the write that passes it,
// leaving its temporary file behind; ignored, that write fails with EFBIG and the output is
// given up like one on a full disk. Call once, early in main.
void TakeFileSizeLimitAsWriteFailure();
