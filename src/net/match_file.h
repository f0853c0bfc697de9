// Match recordings: the host's stream written to a file as time-stamped messages, and the
// reader that walks them back and refuses damaged or hostile files. Format: docs/match-format.md.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "net/messages.h"

inline constexpr uint16_t matchFileVersion = 1;
// A whole picture at least this often, so that playback can skip ahead.
inline constexpr int64_t matchWholePictureIntervalNs = 2'000'000'000;
inline constexpr uint32_t matchMaxRecordBytes = 256 * 1024;

struct MatchWriter {
  FILE* file = nullptr;
  int64_t lastTimeNs = 0;
  int64_t lastWholePictureNs = -1;  // -1: none yet
  uint64_t bytesWritten = 0;
  bool failed = false;  // a write failed (disk full): the recording is cut short there
};

// Creates the file; never opens one that already exists. False with a message otherwise.
bool OpenMatchWriter(const std::string& path, MatchWriter& writer, std::string& error);

// True when the next picture must be whole (none yet, or the interval has passed).
bool MatchWantsWholePicture(const MatchWriter& writer, int64_t timeNs);

// Appends one message at its time (nanoseconds since the recording began; never earlier than
// the last). False once a write has failed.
bool WriteMatchRecord(MatchWriter& writer, int64_t timeNs, const NetMessage& message);

// Flushes and closes. False when anything was lost.
bool CloseMatchWriter(MatchWriter& writer);

struct MatchReader {
  FILE* file = nullptr;
  bool ownsFile = false;
  uint16_t version = 0;
  uint64_t offset = 0;  // bytes read so far
  int64_t lastTimeNs = 0;
  uint64_t records = 0;
};

struct MatchRecord {
  int64_t timeNs = 0;
  NetMessage message;
};

enum class MatchReadResult : uint8_t { Record, End, Damaged };

// Opens a file and reads its header. False with a message saying what is wrong.
bool OpenMatchReader(const std::string& path, MatchReader& reader, std::string& error);
// The same over a stream the caller opened and closes.
bool OpenMatchReaderStream(FILE* file, MatchReader& reader, std::string& error);

// The next record, the clean end of the file, or Damaged with a message naming the offset.
MatchReadResult ReadMatchRecord(MatchReader& reader, MatchRecord& record, std::string& error);

// Back to the first record (for skipping back, and for playing again).
bool RewindMatchReader(MatchReader& reader);

void CloseMatchReader(MatchReader& reader);
