// The words of a song source: numbers, the fields of an operator line, and the events of a
// voice line with their note names and lengths.
#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "song_source_parser.h"

namespace song_source_parsing {

// Nine digits at most keep the value within 999,999,999, which fits a 32-bit int, so atoi cannot
// overflow. Signs and spaces are refused and leading zeros are accepted. On false, value is left
// as it was.
bool ParseInteger(const std::string& word, int& value) {
  if (word.empty() || word.size() > 9) return false;
  for (char ch : word) {
    if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
  }
  value = std::atoi(word.c_str());
  return true;
}

// The C library's own decoder judges it, by converting it and throwing the result away.
bool IsUtf8(const std::string& text) {
  const iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
  // Without a converter nothing can be judged, and the text counts as not UTF-8.
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  // iconv takes a pointer to non-const input but only moves the pointer along; the text itself is
  // not written to.
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  bool valid = true;
  // Each pass converts as much as the buffer holds, 256 characters of four bytes, and iconv moves
  // in and inLeft on, so the next pass carries on from there. Empty text skips the loop and is
  // valid.
  while (valid && inLeft > 0) {
    char buffer[1024];
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    // E2BIG only means the buffer is full. A malformed sequence, or one cut short at the end of
    // the text, gives another errno and ends the loop as invalid.
    valid =
        iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) || errno == E2BIG;
  }
  iconv_close(converter);
  return valid;
}

// A field left out keeps its default: 0, off, or a sustained envelope. When a field is given
// twice, the later value wins. The four chip bytes are written only after every pair has been
// accepted.
bool ParseOperator(Parser& p, const std::vector<std::string>& words, int16_t& character,
                   int16_t& level, int16_t& attackDecay, int16_t& sustainRelease) {
  int multiplier = 0, total = 0, attack = 0, decay = 0, sustain = 0, release = 0, scale = 0;
  bool sustained = true, vibrato = false, tremolo = false, keyscale = false;
  // The keyword plus whole pairs makes an odd number of words.
  if (words.size() % 2 != 1) return p.Fail(words[0] + ": fields come in pairs, `field value`");
  for (size_t i = 1; i + 1 < words.size(); i += 2) {
    const std::string& field = words[i];
    const std::string& word = words[i + 1];
    struct Range {
      const char* name;
      int* value;
      int highest;
    };
    const Range ranges[] = {{"multiplier", &multiplier, 15}, {"level", &total, 63},
                            {"attack", &attack, 15},         {"decay", &decay, 15},
                            {"sustain", &sustain, 15},       {"release", &release, 15},
                            {"levelscale", &scale, 3}};
    bool known = false;
    for (const Range& range : ranges) {
      if (field != range.name) continue;
      known = true;
      // Only the upper end needs a test, since ParseInteger accepts no minus sign. The limits also
      // keep each value inside its bits in the bytes packed below.
      if (!ParseInteger(word, *range.value) || *range.value > range.highest) {
        return p.Fail(field + " " + word + " is out of range: " + field + " takes 0 to " +
                      std::to_string(range.highest));
      }
    }
    if (known) continue;
    struct Switch {
      const char* name;
      bool* value;
      const char* onWord;
      const char* offWord;
    };
    const Switch switches[] = {{"envelope", &sustained, "sustained", "percussive"},
                               {"vibrato", &vibrato, "on", "off"},
                               {"tremolo", &tremolo, "on", "off"},
                               {"keyscale", &keyscale, "on", "off"}};
    for (const Switch& option : switches) {
      if (field != option.name) continue;
      known = true;
      if (word == option.onWord) {
        *option.value = true;
      } else if (word == option.offWord) {
        *option.value = false;
      } else {
        return p.Fail(field + " " + word + " is out of range: " + field + " takes " +
                      option.onWord + " or " + option.offWord);
      }
    }
    if (!known) return p.Fail("unknown instrument field `" + field + "`");
  }
  // The switches fill the high four bits and the multiplier the low four: vibrato on, sustained,
  // multiplier 2 gives 0x40 | 0x20 | 2 = 0x62.
  character = static_cast<int16_t>((tremolo ? 0x80 : 0) | (vibrato ? 0x40 : 0) |
                                   (sustained ? 0x20 : 0) | (keyscale ? 0x10 : 0) | multiplier);
  // The chip's level scaling bits run 0, 3, 1.5, 6 dB an octave; the source counts upward.
  constexpr int scaleBits[4] = {0x00, 0x80, 0x40, 0xC0};
  // The scale takes the two bits above the six of the level: levelscale 1 with level 20 gives 0x80
  // | 0x14 = 0x94.
  level = static_cast<int16_t>(scaleBits[scale] | total);
  // Attack 15 with decay 2 gives 0xF2.
  attackDecay = static_cast<int16_t>(attack << 4 | decay);
  sustainRelease = static_cast<int16_t>(sustain << 4 | release);
  return true;
}

namespace {

// Reads the length from index at, just past the note name or the `r`, and insists that it runs to
// the end of the token.
bool ParseLength(Parser& p, const std::string& token, size_t at, RawEvent& event) {
  if (at >= token.size()) {
    return p.Fail("`" + token + "` needs a length, such as /4 or :25");
  }
  if (token[at] == ':') {
    // Everything after the colon must be digits, so dots and `t` work only with note values. The
    // limit is the largest 16-bit signed number.
    if (!ParseInteger(token.substr(at + 1), event.hundredths) || event.hundredths > 32767) {
      return p.Fail("bad length in `" + token + "`: after `:` come whole hundredths");
    }
    event.byHundredths = true;
    return true;
  }
  if (token[at] != '/') return p.Fail("bad event `" + token + "`");
  size_t end = at + 1;
  while (end < token.size() && std::isdigit(static_cast<unsigned char>(token[end]))) ++end;
  int value = 0;
  if (!ParseInteger(token.substr(at + 1, end - at - 1), value) ||
      (value != 1 && value != 2 && value != 4 && value != 8 && value != 16 && value != 32)) {
    return p.Fail("bad note value in `" + token + "`: use /1, /2, /4, /8, /16 or /32");
  }
  event.wholeNotes = Fraction{1, value};
  if (end < token.size() && token[end] == '.') {
    // A dot adds half: /4. is 1/4 * 3/2 = 3/8 of a whole note.
    event.wholeNotes = event.wholeNotes * Fraction{3, 2};
    ++end;
  }
  if (end < token.size() && token[end] == 't') {
    // A triplet takes two thirds: /8t is 1/8 * 2/3 = 1/12. The dot has to come before the `t`; in
    // `/8t.` the dot is left over and refused below.
    event.wholeNotes = event.wholeNotes * Fraction{2, 3};
    ++end;
  }
  if (end != token.size()) return p.Fail("bad event `" + token + "`");
  return true;
}

}  // namespace

// The token is a copy because the tie mark is cut off it; event.text keeps the word as written for
// messages.
bool ParseEvent(Parser& p, std::string token, RawEvent& event) {
  event.text = token;
  if (token == "step") {
    event.kind = EventKind::Step;
    return true;
  }
  if (!token.empty() && token.back() == '~') {
    event.tiedToNext = true;
    token.pop_back();
  }
  if (!token.empty() && token[0] == 'r') {
    if (event.tiedToNext) return p.Fail("a rest cannot be tied: `" + event.text + "`");
    event.kind = EventKind::Rest;
    return ParseLength(p, token, 1, event);
  }
  // The letters run from A but semitones count from C, so A is 9, B is 11 and C starts again at 0.
  constexpr int semitoneOfLetter[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (token.empty() || token[0] < 'A' || token[0] > 'G') {
    return p.Fail("bad note `" + event.text + "`: write notes like A3/4, C#4/8, Eb5/16, r/4");
  }
  int pitch = semitoneOfLetter[token[0] - 'A'];
  size_t at = 1;
  // An accidental may carry the pitch across an octave: Cb4 comes to 0 - 1 + 48 = 47, the same as
  // B3.
  if (at < token.size() && token[at] == '#') {
    ++pitch;
    ++at;
  } else if (at < token.size() && token[at] == 'b') {
    --pitch;
    ++at;
  }
  if (at < token.size() && (token[at] == '#' || token[at] == 'b')) {
    return p.Fail("bad note `" + event.text + "`: one sharp or one flat at most; write the note " +
                  "it sounds, such as G4 for F##4");
  }
  if (at >= token.size() || !std::isdigit(static_cast<unsigned char>(token[at]))) {
    return p.Fail("bad note `" + event.text + "`: the octave is missing, as in A3/4");
  }
  // The octave is a single digit: A3 is 9 + 12 * 3 = 45. In A10/4 the 0 is left where the length
  // should begin, and ParseLength refuses it.
  pitch += 12 * (token[at] - '0');
  ++at;
  // The bounds are 1 and 96, so C0 at 0 is refused, while C8 and B#7, both 96, are accepted.
  if (pitch < lowestPitch || pitch > highestPitch) {
    return p.Fail("bad note `" + event.text +
                  "`: notes run from C#0 to C8, the chip's blocks 0 to 7");
  }
  event.kind = EventKind::Note;
  event.pitch = pitch;
  return ParseLength(p, token, at, event);
}

}  // namespace song_source_parsing
