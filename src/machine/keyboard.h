// Keys as the game reads them: a non-blocking poll of a queue, in the PC's key strings.
#pragma once

#include <string>

// "" when no key is queued; one character for an ordinary key (Enter 13, Escape 27,
// Backspace 8); two for an extended key: character 0, then the scan-code character.
std::string PollKey();

// Polls until a key arrives, yielding the processor between polls (menus and pages).
std::string WaitForKey();

// Waits for a key and returns its first character, without echo.
char WaitKeyChar();

// Upper-cases "a".."z" and leaves every other character as it is.
std::string UpperCaseKey(std::string key);

// The key string of an extended key, from its scan-code character.
inline std::string ExtendedKey(char scanCode) {
  return std::string(1, '\0') + scanCode;
}

// The extended keys the game compares with.
inline const std::string upArrowKey = ExtendedKey('H');
inline const std::string downArrowKey = ExtendedKey('P');
inline const std::string enterKey = "\r";
inline const std::string escapeKey = "\x1b";
inline const std::string backspaceKey = "\b";
