#include "net/picture_delta.h"

#include <zstd.h>

#include <cstring>

namespace {
// The bytes compressed: the screen kind, the palette, then the pixels. A difference is these
// bytes compressed with the base picture's as zstd's prefix: what did not change is one long
// match with the base, and a ball or paddle that moved is a match with where it was, which
// takes half the bytes of XORing the two pictures and compressing the result.
constexpr size_t paletteBytes = 256 * 3;
constexpr size_t rawBytes = 1 + paletteBytes + screenBytes;
// Level 5 is the first whose match finder (lazy2) finds the moved ball in the prefix: a rally
// picture takes about 150 bytes there against 310 at level 1, for about 0.2 ms a picture.
constexpr int compressionLevel = 5;
// The prefix and the picture together fit a 128 KiB window.
constexpr int windowLog = 17;
static_assert(2 * rawBytes <= (size_t{1} << windowLog));

void Flatten(const NetPicture& picture, uint8_t* raw) {
  raw[0] = picture.graphics ? 1 : 0;
  std::memcpy(raw + 1, picture.palette.data(), paletteBytes);
  std::memcpy(raw + 1 + paletteBytes, picture.pixels.data(), screenBytes);
}

// One context per thread, kept: making one for every picture costs more than compressing.
struct ZstdContexts {
  ZSTD_CCtx* compress = ZSTD_createCCtx();
  ZSTD_DCtx* decompress = ZSTD_createDCtx();
  ZstdContexts() {
    ZSTD_CCtx_setParameter(compress, ZSTD_c_compressionLevel, compressionLevel);
    ZSTD_CCtx_setParameter(compress, ZSTD_c_windowLog, windowLog);
    // four bytes a picture, so that a damaged one is refused rather than shown
    ZSTD_CCtx_setParameter(compress, ZSTD_c_checksumFlag, 1);
    // a frame asking for a larger window than a picture needs is refused, not obeyed
    ZSTD_DCtx_setParameter(decompress, ZSTD_d_windowLogMax, windowLog);
  }
  ~ZstdContexts() {
    ZSTD_freeCCtx(compress);
    ZSTD_freeDCtx(decompress);
  }
};
ZstdContexts& Contexts() {
  thread_local ZstdContexts contexts;
  return contexts;
}
}  // namespace

void EncodePictureDelta(const NetPicture* base, const NetPicture& now, std::vector<uint8_t>& out) {
  thread_local std::vector<uint8_t> raw(rawBytes), baseRaw(rawBytes);
  ZstdContexts& contexts = Contexts();
  Flatten(now, raw.data());
  if (base != nullptr) {
    Flatten(*base, baseRaw.data());
    // for this one frame only: zstd forgets a prefix after each compression
    ZSTD_CCtx_refPrefix(contexts.compress, baseRaw.data(), rawBytes);
  }
  out.resize(ZSTD_compressBound(rawBytes));
  const size_t written =
      ZSTD_compress2(contexts.compress, out.data(), out.size(), raw.data(), rawBytes);
  out.resize(ZSTD_isError(written) ? 0 : written);
}

bool DecodePictureDelta(const NetPicture* base, std::span<const uint8_t> bytes, NetPicture& out) {
  // the frame must say its size, and that size must be a picture's, before anything is made
  if (ZSTD_getFrameContentSize(bytes.data(), bytes.size()) != rawBytes) return false;
  if (ZSTD_findFrameCompressedSize(bytes.data(), bytes.size()) != bytes.size()) return false;
  thread_local std::vector<uint8_t> raw(rawBytes), baseRaw(rawBytes);
  ZstdContexts& contexts = Contexts();
  if (base != nullptr) {
    Flatten(*base, baseRaw.data());
    ZSTD_DCtx_refPrefix(contexts.decompress, baseRaw.data(), rawBytes);
  }
  const size_t got =
      ZSTD_decompressDCtx(contexts.decompress, raw.data(), rawBytes, bytes.data(), bytes.size());
  // a frame that failed may leave the prefix set: the next one must not find it
  ZSTD_DCtx_reset(contexts.decompress, ZSTD_reset_session_only);
  if (ZSTD_isError(got) || got != rawBytes) return false;
  if (raw[0] > 1) return false;
  for (size_t i = 1; i <= paletteBytes; ++i)
    if (raw[i] > 63) return false;
  out.graphics = raw[0] == 1;
  std::memcpy(out.palette.data(), raw.data() + 1, paletteBytes);
  std::memcpy(out.pixels.data(), raw.data() + 1 + paletteBytes, screenBytes);
  return true;
}
