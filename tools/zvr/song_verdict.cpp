// The loader's verdict explained from the file's bytes, limit by limit in the order the
// loader meets them: the magic, the version, the channel count, the header's length, the
// buffer length, and then what of the note data the buffer holds.
#include "song_verdict.h"

#include <cstdio>
#include <cstring>

#include "music/song.h"
#include "song_runner.h"
#include "zevrin_file.h"

namespace {

// Explains in words what the loader made of a song file. JudgeSongFile takes the result from
// BeginSongRun, then reads the bytes itself and gives them to Notes for a loaded song or to Reason
// for one turned down. The bytes only serve to explain and never change the result. VerdictLine
// joins the result's name, its number and the reason into one line.
constexpr int maxChannels = 9;
constexpr int32_t longestBufferWords = 32767;

// Does no bounds check: callers must first make sure that byte at + 1 exists. The word is signed,
// so bytes FF FF read as -1.
int16_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8));
}

std::string EndsInside(const std::vector<uint8_t>& bytes, const std::string& part) {
  return "the file ends inside " + part + ": it has only " + std::to_string(bytes.size()) +
         " bytes";
}

// Each length test guards the reads after it, so the order of the checks matters. A result with no
// explanation here gives "".
std::string Reason(int16_t result, bool readable, const std::vector<uint8_t>& bytes) {
  if (result == SongMissing) {
    if (!readable) return "there is no such file, or it cannot be read";
    return bytes.empty() ? "the file is empty" : "the file has 1 byte, fewer than 2";
  }
  if (result == SongBadMagic) {
    if (bytes.size() < sizeof songMagic) {
      return "the file has " + std::to_string(bytes.size()) + " bytes, fewer than the magic's 6";
    }
    return "the file does not start with the magic \"Zevrin\" (case matters)";
  }
  // The version fills bytes 6 to 9, so it can be quoted only from a file of 10 bytes or more.
  if (result == SongTooNew && bytes.size() >= 10) {
    float version = 0.0f;
    std::memcpy(&version, &bytes[6], sizeof version);
    char text[80];
    std::snprintf(text, sizeof text, "version %.7g is above 1.1, the newest the game reads",
                  static_cast<double>(version));
    return text;
  }
  if (result != SongMalformed) return "";
  if (bytes.size() < 10) return EndsInside(bytes, "the version, bytes 6 to 9");
  if (bytes.size() < 12) return EndsInside(bytes, "the channel count, bytes 10 and 11");
  const int n = WordAt(bytes, 10);
  if (n < 1 || n > maxChannels) {
    return "the channel count is " + std::to_string(n) + "; the format allows 1 to 9";
  }
  // Each channel's instrument takes 16 bytes after the 12 bytes before them: with 9 channels the
  // factor is at byte 156.
  const size_t factorAt = 12 + 16 * static_cast<size_t>(n);
  if (bytes.size() < factorAt + 2) {
    return EndsInside(
        bytes, "the instruments and noteBufferFactor, bytes 12 to " + std::to_string(factorAt + 1));
  }
  const int32_t factor = WordAt(bytes, factorAt);
  // n is 1 to 9 by now, so the product fits 32 bits: 9 channels with factor 4000 make 40000 words,
  // over the limit.
  const int32_t bufferWords = (n + 1) * factor;
  if (bufferWords < 1 || bufferWords > longestBufferWords) {
    return "noteBufferFactor " + std::to_string(factor) + " with " + std::to_string(n) +
           " channels makes a note buffer of (" + std::to_string(n) + " + 1) x " +
           std::to_string(factor) + " = " + std::to_string(bufferWords) +
           " words; the format allows 1 to 32767";
  }
  // 14 is the 12 leading bytes and the factor's 2; 18 is an instrument's 16 and an enabled word's
  // 2. Two channels make 50 bytes.
  const size_t headerBytes = 14 + 18 * static_cast<size_t>(n);
  if (bytes.size() < headerBytes) {
    return EndsInside(bytes, "the enabled words, bytes " + std::to_string(factorAt + 2) + " to " +
                                 std::to_string(headerBytes - 1));
  }
  return "the loader turned it down";
}

// Checks the count and the header's length again before reading, and gives no notes if either
// fails.
std::vector<std::string> Notes(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> notes;
  if (bytes.size() < 12) return notes;
  const int n = WordAt(bytes, 10);
  if (n < 1 || n > maxChannels || bytes.size() < 14 + 18 * static_cast<size_t>(n)) return notes;
  const int32_t bufferWords = (n + 1) * WordAt(bytes, 12 + 16 * static_cast<size_t>(n));
  const size_t dataBytes = bytes.size() - (14 + 18 * static_cast<size_t>(n));
  // A trailing half word counts as a word: 101 bytes against a buffer of 50 words are reported as
  // 51 words, 1 past the end.
  if (dataBytes > 2 * static_cast<size_t>(bufferWords)) {
    notes.push_back(
        "the note data hold " + std::to_string((dataBytes + 1) / 2) + " words and the buffer " +
        std::to_string(bufferWords) + ": the game never reads the " +
        std::to_string((dataBytes + 1) / 2 - static_cast<size_t>(bufferWords)) + " past its end");
  } else if (dataBytes % 2 != 0) {
    // Reached only when the data fit the buffer, so the half word is one the game does read.
    notes.push_back("the note data end in half a word: the game reads its high byte as 0");
  }
  return notes;
}

}  // namespace

SongVerdict JudgeSongFile(const std::string& path) {
  SongVerdict verdict;
  verdict.result = BeginSongRun(path);
  std::vector<uint8_t> bytes;
  std::string unread;
  const bool readable = ReadWholeFile(path, bytes, unread);
  // The loader reads what it needs of a file too large to be read whole here, which then
  // says so instead of explaining bytes it does not have.
  if (verdict.result == SongLoaded) {
    verdict.notes = Notes(bytes);
    if (!readable) verdict.notes.push_back(unread);
  } else {
    // SongMissing goes to Reason even when the read failed, since Reason has its own words for
    // that. Any other result without readable bytes gets the read error instead.
    verdict.reason = readable || verdict.result == SongMissing
                         ? Reason(verdict.result, readable, bytes)
                         : unread;
  }
  return verdict;
}

// Leaves out verdict.notes, which a caller has to print itself.
std::string VerdictLine(const SongVerdict& verdict) {
  std::string line = SongResultName(verdict.result);
  line += " " + std::to_string(verdict.result);
  if (!verdict.reason.empty()) line += ": " + verdict.reason;
  return line;
}
