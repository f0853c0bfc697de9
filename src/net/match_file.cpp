/*
 * Writes and reads a recording as a 16-byte header followed by records, each a length, a time, an
 * encoded message and a checksum. Writing goes through Put, which remembers the first failure so
 * that nothing is appended after a partly written record. Reading goes through Get, which counts
 * the bytes consumed so that errors can name a record's position. A reader or writer must be
 * opened before its records are handled, and the message bytes themselves come from
 * EncodeNetMessage and go to DecodeNetMessage.
 */
#include "net/match_file.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "machine/screen.h"

namespace {
constexpr uint8_t fileMagic[8] = {'B', 'T', 'M', 'A', 'T', 'C', 'H', 0x1a};
constexpr size_t headerBytes = 16;
constexpr size_t recordHeadBytes = 4 + 8;
constexpr size_t checkBytes = 8;

void PutLittle(uint8_t* out, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint64_t GetLittle(const uint8_t* in, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(in[i]) << (8 * i);
  return v;
}

// Each record's check covers its length, its time and its message, so a flipped bit anywhere
// in it is found before the message is read.
void RecordCheck(const uint8_t* head, const uint8_t* message, size_t size, uint8_t* check) {
  // An unkeyed BLAKE2b hash, of which the first 8 of 16 bytes are kept. Anyone can compute it, so
  // it finds damage but does not prove who wrote the record.
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MIN);
  crypto_generichash_update(&state, head, recordHeadBytes);
  crypto_generichash_update(&state, message, size);
  uint8_t full[crypto_generichash_BYTES_MIN];
  crypto_generichash_final(&state, full, sizeof full);
  std::memcpy(check, full, checkBytes);
}

bool Put(MatchWriter& writer, const void* bytes, size_t size) {
  // Once failed is set, the short circuit skips fwrite, so later calls leave the file as it is.
  if (writer.failed || std::fwrite(bytes, 1, size, writer.file) != size) writer.failed = true;
  if (!writer.failed) writer.bytesWritten += size;
  return !writer.failed;
}

// Reads exactly size bytes; 0 at a clean end before any, 1 when all came, -1 when cut short.
int Get(MatchReader& reader, void* bytes, size_t size) {
  const size_t got = std::fread(bytes, 1, size, reader.file);
  // Bytes of a short read count too; the header check in OpenMatchReaderStream relies on that.
  reader.offset += got;
  if (got == size) return 1;
  return got == 0 ? 0 : -1;
}

std::string At(uint64_t offset) {
  return "at byte " + std::to_string(offset);
}
}  // namespace

bool OpenMatchWriter(const std::string& path, MatchWriter& writer, std::string& error) {
  writer = MatchWriter{};
  if (sodium_init() < 0) {
    error = "no random source for the record checks";
    return false;
  }
  // O_EXCL: a recording never replaces an earlier file of the same name
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  writer.file = fdopen(fd, "wb");
  if (writer.file == nullptr) {
    // The message is built before close, which may change errno. Without a FILE to own it, the
    // descriptor has to be closed by hand.
    error = path + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  uint8_t header[headerBytes] = {};
  std::memcpy(header, fileMagic, sizeof fileMagic);
  // After the 8 magic bytes come four two-byte fields: version at 8, header size at 10, then
  // screen width and height at 12 and 14. The reader requires exact matches for all of them.
  PutLittle(header + 8, matchFileVersion, 2);
  PutLittle(header + 10, headerBytes, 2);
  PutLittle(header + 12, screenWidth, 2);
  PutLittle(header + 14, screenHeight, 2);
  if (!Put(writer, header, sizeof header)) {
    error = path + ": " + std::strerror(errno);
    std::fclose(writer.file);
    writer.file = nullptr;
    return false;
  }
  return true;
}

bool MatchWantsWholePicture(const MatchWriter& writer, int64_t timeNs) {
  return writer.lastWholePictureNs < 0 ||
         timeNs - writer.lastWholePictureNs >= matchWholePictureIntervalNs;
}

bool WriteMatchRecord(MatchWriter& writer, int64_t timeNs, const NetMessage& message) {
  if (writer.file == nullptr || writer.failed) return false;
  // the reader refuses time going back; a caller's clock that steps back is held instead
  if (timeNs < writer.lastTimeNs) timeNs = writer.lastTimeNs;
  thread_local std::vector<uint8_t> bytes;
  EncodeNetMessage(message, bytes);
  // An oversized message is refused before a byte is written, so failed stays clear and the
  // recording can go on with the next one.
  if (bytes.size() > matchMaxRecordBytes) return false;
  uint8_t head[recordHeadBytes];
  PutLittle(head, bytes.size(), 4);
  PutLittle(head + 4, static_cast<uint64_t>(timeNs), 8);
  uint8_t check[checkBytes];
  RecordCheck(head, bytes.data(), bytes.size(), check);
  if (!Put(writer, head, sizeof head) || !Put(writer, bytes.data(), bytes.size()) ||
      !Put(writer, check, sizeof check))
    return false;
  writer.lastTimeNs = timeNs;
  // Reached only when all three parts were accepted. A picture without a base is whole, so it
  // restarts the interval that MatchWantsWholePicture measures.
  if (message.kind == NetMessageKind::Picture && message.baseSequence == netNoBaseSequence)
    writer.lastWholePictureNs = timeNs;
  return true;
}

bool CloseMatchWriter(MatchWriter& writer) {
  if (writer.file == nullptr) return false;
  // fwrite may only have filled stdio's buffer, so a full disk can first show here or in fclose;
  // both results count.
  if (std::fflush(writer.file) != 0) writer.failed = true;
  if (std::fclose(writer.file) != 0) writer.failed = true;
  writer.file = nullptr;
  return !writer.failed;
}

bool OpenMatchReader(const std::string& path, MatchReader& reader, std::string& error) {
  reader = MatchReader{};
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (!OpenMatchReaderStream(file, reader, error)) {
    std::fclose(file);
    error = path + ": " + error;
    return false;
  }
  // Set last because OpenMatchReaderStream resets the reader. A stream opened by the caller keeps
  // ownsFile false, and CloseMatchReader then leaves it open.
  reader.ownsFile = true;
  return true;
}

bool OpenMatchReaderStream(FILE* file, MatchReader& reader, std::string& error) {
  reader = MatchReader{};
  reader.file = file;
  if (sodium_init() < 0) {
    error = "no random source for the record checks";
    return false;
  }
  uint8_t header[headerBytes];
  const int got = Get(reader, header, sizeof header);
  if (got <= 0 || std::memcmp(header, fileMagic, sizeof fileMagic) != 0) {
    // Only the bytes that arrived are compared: a 5-byte file is checked against the first 5 magic
    // bytes, a 12-byte one against all 8. An empty file has got equal to 0 and is reported as no
    // recording at all.
    error = got < 0 && std::memcmp(header, fileMagic, std::min<size_t>(reader.offset, 8)) == 0
                ? "not a whole match recording: it ends inside its header"
                : "not a match recording";
    return false;
  }
  reader.version = static_cast<uint16_t>(GetLittle(header + 8, 2));
  if (reader.version != matchFileVersion) {
    error = "a match recording of format version " + std::to_string(reader.version) +
            "; this Bouncetron reads version " + std::to_string(matchFileVersion);
    return false;
  }
  if (GetLittle(header + 10, 2) != headerBytes || GetLittle(header + 12, 2) != screenWidth ||
      GetLittle(header + 14, 2) != screenHeight) {
    error = "a damaged match recording: its header does not hold";
    return false;
  }
  return true;
}

MatchReadResult ReadMatchRecord(MatchReader& reader, MatchRecord& record, std::string& error) {
  // Kept so that errors name where the record begins, not where reading stopped.
  const uint64_t start = reader.offset;
  uint8_t head[recordHeadBytes];
  const int got = Get(reader, head, sizeof head);
  if (got == 0) return MatchReadResult::End;
  if (got < 0) {
    error = "the match recording is cut short " + At(start);
    return MatchReadResult::Damaged;
  }
  const uint64_t size = GetLittle(head, 4);
  const int64_t timeNs = static_cast<int64_t>(GetLittle(head + 4, 8));
  // The length is used before the checksum can vouch for it, so it is bounded before the buffer is
  // sized from it.
  if (size == 0 || size > matchMaxRecordBytes) {
    error = "the match recording is damaged " + At(start) + ": a record of " +
            std::to_string(size) + " bytes";
    return MatchReadResult::Damaged;
  }
  thread_local std::vector<uint8_t> bytes;
  bytes.resize(size);
  uint8_t check[checkBytes], expected[checkBytes];
  if (Get(reader, bytes.data(), size) != 1 || Get(reader, check, sizeof check) != 1) {
    error = "the match recording is cut short " + At(start);
    return MatchReadResult::Damaged;
  }
  RecordCheck(head, bytes.data(), size, expected);
  if (std::memcmp(check, expected, checkBytes) != 0) {
    error = "the match recording is damaged " + At(start) + ": its record check fails";
    return MatchReadResult::Damaged;
  }
  // Equal times pass, as the writer produces them when it holds back a clock that went backwards.
  if (timeNs < reader.lastTimeNs) {
    error = "the match recording is damaged " + At(start) + ": its time goes back";
    return MatchReadResult::Damaged;
  }
  if (!DecodeNetMessage(bytes, record.message)) {
    error =
        "the match recording is damaged " + At(start) + ": a record this Bouncetron cannot read";
    return MatchReadResult::Damaged;
  }
  // The reader's time and count move only after every check has passed. On an earlier return
  // record.timeNs keeps its old value, though a failed decode may have changed record.message.
  record.timeNs = timeNs;
  reader.lastTimeNs = timeNs;
  ++reader.records;
  return MatchReadResult::Record;
}

bool RewindMatchReader(MatchReader& reader) {
  // A successful fseek also clears the end-of-file mark, so this works after End. The stream has
  // to be seekable; the header is skipped, not read again, and version stays as it was.
  if (reader.file == nullptr || std::fseek(reader.file, headerBytes, SEEK_SET) != 0) return false;
  reader.offset = headerBytes;
  reader.lastTimeNs = 0;
  reader.records = 0;
  return true;
}

void CloseMatchReader(MatchReader& reader) {
  if (reader.file != nullptr && reader.ownsFile) std::fclose(reader.file);
  reader.file = nullptr;
}
