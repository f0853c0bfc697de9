// Telling a GL driver that draws on the processor from a GPU by its renderer's name.
#include "hosts/window/display/software_gl.h"

#include <cctype>

namespace {

// Mesa's three (a GPU's own name may carry "LLVM" too, for its shader compiler, so the pipes
// are named whole), Google's, Apple's and the one Windows falls back to.
constexpr std::string_view softwareRasterisers[] = {
    "llvmpipe",
    "softpipe",
    "software rasterizer",
    "swiftshader",
    "apple software renderer",
    "microsoft basic render driver",
};

bool ContainsIgnoringCase(std::string_view text, std::string_view lowerCaseWord) {
  if (lowerCaseWord.size() > text.size()) return false;
  for (size_t start = 0; start + lowerCaseWord.size() <= text.size(); ++start) {
    size_t i = 0;
    while (i < lowerCaseWord.size() &&
           std::tolower(static_cast<unsigned char>(text[start + i])) == lowerCaseWord[i]) {
      ++i;
    }
    if (i == lowerCaseWord.size()) return true;
  }
  return false;
}

}  // namespace

bool NamesSoftwareRasteriser(std::string_view glRenderer) {
  for (std::string_view name : softwareRasterisers) {
    if (ContainsIgnoringCase(glRenderer, name)) return true;
  }
  return false;
}
