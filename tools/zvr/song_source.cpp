// The song source parser: statements into items, repeats expanded, then bars timed and checked.
#include "song_source.h"

#include <cstdio>
#include <sstream>

#include "song_source_parser.h"

using namespace song_source_parsing;

namespace {

// Reducing first makes a full 4/4 print as 1 and 6/8 as 3/4.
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

// Handles one line, which must hold at least one word. What a keyword means depends on what is
// open: inside an instrument only its own three keywords pass, which is how `end` can close both
// instruments and repeats. Bars, tempos, times and voice lines are only queued in p.items here;
// BuildBars gives them their times later. False means that p.Fail has recorded the message.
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
    // The title is put together again from words, so runs of blanks become a single space.
    p.song->title.clear();
    for (size_t i = 1; i < words.size(); ++i) p.song->title += (i > 1 ? " " : "") + words[i];
    return true;
  }
  if (keyword == "lockstep") {
    if (words.size() != 1) return p.Fail("lockstep takes nothing after it");
    p.song->lockstep = true;
    return true;
  }
  if (keyword == "tempo") {
    Item item = MakeItem(ItemKind::Tempo, p.line);
    // A number such as 92.5 gets a message of its own that shows other ways to reach such lengths;
    // anything else that is wrong falls to the general one below.
    if (words.size() == 2 && words[1].find_first_of(".,") != std::string::npos &&
        words[1].find_first_not_of("0123456789.,") == std::string::npos) {
      return p.Fail("tempo " + words[1] +
                    ": the tempo is whole beats per minute, 1 to 6000; for lengths that no "
                    "whole tempo gives, write them in hundredths (A3:37) or use `time :H`");
    }
    if (words.size() != 2 || !ParseInteger(words[1], item.tempo) || item.tempo < 1 ||
        item.tempo > 6000) {
      return p.Fail("tempo takes beats per minute, 1 to 6000");
    }
    p.items.push_back(item);
    return true;
  }
  if (keyword == "time") {
    Item item = MakeItem(ItemKind::Time, p.line);
    // With the wrong number of words the value stays empty, fails both forms below and ends in the
    // error message.
    const std::string value = words.size() == 2 ? words[1] : "";
    const size_t slash = value.find('/');
    // `time :250` makes bars of 250 hundredths. BuildBars tells the two forms apart by
    // freeHundredths being above 0, so `:0` must not pass here.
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
    // From here until its `end`, every line is taken as part of this instrument. The line number
    // is kept for the message when that `end` never comes.
    p.openInstrument = words[1];
    p.instruments[words[1]] = FmInstrument{};
    p.instrumentLine = p.line;
    p.sawModulator = p.sawCarrier = false;
    return true;
  }
  if (keyword == "voice") {
    int channel = 0;
    const bool rings = words.size() == 4 && words[3] == "ring";
    if ((words.size() != 3 && !rings) || !ParseInteger(words[1], channel) || channel < 1 ||
        channel > maxChannels) {
      return p.Fail("voice takes a channel 1 to 9, an instrument name and perhaps `ring`");
    }
    if (!p.voiceInstrument[channel - 1].empty()) {
      return p.Fail("voice " + std::to_string(channel) + " is given twice");
    }
    // Only the name is stored. CheckVoicesAndTies looks it up once the whole text is read, so the
    // instrument may be defined further down than the voice.
    p.voiceInstrument[channel - 1] = words[2];
    p.voiceLine[channel - 1] = p.line;
    p.song->rings[channel - 1] = rings;
    return true;
  }
  if (keyword == "bar") {
    if (words.size() != 1) return p.Fail("bar takes nothing after it");
    Item item = MakeItem(ItemKind::Bar, p.line);
    // Bars are numbered as written. The copies a repeat makes keep the number, so messages point
    // to the bar in the source.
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
    // The start is taken after the closing marker, so the marker is not part of what gets copied;
    // each further pass adds its own.
    p.repeatStarts.push_back(p.items.size());
    p.repeatCounts.push_back(count);
    p.repeatLines.push_back(p.line);
    return true;
  }
  if (keyword == "end") {
    if (p.repeatStarts.empty()) return p.Fail("`end` with no instrument or repeat open");
    const size_t start = p.repeatStarts.back();
    const size_t stop = p.items.size();
    // No song that fits the sequencer comes near this; it keeps a slip of the pen from
    // filling the memory.
    constexpr size_t mostItems = 1000000;
    // This is the exact number of items after expansion: the body and one marker for each pass,
    // plus what came before. A body of 100 items repeated 999 times after 20 others gives 101 *
    // 999 + 20 = 100919. An inner repeat is already written out when the outer one ends, so
    // nesting is counted in full.
    if ((stop - start + 1) * static_cast<size_t>(p.repeatCounts.back()) + start > mostItems) {
      return p.Fail("the repeats write out more than " + std::to_string(mostItems) +
                    " bars and lines");
    }
    // The body already stands in the list as the first pass, so a count of 1 copies nothing. Tempo
    // and time lines are copied too; a body that changes the tempo midway starts its next pass at
    // the changed tempo unless it sets one at its beginning.
    for (int pass = 1; pass < p.repeatCounts.back(); ++pass) {
      p.items.push_back(MakeItem(ItemKind::Tempo, p.line, -1));
      // Indices and a stop fixed beforehand are needed, because push_back may move the items and
      // makes the list longer during the loop.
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
    // A tempo or time line ends the bar it stands in; one between a bar's voice lines is a
    // change meant for the middle of a bar, which the song cannot make.
    const size_t count = p.items.size();
    // The test on tempo lets the -1 markers of repeats through; BuildBars has its own message for
    // a voice line after those.
    if (count >= 2 && p.items[count - 1].tempo >= 0 &&
        (p.items[count - 1].kind == ItemKind::Tempo || p.items[count - 1].kind == ItemKind::Time) &&
        (p.items[count - 2].kind == ItemKind::VoiceLine ||
         p.items[count - 2].kind == ItemKind::Bar)) {
      const bool isTempo = p.items[count - 1].kind == ItemKind::Tempo;
      // The message should name the misplaced tempo or time line, not the voice line that brought
      // it to light.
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
    // A voice line without events is still queued. BuildBars then finds a total of 0 for that
    // voice and rejects the bar, whereas a voice with no line at all may rest.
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
  // In force until the song says otherwise: a bar of 4/4 at 120 lasts 4 * 60 / 120 = 2 seconds.
  // While freeHundredths is 0, bars are measured by beats.
  int tempo = 120, beats = 4, beatValue = 4, freeHundredths = 0;
  Fraction songSeconds;
  // Points into song->bars, which may move when it grows. closeBar resets it before each new bar
  // is added.
  SourceBar* bar = nullptr;
  bool barEnded = false;  // a bar was open before: a repeat or its end has closed it
  std::array<int, maxChannels> firstLine{};
  std::array<bool, maxChannels> onlyNoteValues{};
  std::array<Fraction, maxChannels> wholeNotes{};
  // Checks the open bar, if there is one, and moves the song's time on by its length. Totals are
  // compared as exact fractions, so thirds and odd tempos leave no rounding error. It must run
  // before tempo or time change, since its messages still quote the values the bar was written
  // under.
  auto closeBar = [&]() {
    if (bar == nullptr) return true;
    for (int c = 0; c < maxChannels; ++c) {
      // A voice without a line in this bar rests through it and has nothing to add up.
      if (firstLine[c] == 0) continue;
      Fraction total;
      for (const SourceEvent& event : bar->events[c]) total = total + event.seconds;
      if (total == bar->seconds) continue;
      p.line = firstLine[c];
      const std::string where =
          "bar " + std::to_string(bar->number) + ", voice " + std::to_string(c + 1) + ": ";
      // Sums of note values are shown the way the source writes them, for instance 3/4 against a
      // bar of 4/4. One length in hundredths, or a bar measured in hundredths, makes seconds the
      // only common measure.
      if (onlyNoteValues[c] && freeHundredths == 0) {
        return p.Fail(where + "lengths add up to " + FractionText(wholeNotes[c]) + ", the bar is " +
                      std::to_string(beats) + "/" + std::to_string(beatValue));
      }
      return p.Fail(where + "lengths add up to " + SecondsText(total) + ", the bar is " +
                    SecondsText(bar->seconds));
    }
    songSeconds = songSeconds + bar->seconds;
    if (songSeconds.overflowed) {
      p.line = bar->line;
      return p.Fail("so many different tempos that the times can no longer be kept exactly");
    }
    bar = nullptr;
    return true;
  };
  for (const Item& item : p.items) {
    switch (item.kind) {
      case ItemKind::Tempo:
        barEnded = barEnded || bar != nullptr;
        if (!closeBar()) return false;
        // A repeat's marker carries -1: it closes the bar and leaves the tempo alone.
        if (item.tempo > 0) tempo = item.tempo;
        break;
      case ItemKind::Time:
        barEnded = barEnded || bar != nullptr;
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
        // The tempo counts beats of the bar's own value, so 6/8 at 120 lasts 6 * 60 / 120 = 3
        // seconds, with the eighth as the beat. `time :250` gives 250/100 seconds whatever the
        // tempo.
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
          if (!barEnded) return p.Fail("voice line before the first `bar`");
          return p.Fail(
              "voice line after a `repeat` or its `end`, which ends the bar: a "
              "repeat starts and ends on a bar line, so start a new `bar`");
        }
        const int c = item.voice - 1;
        // A voice may have several lines in one bar, and their events follow on from each other.
        // Errors name the first of them.
        if (firstLine[c] == 0) firstLine[c] = item.line;
        // Beats in a whole note: at 120 a quarter in 4/4 lasts 1/4 * 4 * 60 / 120 = 0.5 seconds,
        // and so does an eighth in 6/8. Bars in hundredths have no beat value, so there the tempo
        // counts quarters.
        const int wholeNoteBeats = freeHundredths > 0 ? 4 : beatValue;
        for (const RawEvent& raw : item.events) {
          SourceEvent event;
          event.kind = raw.kind;
          event.tiedToNext = raw.tiedToNext;
          event.line = item.line;
          if (raw.kind == EventKind::Note) {
            const int octave = raw.pitch / 12;
            const int semitone = raw.pitch % 12;
            // C belongs to the block below its octave number: pitch 48 is octave 4, semitone 0 and
            // so block 3, while pitch 49 is block 4. NoteName turns this round and must be changed
            // along with it.
            event.block = semitone == 0 ? octave - 1 : octave;
            event.noteCode = CodeOfSemitone(semitone);
          }
          // Steps take no time, so they keep the default length and do not count towards the bar.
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
  // No item follows the last bar to close it, so it is checked here.
  return closeBar();
}

// Completes the song's voices and follows each voice's ties from bar to bar. It needs the finished
// bars from BuildBars; as the repeats are written out by then, a tie from the end of one pass into
// the next is checked like any other.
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
    if (song.rings[c] && !song.lockstep) {
      return p.Fail("voice " + std::to_string(c + 1) +
                    ": only a song in `lockstep` has voices that ring");
    }
    song.voiced[c] = true;
    song.instruments[c] = found->second;
    // Channels are visited in rising order, so this ends as the highest voice in use, not the
    // number of voices: voices 1 and 3 give 3, with channel 2 left unvoiced.
    song.channelCount = c + 1;
    // The note whose tie is still waiting for its continuation. It points into song.bars, which no
    // longer change at this stage.
    const SourceEvent* tied = nullptr;
    for (const SourceBar& bar : song.bars) {
      // A bar without events would pass the loop below unseen, and the tie would jump over it.
      if (tied != nullptr && bar.events[c].empty()) {
        p.line = tied->line;
        return p.Fail("voice " + std::to_string(c + 1) + ": a tie goes on to the same note, " +
                      NoteName(tied->block, tied->noteCode) + "~ is followed by a bar where " +
                      "the voice rests");
      }
      for (const SourceEvent& event : bar.events[c]) {
        // A step between the two notes also breaks the tie, since it is not a note.
        if (tied != nullptr && (event.kind != EventKind::Note || event.block != tied->block ||
                                event.noteCode != tied->noteCode)) {
          p.line = tied->line;
          return p.Fail("voice " + std::to_string(c + 1) + ": a tie goes on to the same note, " +
                        NoteName(tied->block, tied->noteCode) + "~ is followed by something else");
        }
        // The continuing note may be tied in turn, so a chain of any length is checked link by
        // link.
        tied = event.tiedToNext ? &event : nullptr;
      }
    }
    if (tied != nullptr) {
      p.line = tied->line;
      return p.Fail("voice " + std::to_string(c + 1) + ": a tie at the end of the song");
    }
  }
  if (song.channelCount == 0) {
    // No single line is to blame for this.
    p.line = 0;
    return p.Fail("the song has no voices");
  }
  return true;
}

}  // namespace

// Returns an empty text as soon as one note is found. Rests and steps alone do not count as notes.
std::string EmptySongWarning(const SongSource& song) {
  if (song.bars.empty()) {
    return "the song has no bars: it lasts no time, and the game starts it again every few "
           "calls";
  }
  for (const SourceBar& bar : song.bars) {
    for (const auto& events : bar.events) {
      for (const SourceEvent& event : events) {
        if (event.kind == EventKind::Note) return "";
      }
    }
  }
  return "the song has no notes: it plays silence";
}

// Finds the semitone by trying all twelve codes, then undoes the shift BuildBars makes for C:
// block 3 with the code of C is C4. A code that belongs to no semitone gives an empty text.
std::string NoteName(int block, int16_t noteCode) {
  for (int semitone = 0; semitone < 12; ++semitone) {
    if (CodeOfSemitone(semitone) != noteCode) continue;
    const int octave = semitone == 0 ? block + 1 : block;
    return nameOfSemitone[semitone] + std::to_string(octave);
  }
  return "";
}

// Reads all lines first, then times the bars, then checks voices and ties, stopping at the first
// error. The song is emptied at the start and filled along the way, so after a false return it may
// hold part of the source and only the error is of use.
bool ParseSongSource(const std::string& text, const std::string& displayName, SongSource& song,
                     std::string& error) {
  song = SongSource{};
  Parser p;
  p.name = displayName;
  p.song = &song;
  // Left in place, the mark would stick to the first word and make a good keyword look unknown.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
    p.line = 1;
    p.Fail(
        "the file starts with a UTF-8 byte-order mark (bytes EF BB BF): save it as plain "
        "text without one");
    error = p.error;
    return false;
  }
  std::istringstream lines(text);
  std::string rawLine;
  while (std::getline(lines, rawLine)) {
    ++p.line;
    const size_t comment = rawLine.find('#');
    // A sharp inside a note (C#4) is not a comment: comments start a word.
    size_t cut = std::string::npos;
    // In `1: C#4 # high` the first sharp follows a C and is passed over; the second follows a
    // blank, so the line is cut there. Without a comment, cut stays npos and substr keeps the
    // whole line.
    for (size_t at = comment; at != std::string::npos; at = rawLine.find('#', at + 1)) {
      if (at == 0 || rawLine[at - 1] == ' ' || rawLine[at - 1] == '\t') {
        cut = at;
        break;
      }
    }
    std::istringstream wordStream(rawLine.substr(0, cut));
    std::vector<std::string> words;
    for (std::string word; wordStream >> word;) words.push_back(word);
    // ParseLine reads the first word unasked, so blank lines and pure comments must stop here.
    if (words.empty()) continue;
    if (!ParseLine(p, words)) {
      error = p.error;
      return false;
    }
  }
  if (!p.openInstrument.empty() || !p.repeatStarts.empty()) {
    // An instrument left open swallows the lines after it, so it is named first. Among open
    // repeats the innermost is named.
    p.line = !p.openInstrument.empty() ? p.instrumentLine : p.repeatLines.back();
    p.Fail(!p.openInstrument.empty() ? "instrument " + p.openInstrument + " has no `end`"
                                     : "this repeat has no `end`");
    error = p.error;
    return false;
  }
  // The order matters: the second check walks the bars that the first one builds.
  if (!BuildBars(p) || !CheckVoicesAndTies(p)) {
    error = p.error;
    return false;
  }
  return true;
}
