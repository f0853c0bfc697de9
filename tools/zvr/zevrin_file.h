// Song files as bytes: the image written in the game's layout, read back for the dump,
// and files written whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "song_compiler.h"

std::vector<uint8_t> EncodeZevrin(const ZevrinImage& image);

// Reads the header, instruments and note data; trailing odd bytes become a word with a high
// byte of 0, as the game reads them. False (with error) for a file the game would not play.
bool DecodeZevrin(const std::vector<uint8_t>& bytes, ZevrinImage& image, std::string& error);

// A bounded regular file read whole; error reads "PATH: why" when it cannot be.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Writes a temporary file beside path and renames it over path only when all went well.
bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
