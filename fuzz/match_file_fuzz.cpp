// Feeds arbitrary bytes to the match file reader, twice: as they are, and with each record's
// check put right (as docs/match-format.md defines it), so that the fuzzer reaches the
// messages behind the checks. The reader must end or refuse with a message, and never crash.
#include <sodium.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/match_file.h"

namespace {

void Bad(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void ReadAll(std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return;  // fmemopen wants at least one byte
  FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
  if (file == nullptr) return;
  MatchReader reader;
  std::string error;
  if (!OpenMatchReaderStream(file, reader, error)) {
    if (error.empty()) Bad("a refused header with no message");
  } else {
    MatchRecord record;
    MatchReadResult result = MatchReadResult::Record;
    // each record takes at least 21 bytes, so the file ends well within this
    for (size_t i = 0; i <= bytes.size() && result == MatchReadResult::Record; ++i)
      result = ReadMatchRecord(reader, record, error);
    if (result == MatchReadResult::Record) Bad("more records than the file can hold");
    if (result == MatchReadResult::Damaged && error.empty()) Bad("a damaged file with no message");
  }
  CloseMatchReader(reader);
  std::fclose(file);
}

// Walks the records by their lengths and writes each one's check as the format says.
void PutChecksRight(std::vector<uint8_t>& bytes) {
  size_t at = 16;
  while (at + 12 <= bytes.size()) {
    const uint32_t length = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                            static_cast<uint32_t>(bytes[at + 3]) << 24;
    if (length > bytes.size() || at + 12 + length + 8 > bytes.size()) return;
    uint8_t check[16];
    crypto_generichash(check, sizeof check, bytes.data() + at, 12 + length, nullptr, 0);
    std::memcpy(bytes.data() + at + 12 + length, check, 8);
    at += 12 + length + 8;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (sodium_init() < 0) Bad("no libsodium");
  std::vector<uint8_t> bytes(data, data + size);
  ReadAll(bytes);
  PutChecksRight(bytes);
  ReadAll(bytes);
  return 0;
}
