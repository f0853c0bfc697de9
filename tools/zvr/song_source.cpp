// The song source parser: statements into items, repeats expanded, then bars timed and checked.
#include "song_source.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// Note codes of the sequencer by semitone above C; C itself is the top of the block below.
constexpr int16_t codeOfSemitone[12] = {67, 17, 68, 18, 69, 70, 20, 71, 21, 65, 15, 66};
constexpr const char* nameOfSemitone[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                            "F#", "G",  "G#", "A",  "A#", "B"};
constexpr int lowestPitch = 1 * 12 + 1;  // C#1, the bottom of block 1
constexpr int highestPitch = 7 * 12;     // C7, the top of block 6

enum class ItemKind : uint8_t { Tempo, Time, Bar, VoiceLine };

struct RawEvent {
  EventKind kind = EventKind::Rest;
  int pitch = 0;  // semitones from C0
  bool byHundredths = false;
  int hundredths = 0;
  Fraction wholeNotes;
  bool tiedToNext = false;
  std::string text;
};

struct Item {
  ItemKind kind = ItemKind::Bar;
  int line = 0;
  int tempo = 0;
  int beats = 0;
  int beatValue = 0;
  int freeHundredths = 0;  // `time :H`
  int barNumber = 0;
  int voice = 0;
  std::vector<RawEvent> events;
};

Item MakeItem(ItemKind kind, int line, int tempo = 0) {
  Item item;
  item.kind = kind;
  item.line = line;
  item.tempo = tempo;
  return item;
}

struct Parser {
  std::string name;
  int line = 0;
  std::string error;
  SongSource* song = nullptr;
  std::vector<Item> items;
  std::vector<size_t> repeatStarts;
  std::vector<int> repeatCounts;
  std::vector<int> repeatLines;
  int instrumentLine = 0;
  std::map<std::string, FmInstrument> instruments;
  std::string openInstrument;  // "" outside an instrument block
  bool sawModulator = false;
  bool sawCarrier = false;
  std::array<std::string, maxChannels> voiceInstrument;
  std::array<int, maxChannels> voiceLine{};
  int barCount = 0;

  bool Fail(const std::string& message) {
    error = name + ":" + std::to_string(line) + ": " + message;
    return false;
  }
};

bool ParseInteger(const std::string& word, int& value) {
  if (word.empty() || word.size() > 9) return false;
  for (char ch : word) {
    if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
  }
  value = std::atoi(word.c_str());
  return true;
}

std::string FractionText(Fraction f) {
  const Fraction r = Reduced(f.num, f.den);
  return r.den == 1 ? std::to_string(r.num) : std::to_string(r.num) + "/" + std::to_string(r.den);
}

std::string SecondsText(Fraction seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s",
                static_cast<double>(seconds.num) / static_cast<double>(seconds.den));
  return text;
}

// One operator line of an instrument: `field value` pairs, into the four chip bytes.
bool ParseOperator(Parser& p, const std::vector<std::string>& words, int16_t& character,
                   int16_t& level, int16_t& attackDecay, int16_t& sustainRelease) {
  int multiplier = 0, total = 0, attack = 0, decay = 0, sustain = 0, release = 0, scale = 0;
  bool sustained = true, vibrato = false, tremolo = false, keyscale = false;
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
  character = static_cast<int16_t>((tremolo ? 0x80 : 0) | (vibrato ? 0x40 : 0) |
                                   (sustained ? 0x20 : 0) | (keyscale ? 0x10 : 0) | multiplier);
  // The chip's level scaling bits run 0, 3, 1.5, 6 dB an octave; the source counts upward.
  constexpr int scaleBits[4] = {0x00, 0x80, 0x40, 0xC0};
  level = static_cast<int16_t>(scaleBits[scale] | total);
  attackDecay = static_cast<int16_t>(attack << 4 | decay);
  sustainRelease = static_cast<int16_t>(sustain << 4 | release);
  return true;
}

bool ParseLength(Parser& p, const std::string& token, size_t at, RawEvent& event) {
  if (at >= token.size()) {
    return p.Fail("`" + token + "` needs a length, such as /4 or :25");
  }
  if (token[at] == ':') {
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
    event.wholeNotes = event.wholeNotes * Fraction{3, 2};
    ++end;
  }
  if (end < token.size() && token[end] == 't') {
    event.wholeNotes = event.wholeNotes * Fraction{2, 3};
    ++end;
  }
  if (end != token.size()) return p.Fail("bad event `" + token + "`");
  return true;
}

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
  constexpr int semitoneOfLetter[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (token.empty() || token[0] < 'A' || token[0] > 'G') {
    return p.Fail("bad note `" + event.text + "`: write notes like A3/4, C#4/8, Eb5/16, r/4");
  }
  int pitch = semitoneOfLetter[token[0] - 'A'];
  size_t at = 1;
  if (at < token.size() && token[at] == '#') {
    ++pitch;
    ++at;
  } else if (at < token.size() && token[at] == 'b') {
    --pitch;
    ++at;
  }
  if (at >= token.size() || !std::isdigit(static_cast<unsigned char>(token[at]))) {
    return p.Fail("bad note `" + event.text + "`: the octave is missing, as in A3/4");
  }
  pitch += 12 * (token[at] - '0');
  ++at;
  if (pitch < lowestPitch || pitch > highestPitch) {
    return p.Fail("bad note `" + event.text + "`: notes run from C#1 to C7");
  }
  event.kind = EventKind::Note;
  event.pitch = pitch;
  return ParseLength(p, token, at, event);
}

bool ParseLine(Parser& p, const std::vector<std::string>& words) {
  const std::string& keyword = words[0];
  if (!p.openInstrument.empty()) {
    FmInstrument& instrument = p.instruments[p.openInstrument];
    if (keyword == "modulator") {
      if (p.sawModulator) return p.Fail("a second modulator line in one instrument");
      p.sawModulator = true;
      return ParseOperator(p, words, instrument.modulatorCharacter, instrument.modulatorLevel,
                           instrument.modulatorAttackDecay, instrument.modulatorSustainRelease);
    }
    if (keyword == "carrier") {
      if (p.sawCarrier) return p.Fail("a second carrier line in one instrument");
      p.sawCarrier = true;
      return ParseOperator(p, words, instrument.carrierCharacter, instrument.carrierLevel,
                           instrument.carrierAttackDecay, instrument.carrierSustainRelease);
    }
    if (keyword == "end") {
      if (!p.sawModulator || !p.sawCarrier) {
        return p.Fail("instrument " + p.openInstrument + " needs a modulator and a carrier line");
      }
      p.openInstrument.clear();
      return true;
    }
    return p.Fail("`" + keyword + "` inside instrument " + p.openInstrument +
                  ": only modulator, carrier and end belong there");
  }
  if (keyword == "title") {
    p.song->title.clear();
    for (size_t i = 1; i < words.size(); ++i) p.song->title += (i > 1 ? " " : "") + words[i];
    return true;
  }
  if (keyword == "tempo") {
    Item item = MakeItem(ItemKind::Tempo, p.line);
    if (words.size() != 2 || !ParseInteger(words[1], item.tempo) || item.tempo < 1 ||
        item.tempo > 6000) {
      return p.Fail("tempo takes beats per minute, 1 to 6000");
    }
    p.items.push_back(item);
    return true;
  }
  if (keyword == "time") {
    Item item = MakeItem(ItemKind::Time, p.line);
    const std::string value = words.size() == 2 ? words[1] : "";
    const size_t slash = value.find('/');
    if (!value.empty() && value[0] == ':' && ParseInteger(value.substr(1), item.freeHundredths) &&
        item.freeHundredths > 0) {
      p.items.push_back(item);
      return true;
    }
    if (slash == std::string::npos || !ParseInteger(value.substr(0, slash), item.beats) ||
        !ParseInteger(value.substr(slash + 1), item.beatValue) || item.beats < 1 ||
        (item.beatValue != 1 && item.beatValue != 2 && item.beatValue != 4 && item.beatValue != 8 &&
         item.beatValue != 16 && item.beatValue != 32)) {
      return p.Fail("time takes beats/value, such as 4/4 or 6/8, or :H for bars of H hundredths");
    }
    p.items.push_back(item);
    return true;
  }
  if (keyword == "instrument") {
    if (words.size() != 2) return p.Fail("instrument takes one name");
    if (p.instruments.count(words[1]) != 0) {
      return p.Fail("instrument " + words[1] + " is defined twice");
    }
    p.openInstrument = words[1];
    p.instruments[words[1]] = FmInstrument{};
    p.instrumentLine = p.line;
    p.sawModulator = p.sawCarrier = false;
    return true;
  }
  if (keyword == "voice") {
    int channel = 0;
    if (words.size() != 3 || !ParseInteger(words[1], channel) || channel < 1 ||
        channel > maxChannels) {
      return p.Fail("voice takes a channel 1 to 9 and an instrument name");
    }
    if (!p.voiceInstrument[channel - 1].empty()) {
      return p.Fail("voice " + std::to_string(channel) + " is given twice");
    }
    p.voiceInstrument[channel - 1] = words[2];
    p.voiceLine[channel - 1] = p.line;
    return true;
  }
  if (keyword == "bar") {
    if (words.size() != 1) return p.Fail("bar takes nothing after it");
    Item item = MakeItem(ItemKind::Bar, p.line);
    item.barNumber = ++p.barCount;
    p.items.push_back(item);
    return true;
  }
  if (keyword == "repeat") {
    int count = 0;
    if (words.size() != 2 || !ParseInteger(words[1], count) || count < 1 || count > 999) {
      return p.Fail("repeat takes a count, 1 to 999");
    }
    p.items.push_back(MakeItem(ItemKind::Tempo, p.line, -1));  // closes the bar before the repeat
    p.repeatStarts.push_back(p.items.size());
    p.repeatCounts.push_back(count);
    p.repeatLines.push_back(p.line);
    return true;
  }
  if (keyword == "end") {
    if (p.repeatStarts.empty()) return p.Fail("`end` with no instrument or repeat open");
    const size_t start = p.repeatStarts.back();
    const size_t stop = p.items.size();
    for (int pass = 1; pass < p.repeatCounts.back(); ++pass) {
      p.items.push_back(MakeItem(ItemKind::Tempo, p.line, -1));
      for (size_t i = start; i < stop; ++i) {
        Item copy = p.items[i];
        p.items.push_back(std::move(copy));
      }
    }
    p.items.push_back(MakeItem(ItemKind::Tempo, p.line, -1));
    p.repeatStarts.pop_back();
    p.repeatCounts.pop_back();
    p.repeatLines.pop_back();
    return true;
  }
  if (keyword.size() >= 2 && keyword.back() == ':') {
    Item item = MakeItem(ItemKind::VoiceLine, p.line);
    if (!ParseInteger(keyword.substr(0, keyword.size() - 1), item.voice) || item.voice < 1 ||
        item.voice > maxChannels) {
      return p.Fail("bad voice `" + keyword + "`: voices are 1: to 9:");
    }
    if (p.voiceInstrument[item.voice - 1].empty()) {
      return p.Fail("voice " + std::to_string(item.voice) + " has no `voice` line before it");
    }
    for (size_t i = 1; i < words.size(); ++i) {
      RawEvent event;
      if (!ParseEvent(p, words[i], event)) return false;
      item.events.push_back(event);
    }
    p.items.push_back(item);
    return true;
  }
  return p.Fail("unknown keyword `" + keyword + "`");
}

// Times the expanded items bar by bar and checks that every voice fills each bar exactly.
bool BuildBars(Parser& p) {
  int tempo = 120, beats = 4, beatValue = 4, freeHundredths = 0;
  Fraction songSeconds;
  SourceBar* bar = nullptr;
  std::array<int, maxChannels> firstLine{};
  std::array<bool, maxChannels> onlyNoteValues{};
  std::array<Fraction, maxChannels> wholeNotes{};
  auto closeBar = [&]() {
    if (bar == nullptr) return true;
    for (int c = 0; c < maxChannels; ++c) {
      if (firstLine[c] == 0) continue;
      Fraction total;
      for (const SourceEvent& event : bar->events[c]) total = total + event.seconds;
      if (total == bar->seconds) continue;
      p.line = firstLine[c];
      const std::string where =
          "bar " + std::to_string(bar->number) + ", voice " + std::to_string(c + 1) + ": ";
      if (onlyNoteValues[c] && freeHundredths == 0) {
        return p.Fail(where + "lengths add up to " + FractionText(wholeNotes[c]) + ", the bar is " +
                      std::to_string(beats) + "/" + std::to_string(beatValue));
      }
      return p.Fail(where + "lengths add up to " + SecondsText(total) + ", the bar is " +
                    SecondsText(bar->seconds));
    }
    songSeconds = songSeconds + bar->seconds;
    bar = nullptr;
    return true;
  };
  for (const Item& item : p.items) {
    switch (item.kind) {
      case ItemKind::Tempo:
        if (!closeBar()) return false;
        if (item.tempo > 0) tempo = item.tempo;
        break;
      case ItemKind::Time:
        if (!closeBar()) return false;
        freeHundredths = item.freeHundredths;
        if (freeHundredths == 0) {
          beats = item.beats;
          beatValue = item.beatValue;
        }
        break;
      case ItemKind::Bar: {
        if (!closeBar()) return false;
        p.song->bars.emplace_back();
        bar = &p.song->bars.back();
        bar->number = item.barNumber;
        bar->line = item.line;
        bar->startSeconds = songSeconds;
        bar->seconds = freeHundredths > 0 ? Fraction{freeHundredths, 100}
                                          : Reduced(int64_t{beats} * 60, tempo);
        firstLine.fill(0);
        onlyNoteValues.fill(true);
        wholeNotes.fill(Fraction{});
        break;
      }
      case ItemKind::VoiceLine: {
        if (bar == nullptr) {
          p.line = item.line;
          return p.Fail("voice line before the first `bar`");
        }
        const int c = item.voice - 1;
        if (firstLine[c] == 0) firstLine[c] = item.line;
        const int wholeNoteBeats = freeHundredths > 0 ? 4 : beatValue;
        for (const RawEvent& raw : item.events) {
          SourceEvent event;
          event.kind = raw.kind;
          event.tiedToNext = raw.tiedToNext;
          event.line = item.line;
          if (raw.kind == EventKind::Note) {
            const int octave = raw.pitch / 12;
            const int semitone = raw.pitch % 12;
            event.block = semitone == 0 ? octave - 1 : octave;
            event.noteCode = codeOfSemitone[semitone];
          }
          if (raw.kind != EventKind::Step) {
            if (raw.byHundredths) {
              event.seconds = Fraction{raw.hundredths, 100};
              onlyNoteValues[c] = false;
            } else {
              event.seconds = raw.wholeNotes * Reduced(int64_t{wholeNoteBeats} * 60, tempo);
              wholeNotes[c] = wholeNotes[c] + raw.wholeNotes;
            }
          }
          bar->events[c].push_back(event);
        }
        break;
      }
    }
  }
  return closeBar();
}

bool CheckVoicesAndTies(Parser& p) {
  SongSource& song = *p.song;
  for (int c = 0; c < maxChannels; ++c) {
    if (p.voiceInstrument[c].empty()) continue;
    p.line = p.voiceLine[c];
    const auto found = p.instruments.find(p.voiceInstrument[c]);
    if (found == p.instruments.end()) {
      return p.Fail("voice " + std::to_string(c + 1) + ": unknown instrument `" +
                    p.voiceInstrument[c] + "`");
    }
    song.voiced[c] = true;
    song.instruments[c] = found->second;
    song.channelCount = c + 1;
    const SourceEvent* tied = nullptr;
    for (const SourceBar& bar : song.bars) {
      for (const SourceEvent& event : bar.events[c]) {
        if (tied != nullptr && (event.kind != EventKind::Note || event.block != tied->block ||
                                event.noteCode != tied->noteCode)) {
          p.line = tied->line;
          return p.Fail("voice " + std::to_string(c + 1) + ": a tie goes on to the same note, " +
                        NoteName(tied->block, tied->noteCode) + "~ is followed by something else");
        }
        tied = event.tiedToNext ? &event : nullptr;
      }
    }
    if (tied != nullptr) {
      p.line = tied->line;
      return p.Fail("voice " + std::to_string(c + 1) + ": a tie at the end of the song");
    }
  }
  if (song.channelCount == 0) {
    p.line = 0;
    return p.Fail("the song has no voices");
  }
  return true;
}

}  // namespace

std::string NoteName(int block, int16_t noteCode) {
  for (int semitone = 0; semitone < 12; ++semitone) {
    if (codeOfSemitone[semitone] != noteCode) continue;
    const int octave = semitone == 0 ? block + 1 : block;
    return nameOfSemitone[semitone] + std::to_string(octave);
  }
  return "";
}

bool ParseSongSource(const std::string& text, const std::string& displayName, SongSource& song,
                     std::string& error) {
  song = SongSource{};
  Parser p;
  p.name = displayName;
  p.song = &song;
  std::istringstream lines(text);
  std::string rawLine;
  while (std::getline(lines, rawLine)) {
    ++p.line;
    const size_t comment = rawLine.find('#');
    // A sharp inside a note (C#4) is not a comment: comments start a word.
    size_t cut = std::string::npos;
    for (size_t at = comment; at != std::string::npos; at = rawLine.find('#', at + 1)) {
      if (at == 0 || rawLine[at - 1] == ' ' || rawLine[at - 1] == '\t') {
        cut = at;
        break;
      }
    }
    std::istringstream wordStream(rawLine.substr(0, cut));
    std::vector<std::string> words;
    for (std::string word; wordStream >> word;) words.push_back(word);
    if (words.empty()) continue;
    if (!ParseLine(p, words)) {
      error = p.error;
      return false;
    }
  }
  if (!p.openInstrument.empty() || !p.repeatStarts.empty()) {
    p.line = !p.openInstrument.empty() ? p.instrumentLine : p.repeatLines.back();
    p.Fail(!p.openInstrument.empty() ? "instrument " + p.openInstrument + " has no `end`"
                                     : "this repeat has no `end`");
    error = p.error;
    return false;
  }
  if (!BuildBars(p) || !CheckVoicesAndTies(p)) {
    error = p.error;
    return false;
  }
  return true;
}
