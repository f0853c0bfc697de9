// The statements of a song source, one a line: each keyword's own parser, turning the line
// into items, instruments and voices; repeats are written out here as their `end` is read.
#include <string>
#include <utility>
#include <vector>

#include "song_source_parser.h"

namespace song_source_parsing {

namespace {

using Words = std::vector<std::string>;

// ParseStatement sends lines here only while openInstrument names a block, so the look-up below
// finds the entry that ParseInstrumentStart made and does not add a new one.
bool ParseInstrumentLine(Parser& p, const Words& words) {
  const std::string& keyword = words[0];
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
    // Clearing the name is what closes the block: from the next line on, ParseStatement goes to
    // the statement table again. The finished instrument stays in the map under its name.
    p.openInstrument.clear();
    return true;
  }
  return p.Fail("`" + keyword + "` inside instrument " + p.openInstrument +
                ": only modulator, carrier and end belong there");
}

bool ParseTitle(Parser& p, const Words& words) {
  p.song->title.clear();
  // The words are joined by single spaces, however they were spaced in the source. A bare `title`
  // leaves the title empty.
  for (size_t i = 1; i < words.size(); ++i) p.song->title += (i > 1 ? " " : "") + words[i];
  if (!IsUtf8(p.song->title)) return p.Fail("the title is not UTF-8 text: save the file as UTF-8");
  return true;
}

bool ParseLockstep(Parser& p, const Words& words) {
  if (words.size() != 1) return p.Fail("lockstep takes nothing after it");
  p.song->lockstep = true;
  return true;
}

bool ParseTempo(Parser& p, const Words& words) {
  Item item = MakeItem(ItemKind::Tempo, p.line);
  // A number such as 92.5 or 92,5 gets a message of its own that points to the other ways of
  // writing lengths. Anything else that is no whole number falls through to the general message
  // below.
  if (words.size() == 2 && words[1].find_first_of(".,") != std::string::npos &&
      words[1].find_first_not_of("0123456789.,") == std::string::npos) {
    return p.Fail("tempo " + words[1] +
                  ": the tempo is whole beats per minute, 1 to 6000; for lengths that no "
                  "whole tempo gives, write them in hundredths (A3:37) or use `time :H`");
  }
  // ParseInteger takes digits only, so a minus sign is refused here and no source line can make
  // the tempo of -1 that marks the end of a bar.
  if (words.size() != 2 || !ParseInteger(words[1], item.tempo) || item.tempo < 1 ||
      item.tempo > 6000) {
    return p.Fail("tempo takes beats per minute, 1 to 6000");
  }
  p.items.push_back(item);
  return true;
}

bool ParseTime(Parser& p, const Words& words) {
  Item item = MakeItem(ItemKind::Time, p.line);
  // With any other number of words the value stays empty, has no slash, and so ends in the error
  // below.
  const std::string value = words.size() == 2 ? words[1] : "";
  const size_t slash = value.find('/');
  // `time :150` sets freeHundredths to 150 and leaves beats and beatValue at 0. `:0` fails this
  // test and, having no slash, is refused below.
  if (!value.empty() && value[0] == ':' && ParseInteger(value.substr(1), item.freeHundredths) &&
      item.freeHundredths > 0) {
    p.items.push_back(item);
    return true;
  }
  // The slash is looked for first, since the substr calls rely on it. 6/8 splits into 6 and 8,
  // while 4/4/4 fails because its second part, `4/4`, is not all digits.
  if (slash == std::string::npos || !ParseInteger(value.substr(0, slash), item.beats) ||
      !ParseInteger(value.substr(slash + 1), item.beatValue) || item.beats < 1 ||
      (item.beatValue != 1 && item.beatValue != 2 && item.beatValue != 4 && item.beatValue != 8 &&
       item.beatValue != 16 && item.beatValue != 32)) {
    return p.Fail("time takes beats/value, such as 4/4 or 6/8, or :H for bars of H hundredths");
  }
  p.items.push_back(item);
  return true;
}

bool ParseInstrumentStart(Parser& p, const Words& words) {
  if (words.size() != 2) return p.Fail("instrument takes one name");
  if (!IsUtf8(words[1])) {
    return p.Fail("the instrument's name is not UTF-8 text: save the file as UTF-8");
  }
  // This has to come before the assignment below, which would otherwise wipe the first definition.
  if (p.instruments.count(words[1]) != 0) {
    return p.Fail("instrument " + words[1] + " is defined twice");
  }
  p.openInstrument = words[1];
  p.instruments[words[1]] = FmInstrument{};
  p.instrumentLine = p.line;
  // The two flags serve whichever block is open, so each new block has to start with both down.
  p.sawModulator = p.sawCarrier = false;
  return true;
}

// Stores the instrument's name without looking it up, so at this point a voice may name an
// instrument whose block has not been read yet. Channels count from 1 in the source and from 0 in
// the arrays.
bool ParseVoice(Parser& p, const Words& words) {
  int channel = 0;
  const bool rings = words.size() == 4 && words[3] == "ring";
  if ((words.size() != 3 && !rings) || !ParseInteger(words[1], channel) || channel < 1 ||
      channel > maxChannels) {
    return p.Fail("voice takes a channel 1 to 9, an instrument name and perhaps `ring`");
  }
  if (!p.voiceInstrument[channel - 1].empty()) {
    return p.Fail("voice " + std::to_string(channel) + " is given twice");
  }
  p.voiceInstrument[channel - 1] = words[2];
  p.voiceLine[channel - 1] = p.line;
  p.song->rings[channel - 1] = rings;
  return true;
}

bool ParseBar(Parser& p, const Words& words) {
  if (words.size() != 1) return p.Fail("bar takes nothing after it");
  if (!p.WithinLimits(1, 0)) return false;
  Item item = MakeItem(ItemKind::Bar, p.line);
  // This counts the `bar` lines of the source text, not the bars played: the copies a repeat makes
  // keep the number of the bar they came from.
  item.barNumber = ++p.barCount;
  p.items.push_back(item);
  return true;
}

bool ParseRepeat(Parser& p, const Words& words) {
  int count = 0;
  if (words.size() != 2 || !ParseInteger(words[1], count) || count < 1 || count > 999) {
    return p.Fail("repeat takes a count, 1 to 999");
  }
  p.items.push_back(MakeItem(ItemKind::Tempo, p.line, -1));  // closes the bar before the repeat
  // Taken after the marker is pushed, so the marker stays outside the repeated range. It is an
  // index because the items vector may move its storage as it grows.
  p.repeatStarts.push_back(p.items.size());
  p.repeatCounts.push_back(count);
  p.repeatLines.push_back(p.line);
  return true;
}

// The end of a repeat: its items written out again for every pass after the first.
bool ParseRepeatEnd(Parser& p, const Words&) {
  // An instrument's `end` does not get this far, because ParseStatement hands it to
  // ParseInstrumentLine while a block is open.
  if (p.repeatStarts.empty()) return p.Fail("`end` with no instrument or repeat open");
  // The last entry is the innermost open repeat. An inner repeat is already written out when the
  // outer `end` is read, so its copies are part of what the outer one copies.
  const size_t start = p.repeatStarts.back();
  const size_t stop = p.items.size();
  // Counted before a single copy is made: nested repeats multiply.
  int64_t events = 0;
  for (size_t i = start; i < stop; ++i) events += static_cast<int64_t>(p.items[i].events.size());
  const size_t passes = static_cast<size_t>(p.repeatCounts.back());
  // A body of 3 items and 5 events played 4 times adds (3 + 1) * 3 + 1 = 13 items, a marker before
  // each of the three copies and one at the end, and 5 * 3 = 15 events. The first pass was counted
  // when its lines were read.
  if (!p.WithinLimits((stop - start + 1) * (passes - 1) + 1,
                      events * static_cast<int64_t>(passes - 1))) {
    return false;
  }
  // Counting starts at 1 because the first pass already stands in items; `repeat 1` copies
  // nothing.
  for (int pass = 1; pass < p.repeatCounts.back(); ++pass) {
    p.items.push_back(MakeItem(ItemKind::Tempo, p.line, -1));
    for (size_t i = start; i < stop; ++i) {
      // The item is copied out before push_back may move the vector's storage, and the move then
      // passes its event list on without a second copy.
      Item copy = p.items[i];
      p.items.push_back(std::move(copy));
    }
  }
  // Closes the last bar of the last pass, so that what follows the `end` does not join it.
  p.items.push_back(MakeItem(ItemKind::Tempo, p.line, -1));
  p.repeatStarts.pop_back();
  p.repeatCounts.pop_back();
  p.repeatLines.pop_back();
  return true;
}

// Only the shape is judged here. `x:` counts as a label too, so that ParseVoiceLine can call it a
// bad voice instead of an unknown keyword.
bool IsVoiceLabel(const std::string& keyword) {
  return keyword.size() >= 2 && keyword.back() == ':';
}

// A voice line, `N: events`: its events parsed, to be timed once the bars are built.
bool ParseVoiceLine(Parser& p, const Words& words) {
  const std::string& keyword = words[0];
  // A tempo or time line ends the bar it stands in; one between a bar's voice lines is a
  // change meant for the middle of a bar, which the song cannot make.
  const size_t count = p.items.size();
  // The test for tempo >= 0 lets the -1 markers of repeats pass, while Time items hold the default
  // 0 and are caught. After `bar`, `1: ...`, `tempo 90`, a line `2: ...` finds Tempo last and
  // VoiceLine before it, and fails.
  if (count >= 2 && p.items[count - 1].tempo >= 0 &&
      (p.items[count - 1].kind == ItemKind::Tempo || p.items[count - 1].kind == ItemKind::Time) &&
      (p.items[count - 2].kind == ItemKind::VoiceLine ||
       p.items[count - 2].kind == ItemKind::Bar)) {
    const bool isTempo = p.items[count - 1].kind == ItemKind::Tempo;
    // Fail reports p.line, so it is moved back to the tempo or time line, which is the one to
    // change.
    p.line = p.items[count - 1].line;
    return p.Fail(std::string("a `") + (isTempo ? "tempo" : "time") +
                  "` line inside a bar, with voice lines after it: tempo and time change "
                  "between bars; put it before the `bar` it is for");
  }
  Item item = MakeItem(ItemKind::VoiceLine, p.line);
  if (!ParseInteger(keyword.substr(0, keyword.size() - 1), item.voice) || item.voice < 1 ||
      item.voice > maxChannels) {
    return p.Fail("bad voice `" + keyword + "`: voices are 1: to 9:");
  }
  if (p.voiceInstrument[item.voice - 1].empty()) {
    return p.Fail("voice " + std::to_string(item.voice) + " has no `voice` line before it");
  }
  // The first word is the label and each further word is one event, so the count is known before
  // any of them is parsed.
  if (!p.WithinLimits(1, static_cast<int64_t>(words.size() - 1))) return false;
  for (size_t i = 1; i < words.size(); ++i) {
    RawEvent event;
    if (!ParseEvent(p, words[i], event)) return false;
    item.events.push_back(event);
  }
  p.items.push_back(item);
  return true;
}

// A row of the keyword table. The shared signature is why ParseRepeatEnd takes words it does not
// use.
struct Statement {
  const char* keyword;
  bool (*parse)(Parser& p, const Words& words);
};

// Outside an instrument block; inside one, only its own lines belong.
constexpr Statement statements[] = {
    {"title", ParseTitle},
    {"lockstep", ParseLockstep},
    {"tempo", ParseTempo},
    {"time", ParseTime},
    {"instrument", ParseInstrumentStart},
    {"voice", ParseVoice},
    {"bar", ParseBar},
    {"repeat", ParseRepeat},
    {"end", ParseRepeatEnd},
};

}  // namespace

// Items are measured by the vector's size, and the caller pushes them itself after a true result.
// Events are added to writtenEvents here, so each batch must be passed in just once. Reaching a
// limit exactly is still allowed.
bool Parser::WithinLimits(size_t addedItems, int64_t addedEvents) {
  if (items.size() + addedItems > static_cast<size_t>(mostWrittenBarsAndLines)) {
    return Fail("the song writes out more than " + std::to_string(mostWrittenBarsAndLines) +
                " bars and lines, repeats counted, the most a song may");
  }
  if (writtenEvents + addedEvents > mostWrittenEvents) {
    return Fail("the song writes out more than " + std::to_string(mostWrittenEvents) +
                " notes, rests and steps, repeats counted, the most a song may");
  }
  writtenEvents += addedEvents;
  return true;
}

// The open instrument is tested first because `end` means something else inside a block. The
// caller must have set p.line, which the items and the error messages take their line number from.
bool ParseStatement(Parser& p, const std::vector<std::string>& words) {
  if (!p.openInstrument.empty()) return ParseInstrumentLine(p, words);
  for (const Statement& statement : statements) {
    if (words[0] == statement.keyword) return statement.parse(p, words);
  }
  if (IsVoiceLabel(words[0])) return ParseVoiceLine(p, words);
  return p.Fail("unknown keyword `" + words[0] + "`");
}

}  // namespace song_source_parsing
