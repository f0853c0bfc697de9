// The song source parser: lines into words for the statements (song_source_statements.cpp),
// then the bars timed and checked.
#include "song_source.h"

#include <cstdio>
#include <sstream>

#include "song_source_parser.h"

using namespace song_source_parsing;

namespace {

// Reduced for the messages: 6/8 reads "3/4", and 4/4 reads "1".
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

// The timing in force and the bar being filled, as the items are walked in playing order.
struct BarTiming {
  // freeHundredths above 0 gives the bar's length in hundredths of a second and sets the beats
  // aside; 0 means that beats, beatValue and tempo decide it.
  int tempo = 120, beats = 4, beatValue = 4, freeHundredths = 0;
  Fraction songSeconds;
  // Points at the last element of song->bars and is null between bars.
  SourceBar* bar = nullptr;
  bool barEnded = false;  // a bar was open before: a repeat or its end has closed it
  // Per voice, 0 while the open bar has no line of that voice; otherwise the line that a wrong
  // length is reported at.
  std::array<int, maxChannels> firstLine{};
  // This and wholeNotes serve only the wording of the error; the check itself compares seconds.
  std::array<bool, maxChannels> onlyNoteValues{};
  std::array<Fraction, maxChannels> wholeNotes{};
};

// Checks that every voice of the open bar fills it exactly, and adds it to the song's time.
bool CloseBar(Parser& p, BarTiming& t) {
  // With no bar open there is nothing to check, so callers may close without asking first.
  if (t.bar == nullptr) return true;
  for (int c = 0; c < maxChannels; ++c) {
    // A voice may be left out of a bar altogether; only voices with a line have to fill it.
    if (t.firstLine[c] == 0) continue;
    Fraction total;
    for (const SourceEvent& event : t.bar->events[c]) total = total + event.seconds;
    // The fractions are exact, so triplets can fill a bar without rounding. At tempo 120 in 4/4 a
    // quarter lasts 1/2 s, and four of them equal the bar's 2 s.
    if (total == t.bar->seconds) continue;
    p.line = t.firstLine[c];
    const std::string where =
        "bar " + std::to_string(t.bar->number) + ", voice " + std::to_string(c + 1) + ": ";
    // Note values are comparable with the time signature only when every length was written as one
    // and the bar is counted in beats; any length in hundredths, or a free bar, makes the message
    // use seconds.
    if (t.onlyNoteValues[c] && t.freeHundredths == 0) {
      return p.Fail(where + "lengths add up to " + FractionText(t.wholeNotes[c]) + ", the bar is " +
                    std::to_string(t.beats) + "/" + std::to_string(t.beatValue));
    }
    return p.Fail(where + "lengths add up to " + SecondsText(total) + ", the bar is " +
                  SecondsText(t.bar->seconds));
  }
  t.songSeconds = t.songSeconds + t.bar->seconds;
  if (t.songSeconds.overflowed) {
    p.line = t.bar->line;
    return p.Fail("so many different tempos that the times can no longer be kept exactly");
  }
  // The compiler steps the song call by call, so its length bounds the compiler's work.
  if (static_cast<double>(t.songSeconds.num) / static_cast<double>(t.songSeconds.den) >
      static_cast<double>(mostSongSeconds)) {
    p.line = t.bar->line;
    return p.Fail("the song lasts more than " + std::to_string(mostSongSeconds) +
                  " seconds by the end of this bar, the most a song may");
  }
  // Cleared so that a second close, as when a `tempo` is followed by a `bar`, does not add the
  // bar's time twice.
  t.bar = nullptr;
  return true;
}

// The bar before must be closed first: its seconds have to be in songSeconds, which becomes this
// bar's start, and the per-voice sums are reset here.
void OpenBar(Parser& p, BarTiming& t, const Item& item) {
  p.song->bars.emplace_back();
  // Growing the vector may move the bars, so the pointer is taken again after each append.
  t.bar = &p.song->bars.back();
  t.bar->number = item.barNumber;
  t.bar->line = item.line;
  t.bar->startSeconds = t.songSeconds;
  // A beat is one beatValue note, and tempo counts beats a minute: 3 beats at tempo 90 last 180/90
  // = 2 s.
  t.bar->seconds = t.freeHundredths > 0 ? Fraction{t.freeHundredths, 100}
                                        : Reduced(int64_t{t.beats} * 60, t.tempo);
  t.firstLine.fill(0);
  t.onlyNoteValues.fill(true);
  t.wholeNotes.fill(Fraction{});
}

// A voice line's events, given their notes on the chip and their lengths in seconds.
bool TimeVoiceLine(Parser& p, BarTiming& t, const Item& item) {
  if (t.bar == nullptr) {
    p.line = item.line;
    if (!t.barEnded) return p.Fail("voice line before the first `bar`");
    return p.Fail(
        "voice line after a `repeat` or its `end`, which ends the bar: a "
        "repeat starts and ends on a bar line, so start a new `bar`");
  }
  const int c = item.voice - 1;
  // Several lines of one voice in the same bar follow on from each other; the first stays the one
  // reported.
  if (t.firstLine[c] == 0) t.firstLine[c] = item.line;
  // A whole note holds beatValue beats, 8 of them in 6/8. A free bar has no beat value, so there a
  // quarter is the beat, whatever time signature came before.
  const int wholeNoteBeats = t.freeHundredths > 0 ? 4 : t.beatValue;
  for (const RawEvent& raw : item.events) {
    SourceEvent event;
    event.kind = raw.kind;
    event.tiedToNext = raw.tiedToNext;
    event.line = item.line;
    if (raw.kind == EventKind::Note) {
      const int octave = raw.pitch / 12;
      const int semitone = raw.pitch % 12;
      // C belongs to the block below its octave, the other semitones to the block of the same
      // number: pitch 48 gives block 3, pitch 49 block 4. NoteName undoes this, so the two must
      // change together.
      event.block = semitone == 0 ? octave - 1 : octave;
      event.noteCode = CodeOfSemitone(semitone);
    }
    // Steps take no time of their own, so they never count towards filling the bar.
    if (raw.kind != EventKind::Step) {
      if (raw.byHundredths) {
        event.seconds = Fraction{raw.hundredths, 100};
        t.onlyNoteValues[c] = false;
      } else {
        // At tempo 120 with quarter beats a whole note lasts 4 * 60 / 120 = 2 s, so a length of
        // 3/8 becomes 3/4 s.
        event.seconds = raw.wholeNotes * Reduced(int64_t{wholeNoteBeats} * 60, t.tempo);
        t.wholeNotes[c] = t.wholeNotes[c] + raw.wholeNotes;
      }
    }
    t.bar->events[c].push_back(event);
  }
  return true;
}

// Times the expanded items bar by bar and checks that every voice fills each bar exactly.
bool BuildBars(Parser& p) {
  BarTiming t;
  for (const Item& item : p.items) {
    switch (item.kind) {
      case ItemKind::Tempo:
        // Has to be noted before CloseBar, which clears t.bar. Once set it stays set, and only
        // chooses which message a stray voice line gets.
        t.barEnded = t.barEnded || t.bar != nullptr;
        if (!CloseBar(p, t)) return false;
        // An item with tempo 0 closes the bar but leaves the tempo in force.
        if (item.tempo > 0) t.tempo = item.tempo;
        break;
      case ItemKind::Time:
        t.barEnded = t.barEnded || t.bar != nullptr;
        if (!CloseBar(p, t)) return false;
        t.freeHundredths = item.freeHundredths;
        // A free length leaves beats and beatValue alone; going back to beats sets both again.
        if (t.freeHundredths == 0) {
          t.beats = item.beats;
          t.beatValue = item.beatValue;
        }
        break;
      case ItemKind::Bar:
        if (!CloseBar(p, t)) return false;
        OpenBar(p, t, item);
        break;
      case ItemKind::VoiceLine:
        if (!TimeVoiceLine(p, t, item)) return false;
        break;
    }
  }
  // No item follows the last bar, so it is checked and counted here.
  return CloseBar(p, t);
}

// Fills in the song's voices as well as checking them. It walks the finished bars, so it must run
// after BuildBars; voices without an instrument name are passed over.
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
    // Ends as the highest voice number in use, not the number of voices: voices 1 and 3 alone give
    // 3 channels.
    song.channelCount = c + 1;
    // Kept across bar lines, so a note at the end of one bar can be tied to the first of the next.
    const SourceEvent* tied = nullptr;
    for (const SourceBar& bar : song.bars) {
      // The event loop below would not run for an empty bar, and the tie would pass over the
      // silence unnoticed.
      if (tied != nullptr && bar.events[c].empty()) {
        p.line = tied->line;
        return p.Fail("voice " + std::to_string(c + 1) + ": a tie goes on to the same note, " +
                      NoteName(tied->block, tied->noteCode) + "~ is followed by a bar where " +
                      "the voice rests");
      }
      for (const SourceEvent& event : bar.events[c]) {
        // The next event itself must be the same note: a step in between breaks the tie just as a
        // rest does.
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
    // No single line is to blame for this one.
    p.line = 0;
    return p.Fail("the song has no voices");
  }
  return true;
}

}  // namespace

// An empty string means there is nothing to warn of; one note anywhere is enough for that.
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

// The way back from block and code to the name for messages, C going up one octave again: block 3
// with the code of C reads as octave 4. A code that matches no semitone gives an empty string.
std::string NoteName(int block, int16_t noteCode) {
  for (int semitone = 0; semitone < 12; ++semitone) {
    if (CodeOfSemitone(semitone) != noteCode) continue;
    const int octave = semitone == 0 ? block + 1 : block;
    return nameOfSemitone[semitone] + std::to_string(octave);
  }
  return "";
}

bool ParseSongSource(const std::string& text, const std::string& displayName, SongSource& song,
                     std::string& error) {
  // Whatever the caller's song held is dropped first. After a failure it may be partly filled, so
  // only a true result makes it usable.
  song = SongSource{};
  Parser p;
  p.name = displayName;
  p.song = &song;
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
    for (size_t at = comment; at != std::string::npos; at = rawLine.find('#', at + 1)) {
      // In "C#4 # loud" the first sharp follows a letter and is kept, while the second follows a
      // space and cuts the line there. With no comment, cut stays npos and substr keeps the whole
      // line.
      if (at == 0 || rawLine[at - 1] == ' ' || rawLine[at - 1] == '\t') {
        cut = at;
        break;
      }
    }
    std::istringstream wordStream(rawLine.substr(0, cut));
    std::vector<std::string> words;
    for (std::string word; wordStream >> word;) {
      // A line's words are events, bar the first: a line longer than a song may be is
      // refused before it is all cut up.
      if (static_cast<int64_t>(words.size()) > mostWrittenEvents) {
        p.Fail("a line of more than " + std::to_string(mostWrittenEvents) +
               " words, more notes, rests and steps than a song may write out");
        error = p.error;
        return false;
      }
      words.push_back(word);
    }
    // Blank and comment-only lines say nothing but have been counted, so the line numbers in
    // errors stay true.
    if (words.empty()) continue;
    if (!ParseStatement(p, words)) {
      error = p.error;
      return false;
    }
  }
  if (!p.openInstrument.empty() || !p.repeatStarts.empty()) {
    // Reports the line that opened the block, not the end of the file: the instrument's if one is
    // open, otherwise the innermost open repeat's.
    p.line = !p.openInstrument.empty() ? p.instrumentLine : p.repeatLines.back();
    p.Fail(!p.openInstrument.empty() ? "instrument " + p.openInstrument + " has no `end`"
                                     : "this repeat has no `end`");
    error = p.error;
    return false;
  }
  // The order matters: the voice check reads the bars that BuildBars makes, and is skipped when
  // that fails, so the first error is the one reported.
  if (!BuildBars(p) || !CheckVoicesAndTies(p)) {
    error = p.error;
    return false;
  }
  return true;
}
