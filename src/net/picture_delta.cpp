#include "net/picture_delta.h"

#include <zstd.h>

#include <cstring>

namespace {
// The bytes compressed: the screen kind, the palette, then the pixels, each XORed with the
// base's, so that what did not change is a run of zeros that zstd folds to almost nothing.
constexpr size_t paletteBytes = 256 * 3;
constexpr size_t rawBytes = 1 + paletteBytes + screenBytes;
// Fast enough for every presented frame; higher levels gain little on runs of zeros.
constexpr int compressionLevel = 1;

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
    // four bytes a picture, so that a damaged one is refused rather than shown
    ZSTD_CCtx_setParameter(compress, ZSTD_c_checksumFlag, 1);
    // a picture fits a 128 KiB window: a peer's frame asking for more is refused, not obeyed
    ZSTD_DCtx_setParameter(decompress, ZSTD_d_windowLogMax, 17);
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
  Flatten(now, raw.data());
  if (base != nullptr) {
    Flatten(*base, baseRaw.data());
    for (size_t i = 0; i < rawBytes; ++i) raw[i] ^= baseRaw[i];
  }
  out.resize(ZSTD_compressBound(rawBytes));
  const size_t written =
      ZSTD_compress2(Contexts().compress, out.data(), out.size(), raw.data(), rawBytes);
  out.resize(ZSTD_isError(written) ? 0 : written);
}

bool DecodePictureDelta(const NetPicture* base, std::span<const uint8_t> bytes, NetPicture& out) {
  // the frame must say its size, and that size must be a picture's, before anything is made
  if (ZSTD_getFrameContentSize(bytes.data(), bytes.size()) != rawBytes) return false;
  if (ZSTD_findFrameCompressedSize(bytes.data(), bytes.size()) != bytes.size()) return false;
  thread_local std::vector<uint8_t> raw(rawBytes), baseRaw(rawBytes);
  const size_t got =
      ZSTD_decompressDCtx(Contexts().decompress, raw.data(), rawBytes, bytes.data(), bytes.size());
  if (ZSTD_isError(got) || got != rawBytes) return false;
  if (base != nullptr) {
    Flatten(*base, baseRaw.data());
    for (size_t i = 0; i < rawBytes; ++i) raw[i] ^= baseRaw[i];
  }
  if (raw[0] > 1) return false;
  for (size_t i = 1; i <= paletteBytes; ++i)
    if (raw[i] > 63) return false;
  out.graphics = raw[0] == 1;
  std::memcpy(out.palette.data(), raw.data() + 1, paletteBytes);
  std::memcpy(out.pixels.data(), raw.data() + 1 + paletteBytes, screenBytes);
  return true;
}
