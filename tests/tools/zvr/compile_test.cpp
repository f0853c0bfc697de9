// The song compiler through bouncetron-zvr: the exact file of a small source, the source
// round trip of dump, and the errors of malformed sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "support/zvr_tool.h"

namespace {

void PutWord(std::vector<uint8_t>& bytes, int word) {
  bytes.push_back(static_cast<uint8_t>(word & 0xFF));
  bytes.push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
}

TEST(SongCompile, SmallSourceGivesTheExactFile) {
  ToolFolder folder;
  const ToolRun run = RunZvr({"compile", ZvrFixture("two_voices.song"), "-o", folder / "two.zvr"});
  ASSERT_EQ(run.status, 0) << run.err;

  std::vector<uint8_t> expected = {'Z', 'e', 'v', 'r', 'i', 'n', 0x00, 0x00, 0x80, 0x3F};
  PutWord(expected, 2);
  // Carrier first, then modulator: character, level, attack/decay, sustain/release.
  for (int word : {0x21, 0x00, 0xF3, 0x47, 0x21, 0x14, 0xF5, 0x67}) PutWord(expected, word);
  // Level scale 1 (1.5 dB an octave) is the chip's bit 7; vibrato bit 6; percussive: no bit 5.
  for (int word : {0x21, 0x84, 0xE2, 0x36, 0x42, 0x1E, 0xC4, 0x25}) PutWord(expected, word);
  // 18 rows: the last row start, 35, must stay below L / 2; 24 would give 72 / 2 = 36, but
  // 23 only 69 / 2 = 34.5.
  PutWord(expected, 24);
  PutWord(expected, 1);
  PutWord(expected, 1);
  // Bass: length and block first; a quarter at 120 is 50 hundredths; the eighth rest is a
  // hold of 25; bar 2, where the bass has no line, one hold of 200. Lead: the tied G#4 is one
  // note of 100. Stepped every 5 ms, the lead's G#4 is keyed on at 1.015 s (clock 1.01) and
  // off at 2.01, so the lead would start bar 2 at 2.015 s; the bass's C3 (on at 1.03) only at
  // 2.035 s: four steps for the lead. In bar 2 the bass's rest ends at 4.03 and the lead's
  // C#4 (on at 2.04) at 4.04: two steps for the bass, and both meet the end at 4.045 s.
  const std::vector<int> bass = {253, 50,  254, 2,  65,  255, 25, 253, 25,
                                 65,  253, 100, 67, 255, 200, 0,  0,   251};
  const std::vector<int> lead = {253, 100, 254, 4, 69, 21, 0, 0, 0, 0, 253, 200, 17, 251};
  for (size_t row = 0; row < bass.size(); ++row) {
    PutWord(expected, bass[row]);
    PutWord(expected, row < lead.size() ? lead[row] : 0);
  }
  EXPECT_EQ(ReadBytes(folder / "two.zvr"), expected);

  const ToolRun check = RunZvr({"check", folder / "two.zvr"});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.out, "SongLoaded 1\n");
}

// The words of channel c (1..n) of a compiled song, row by row.
std::vector<int> ChannelWords(const std::vector<uint8_t>& bytes, int n, int c) {
  std::vector<int> words;
  for (size_t at = 14 + 18 * static_cast<size_t>(n) + 2 * static_cast<size_t>(c - 1);
       at + 1 < bytes.size(); at += 2 * static_cast<size_t>(n)) {
    words.push_back(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8));
  }
  return words;
}

TEST(SongCompile, LockstepSplitsRestsStrikesRingingNotesAndAnswersCommands) {
  ToolFolder folder;
  const ToolRun run = RunZvr({"compile", ZvrFixture("lockstep.song"), "-o", folder / "l.zvr"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> bytes = ReadBytes(folder / "l.zvr");
  // One pass of the repeat. The pedal B1 rings: struck for the tune's first eighth, then
  // holds of 42 where the tune moves; the rest of 84 is two of them. Each block command of
  // one channel is answered by an empty step in the other, where that one has none of its
  // own (the tune's C#3, the pedal's F#2), so both start every event in the same call.
  const std::vector<int> pedal = {253, 42,  254, 1,   66, 0,   255, 42, 255, 42, 255,
                                  42,  255, 42,  255, 42, 254, 2,   20, 255, 42, 254};
  const std::vector<int> tune = {253, 42, 254, 2,   66, 254, 3, 17, 68,  69, 20,
                                 68,  0,  20,  255, 42, 254, 2, 66, 254, 3,  17};
  // The last pedal of 300 is cut where a hold's longest wait ends, 249, and so is the tune's
  // rest under it; the pedal's two commands are answered by two steps.
  const std::vector<int> lastPedal = {253, 249, 254, 1, 66, 255, 51, 251};
  const std::vector<int> lastRest = {0, 0, 255, 249, 255, 51, 251};
  for (const auto& [c, first, last] : {std::tuple{1, pedal, lastPedal}, {2, tune, lastRest}}) {
    SCOPED_TRACE(c);
    const std::vector<int> words = ChannelWords(bytes, 2, c);
    ASSERT_GE(words.size(), first.size());
    EXPECT_EQ(std::vector<int>(words.begin(), words.begin() + first.size()), first);
    const auto end = std::find(words.begin(), words.end(), 251);
    ASSERT_GE(static_cast<size_t>(end - words.begin()) + 1, last.size());
    EXPECT_EQ(std::vector<int>(end + 1 - static_cast<std::ptrdiff_t>(last.size()), end + 1), last);
  }
  EXPECT_EQ(RunZvr({"check", folder / "l.zvr"}).out, "SongLoaded 1\n");
}

std::vector<std::string> RoundTripSources() {
  std::vector<std::string> sources = {ZvrFixture("two_voices.song"), ZvrFixture("features.song"),
                                      ZvrFixture("lockstep.song")};
  for (const std::filesystem::path& song : ShippedSongSources()) sources.push_back(song.string());
  return sources;
}

TEST(SongCompile, DumpAsSourceCompilesBackToTheSameBytes) {
  for (const std::string& source : RoundTripSources()) {
    SCOPED_TRACE(source);
    ToolFolder folder;
    const ToolRun first = RunZvr({"compile", source, "-o", folder / "first.zvr"});
    if (first.status != 0 && source.find("/data/songs/") != std::string::npos) {
      ADD_FAILURE() << "the data song does not compile: " << first.err;
      continue;
    }
    ASSERT_EQ(first.status, 0) << first.err;
    const ToolRun dump = RunZvr({"dump", "--source", folder / "first.zvr"});
    ASSERT_EQ(dump.status, 0) << dump.err;
    WriteText(folder / "dumped.song", dump.out);
    const ToolRun second = RunZvr({"compile", folder / "dumped.song", "-o", folder / "second.zvr"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(ReadBytes(folder / "first.zvr"), ReadBytes(folder / "second.zvr"));
  }
}

TEST(SongCompile, DumpListsInstrumentsAndRowsByMeaning) {
  ToolFolder folder;
  ASSERT_EQ(RunZvr({"compile", ZvrFixture("features.song"), "-o", folder / "f.zvr"}).status, 0);
  const ToolRun dump = RunZvr({"dump", folder / "f.zvr"});
  ASSERT_EQ(dump.status, 0);
  for (const char* line :
       {"3 channels", "channel 2: disabled",
        "modulator multiplier 1 level 32 attack 13 decay 3 sustain 4 release 5 envelope "
        "sustained vibrato off tremolo on keyscale on levelscale 0",
        "carrier   multiplier 2 level 8 attack 12 decay 2 sustain 2 release 4 envelope sustained "
        "vibrato off tremolo off keyscale off levelscale 3",
        "253  length 90 hundredths", "68  note D4 (block 4), held 90 hundredths",
        "15  note A#4 (block 4)", "67  note C5 (block 4)", "17  note C#1 (block 1)",
        "67  note C7 (block 6)", "255  hold 249 hundredths", "255  hold 51 hundredths",
        "251  end of song: rewind"}) {
    EXPECT_NE(dump.out.find(line), std::string::npos) << line;
  }
}

struct MalformedCase {
  const char* what;
  std::string body;  // put after a valid header of one instrument `tone` on voice 1
  const char* error;
};

const std::string header =
    "tempo 120\n"                                                                // line 1
    "instrument tone\n"                                                          // line 2
    "  modulator multiplier 1 level 20 attack 15 decay 5 sustain 6 release 7\n"  // line 3
    "  carrier multiplier 1 level 0 attack 15 decay 3 sustain 4 release 7\n"     // line 4
    "end\n";                                                                     // line 5

// The words of channel c up to and including its end command.
std::vector<int> WordsToEnd(const std::vector<uint8_t>& bytes, int n, int c) {
  std::vector<int> words = ChannelWords(bytes, n, c);
  const auto end = std::find(words.begin(), words.end(), 251);
  if (end != words.end()) words.erase(end + 1, words.end());
  return words;
}

TEST(SongCompile, LockstepHoldsRingingNotesLongerThanOneHoldWhereNoVoiceRests) {
  const struct {
    const char* what;
    const char* bar;  // two ringing voices of `tone`
    std::vector<int> first, second;
  } cases[] = {
      {"a chord longer than one hold, struck whole",
       "time :500\nbar\n1: A3:400 r:100\n2: C4:400 r:100\n",
       {253, 400, 254, 3, 65, 255, 100, 251},
       {253, 400, 254, 3, 67, 255, 100, 251}},
      // A length of 250 or more needs an empty step before the note, a call like a block
      // command's: the channels spend two calls each and start the long notes together.
      {"the step under a long length answers a block command",
       "time :600\nbar\n1: A3:100 A2:400 r:100\n2: C4:100 C4:400 r:100\n",
       {253, 100, 254, 3, 65, 253, 400, 254, 2, 65, 255, 100, 251},
       {253, 100, 254, 3, 67, 253, 400, 0, 67, 255, 100, 251}},
      // Voice 1 rings on from its A3 while voice 2 strikes a long C4: voice 1 rests there,
      // and a rest waits one hold at most, so both are cut where that hold ends.
      {"a voice ringing on under a long note rests in holds",
       "time :500\nbar\n1: A3:500\n2: C4:100 C4:400\n",
       {253, 100, 254, 3, 65, 0, 255, 249, 255, 151, 251},
       {253, 100, 254, 3, 67, 253, 249, 67, 255, 151, 251}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ToolFolder folder;
    WriteText(folder / "ring.song",
              "lockstep\n" + header + "voice 1 tone ring\nvoice 2 tone ring\n" + c.bar);
    const ToolRun run = RunZvr({"compile", folder / "ring.song", "-o", folder / "ring.zvr"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<uint8_t> bytes = ReadBytes(folder / "ring.zvr");
    EXPECT_EQ(WordsToEnd(bytes, 2, 1), c.first);
    EXPECT_EQ(WordsToEnd(bytes, 2, 2), c.second);
  }
}

std::string ManyNotes(int voices, int bars) {
  std::string text;
  for (int v = 1; v <= voices; ++v) text += "voice " + std::to_string(v) + " tone\n";
  for (int b = 0; b < bars; ++b) {
    text += "bar\n";
    for (int v = 1; v <= voices; ++v) text += std::to_string(v) + ": A3/8 C4/8 D4/4 E4/2\n";
  }
  return text;
}

// A bar of NOTES thirty-seconds in one line, inside two repeats.
std::string RepeatedLine(int notes, int inner, int outer) {
  std::string line = "1:";
  for (int n = 0; n < notes; ++n) line += " A3/32";
  return "voice 1 tone\ntime " + std::to_string(notes) + "/32\nrepeat " + std::to_string(outer) +
         "\nrepeat " + std::to_string(inner) + "\nbar\n" + line + "\nend\nend\n";
}

// One bar at each of the largest prime tempos below 6000: the song's times need ever finer
// fractions of a second.
std::string PrimeTempos(int count) {
  std::string text = "voice 1 tone\n";
  for (int tempo = 5999; count > 0; --tempo) {
    bool prime = true;
    for (int d = 2; d * d <= tempo; ++d) prime = prime && tempo % d != 0;
    if (!prime) continue;
    text += "tempo " + std::to_string(tempo) + "\nbar\n1: A3/8t r/8t r/8t r/2 r/4\n";
    --count;
  }
  return text;
}

TEST(SongCompile, MalformedSourcesNameFileAndLineAndWriteNothing) {
  const MalformedCase cases[] = {
      {"unknown instrument", "voice 1 flute\nbar\n1: A3/1\n",
       "bad.song:6: voice 1: unknown instrument `flute`"},
      {"bad note letter", "voice 1 tone\nbar\n1: H3/4 r/2.\n", "bad.song:8: bad note `H3/4`"},
      {"note above the chip's blocks", "voice 1 tone\nbar\n1: C#8/1\n",
       "bad.song:8: bad note `C#8/1`: notes run from C#0 to C8, the chip's blocks 0 to 7"},
      {"note below the chip's blocks", "voice 1 tone\nbar\n1: C0/1\n",
       "bad.song:8: bad note `C0/1`: notes run from C#0 to C8"},
      {"two sharps", "voice 1 tone\nbar\n1: F##4/1\n",
       "bad.song:8: bad note `F##4/1`: one sharp or one flat at most"},
      {"fractional tempo", "tempo 92.5\n",
       "bad.song:6: tempo 92.5: the tempo is whole beats per minute, 1 to 6000; for lengths that "
       "no whole tempo gives, write them in hundredths (A3:37) or use `time :H`"},
      {"tempo line inside a bar", "voice 1 tone\nbar\n1: A3/2\ntempo 100\n1: A3/2\n",
       "bad.song:9: a `tempo` line inside a bar, with voice lines after it: tempo and time change "
       "between bars; put it before the `bar` it is for"},
      {"voice line after a repeat's end", "voice 1 tone\nrepeat 2\nbar\n1: A3/1\nend\n1: A3/1\n",
       "bad.song:11: voice line after a `repeat` or its `end`, which ends the bar"},
      {"note value", "voice 1 tone\nbar\n1: A3/3 r/2\n", "bad.song:8: bad note value in `A3/3`"},
      {"bar too short", "voice 1 tone\nbar\n1: A3/4 A3/4\n1: A3/4 r/8\n",
       "bad.song:8: bar 1, voice 1: lengths add up to 7/8, the bar is 4/4"},
      {"second bar too long", "voice 1 tone\nbar\n1: A3/1\nbar\n1: A3/1 r/16\n",
       "bad.song:10: bar 2, voice 1: lengths add up to 17/16, the bar is 4/4"},
      {"hundredths that miss the bar", "voice 1 tone\nbar\n1: A3:149 r/4\n",
       "bad.song:8: bar 1, voice 1: lengths add up to 1.99 s, the bar is 2.00 s"},
      {"field out of range", "instrument loud\n  modulator level 64\n  carrier level 0\nend\n",
       "bad.song:7: level 64 is out of range: level takes 0 to 63"},
      {"switch out of range", "instrument odd\n  modulator envelope long\n  carrier level 0\nend\n",
       "bad.song:7: envelope long is out of range: envelope takes sustained or percussive"},
      {"unknown field", "instrument odd\n  modulator brightness 3\n  carrier level 0\nend\n",
       "bad.song:7: unknown instrument field `brightness`"},
      {"unknown keyword", "voice 1 tone\ntempoo 100\n", "bad.song:7: unknown keyword `tempoo`"},
      {"voice without voice line", "bar\n2: A3/1\n",
       "bad.song:7: voice 2 has no `voice` line before it"},
      {"tie to another note", "voice 1 tone\nbar\n1: A3/2~ B3/2\n",
       "bad.song:8: voice 1: a tie goes on to the same note, A3~ is followed by something else"},
      {"tie into a bar the voice leaves out",
       "voice 1 tone\nbar\n1: A3/2 A3/2~\nbar\nbar\n1: A3/1\n",
       "bad.song:8: voice 1: a tie goes on to the same note, A3~ is followed by a bar where the "
       "voice rests"},
      {"repeats beyond any song", "voice 1 tone\nrepeat 999\nrepeat 999\nbar\n1: A3/1\nend\nend\n",
       "bad.song:12: the song writes out more than 100000 bars and lines, repeats counted"},
      {"repeats of a line beyond the events any song has", RepeatedLine(32, 4, 999),
       "bad.song:13: the song writes out more than 100000 notes, rests and steps, repeats "
       "counted"},
      {"a line of more words than a song has events", RepeatedLine(100001, 1, 1),
       "bad.song:11: a line of more than 100000 words"},
      {"longer than an hour", "voice 1 tone\ntime :360001\nbar\n",
       "bad.song:8: the song lasts more than 3600 seconds by the end of this bar"},
      {"times too fine to keep exactly", PrimeTempos(40),
       "so many different tempos that the times can no longer be kept exactly"},
      {"repeat left open", "voice 1 tone\nrepeat 2\nbar\n1: A3/1\n",
       "bad.song:7: this repeat has no `end`"},
      {"voice with a stray word", "voice 1 tone loud\n",
       "bad.song:6: voice takes a channel 1 to 9, an instrument name and perhaps `ring`"},
      {"ringing voice outside lockstep", "voice 1 tone ring\nbar\n1: A3/1\n",
       "bad.song:6: voice 1: only a song in `lockstep` has voices that ring"},
      {"lockstep note across another voice's boundary",
       "lockstep\nvoice 1 tone\nvoice 2 tone\nbar\n1: A3/2 r/2\n2: C4/4 C4/4 r/2\n",
       "bad.song:10: voice 1: A3 goes on past 50 hundredths into the song, where voice 2 starts "
       "or ends an event"},
      {"lockstep note longer than one hold", "lockstep\nvoice 1 tone\ntempo 60\nbar\n1: A3/1\n",
       "bad.song:10: voice 1: A3 lasts 400 hundredths; in lockstep a note that does not ring "
       "lasts at most 249"},
      // 14 rows a bar (four notes, three length and two block commands): 29 bars need 407.
      {"too long for nine channels", ManyNotes(9, 29),
       "bad.song: the song is too long: it needs 407 rows, and with 9 channels the sequencer "
       "steps through at most 405"},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.what);
    ToolFolder folder;
    WriteText(folder / "bad.song", header + c.body);
    WriteText(folder / "out.zvr", "the song of before");
    const ToolRun run = RunZvr({"compile", folder / "bad.song", "-o", folder / "out.zvr"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    EXPECT_EQ(ReadText(folder / "out.zvr"), "the song of before");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path),
                            std::filesystem::directory_iterator{}),
              2);
  }
}

TEST(SongCompile, SourcesThatAreNoSongsSaySo) {
  const struct {
    const char* what;
    std::string text;
    int status;
    const char* message;
  } cases[] = {
      {"a byte-order mark", "\xEF\xBB\xBF" + header + "voice 1 tone\nbar\n1: A3/1\n", 1,
       "bad.song:1: the file starts with a UTF-8 byte-order mark (bytes EF BB BF): save it as "
       "plain text without one"},
      {"a title that is no UTF-8", "title Caf\xC3 \xA9t\xE9\n" + header, 1,
       "bad.song:1: the title is not UTF-8 text"},
      {"an instrument name that is no UTF-8",
       header + "instrument fl\xFBte\n  modulator level 1\n  carrier level 0\nend\n", 1,
       "bad.song:6: the instrument's name is not UTF-8 text"},
      {"a title and an instrument name in UTF-8",
       "title Caf\xC3\xA9 No\xC3\xABl \xE2\x99\xAA\n" + header +
           "instrument fl\xC3\xBBte\n  modulator level 1\n  carrier level 0\nend\n"
           "voice 1 fl\xC3\xBBte\nbar\n1: A3/1\n",
       0, ""},
      {"no bars", header + "voice 1 tone\n", 0,
       "bad.song: warning: the song has no bars: it lasts no time, and the game starts it again "
       "every few calls"},
      {"no notes", header + "voice 1 tone\nbar\n1: r/1\n", 0,
       "bad.song: warning: the song has no notes: it plays silence"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ToolFolder folder;
    WriteText(folder / "bad.song", c.text);
    const ToolRun run = RunZvr({"compile", folder / "bad.song", "-o", folder / "out.zvr"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::filesystem::exists(folder / "out.zvr"), c.status == 0);
  }
}

TEST(SongCompile, NotesReachTheChipsLowestAndHighestBlocks) {
  ToolFolder folder;
  WriteText(folder / "wide.song", header + "voice 1 tone\nbar\n1: C#0/4 C8/4 r/2\n");
  ASSERT_EQ(RunZvr({"compile", folder / "wide.song", "-o", folder / "wide.zvr"}).status, 0);
  const ToolRun dump = RunZvr({"dump", folder / "wide.zvr"});
  EXPECT_NE(dump.out.find("17  note C#0 (block 0), held 50 hundredths"), std::string::npos)
      << dump.out;
  EXPECT_NE(dump.out.find("67  note C8 (block 7), held 50 hundredths"), std::string::npos);
  // C# of block 0 is F-number 0x16B, keyed on with 0x21; C of block 7 is 0x2AE, 7 * 4 + 0x22.
  const std::string trace =
      RunZvr({"trace", folder / "wide.zvr", "--calls", "400", "--interval", "0.005"}).out;
  EXPECT_NE(trace.find("a0 6b\n"), std::string::npos);
  EXPECT_NE(trace.find("b0 21\n"), std::string::npos);
  EXPECT_NE(trace.find("a0 ae\n"), std::string::npos);
  EXPECT_NE(trace.find("b0 3e\n"), std::string::npos);
}

TEST(SongCompile, TheSameNineVoicesFitWhenFewerBarsAreWritten) {
  ToolFolder folder;
  WriteText(folder / "fits.song", header + ManyNotes(9, 28));
  const ToolRun run = RunZvr({"compile", folder / "fits.song", "-o", folder / "fits.zvr"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(RunZvr({"check", folder / "fits.zvr"}).out, "SongLoaded 1\n");
}

}  // namespace
