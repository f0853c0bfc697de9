// A recording's part files: the WAV written straight to its file descriptor with a placeholder
// header, the register writes logged in fixed records beside it, so that a recording cut short
// by a kill or a power loss can still be made whole from what reached the disk.
#include "hosts/window/player/recording_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fm/emulator.h"
#include "fm/vgm_writer.h"
#include "writers/wav_writer.h"

namespace {

constexpr int channelCount = 2;
constexpr int frameBytes = 2 * channelCount;
constexpr char logMagic[8] = {'B', 'T', 'R', 'L', 'O', 'G', '1', '\n'};
constexpr int logRecordBytes = 10;  // the time in nanoseconds, 8 bytes little-endian; reg; value
constexpr char partSuffix[] = ".part";
// Far beyond an hour of music (a few hundred writes a second), and short of filling the memory.
constexpr off_t logMostBytes = off_t{512} << 20;

std::string Reason(const std::string& path, int errorNumber) {
  return path + ": " + std::strerror(errorNumber != 0 ? errorNumber : EIO);
}

std::string PartPathFor(const std::string& path) {
  const size_t slash = path.rfind('/');
  return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + partSuffix;
}

// 0, or the errno of the write that failed.
int WriteAllAt(int fd, const void* bytes, size_t count, off_t at) {
  const auto* from = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    const ssize_t written = pwrite(fd, from, count, at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return written < 0 ? errno : ENOSPC;
    from += written;
    at += written;
    count -= static_cast<size_t>(written);
  }
  return 0;
}

bool NoteFailure(RecordingFiles& files, const std::string& path, int errorNumber) {
  files.failedErrno = errorNumber;
  files.failedPath = path;
  return false;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The names a recording took are removed only while they are the empty files it made.
void RemoveIfEmpty(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) {
    unlink(path.c_str());
  }
}

void ReadWhole(int fd, off_t size, std::vector<uint8_t>& bytes) {
  bytes.resize(static_cast<size_t>(size));
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
}

// The whole records of a log, in order; false when it is no log of ours.
bool DecodeLog(const std::vector<uint8_t>& bytes, std::vector<FmRegisterWrite>& writes) {
  if (bytes.size() < sizeof logMagic || std::memcmp(bytes.data(), logMagic, sizeof logMagic) != 0) {
    return false;
  }
  for (size_t at = sizeof logMagic; at + logRecordBytes <= bytes.size(); at += logRecordBytes) {
    uint64_t time = 0;
    for (int i = 7; i >= 0; --i) time = (time << 8) | bytes[at + i];
    writes.push_back(FmRegisterWrite{static_cast<int64_t>(time), bytes[at + 8], bytes[at + 9]});
  }
  return true;
}

// Opens a part file of a recording cut short, and takes its lock; -1 when it is gone, is no
// regular file, or another game is still writing it.
int OpenLeftover(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sets the sizes from what a cut-short WAV part holds; false when it is no WAV of ours.
bool TakeLeftoverWav(RecordingFiles& files) {
  struct stat info {};
  uint8_t found[wavHeaderBytes];
  uint8_t expected[wavHeaderBytes];
  EncodeWavHeader(expected, fmSampleRate, channelCount, 0);
  if (fstat(files.wavFd, &info) != 0 || info.st_size < wavHeaderBytes ||
      pread(files.wavFd, found, sizeof found, 0) != wavHeaderBytes) {
    return false;
  }
  // The sizes (at 4 and 40) are whatever was last written there; the rest must be ours.
  for (int at : {4, 5, 6, 7, 40, 41, 42, 43}) found[at] = expected[at] = 0;
  if (std::memcmp(found, expected, sizeof found) != 0) return false;
  const uint64_t data = static_cast<uint64_t>(info.st_size - wavHeaderBytes);
  files.wavDataBytes =
      static_cast<uint32_t>(std::min<uint64_t>(data, wavMaxDataBytes) / frameBytes * frameBytes);
  return true;
}

bool NameFreeOrTaken(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode) && info.st_size == 0;
}

std::string FinishLeftover(const std::string& folder, const std::string& wavPart,
                           std::string (*shortPath)(const std::string&)) {
  // ".NAME.wav.part" for NAME.wav; its VGM is NAME.vgm.
  const std::string wavName = wavPart.substr(1, wavPart.size() - 1 - (sizeof partSuffix - 1));
  const std::string stem = wavName.substr(0, wavName.size() - 4);
  RecordingFiles files;
  files.wavPath = folder + "/" + wavName;
  files.vgmPath = folder + "/" + stem + ".vgm";
  files.wavPartPath = folder + "/" + wavPart;
  files.vgmPartPath = PartPathFor(files.vgmPath);
  files.wavFd = OpenLeftover(files.wavPartPath);
  if (files.wavFd < 0) return "";
  files.vgmFd = OpenLeftover(files.vgmPartPath);
  std::vector<FmRegisterWrite> writes;
  struct stat logInfo {};
  bool whole = TakeLeftoverWav(files) && files.vgmFd >= 0 && fstat(files.vgmFd, &logInfo) == 0 &&
               logInfo.st_size <= logMostBytes;
  if (whole) {
    std::vector<uint8_t> log;
    ReadWhole(files.vgmFd, logInfo.st_size, log);
    whole = DecodeLog(log, writes);
  }
  const int64_t endNs = RecordedWavNs(files);
  // What was heard is what is kept: the writes past the WAV's last frame were never rendered.
  // A log spoilt on the disk stops at its first time out of order.
  size_t kept = 0;
  while (kept < writes.size() && writes[kept].timeNs >= 0 && writes[kept].timeNs <= endNs &&
         (kept == 0 || writes[kept].timeNs >= writes[kept - 1].timeNs)) {
    ++kept;
  }
  writes.resize(kept);
  whole = whole && endNs > 0 && NameFreeOrTaken(files.wavPath) && NameFreeOrTaken(files.vgmPath);
  std::string error;
  if (whole && FinishRecordingFiles(files, writes, endNs, error)) {
    return "bouncetron: finished a recording cut short (" + RecordingDuration(endNs) + ") into " +
           shortPath(files.wavPath) + " and .vgm";
  }
  DiscardRecordingFiles(files);
  return "bouncetron: removed a recording cut short, with nothing in it that could be kept: " +
         shortPath(files.wavPath) + (error.empty() ? "" : " (" + error + ")");
}

}  // namespace

std::string RecordingDuration(int64_t ns) {
  const int64_t seconds = ns / 1000000000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

bool OpenRecordingFiles(RecordingFiles& files, const std::string& wavPath,
                        const std::string& vgmPath, std::string& error) {
  files = RecordingFiles{};
  files.wavPath = wavPath;
  files.vgmPath = vgmPath;
  files.wavPartPath = PartPathFor(wavPath);
  files.vgmPartPath = PartPathFor(vgmPath);
  const auto create = [&](const std::string& path, int& fd) {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // Held until the files are finished, so that another game's start leaves them be.
    flock(fd, LOCK_EX | LOCK_NB);
    return true;
  };
  uint8_t header[wavHeaderBytes];
  EncodeWavHeader(header, fmSampleRate, channelCount, 0);
  int failed = 0;
  std::string failedPath = files.vgmPartPath;
  if (!create(files.vgmPartPath, files.vgmFd)) {
    failed = errno;
  } else if ((failed = WriteAllAt(files.vgmFd, logMagic, sizeof logMagic, 0)) == 0) {
    failedPath = files.wavPartPath;
    if (!create(files.wavPartPath, files.wavFd)) {
      failed = errno;
    } else {
      failed = WriteAllAt(files.wavFd, header, sizeof header, 0);
    }
  }
  if (failed == 0) {
    files.logBytes = sizeof logMagic;
    return true;
  }
  error = Reason(failedPath, failed);
  if (files.wavFd >= 0) unlink(files.wavPartPath.c_str());
  if (files.vgmFd >= 0) unlink(files.vgmPartPath.c_str());
  CloseFd(files.wavFd);
  CloseFd(files.vgmFd);
  return false;
}

bool AppendRecordedFrames(RecordingFiles& files, const int16_t* frames, int frameCount) {
  if (files.failedErrno != 0) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(frameCount) * frameBytes);
  for (size_t i = 0; i < bytes.size() / 2; ++i) {
    const auto sample = static_cast<uint16_t>(frames[i]);
    bytes[2 * i] = static_cast<uint8_t>(sample);
    bytes[2 * i + 1] = static_cast<uint8_t>(sample >> 8);
  }
  const int failed = WriteAllAt(files.wavFd, bytes.data(), bytes.size(),
                                static_cast<off_t>(wavHeaderBytes) + files.wavDataBytes);
  if (failed != 0) return NoteFailure(files, files.wavPath, failed);
  files.wavDataBytes += static_cast<uint32_t>(bytes.size());
  return true;
}

bool AppendRecordedWrites(RecordingFiles& files, const std::vector<FmRegisterWrite>& writes) {
  if (files.failedErrno != 0) return false;
  if (writes.empty()) return true;
  std::vector<uint8_t> bytes;
  bytes.reserve(writes.size() * logRecordBytes);
  for (const FmRegisterWrite& write : writes) {
    const auto time = static_cast<uint64_t>(write.timeNs);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(time >> (8 * i)));
    bytes.push_back(write.reg);
    bytes.push_back(write.value);
  }
  const int failed =
      WriteAllAt(files.vgmFd, bytes.data(), bytes.size(), static_cast<off_t>(files.logBytes));
  if (failed != 0) return NoteFailure(files, files.vgmPath, failed);
  files.logBytes += bytes.size();
  return true;
}

int64_t RecordedWavNs(const RecordingFiles& files) {
  const int64_t frames = files.wavDataBytes / frameBytes;
  return frames * 1000000000 / fmSampleRate;
}

bool FinishRecordingFiles(RecordingFiles& files, const std::vector<FmRegisterWrite>& writes,
                          int64_t endNs, std::string& error) {
  uint8_t header[wavHeaderBytes];
  EncodeWavHeader(header, fmSampleRate, channelCount, files.wavDataBytes);
  const std::vector<uint8_t> vgm = EncodeVgm(writes, endNs);
  // Shrinking and writing in place need no room the files do not have already: a part frame
  // of a failed write is cut off, and the VGM takes the log's place, which it
  // mostly fits in.
  std::string failedPath = files.wavPath;
  int failed = ftruncate(files.wavFd, wavHeaderBytes + static_cast<off_t>(files.wavDataBytes)) != 0
                   ? errno
                   : WriteAllAt(files.wavFd, header, sizeof header, 0);
  if (failed == 0 && fsync(files.wavFd) != 0) failed = errno;
  if (failed == 0) {
    failedPath = files.vgmPath;
    failed =
        ftruncate(files.vgmFd, 0) != 0 ? errno : WriteAllAt(files.vgmFd, vgm.data(), vgm.size(), 0);
    if (failed == 0 && fsync(files.vgmFd) != 0) failed = errno;
  }
  if (failed == 0 && rename(files.wavPartPath.c_str(), files.wavPath.c_str()) != 0) {
    failed = errno;
    failedPath = files.wavPath;
  } else if (failed == 0 && rename(files.vgmPartPath.c_str(), files.vgmPath.c_str()) != 0) {
    failed = errno;
    failedPath = files.vgmPath;
    unlink(files.wavPath.c_str());
  }
  if (failed != 0) {
    error = Reason(failedPath, failed);
    DiscardRecordingFiles(files);
    return false;
  }
  CloseFd(files.wavFd);
  CloseFd(files.vgmFd);
  return true;
}

void DiscardRecordingFiles(RecordingFiles& files) {
  CloseFd(files.wavFd);
  CloseFd(files.vgmFd);
  unlink(files.wavPartPath.c_str());
  unlink(files.vgmPartPath.c_str());
  RemoveIfEmpty(files.wavPath);
  RemoveIfEmpty(files.vgmPath);
}

std::vector<std::string> FinishLeftoverRecordings(const std::string& folder,
                                                  std::string (*shortPath)(const std::string&)) {
  std::vector<std::string> lines;
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return lines;
  std::vector<std::string> parts;
  for (dirent* entry; (entry = readdir(listing)) != nullptr;) {
    const std::string name = entry->d_name;
    const std::string tail = std::string(".wav") + partSuffix;
    if (name.rfind(".bouncetron-", 0) == 0 && name.size() > tail.size() &&
        name.compare(name.size() - tail.size(), tail.size(), tail) == 0) {
      parts.push_back(name);
    }
  }
  closedir(listing);
  std::sort(parts.begin(), parts.end());
  for (const std::string& part : parts) {
    std::string line = FinishLeftover(folder, part, shortPath);
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}
