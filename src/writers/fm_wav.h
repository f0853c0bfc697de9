// A log of register writes rendered offline into a WAV file, through the same emulated chip
// as the window's, so that the same log always gives the same file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fm/register_write.h"

// Renders the writes, each at its own sample, from time 0 to endNs, into a 16-bit stereo WAV.
// False, with error "PATH: why", when the file could not be written whole; nothing is left then.
bool RenderFmWritesToWav(const std::vector<FmRegisterWrite>& writes, int64_t endNs,
                         const std::string& path, std::string& error);
bool RenderFmWritesToWav(const std::vector<FmRegisterWrite>& writes, int64_t endNs,
                         const std::string& path);
