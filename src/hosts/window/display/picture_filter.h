// The filters the window may draw its picture with, by name: the crisp fill, a smooth one,
// and scan lines darkening the seams between the screen's rows as a period monitor showed them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class PictureFilter : uint8_t { Crisp, Smooth, Scanlines };

inline constexpr PictureFilter pictureFilters[] = {PictureFilter::Crisp, PictureFilter::Smooth,
                                                   PictureFilter::Scanlines};

// "crisp", "smooth", "scanlines": the names the option, the key's announcement and the
// manual use.
const char* PictureFilterName(PictureFilter filter);

// False for a name that is none of them.
bool PictureFilterFromName(const std::string& name, PictureFilter& filter);

// The one after, round to the first.
PictureFilter NextPictureFilter(PictureFilter filter);

// The brightness of each of outputRows rows of a picture showing sourceRows rows of the
// screen, out of 256: each screen row bright across its middle and darker towards its seams,
// averaged over the output row, so that a picture only a little taller than the screen shows
// no lines it cannot draw cleanly.
std::vector<uint16_t> ScanlineShades(int outputRows, int sourceRows);
