// The join codes a host hands out: 16 letters in four groups, about 69 random bits, written
// without letters that look like digits or like each other, so they can be read out and typed.
#pragma once

#include <string>

// The letters a code is made of: no B, I, L, O, S or Z, which pass for 8, 1, 0, 5 and 2.
inline constexpr char joinCodeLetters[] = "ACDEFGHJKMNPQRTUVWXY";
inline constexpr int joinCodeGroups = 4;
inline constexpr int joinCodeGroupLetters = 4;

// A new code from libsodium's random source, e.g. "KQMT-HXWR-PNDV-FCJA".
std::string MakeJoinCode();

// A typed code in its written form: any case, groups separated by '-', spaces or nothing.
// False when it is not a code (wrong length or a letter that no code holds).
bool NormalizeJoinCode(const std::string& typed, std::string& code);
