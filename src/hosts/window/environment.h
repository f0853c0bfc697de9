// The process environment in the form the option and capture readers take, so that their
// tests can hand them a table of names instead.
#pragma once

#include <cstdlib>

inline const char* LookUpEnvironment(const char* name) {
  return std::getenv(name);
}
