// The song compiler: each voice's events become notes, holds and commands that the
// sequencer plays at their written lengths, padded so that the channels stay together.
#include "song_compiler.h"

#include <algorithm>
#include <array>
#include <map>

#include "channel_clock.h"

namespace {

// A hold's argument is the word above the row after it: kept below the command words, a
// note there is still held.
constexpr int16_t longestHold = firstCommandWord - 1;
// The call interval at which every bar starts in the same call in all channels.
constexpr int64_t syncIntervalNs = 5000000;
constexpr int64_t hundredthNs = 10000000;

// One thing a channel plays: a whole note (ties joined), a rest, or an empty step.
struct PlayedItem {
  EventKind kind = EventKind::Rest;
  int block = 0;
  int16_t noteCode = 0;
  int64_t hundredths = 0;
  int64_t startHundredths = 0;  // from the start of the song
  int line = 0;
};

using ChannelItems = std::vector<std::vector<PlayedItem>>;  // by bar

struct ChannelWriter {
  std::vector<int16_t> words;
  ChannelClock clock{syncIntervalNs};
  int64_t length = -1;
  int block = -1;

  void Command(int16_t command, int16_t argument) {
    words.push_back(command);
    words.push_back(argument);
  }
  void Step() { words.push_back(emptyStepWord); }
  // Calls that Note spends on commands and steps before the key-on.
  int CommandCalls(const PlayedItem& note) const {
    const bool newLength = note.hundredths != length;
    const bool newBlock = note.block != block;
    const bool stepUnderLength = newLength && !newBlock && note.hundredths >= firstCommandWord;
    return (newLength ? 1 : 0) + (newBlock ? 1 : 0) + (stepUnderLength ? 1 : 0);
  }
  void Note(const PlayedItem& note) {
    if (note.hundredths != length) {
      Command(lengthCommand, static_cast<int16_t>(note.hundredths));
      length = note.hundredths;
    }
    if (note.block != block) {
      Command(blockCommand, static_cast<int16_t>(note.block));
      block = note.block;
    }
    // Under a command word or a long argument the sequencer would not hold the note.
    if (words.back() >= firstCommandWord) Step();
    words.push_back(note.noteCode);
  }
  void Rest(int64_t hundredths) {
    while (hundredths > 0) {
      const int64_t part = std::min<int64_t>(hundredths, longestHold);
      Command(holdCommand, static_cast<int16_t>(part));
      hundredths -= part;
    }
  }
  void Play(const PlayedItem& item) {
    if (item.kind == EventKind::Note) Note(item);
    if (item.kind == EventKind::Rest) Rest(item.hundredths);
    if (item.kind == EventKind::Step) Step();
  }
};

// A channel's held notes and rests end at the first call on or after their end, on the
// hundredths clock, so how long its steps and commands take together depends on where the
// calls fall. Stepping every channel on the same call grid, the one that would start its
// next bar latest sets the pace, and the others wait for it with empty steps of one call.
template <typename IsFree>
void PadToLatestChannel(std::array<ChannelWriter, maxChannels>& writers, int n, IsFree isFree) {
  std::array<int64_t, maxChannels> startNs{};
  int64_t latestNs = 0;
  for (int c = 0; c < n; ++c) {
    if (!isFree(c)) continue;
    startNs[c] = RunToUnwrittenRow(writers[c].clock, writers[c].words);
    latestNs = std::max(latestNs, startNs[c]);
  }
  for (int c = 0; c < n; ++c) {
    if (!isFree(c)) continue;
    for (int64_t ns = startNs[c]; ns < latestNs; ns += syncIntervalNs) writers[c].Step();
  }
}

bool AlignedEndNeedsStep(std::array<ChannelWriter, maxChannels>& writers, int n,
                         const SongSource& song) {
  for (int c = 0; c < n; ++c) {
    if (!song.voiced[c]) continue;
    const int64_t endNs = RunToUnwrittenRow(writers[c].clock, writers[c].words);
    return (endNs + syncIntervalNs) % hundredthNs != 0;
  }
  return false;
}

// items[b]: what the channel plays that ends in bar b (a tied note counts where it ends).
bool CollectItems(const SongSource& song, int c, const std::string& name,
                  std::vector<std::vector<PlayedItem>>& items, std::vector<bool>& tiedAcross,
                  std::string& error) {
  items.assign(song.bars.size(), {});
  tiedAcross.assign(song.bars.size(), false);
  int64_t chainStart = -1;
  for (size_t b = 0; b < song.bars.size(); ++b) {
    const SourceBar& bar = song.bars[b];
    Fraction time = bar.startSeconds;
    std::vector<SourceEvent> wholeBarRest;
    const std::vector<SourceEvent>* events = &bar.events[c];
    if (events->empty()) {
      wholeBarRest.push_back(SourceEvent{EventKind::Rest, 0, 0, bar.seconds, false, bar.line});
      events = &wholeBarRest;
    }
    for (const SourceEvent& event : *events) {
      const int64_t start = RoundToHundredths(time);
      time = time + event.seconds;
      if (time.overflowed) {
        error = name + ":" + std::to_string(event.line) +
                ": so many different tempos that the times can no longer be kept exactly";
        return false;
      }
      const int64_t end = RoundToHundredths(time);
      if (event.kind == EventKind::Step) {
        items[b].push_back(PlayedItem{EventKind::Step, 0, 0, 0, start, event.line});
      } else if (event.kind == EventKind::Rest) {
        if (end > start) {
          items[b].push_back(PlayedItem{EventKind::Rest, 0, 0, end - start, start, event.line});
        }
      } else {
        if (chainStart < 0) chainStart = start;
        if (event.tiedToNext) continue;
        const int64_t hundredths = end - chainStart;
        chainStart = -1;
        if (hundredths < 1 || hundredths > 32767) {
          error = name + ":" + std::to_string(event.line) + ": bar " + std::to_string(bar.number) +
                  ", voice " + std::to_string(c + 1) + ": " +
                  NoteName(event.block, event.noteCode) + " lasts " + std::to_string(hundredths) +
                  " hundredths; a note lasts 1 to 32767";
          return false;
        }
        items[b].push_back(PlayedItem{EventKind::Note, event.block, event.noteCode, hundredths,
                                      end - hundredths, event.line});
      }
    }
    tiedAcross[b] = chainStart >= 0;
  }
  return true;
}

bool StruckAt(const std::vector<std::vector<PlayedItem>>& bars, int64_t hundredths) {
  for (const auto& bar : bars) {
    for (const PlayedItem& item : bar) {
      if (item.kind == EventKind::Note && item.startHundredths == hundredths) return true;
    }
  }
  return false;
}

// hundredths into the song -> the first channel that starts or ends an event there
using Boundaries = std::map<int64_t, int>;

// A channel's steps written before a lockstep boundary, and the event that starts there.
struct Slot {
  int steps = 0;
  PlayedItem event;
  bool hasEvent = false;
};

// Every start and end of an event of any voice, and the cuts of what is longer than a hold.
Boundaries CollectBoundaries(const SongSource& song,
                             const std::array<ChannelItems, maxChannels>& items) {
  Boundaries boundaries;
  for (int c = 0; c < song.channelCount; ++c) {
    if (!song.voiced[c]) continue;
    for (const auto& bar : items[c]) {
      for (const PlayedItem& item : bar) {
        if (item.kind == EventKind::Step) continue;
        boundaries.emplace(item.startHundredths, c);
        boundaries.emplace(item.startHundredths + item.hundredths, c);
        // Longer than one hold can wait: cut where the rest would be split anyway. A ringing
        // note is held by its length, which has no such limit.
        if (item.kind == EventKind::Note && song.rings[c]) continue;
        for (int64_t cut = longestHold; cut < item.hundredths; cut += longestHold) {
          boundaries.emplace(item.startHundredths + cut, c);
        }
      }
    }
  }
  return boundaries;
}

// Where ringing notes leave a gap longer than one hold, a voice that is not struck at its
// start rests through it (a note ringing on from before, or a voice struck shorter), and
// that rest must be split: the gap is cut for every voice.
void CutLongGaps(const SongSource& song, const std::array<ChannelItems, maxChannels>& items,
                 Boundaries& boundaries) {
  for (auto at = boundaries.begin(); at != boundaries.end() && std::next(at) != boundaries.end();
       ++at) {
    const int64_t start = at->first;
    const int64_t end = std::next(at)->first;
    if (end - start <= longestHold) continue;
    for (int c = 0; c < song.channelCount; ++c) {
      if (!song.voiced[c] || StruckAt(items[c], start)) continue;
      for (int64_t cut = start + longestHold; cut < end; cut += longestHold) {
        boundaries.emplace(cut, c);
      }
      break;
    }
  }
}

// One channel's items put at the boundaries: a note struck at its own, cut short at the
// next unless it rings, and rests split at every one they pass.
bool FillSlots(const SongSource& song, const std::string& name, int c, const ChannelItems& items,
               const std::vector<int64_t>& times, const Boundaries& boundaries,
               std::vector<Slot>& slots, std::string& error) {
  slots.assign(times.size(), Slot{});
  size_t at = 0;  // the boundary the channel has reached
  for (const auto& bar : items) {
    for (const PlayedItem& item : bar) {
      while (at + 1 < times.size() && times[at] < item.startHundredths) ++at;
      if (item.kind == EventKind::Step) {
        ++slots[at].steps;
        continue;
      }
      const int64_t end = item.startHundredths + item.hundredths;
      if (item.kind == EventKind::Note) {
        const std::string where = name + ":" + std::to_string(item.line) + ": voice " +
                                  std::to_string(c + 1) + ": " +
                                  NoteName(item.block, item.noteCode);
        if (item.hundredths > longestHold && !song.rings[c]) {
          error = where + " lasts " + std::to_string(item.hundredths) +
                  " hundredths; in lockstep a note that does not ring lasts at most " +
                  std::to_string(longestHold) + ", as long as the longest single rest";
          return false;
        }
        const int64_t next = times[at + 1];
        if (next < end && !song.rings[c]) {
          error = where + " goes on past " + std::to_string(next) +
                  " hundredths into the song, where voice " +
                  std::to_string(boundaries.at(next) + 1) +
                  " starts or ends an event; in lockstep a note ends where every voice's " +
                  "events end: write it as a shorter note and rests, or let the voice ring";
          return false;
        }
        PlayedItem struck = item;
        struck.hundredths = std::min(end, next) - item.startHundredths;
        slots[at] = Slot{slots[at].steps, struck, true};
        ++at;
      }
      // A rest, or what a ringing note leaves for its release.
      for (; at + 1 < times.size() && times[at] < end; ++at) {
        PlayedItem piece = item;
        piece.kind = EventKind::Rest;
        piece.startHundredths = times[at];
        piece.hundredths = times[at + 1] - times[at];
        slots[at] = Slot{slots[at].steps, piece, true};
      }
    }
  }
  return true;
}

// The opening length command is the first note's as it is struck, maybe shorter than written.
void SetOpeningLength(const std::vector<Slot>& slots, ChannelWriter& writer) {
  for (const Slot& slot : slots) {
    if (!slot.hasEvent || slot.event.kind != EventKind::Note) continue;
    writer.words[1] = static_cast<int16_t>(slot.event.hundredths);
    writer.length = slot.event.hundredths;
    break;
  }
}

// At each boundary every channel spends as many calls as the busiest one, then plays.
void WriteSlots(const SongSource& song, size_t boundaryCount,
                const std::array<std::vector<Slot>, maxChannels>& slots,
                std::array<ChannelWriter, maxChannels>& writers) {
  const int n = song.channelCount;
  for (size_t i = 0; i < boundaryCount; ++i) {
    std::array<int, maxChannels> calls{};
    int mostCalls = 0;
    for (int c = 0; c < n; ++c) {
      if (!song.voiced[c]) continue;
      const Slot& slot = slots[c][i];
      const bool isNote = slot.hasEvent && slot.event.kind == EventKind::Note;
      calls[c] = slot.steps + (isNote ? writers[c].CommandCalls(slot.event) : 0);
      mostCalls = std::max(mostCalls, calls[c]);
    }
    for (int c = 0; c < n; ++c) {
      if (!song.voiced[c]) continue;
      const Slot& slot = slots[c][i];
      for (int step = 0; step < mostCalls - calls[c] + slot.steps; ++step) writers[c].Step();
      if (slot.hasEvent) writers[c].Play(slot.event);
    }
  }
}

// Lockstep: every event boundary of any voice is one of every voice. Rests are split there,
// and a note that another voice's boundary falls inside is an error. At each boundary every
// channel then spends as many calls as the busiest one (its commands and written steps),
// so all of them start the next event in the same call, read the same clock and add the
// same length to it: the float sums round alike and the channels never part.
bool LayOutInLockstep(const SongSource& song, const std::string& name,
                      const std::array<ChannelItems, maxChannels>& items,
                      std::array<ChannelWriter, maxChannels>& writers, std::string& error) {
  Boundaries boundaries = CollectBoundaries(song, items);
  CutLongGaps(song, items, boundaries);
  std::vector<int64_t> times;
  for (const auto& entry : boundaries) times.push_back(entry.first);
  std::array<std::vector<Slot>, maxChannels> slots;
  for (int c = 0; c < song.channelCount; ++c) {
    if (!song.voiced[c]) continue;
    if (!FillSlots(song, name, c, items[c], times, boundaries, slots[c], error)) return false;
  }
  for (int c = 0; c < song.channelCount; ++c) {
    if (song.voiced[c]) SetOpeningLength(slots[c], writers[c]);
  }
  WriteSlots(song, times.size(), slots, writers);
  return true;
}

// The first length and block go ahead of everything, so the first note is past the two rows
// in which the sequencer never holds a note.
void WriteOpeningCommands(const ChannelItems& items, ChannelWriter& writer) {
  PlayedItem first{EventKind::Note, 4, 0, 0};
  for (const auto& bar : items) {
    const auto note = std::find_if(bar.begin(), bar.end(),
                                   [](const PlayedItem& i) { return i.kind == EventKind::Note; });
    if (note != bar.end()) {
      first = *note;
      break;
    }
  }
  writer.Command(lengthCommand, static_cast<int16_t>(first.hundredths));
  writer.length = first.hundredths;
  writer.Command(blockCommand, static_cast<int16_t>(first.block));
  writer.block = first.block;
}

// Free voices: each plays its bar, then all wait for the latest to start the next, except
// a voice whose note is tied on across the bar line.
void LayOutBarByBar(const SongSource& song, const std::array<ChannelItems, maxChannels>& items,
                    const std::array<std::vector<bool>, maxChannels>& tiedAcross,
                    std::array<ChannelWriter, maxChannels>& writers) {
  const int n = song.channelCount;
  for (size_t b = 0; b < song.bars.size(); ++b) {
    for (int c = 0; c < n; ++c) {
      if (!song.voiced[c]) continue;
      for (const PlayedItem& item : items[c][b]) writers[c].Play(item);
    }
    const bool last = b + 1 == song.bars.size();
    PadToLatestChannel(writers, n,
                       [&](int c) { return song.voiced[c] && (last || !tiedAcross[c][b]); });
  }
}

}  // namespace

int16_t NoteBufferFactorFor(int channelCount, int lastRow) {
  // Row starts are word indexes (row * N + 1) compared against L / N, so the last row start
  // must stay below it: N * (lastRow * N + 1) < L = (N + 1) * factor.
  const int64_t n = channelCount;
  const int64_t factor = n * (int64_t{lastRow} * n + 1) / (n + 1) + 1;
  if ((n + 1) * factor > 32767) return 0;
  return static_cast<int16_t>(factor);
}

bool CompileSong(const SongSource& song, const std::string& displayName, ZevrinImage& image,
                 std::string& error) {
  const int n = song.channelCount;
  image = ZevrinImage{};
  image.channelCount = static_cast<int16_t>(n);
  std::array<ChannelWriter, maxChannels> writers;
  std::array<ChannelItems, maxChannels> items;
  std::array<std::vector<bool>, maxChannels> tiedAcross;
  for (int c = 0; c < n; ++c) {
    image.instruments.push_back(song.instruments[c]);
    image.enabled.push_back(song.voiced[c] ? 1 : 0);
    if (!song.voiced[c]) continue;
    if (!CollectItems(song, c, displayName, items[c], tiedAcross[c], error)) return false;
    WriteOpeningCommands(items[c], writers[c]);
  }
  if (song.lockstep) {
    if (!LayOutInLockstep(song, displayName, items, writers, error)) return false;
  } else {
    LayOutBarByBar(song, items, tiedAcross, writers);
  }
  // The song starts again on the call after the end command: keep that call on the same
  // side of a hundredth as the very first call, so every pass is stepped alike.
  if (AlignedEndNeedsStep(writers, n, song)) {
    for (int c = 0; c < n; ++c) {
      if (song.voiced[c]) writers[c].Step();
    }
  }
  size_t rows = 0;
  for (int c = 0; c < n; ++c) {
    if (!song.voiced[c]) continue;
    writers[c].words.push_back(endCommand);
    rows = std::max(rows, writers[c].words.size());
  }
  image.noteBufferFactor = NoteBufferFactorFor(n, static_cast<int>(rows) - 1);
  if (image.noteBufferFactor == 0) {
    int fitting = 1;
    while (NoteBufferFactorFor(n, fitting) != 0) ++fitting;
    error = displayName + ": the song is too long: it needs " + std::to_string(rows) +
            " rows, and with " + std::to_string(n) +
            " channels the sequencer steps through at most " + std::to_string(fitting) +
            "; use fewer channels (the highest voice number sets them) or " +
            "fewer notes, commands and repeats";
    return false;
  }
  image.noteWords.assign(rows * static_cast<size_t>(n), 0);
  for (int c = 0; c < n; ++c) {
    for (size_t r = 0; r < writers[c].words.size(); ++r) {
      image.noteWords[r * static_cast<size_t>(n) + static_cast<size_t>(c)] = writers[c].words[r];
    }
  }
  return true;
}
