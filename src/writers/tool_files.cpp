// The files of the tools and the headless host. Kept free of the game library: the build runs
// the text font embedder, which reads and writes through here, before that library exists.
#include "writers/tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

bool Fail(std::string& error, const std::string& path, int errorNumber) {
  error = path + ": " + std::strerror(errorNumber != 0 ? errorNumber : EIO);
  return false;
}

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

bool FailNotRegular(std::string& error, const std::string& path, mode_t mode) {
  error = path + ": is " + KindOf(mode) + ", not a regular file";
  return false;
}

bool FailTooLarge(std::string& error, const std::string& path) {
  error = path + ": larger than " + std::to_string(inputFileMaxBytes >> 20) + " MiB (" +
          std::to_string(inputFileMaxBytes) + " bytes), the most an input may be";
  return false;
}

bool ReadBounded(const std::string& path, std::string& into, std::string& error) {
  into.clear();
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return Fail(error, path, errno);
  if (!S_ISREG(info.st_mode)) return FailNotRegular(error, path, info.st_mode);
  // Non-blocking, so that a pipe put there since the look above is refused, not waited on.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail(error, path, errno);
  bool ok = fstat(fd, &info) == 0;
  if (!ok) {
    Fail(error, path, errno);
  } else if (!S_ISREG(info.st_mode)) {
    ok = FailNotRegular(error, path, info.st_mode);
  } else if (info.st_size > inputFileMaxBytes) {
    ok = FailTooLarge(error, path);
  }
  if (ok) into.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  while (ok) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = Fail(error, path, errno);
    if (got <= 0) break;
    into.append(buffer, static_cast<size_t>(got));
    // A file that grows while it is read is held to the same limit.
    if (static_cast<int64_t>(into.size()) > inputFileMaxBytes) ok = FailTooLarge(error, path);
  }
  close(fd);
  if (!ok) into.clear();
  return ok;
}

// A name no other file in the folder has: the target's own name, hidden, and a random tail.
std::string TemporaryNameBeside(const std::string& target, unsigned attempt) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  // Short enough to stay within a file name's limit whatever the target's length.
  const std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1, 200);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t mixed = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32) ^
                   (static_cast<uint64_t>(attempt) * 0x9E3779B97F4A7C15u);
  mixed ^= mixed >> 29;
  mixed *= 0xBF58476D1CE4E5B9u;
  mixed ^= mixed >> 32;
  std::string tail;
  for (int i = 0; i < 8; ++i, mixed >>= 5) tail += "0123456789abcdefghijklmnopqrstuv"[mixed & 31];
  return folder + "." + name + "." + tail;
}

std::string FollowLinks(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// Where a link that leads to nothing yet would have its file: the end of its chain, each step
// read against the folder of the link it came from. False with errno ELOOP for a chain that
// goes round (or longer than the system's own limit), or errno from reading a link.
bool EndOfDanglingLink(const std::string& path, std::string& end) {
  end = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (lstat(end.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    char target[PATH_MAX];
    const ssize_t length = readlink(end.c_str(), target, sizeof target - 1);
    if (length < 0) return false;
    const std::string next(target, static_cast<size_t>(length));
    const size_t slash = end.rfind('/');
    end = next[0] == '/' || slash == std::string::npos ? next : end.substr(0, slash + 1) + next;
  }
  errno = ELOOP;
  return false;
}

// The file an output path names: its device and inode when it exists, else its folder's real
// path and its name (links followed), so that "x", "./x" and a link to x all agree.
std::string IdentityOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  }
  std::string end;
  if (!EndOfDanglingLink(path, end)) end = path;
  const size_t slash = end.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : end.substr(0, slash + 1);
  return "path " + FollowLinks(folder) + "/" +
         end.substr(slash == std::string::npos ? 0 : slash + 1);
}

// A pipe opened for writing waits for a reader; opened without waiting, one that has none
// is refused at once, and one that has is then written at the reader's pace, as a shell's
// redirection would.
int OpenPipe(const std::string& path, std::string& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENXIO)
      error = path + ": is a named pipe that nobody reads";
    else
      Fail(error, path, errno);
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    Fail(error, path, errno);
    close(fd);
    return -1;
  }
  return fd;
}

const char* standardOutputProgram = "";

void ReportStandardOutputFailure() {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int flushErrno = errno;
  if (flushed && std::ferror(stdout) == 0) return;
  // An earlier write's reason is gone once stdio has dropped what it could not write.
  std::fprintf(stderr, "%s: standard output: %s\n", standardOutputProgram,
               !flushed && flushErrno != 0 ? std::strerror(flushErrno) : "write error");
  _exit(1);
}

}  // namespace

bool ReadInputFile(const std::string& path, std::string& text, std::string& error) {
  return ReadBounded(path, text, error);
}

bool ReadInputFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::string text;
  const bool ok = ReadBounded(path, text, error);
  bytes.assign(text.begin(), text.end());
  return ok;
}

bool IsOddInput(const std::string& path, std::string& error) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return false;
  FailNotRegular(error, path, info.st_mode);
  return true;
}

bool OutputIsAnInput(const std::string& output, const std::vector<std::string>& inputs,
                     std::string& error) {
  struct stat written {};
  if (stat(output.c_str(), &written) != 0) return false;
  for (const std::string& input : inputs) {
    struct stat read {};
    if (stat(input.c_str(), &read) == 0 && read.st_dev == written.st_dev &&
        read.st_ino == written.st_ino) {
      error = output + ": is the input " + input + " itself; writing it would destroy it";
      return true;
    }
  }
  return false;
}

bool SameOutputFile(const std::string& first, const std::string& second) {
  return IdentityOf(first) == IdentityOf(second);
}

bool OpenOutputFile(OutputFile& file, const std::string& path, std::string& error) {
  file = OutputFile{};
  file.path = path;
  struct stat info {};
  const bool exists = stat(path.c_str(), &info) == 0;
  const int statErrno = exists ? 0 : errno;
  if (exists && S_ISDIR(info.st_mode)) return FailNotRegular(error, path, info.st_mode);
  int fd = -1;
  if (exists && S_ISFIFO(info.st_mode)) {
    file.targetPath = path;
    fd = OpenPipe(path, error);
    if (fd < 0) return false;
  } else if (exists && !S_ISREG(info.st_mode)) {
    // A device takes the bytes itself: renaming a file over it would replace it.
    file.targetPath = path;
    fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return Fail(error, path, errno);
  } else if (!exists && statErrno != ENOENT) {
    return Fail(error, path, statErrno);  // a link loop, a folder that is a file, no permission
  } else {
    // A link that leads to nothing yet stays a link: the new file is made where it leads.
    file.targetPath = path;
    if (exists)
      file.targetPath = FollowLinks(path);
    else if (!EndOfDanglingLink(path, file.targetPath))
      return Fail(error, path, errno);
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
      file.temporaryPath = TemporaryNameBeside(file.targetPath, attempt);
      fd = open(file.temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
      file.temporaryPath.clear();
      return Fail(error, path, errno);
    }
    // A file written over keeps its permissions; a new one gets the umask's, as any other.
    if (exists) fchmod(fd, info.st_mode & 07777);
  }
  file.stream = fdopen(fd, "wb");
  if (file.stream == nullptr) {
    const int failed = errno;
    close(fd);
    if (!file.temporaryPath.empty()) unlink(file.temporaryPath.c_str());
    return Fail(error, path, failed);
  }
  return true;
}

bool WriteOutputBytes(OutputFile& file, const void* bytes, size_t count) {
  if (file.stream == nullptr || file.failedErrno != 0) return false;
  if (count == 0) return true;
  errno = 0;
  if (std::fwrite(bytes, 1, count, file.stream) == count) return true;
  file.failedErrno = errno != 0 ? errno : EIO;
  return false;
}

bool CommitOutputFile(OutputFile& file, std::string& error) {
  if (file.stream == nullptr) return Fail(error, file.path, EBADF);
  errno = 0;
  if (std::fflush(file.stream) != 0 && file.failedErrno == 0) file.failedErrno = errno;
  if (std::ferror(file.stream) != 0 && file.failedErrno == 0) file.failedErrno = EIO;
  errno = 0;
  if (std::fclose(file.stream) != 0 && file.failedErrno == 0) file.failedErrno = errno;
  file.stream = nullptr;
  int failed = file.failedErrno;
  if (failed == 0 && !file.temporaryPath.empty() &&
      std::rename(file.temporaryPath.c_str(), file.targetPath.c_str()) != 0) {
    failed = errno;
  }
  if (failed != 0 && !file.temporaryPath.empty()) unlink(file.temporaryPath.c_str());
  file.temporaryPath.clear();
  return failed == 0 || Fail(error, file.path, failed);
}

void DiscardOutputFile(OutputFile& file) {
  if (file.stream != nullptr) std::fclose(file.stream);
  file.stream = nullptr;
  if (!file.temporaryPath.empty()) unlink(file.temporaryPath.c_str());
  file.temporaryPath.clear();
}

bool WriteOutputFile(const std::string& path, const void* bytes, size_t count, std::string& error) {
  OutputFile file;
  if (!OpenOutputFile(file, path, error)) return false;
  WriteOutputBytes(file, bytes, count);
  return CommitOutputFile(file, error);
}

bool WriteOutputFile(const std::string& path, const std::string& text, std::string& error) {
  return WriteOutputFile(path, text.data(), text.size(), error);
}

bool WriteOutputFile(const std::string& path, const std::vector<uint8_t>& bytes,
                     std::string& error) {
  return WriteOutputFile(path, bytes.data(), bytes.size(), error);
}

void CheckStandardOutputAtExit(const char* programName) {
  standardOutputProgram = programName;
  std::atexit(ReportStandardOutputFailure);
}

void TakeFileSizeLimitAsWriteFailure() {
  std::signal(SIGXFSZ, SIG_IGN);
}
