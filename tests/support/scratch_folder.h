// New scratch folders for the tests, made under TMPDIR (or /tmp without it), so that a run
// which points TMPDIR at a folder of its own finds there every file the tests made.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <string>

// A new, empty folder named PREFIX-XXXXXX; "" when none can be made.
inline std::string MakeScratchFolder(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}
