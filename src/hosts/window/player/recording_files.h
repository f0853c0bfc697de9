// The files of one recording on disk: hidden part files beside the names it has taken, written
// as it goes so that whatever ends the program, this run or the next start finishes them whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fm/register_write.h"

struct RecordingFiles {
  std::string wavPath, vgmPath;          // the names taken, empty files until finished
  std::string wavPartPath, vgmPartPath;  // ".NAME.part" beside each
  int wavFd = -1;             // the WAV as it grows, its header's sizes filled in at the end
  int vgmFd = -1;             // the register writes as a log until the end, then the VGM
  uint32_t wavDataBytes = 0;  // whole frames written
  uint64_t logBytes = 0;
  int failedErrno = 0;  // the first write that failed, and the file it failed on
  std::string failedPath;
};

// Creates the part files beside the two names taken (which CreateCaptureFiles made), locked
// for as long as this run writes them. False with "PATH: why" and nothing made on failure.
bool OpenRecordingFiles(RecordingFiles& files, const std::string& wavPath,
                        const std::string& vgmPath, std::string& error);

// Stereo 16-bit frames at fmSampleRate. False once a write has failed: what was written whole
// before it stays, and nothing more is written.
bool AppendRecordedFrames(RecordingFiles& files, const int16_t* frames, int frameCount);
bool AppendRecordedWrites(RecordingFiles& files, const std::vector<FmRegisterWrite>& writes);

// How long the whole frames written last.
int64_t RecordedWavNs(const RecordingFiles& files);

// The WAV's sizes filled in, the VGM of the writes up to endNs written, both put under their
// names. False with "PATH: why" when that fails; nothing of the recording is left then.
bool FinishRecordingFiles(RecordingFiles& files, const std::vector<FmRegisterWrite>& writes,
                          int64_t endNs, std::string& error);
// Removes the part files and the names taken.
void DiscardRecordingFiles(RecordingFiles& files);

// "M:SS", as the messages give a recording's length.
std::string RecordingDuration(int64_t ns);

// At start: the part files of recordings cut short (the program killed, the machine off) in
// folder, each finished under the names it took or, when nothing of it can be kept, removed.
// One line for each, paths shown through shortPath. Parts another running game still writes
// are left alone.
std::vector<std::string> FinishLeftoverRecordings(const std::string& folder,
                                                  std::string (*shortPath)(const std::string&));
