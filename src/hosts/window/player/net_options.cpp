// The options of network play and match recordings.
#include "hosts/window/player/net_options.h"

#include "net/join_code.h"
#include "net/transport.h"

namespace {

// Called first with an empty word for the option itself, then once for each word after it; which
// field is still empty decides whether a word is the address or the code. Returns "" when the word
// is taken, else a complaint that starts with a space, to follow the option's name.
std::string TakeGuestWords(const std::string& word, PlayerOptions& options, bool watch) {
  if (word.empty()) {
    options.netGuest = true;
    options.netWatch = watch;
    // Naming the option again starts over, so the next word is an address once more.
    options.netAddress.clear();
    options.netCode.clear();
    return "";
  }
  if (options.netAddress.empty()) {
    // host and port serve only the check; the address is kept as it was typed.
    std::string host;
    uint16_t port = 0;
    if (!SplitNetAddress(word, host, port)) {
      return " takes ADDRESS or ADDRESS:PORT, the port from 1 to 65535 (not '" + word + "')";
    }
    options.netAddress = word;
    return "";
  }
  if (options.netCode.empty()) {
    options.netCode = word;
    return "";
  }
  return " takes ADDRESS[:PORT] and CODE only";
}

}  // namespace

std::string TakeHostWords(const std::string& word, PlayerOptions& options) {
  if (word.empty()) {
    options.netHost = true;
    // -1 stands for no port given yet, which is also how a second port is noticed below.
    options.netPort = -1;
    return "";
  }
  std::string host;
  uint16_t port = 0;
  // Port 0 lets the system choose a free port, which the host then tells.
  const bool any = word == "0";
  // A bare port is checked by the address parser behind a made-up host: "7000" is tried as
  // "host:7000". For "0" the parser is not called, so port keeps its 0.
  if (options.netPort != -1 || (!any && !SplitNetAddress("host:" + word, host, port))) {
    return " takes one PORT, a whole number from 0 to 65535 (not '" + word + "')";
  }
  options.netPort = port;
  return "";
}

std::string TakeJoinWords(const std::string& word, PlayerOptions& options) {
  return TakeGuestWords(word, options, false);
}

std::string TakeWatchWords(const std::string& word, PlayerOptions& options) {
  return TakeGuestWords(word, options, true);
}

std::string TakeRecordMatch(const std::string& value, PlayerOptions& options) {
  if (value.empty()) return " takes the name of a new file";
  options.recordMatch = value;
  return "";
}

std::string TakePlayMatch(const std::string& value, PlayerOptions& options) {
  if (value.empty()) return " takes the name of a recorded match";
  options.playMatch = value;
  return "";
}

// Judges the options as a whole, after the words are taken: a missing word or a clash between
// options cannot be seen from one word.
std::string CheckNetOptions(const PlayerOptions& options) {
  const char* guest = options.netWatch ? "--watch" : "--join";
  const bool joining = options.netGuest;
  const int modes =
      (options.netHost ? 1 : 0) + (joining ? 1 : 0) + (options.playMatch.empty() ? 0 : 1);
  if (modes > 1) return "--host, --join, --watch and --play-match go one at a time";
  if (joining) {
    std::string code;
    // The code is filled only after the address, so an empty code covers a missing address too.
    if (options.netCode.empty()) return std::string(guest) + " needs ADDRESS[:PORT] and CODE";
    // The code itself is not repeated: it is a secret, and the terminal may be seen by others.
    if (!NormalizeJoinCode(options.netCode, code)) {
      return std::string(guest) +
             "'s CODE is not a join code (the host shows it as four groups of four letters)";
    }
  }
  if (!options.recordMatch.empty() && (joining || !options.playMatch.empty())) {
    return "--record-match records the host's game, not a guest's or a recorded one";
  }
  return "";
}
