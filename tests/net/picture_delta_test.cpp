/*
 * Encodes pictures whole or as differences from a base, decodes them and compares graphics flag,
 * palette and pixels. A null base stands for a whole picture, and the decoder must be given the
 * same base as the encoder. The last test feeds it bytes that it has to refuse.
 */
#include "net/picture_delta.h"

#include <gtest/gtest.h>

namespace {
// A court: a border, two paddles and a ball, on the default palette.
NetPicture Court() {
  NetPicture picture;
  picture.graphics = true;
  picture.palette = DefaultVgaPalette();
  for (int x = 0; x < screenWidth; ++x)
    picture.pixels[x] = picture.pixels[199 * screenWidth + x] = 15;
  for (int y = 80; y < 120; ++y)
    picture.pixels[y * screenWidth + 10] = picture.pixels[y * screenWidth + 309] = 14;
  picture.pixels[100 * screenWidth + 160] = 12;
  return picture;
}

void ExpectSame(const NetPicture& a, const NetPicture& b) {
  EXPECT_EQ(a.graphics, b.graphics);
  EXPECT_EQ(a.palette, b.palette);
  EXPECT_TRUE(a.pixels == b.pixels);
}
}  // namespace

TEST(PictureDelta, WholeAndDifferencesComeBackExactly) {
  const NetPicture base = Court();
  NetPicture moved = base;
  moved.pixels[100 * screenWidth + 160] = 0;  // the ball moves
  moved.pixels[101 * screenWidth + 162] = 12;
  NetPicture faded = moved;
  faded.palette[14] = {20, 21, 0};  // a palette effect and nothing else
  NetPicture text;                  // the text screen, all zeros

  // The cases follow one another like a match: each difference starts from a picture an earlier
  // case produced, and the text screen is also sent whole.
  const struct {
    const char* name;
    const NetPicture* base;
    const NetPicture* now;
  } cases[] = {{"whole court", nullptr, &base},       {"ball moved", &base, &moved},
               {"palette changed", &moved, &faded},   {"unchanged", &faded, &faded},
               {"to the text screen", &faded, &text}, {"whole text screen", nullptr, &text}};
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes;
    EncodePictureDelta(c.base, *c.now, bytes);
    NetPicture out;
    // No picture here uses colour 99, so a pixel the decoder fails to write shows up in the
    // comparison.
    out.pixels.fill(99);
    ASSERT_TRUE(DecodePictureDelta(c.base, bytes, out)) << c.name;
    ExpectSame(out, *c.now);
    // The size limit is for small changes on the same screen. Whole pictures and the switch to the
    // text screen replace too much to be held to it.
    if (c.base != nullptr && c.now != &text) {
      EXPECT_LT(bytes.size(), 200u) << c.name;
    }
  }
}

TEST(PictureDelta, ADifferenceAppliedToItsOwnOutputInPlace) {
  // the guest keeps one picture and applies each difference to it
  NetPicture held = Court(), next = Court();
  next.pixels[5] = 3;
  std::vector<uint8_t> bytes;
  EncodePictureDelta(&held, next, bytes);
  // Base and output are the same object here, so the decoder must not clear or overwrite the
  // output while it still needs the base's pixels.
  ASSERT_TRUE(DecodePictureDelta(&held, bytes, held));
  ExpectSame(held, next);
}

TEST(PictureDelta, MalformedBytesAreRefused) {
  const NetPicture court = Court();
  std::vector<uint8_t> bytes;
  EncodePictureDelta(nullptr, court, bytes);
  NetPicture out;
  EXPECT_FALSE(DecodePictureDelta(nullptr, {}, out));
  EXPECT_FALSE(DecodePictureDelta(nullptr, std::span(bytes).first(bytes.size() - 1), out));
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(DecodePictureDelta(nullptr, longer, out));
  std::vector<uint8_t> damaged = bytes;
  // These flips leave the length as it was, so the contents alone must give the damage away.
  damaged[damaged.size() / 2] ^= 0x55;
  damaged.back() ^= 0x55;
  EXPECT_FALSE(DecodePictureDelta(nullptr, damaged, out));

  // well compressed but no picture: a palette component past 63
  NetPicture bright = court;
  // The encoder is handed 64, one past the largest component, and the decoder has to be the one
  // that refuses it.
  bright.palette[3][1] = 64;
  EncodePictureDelta(nullptr, bright, bytes);
  EXPECT_FALSE(DecodePictureDelta(nullptr, bytes, out));
}
