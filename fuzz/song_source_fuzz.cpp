// Feeds arbitrary bytes to the song compiler as a source, end to end: parse, compile, encode,
// decode, list, write back as a source, and compile that to the very same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "song_compiler.h"
#include "song_dump.h"
#include "song_source.h"
#include "zevrin_file.h"

namespace {

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

void RequireNamedError(const std::string& error, const char* name) {
  if (error.rfind(name, 0) != 0) Fault("an error that does not name its file: " + error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  SongSource song;
  std::string error;
  if (!ParseSongSource(text, "fuzz.song", song, error)) {
    RequireNamedError(error, "fuzz.song");
    return 0;
  }
  ZevrinImage image;
  if (!CompileSong(song, "fuzz.song", image, error)) {
    RequireNamedError(error, "fuzz.song");
    return 0;
  }
  const std::vector<uint8_t> bytes = EncodeZevrin(image);
  ZevrinImage decoded;
  if (!DecodeZevrin(bytes, decoded, error)) Fault("a compiled song does not decode: " + error);
  if (EncodeZevrin(decoded) != bytes) Fault("a compiled song decodes to other bytes");
  if (SongListing(decoded).empty()) Fault("a compiled song lists as nothing");
  // A song of no bars lasts no time, and one bar of no time is no source.
  std::string source;
  if (!SongAsSource(decoded, source, error)) {
    if (song.bars.empty()) return 0;
    Fault("a compiled song cannot be written as a source: " + error);
  }
  SongSource again;
  if (!ParseSongSource(source, "again.song", again, error)) {
    Fault("the written source does not parse: " + error + "\n" + source);
  }
  ZevrinImage recompiled;
  if (!CompileSong(again, "again.song", recompiled, error)) {
    Fault("the written source does not compile: " + error + "\n" + source);
  }
  if (EncodeZevrin(recompiled) != bytes) Fault("the written source compiles to other bytes");
  return 0;
}
