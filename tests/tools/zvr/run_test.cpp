// Song files run through the game's loader and sequencer by bouncetron-zvr: traces, the
// loader's verdicts, renders to WAV and VGM, the data songs, and its arguments.
#include <adplug/adplug.h>
#include <adplug/emuopl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "fm/output_stage.h"
#include "support/zvr_tool.h"

namespace {

struct HeldNote {
  int channel;
  double onSeconds;
  double offSeconds;
};

// Key-ons (0xB0 + k with the key-on bit) and the key-off of the same channel after each.
std::vector<HeldNote> HeldNotes(const std::vector<TracedWrite>& writes) {
  std::vector<HeldNote> notes;
  std::vector<int> open(9, -1);
  for (const TracedWrite& write : writes) {
    if (write.call == 0 || write.reg < 0xB0 || write.reg > 0xB8) continue;
    const int k = write.reg - 0xB0;
    if ((write.value & 0x20) != 0) {
      open[k] = static_cast<int>(notes.size());
      notes.push_back({k + 1, write.seconds, -1.0});
    } else if (open[k] >= 0) {
      notes[static_cast<size_t>(open[k])].offSeconds = write.seconds;
      open[k] = -1;
    }
  }
  return notes;
}

TEST(SongTrace, HeldNotesLastTheirWrittenLengthWithinOneCall) {
  ToolFolder folder;
  ASSERT_EQ(RunZvr({"compile", ZvrFixture("two_voices.song"), "-o", folder / "two.zvr"}).status, 0);
  // The fixture's notes in the order they start, with their written lengths in seconds.
  const std::vector<std::pair<int, double>> written = {{1, 0.50}, {2, 1.00}, {1, 0.25},
                                                       {2, 1.00}, {1, 1.00}, {2, 2.00}};
  for (const char* interval : {"0.002", "0.005"}) {
    SCOPED_TRACE(interval);
    const double callSeconds = std::atof(interval);
    const std::string calls = std::to_string(static_cast<int>(5.0 / callSeconds));
    const ToolRun trace =
        RunZvr({"trace", folder / "two.zvr", "--calls", calls, "--interval", interval});
    ASSERT_EQ(trace.status, 0) << trace.err;
    const std::vector<HeldNote> notes = HeldNotes(ParseTrace(trace.out));
    ASSERT_GE(notes.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(notes[i].channel, written[i].first);
      ASSERT_GE(notes[i].offSeconds, 0.0);
      // The hold is timed from the clock's whole hundredth at the key-on, and ends at the
      // first call after its end: up to a hundredth short, up to one call long.
      const double heldSeconds = notes[i].offSeconds - notes[i].onSeconds;
      EXPECT_GT(heldSeconds, written[i].second - 0.01);
      EXPECT_LE(heldSeconds, written[i].second + callSeconds + 1e-9);
    }
  }
}

TEST(SongTrace, LoadWritesComeFirstAsCallZeroThenEachCallAtItsTime) {
  ToolFolder folder;
  ASSERT_EQ(RunZvr({"compile", ZvrFixture("two_voices.song"), "-o", folder / "two.zvr"}).status, 0);
  const ToolRun trace =
      RunZvr({"trace", folder / "two.zvr", "--calls", "5", "--interval", "0.005"});
  ASSERT_EQ(trace.status, 0);
  // The chip reset (0x01 to 0xF4), then channel 1's instrument into its two operators.
  EXPECT_EQ(trace.out.rfind("0 0.000000 01 00\n", 0), 0u);
  EXPECT_NE(trace.out.find("0 0.000000 f4 00\n0 0.000000 20 21\n0 0.000000 23 21\n"),
            std::string::npos);
  // Rows 0 and 2 are the length and block commands; call 3, 10 ms in, keys on A2 and E4.
  EXPECT_NE(
      trace.out.find("3 0.010000 a0 41\n3 0.010000 b0 2a\n3 0.010000 a1 b0\n3 0.010000 b1 31\n"),
      std::string::npos);
  for (const TracedWrite& write : ParseTrace(trace.out)) EXPECT_LE(write.call, 3);
}

TEST(SongTrace, RunsAThousandCallsTwoMillisecondsApartByDefault) {
  ToolFolder folder;
  ASSERT_EQ(RunZvr({"compile", ZvrFixture("features.song"), "-o", folder / "f.zvr"}).status, 0);
  const ToolRun byDefault = RunZvr({"trace", folder / "f.zvr"});
  ASSERT_EQ(byDefault.status, 0) << byDefault.err;
  EXPECT_EQ(byDefault.out,
            RunZvr({"trace", folder / "f.zvr", "--calls", "1000", "--interval", "0.002"}).out);
  // The comparison means something: the fixture writes at calls 910 and 1056, so fewer or
  // more calls, or another interval, give other traces.
  EXPECT_NE(byDefault.out, RunZvr({"trace", folder / "f.zvr", "--calls", "900"}).out);
  EXPECT_NE(byDefault.out, RunZvr({"trace", folder / "f.zvr", "--calls", "1100"}).out);
  EXPECT_NE(byDefault.out, RunZvr({"trace", folder / "f.zvr", "--interval", "0.003"}).out);
}

// The fixture's eighths of 42 hundredths add up to a longer loop later in the day, where the
// clock's floats are coarser: trace and render follow the clock from the start they are given.
TEST(SongTrace, TraceAndRenderRunTheClockFromTheTimeOfDayGiven) {
  ToolFolder folder;
  ASSERT_EQ(RunZvr({"compile", ZvrFixture("lockstep.song"), "-o", folder / "l.zvr"}).status, 0);
  const struct {
    const char* start;
    const char* endCall;  // the call that meets the end command, calls 2 ms apart
    double loopSeconds;
  } cases[] = {{"0", "16.492000", 16.492}, {"43200", "16.712000", 16.712}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    const ToolRun sync = RunZvr(
        {"sync", folder / "l.zvr", "--interval", "0.002", "--start", c.start, "--loops", "1"});
    EXPECT_NE(sync.out.find(std::string("channel 1 ends at ") + c.endCall + " s"),
              std::string::npos)
        << sync.out;
    const ToolRun trace =
        RunZvr({"trace", folder / "l.zvr", "--calls", "9000", "--start", c.start});
    ASSERT_EQ(trace.status, 0) << trace.err;
    double rewound = -1.0;
    for (const TracedWrite& write : ParseTrace(trace.out)) {
      if (write.call > 0 && write.reg == 0xBD) {
        rewound = write.seconds;
        break;
      }
    }
    EXPECT_NEAR(rewound, c.loopSeconds, 1e-9);
    // By default the WAV runs to the loop point and a second more.
    ASSERT_EQ(
        RunZvr({"render", folder / "l.zvr", "-o", folder / "l.wav", "--start", c.start}).status, 0);
    EXPECT_NEAR(WavSamples(folder / "l.wav").size() / 2.0, (c.loopSeconds + 1.0) * 44100, 1.0);
  }
}

TEST(SongCheck, PrintsTheLoadersResultByNameAndCodeAndWhy) {
  ToolFolder folder;
  ASSERT_EQ(RunZvr({"compile", ZvrFixture("two_voices.song"), "-o", folder / "good.zvr"}).status,
            0);
  std::string song = ReadText(folder / "good.zvr");
  WriteText(folder / "lower.zvr", "zevrin" + song.substr(6));
  std::string newer = song;
  const float version = 1.2f;
  std::memcpy(newer.data() + 6, &version, sizeof version);
  WriteText(folder / "newer.zvr", newer);
  std::string tenChannels =
      song.substr(0, 10) + std::string("\x0a\x00", 2) + std::string(200, '\0');
  WriteText(folder / "ten.zvr", tenChannels);
  WriteText(folder / "cut.zvr", song.substr(0, 30));
  // Two channels: a factor of 11000 makes a buffer of 33000 words, 10 one of 30, shorter than
  // the fixture's 36 words of note data.
  std::string huge = song, small = song;
  huge[44] = static_cast<char>(11000 & 0xFF), huge[45] = static_cast<char>(11000 >> 8);
  small[44] = 10, small[45] = 0;
  WriteText(folder / "huge.zvr", huge);
  WriteText(folder / "small.zvr", small);
  WriteText(folder / "one.zvr", "Z");
  const struct {
    std::string file;
    const char* printed;
    int status;
    const char* why;
  } cases[] = {
      {"good.zvr", "SongLoaded 1\n", 0, ""},
      {"lower.zvr", "SongBadMagic -2\n", 1, "the file does not start with the magic \"Zevrin\""},
      {"newer.zvr", "SongTooNew -3\n", 1, "version 1.2 is above 1.1"},
      {"ten.zvr", "SongMalformed -4\n", 1, "the channel count is 10; the format allows 1 to 9"},
      {"cut.zvr", "SongMalformed -4\n", 1,
       "the file ends inside the instruments and noteBufferFactor, bytes 12 to 45: it has only "
       "30 bytes"},
      {"huge.zvr", "SongMalformed -4\n", 1,
       "noteBufferFactor 11000 with 2 channels makes a note buffer of (2 + 1) x 11000 = 33000 "
       "words; the format allows 1 to 32767"},
      {"small.zvr", "SongLoaded 1\n", 0,
       "warning: the note data hold 36 words and the buffer 30: the game never reads the 6 past "
       "its end"},
      {"one.zvr", "SongMissing -1\n", 1, "the file has 1 byte, fewer than 2"},
      {"absent.zvr", "SongMissing -1\n", 1, "there is no such file, or it cannot be read"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ToolRun run = RunZvr({"check", folder / c.file});
    EXPECT_EQ(run.out, c.printed);
    EXPECT_EQ(run.status, c.status);
    if (*c.why == '\0') {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.file + ": " + c.why), std::string::npos) << run.err;
    }
  }
}

TEST(SongDump, StartsWithTheLoadersVerdictAndMarksRowsTheGameNeverReaches) {
  ToolFolder folder;
  ASSERT_EQ(RunZvr({"compile", ZvrFixture("two_voices.song"), "-o", folder / "good.zvr"}).status,
            0);
  std::string small = ReadText(folder / "good.zvr");
  // A buffer of 30 words: from row 7 the row start (row * 2 + 1) reaches 30 / 2, and word
  // 31, row 15 of channel 1, lies past its end.
  small[44] = 10, small[45] = 0;
  WriteText(folder / "small.zvr", small);
  const ToolRun good = RunZvr({"dump", folder / "good.zvr"});
  EXPECT_EQ(good.out.rfind("loader: SongLoaded 1\nmagic Zevrin", 0), 0u) << good.out;
  EXPECT_EQ(good.out.find("  ["), std::string::npos);
  const ToolRun dump = RunZvr({"dump", folder / "small.zvr"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(dump.out.rfind("loader: SongLoaded 1\nloader: the note data hold 36 words", 0), 0u)
      << dump.out;
  for (const char* line : {"  row     4     65  note A2 (block 2), held 50 hundredths\n",
                           "  row     7    253  length 25 hundredths  [past the wrap point",
                           "  row    15      0  empty step  [past the buffer's end"}) {
    EXPECT_NE(dump.out.find(line), std::string::npos) << line;
  }
  const ToolRun ten = RunZvr({"dump", ZvrFixture("absent.zvr")});
  EXPECT_EQ(ten.status, 1);
  EXPECT_EQ(ten.out.rfind("loader: SongMissing -1: there is no such file", 0), 0u) << ten.out;
}

// Mean square of each 50 ms window of mono samples.
std::vector<double> WindowPower(const std::vector<double>& samples, int sampleRate) {
  const size_t window = static_cast<size_t>(sampleRate / 20);
  std::vector<double> power;
  for (size_t start = 0; start + window <= samples.size(); start += window) {
    double sum = 0.0;
    for (size_t i = start; i < start + window; ++i) sum += samples[i] * samples[i];
    power.push_back(sum / static_cast<double>(window));
  }
  return power;
}

std::vector<double> WavMono(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  std::vector<double> samples;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 |
                          static_cast<uint32_t>(bytes[at + 7]) << 24;
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      for (size_t i = at + 8; i + 3 < at + 8 + size && i + 3 < bytes.size(); i += 4) {
        const auto left = static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8);
        const auto right = static_cast<int16_t>(bytes[i + 2] | bytes[i + 3] << 8);
        samples.push_back((left + right) / 2.0);
      }
      break;
    }
    at += 8 + size;
  }
  return samples;
}

// The VGM as AdPlug's own emulation plays it, heard through the game's output stage (its
// high-pass takes out the rumble the WAV no longer has), to its end, or on for at least
// playSeconds whether it ends or not (a VGM that ends goes back to its loop point, if it has
// one).
std::vector<double> VgmMonoThroughAdPlug(const std::string& path, double playSeconds = 0.0) {
  CEmuopl opl(44100, true, false);
  opl.settype(Copl::TYPE_OPL2);
  std::unique_ptr<CPlayer> player(CAdPlug::factory(path, &opl));
  std::vector<double> samples;
  if (!player) return samples;
  FmOutputStage stage;
  StartFmOutputStage(stage, fullVoicePeakFullScale * 32768.0, 44100);  // at unit gain
  std::vector<short> buffer;
  std::vector<float> raw;
  std::vector<int16_t> stereo;
  double owed = 0.0;
  const auto playing = [&] { return samples.size() < static_cast<size_t>(playSeconds * 44100); };
  while ((player->update() || playing()) && samples.size() < 44100u * 60u) {
    owed += 44100.0 / player->getrefresh();
    const int count = static_cast<int>(owed);
    owed -= count;
    buffer.resize(static_cast<size_t>(count));
    opl.update(buffer.data(), count);
    raw.assign(buffer.begin(), buffer.end());
    stereo.resize(2 * raw.size());
    RunFmOutputStage(stage, raw.data(), stereo.data(), count);
    for (int i = 0; i < count; ++i) samples.push_back(stereo[2 * i]);
  }
  return samples;
}

TEST(SongRender, VgmReadByAdPlugSoundsLikeTheWav) {
  ToolFolder folder;
  ASSERT_EQ(RunZvr({"compile", ZvrFixture("features.song"), "-o", folder / "f.zvr"}).status, 0);
  for (const char* out : {"f.wav", "f.vgm"}) {
    const ToolRun run = RunZvr({"render", folder / "f.zvr", "-o", folder / out, "--seconds", "8"});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const std::vector<double> wav = WindowPower(WavMono(folder / "f.wav"), 44100);
  const std::vector<double> vgm = WindowPower(VgmMonoThroughAdPlug(folder / "f.vgm"), 44100);
  ASSERT_EQ(wav.size(), 160u);
  ASSERT_GE(vgm.size(), 159u);
  // The two emulations mix at their own levels: compare each against its own loudest window.
  const double wavPeak = *std::max_element(wav.begin(), wav.end());
  const double vgmPeak = *std::max_element(vgm.begin(), vgm.end());
  ASSERT_GT(wavPeak, 0.0);
  ASSERT_GT(vgmPeak, 0.0);
  for (size_t w = 0; w < 159; ++w) {
    SCOPED_TRACE(w);
    EXPECT_NEAR(std::sqrt(wav[w] / wavPeak), std::sqrt(vgm[w] / vgmPeak), 0.1);
  }
}

TEST(SongRender, VgmCarriesEveryWriteOfTheRunWithWaitsAdPlugKeeps) {
  ToolFolder folder;
  ASSERT_EQ(RunZvr({"compile", ZvrFixture("features.song"), "-o", folder / "f.zvr"}).status, 0);
  ASSERT_EQ(RunZvr({"render", folder / "f.zvr", "-o", folder / "f.vgm", "--seconds", "8"}).status,
            0);
  // The same run as a trace: 8 s at 2 ms is 4001 calls, the first at 0.
  const std::vector<TracedWrite> traced =
      ParseTrace(RunZvr({"trace", folder / "f.zvr", "--calls", "4001"}).out);
  const std::vector<uint8_t> vgm = ReadBytes(folder / "f.vgm");
  ASSERT_GE(vgm.size(), 0x81u);
  EXPECT_EQ(std::string(vgm.begin(), vgm.begin() + 4), "Vgm ");
  EXPECT_EQ(Le32(vgm, 0x04), vgm.size() - 4);
  EXPECT_EQ(Le32(vgm, 0x08), 0x151u);
  EXPECT_EQ(Le32(vgm, 0x34) + 0x34, 0x80u);
  EXPECT_EQ(Le32(vgm, 0x50), 3579545u);
  EXPECT_EQ(Le32(vgm, 0x18), 8u * 44100u);

  std::vector<std::pair<int, int>> written;
  std::vector<uint32_t> waits;
  size_t at = 0x80;
  while (at < vgm.size() && vgm[at] != 0x66) {
    if (vgm[at] == 0x5A) {
      written.emplace_back(vgm[at + 1], vgm[at + 2]);
    } else {
      ASSERT_EQ(vgm[at], 0x61) << "at " << at;
      waits.push_back(vgm[at + 1] | vgm[at + 2] << 8);
    }
    at += 3;
  }
  ASSERT_EQ(at + 1, vgm.size());
  std::vector<std::pair<int, int>> expected;
  for (const TracedWrite& write : traced) expected.emplace_back(write.reg, write.value);
  EXPECT_EQ(written, expected);
  uint32_t total = 0;
  for (size_t i = 0; i < waits.size(); ++i) {
    total += waits[i];
    if (i + 1 < waits.size()) {
      EXPECT_GE(waits[i], 40u) << "wait " << i;
    }
  }
  EXPECT_EQ(total, 8u * 44100u);
}

TEST(SongRender, VgmOfAWholePassLoopsBackToItsTopAsTheGameDoes) {
  ToolFolder folder;
  ASSERT_EQ(RunZvr({"compile", ZvrFixture("two_voices.song"), "-o", folder / "two.zvr"}).status, 0);
  ASSERT_EQ(RunZvr({"render", folder / "two.zvr", "-o", folder / "two.vgm"}).status, 0);
  const std::vector<uint8_t> vgm = ReadBytes(folder / "two.vgm");
  ASSERT_GE(vgm.size(), 0x80u);
  // Stepped every 2 ms, the bass meets its end command first, at 4.006 s, and the song starts
  // again on the next call: one pass of 4.008 s, the loop from the first call on, after the
  // load's 244 reset and 16 instrument writes.
  const ToolRun sync =
      RunZvr({"sync", folder / "two.zvr", "--interval", "0.002", "--start", "0", "--loops", "1"});
  ASSERT_NE(sync.out.find("channel 1 ends at 4.006000 s"), std::string::npos) << sync.out;
  const uint32_t passSamples = (4008u * 44100u + 500u) / 1000u;
  EXPECT_EQ(Le32(vgm, 0x18), passSamples);
  EXPECT_EQ(Le32(vgm, 0x1C) + 0x1C, 0x80u + 3u * 260u);
  EXPECT_EQ(Le32(vgm, 0x20), passSamples);
  // Played on past its end, the second pass sounds as the first did.
  const std::vector<double> power =
      WindowPower(VgmMonoThroughAdPlug(folder / "two.vgm", 8.1), 44100);
  ASSERT_GE(power.size(), 160u);
  const double peak = *std::max_element(power.begin(), power.end());
  ASSERT_GT(peak, 0.0);
  const size_t passWindows = 80;  // whole 50 ms windows in 4.008 s
  for (size_t w = 2; w + 2 < passWindows; ++w) {
    SCOPED_TRACE(w);
    EXPECT_NEAR(std::sqrt(power[w] / peak), std::sqrt(power[w + passWindows] / peak), 0.1);
  }
}

// A song file written word by word: two channels, no instruments, both enabled.
std::string TwoChannelSong(const std::vector<int>& first, const std::vector<int>& second) {
  std::string bytes = "Zevrin";
  const float version = 1.0f;
  bytes.append(reinterpret_cast<const char*>(&version), sizeof version);
  const auto word = [&bytes](int value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
  };
  word(2);
  bytes.append(32, '\0');
  word(200);  // L = 600: row starts up to 299 before the wrap
  word(1);
  word(1);
  for (size_t row = 0; row < std::max(first.size(), second.size()); ++row) {
    word(row < first.size() ? first[row] : 0);
    word(row < second.size() ? second[row] : 0);
  }
  return bytes;
}

TEST(SongSync, ReportsEachChannelsEndAndFailsWhenTheyPart) {
  ToolFolder folder;
  // Both hold a note for 1.00 s after their commands: together. Then the second holds 1.03.
  const std::vector<int> second = {253, 100, 254, 4, 65, 251};
  const std::vector<int> late = {253, 103, 254, 4, 65, 251};
  const std::vector<int> early = {253, 100, 254, 4, 66, 251};
  WriteText(folder / "together.zvr", TwoChannelSong(early, second));
  WriteText(folder / "apart.zvr", TwoChannelSong(early, late));
  const ToolRun together =
      RunZvr({"sync", folder / "together.zvr", "--interval", "0.005", "--start", "0"});
  EXPECT_EQ(together.status, 0) << together.out;
  // Calls every 5 ms: commands at 0 and 5 ms, the note on at 10 ms, off at 1.01 s, and the
  // end command met one call later.
  EXPECT_NE(together.out.find("channel 1 ends at 1.015000 s, drift +0.000 s"), std::string::npos)
      << together.out;
  EXPECT_NE(together.out.find("channel 2 ends at 1.015000 s, drift +0.000 s"), std::string::npos);
  const ToolRun apart =
      RunZvr({"sync", folder / "apart.zvr", "--interval", "0.005", "--start", "0"});
  EXPECT_EQ(apart.status, 1) << apart.out;
  EXPECT_NE(apart.out.find("channel 2 ends at 1.045000 s, drift +0.030 s"), std::string::npos)
      << apart.out;
  EXPECT_NE(apart.out.find("widest spread 0.030 s, more than 0.020 s"), std::string::npos);
}

// The fixture's tune moves in eighths of 42 hundredths over a pedal of 168; the game's
// clock adds such lengths in floats that round up or down depending on the time of day.
TEST(SongSync, LockstepKeepsTheChannelsTogetherAtAnyTimeOfDayWhereFreeVoicesPart) {
  ToolFolder folder;
  ASSERT_EQ(RunZvr({"compile", ZvrFixture("lockstep.song"), "-o", folder / "lockstep.zvr"}).status,
            0);
  std::string free = ReadText(ZvrFixture("lockstep.song"));
  free.erase(free.find("\nlockstep\n"), 9);
  free.erase(free.find(" ring\n"), 5);
  WriteText(folder / "free.song", free);
  ASSERT_EQ(RunZvr({"compile", folder / "free.song", "-o", folder / "free.zvr"}).status, 0);
  const struct {
    const char* start;
    const char* interval;
  } cases[] = {{"0", "0.005"},     {"1000", "0.005"}, {"50000", "0.005"},
               {"80000", "0.005"}, {"0", "0.002"},    {"50000", "0.002"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " s, calls " + c.interval + " s apart");
    const ToolRun lockstep = RunZvr({"sync", folder / "lockstep.zvr", "--start", c.start,
                                     "--interval", c.interval, "--loops", "2"});
    EXPECT_EQ(lockstep.status, 0) << lockstep.out;
    EXPECT_NE(lockstep.out.find("widest spread 0.000 s"), std::string::npos) << lockstep.out;
  }
  // Without lockstep the same voices part, which is what lockstep is for.
  const ToolRun apart = RunZvr({"sync", folder / "free.zvr", "--start", "50000", "--loops", "2"});
  EXPECT_EQ(apart.status, 1) << apart.out;
}

TEST(SongSync, SweepsIntervalsAndTimesOfDayAndReportsTheWorst) {
  ToolFolder folder;
  std::string free = ReadText(ZvrFixture("lockstep.song"));
  free.erase(free.find("\nlockstep\n"), 9);
  free.erase(free.find(" ring\n"), 5);
  WriteText(folder / "free.song", free);
  ASSERT_EQ(RunZvr({"compile", folder / "free.song", "-o", folder / "free.zvr"}).status, 0);
  ASSERT_EQ(RunZvr({"compile", ZvrFixture("lockstep.song"), "-o", folder / "l.zvr"}).status, 0);
  const ToolRun lockstep = RunZvr({"sync", folder / "l.zvr"});
  EXPECT_EQ(lockstep.status, 0) << lockstep.out;
  const ToolRun apart = RunZvr({"sync", folder / "free.zvr"});
  EXPECT_EQ(apart.status, 1) << apart.out;
  for (const ToolRun& run : {lockstep, apart}) {
    EXPECT_EQ(run.out.rfind("18 call intervals, from 7 times of day, 2 loops each:\n", 0), 0u)
        << run.out;
    // One line an interval, the worst over the starts; the last line the worst of them all.
    std::istringstream lines(run.out);
    double worst = 0.0, reported = -1.0, interval = 0.0;
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
      double spread = 0.0;
      if (std::sscanf(line.c_str(), "  calls %lf s apart: widest spread %lf s", &interval,
                      &spread) == 2) {
        ++count;
        worst = std::max(worst, spread);
      }
      std::sscanf(line.c_str(), "widest spread %lf s (calls", &reported);
    }
    EXPECT_EQ(count, 18);
    EXPECT_EQ(interval, 0.04);
    EXPECT_EQ(reported, worst);
  }
  EXPECT_NE(lockstep.out.find("\nwidest spread 0.000000 s ("), std::string::npos);
  EXPECT_NE(apart.out.find("more than 0.020 s\n"), std::string::npos);
}

TEST(SongData, EverySongLoadsAndKeepsItsChannelsTogether) {
  const std::vector<std::string> songs = BuiltShippedSongs();
  if (songs.empty()) GTEST_SKIP() << "no songs yet";
  for (const std::string& built : songs) {
    SCOPED_TRACE(built);
    EXPECT_EQ(RunZvr({"check", built}).out, "SongLoaded 1\n");
    const ToolRun sync = RunZvr({"sync", built});
    EXPECT_EQ(sync.status, 0) << sync.out;
  }
}

TEST(SongData, EverySongRendersAudiblyWithoutClipping) {
  const std::vector<std::string> songs = BuiltShippedSongs();
  if (songs.empty()) GTEST_SKIP() << "no songs yet";
  for (const std::string& built : songs) {
    SCOPED_TRACE(built);
    ToolFolder folder;
    // The whole first pass and the seam into the second.
    const ToolRun run = RunZvr({"render", built, "-o", folder / "song.wav"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<int16_t> samples = WavSamples(folder / "song.wav");
    ASSERT_GT(samples.size(), 2u * 44100u * 30u);
    int peak = 0;
    size_t atRails = 0;
    for (int16_t s : samples) {
      peak = std::max(peak, std::abs(static_cast<int>(s)));
      atRails += s == INT16_MAX || s == INT16_MIN;
    }
    // The mix saturates at the rails, so a clipped song has samples there; a song that
    // plays at all is well above the noise of a few steps.
    EXPECT_EQ(atRails, 0u) << "peak " << peak;
    EXPECT_GT(peak, 1000);
  }
}

TEST(SongPlay, EndsWithItsInputAndNamesWhatStopsIt) {
  ToolFolder folder;
  ASSERT_EQ(RunZvr({"compile", ZvrFixture("two_voices.song"), "-o", folder / "two.zvr"}).status, 0);
  const struct {
    const char* what;
    const char* audioDriver;  // SDL's; "dummy" takes the sound without a device
    std::string file;
    int status;
    const char* error;
  } cases[] = {
      {"a song, input at its end", "dummy", folder / "two.zvr", 0, ""},
      {"a missing song", "dummy", folder / "absent.zvr", 1, "absent.zvr: SongMissing"},
      {"no sound device", "no-such-driver", folder / "two.zvr", 1, "no sound"},
      // ALSA with a configuration that names no device prints its own complaints first.
      {"a sound library that finds no device", "alsa", folder / "two.zvr", 1, "no sound"},
  };
  const std::string noDevices = folder / "no-devices.conf";
  std::ofstream(noDevices).flush();
  setenv("ALSA_CONFIG_PATH", noDevices.c_str(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("SDL_AUDIODRIVER", c.audioDriver, 1);
    const ToolRun run = RunZvr({"play", c.file});
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    // A failure is the tool's own one line, nothing of the libraries'.
    if (c.status != 0) {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
  }
  unsetenv("ALSA_CONFIG_PATH");
}

TEST(SongTool, BadArgumentsExitWithStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate", "x.zvr"},
      {"compile", "x.song"},
      {"compile", "x.song", "-o"},
      {"compile", "a.song", "b.song", "-o", "x.zvr"},
      {"check"},
      {"dump", "--raw", "x.zvr"},
      {"trace", "x.zvr", "--calls", "0"},
      {"trace", "x.zvr", "--calls", "ten"},
      {"trace", "x.zvr", "--interval", "-0.002"},
      {"render", "x.zvr", "-o", "x.mp3"},
      {"render", "x.zvr", "-o", "x.wav", "--seconds", "0"},
      {"sync", "x.zvr", "--loops", "0"},
      {"sync", "x.zvr", "--start", "90000"},
      {"trace", "x.zvr", "--start", "-1"},
      {"render", "x.zvr", "-o", "x.wav", "--start", "86400"},
  };
  for (const auto& arguments : cases) {
    std::string shown;
    for (const std::string& a : arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    const ToolRun run = RunZvr(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage: bouncetron-zvr"), std::string::npos) << run.err;
  }
  for (const char* command : {"compile", "check", "dump", "trace", "render", "play", "sync"}) {
    const ToolRun help = RunZvr({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.out.rfind(std::string("usage: bouncetron-zvr ") + command, 0), 0u) << command;
  }
}

}  // namespace
