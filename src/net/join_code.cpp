/*
 * Draws random join codes with libsodium and brings typed ones into the same grouped form, so the
 * two can be compared as plain strings.
 */
#include "net/join_code.h"

#include <sodium.h>

#include <cstring>

namespace {
constexpr int letterCount = sizeof(joinCodeLetters) - 1;
constexpr int codeLetters = joinCodeGroups * joinCodeGroupLetters;

bool IsSeparator(char c) {
  return c == '-' || c == ' ' || c == '\t';
}
}  // namespace

std::string MakeJoinCode() {
  // A negative result alone means failure, since libsodium returns 1 when already initialised; the
  // caller then gets an empty string.
  if (sodium_init() < 0) return "";
  std::string code;
  for (int i = 0; i < codeLetters; ++i) {
    if (i > 0 && i % joinCodeGroupLetters == 0) code += '-';
    // uniform, so each letter carries its full log2(20) bits
    code += joinCodeLetters[randombytes_uniform(letterCount)];
  }
  return code;
}

bool NormalizeJoinCode(const std::string& typed, std::string& code) {
  std::string letters;
  for (char c : typed) {
    if (IsSeparator(c)) continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // strchr would also match the list's terminating zero, so a zero character is refused first.
    if (c == '\0' || std::strchr(joinCodeLetters, c) == nullptr) return false;
    letters += c;
    if (static_cast<int>(letters.size()) > codeLetters) return false;
  }
  if (static_cast<int>(letters.size()) != codeLetters) return false;
  // The caller's string is untouched until the whole input has passed.
  code.clear();
  for (int i = 0; i < codeLetters; ++i) {
    if (i > 0 && i % joinCodeGroupLetters == 0) code += '-';
    code += letters[i];
  }
  return true;
}
