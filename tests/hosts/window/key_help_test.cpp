// The F1 help's lines: every window key in them, nothing wider than the picture has room for.
#include "hosts/window/input/key_help.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KeyHelpTest, ListsEveryWindowKeyWithinTheWidth) {
  for (const int width : {88, 60, 40}) {
    const std::vector<std::string> lines = WindowKeyHelpLines(width);
    std::string all;
    for (const std::string& line : lines) {
      EXPECT_LE(static_cast<int>(line.size()), width) << "'" << line << "'";
      all += line + "\n";
    }
    for (const WindowKey& windowKey : windowKeys) {
      EXPECT_NE(all.find("\n" + WindowKeyShownAs(windowKey) + " "), std::string::npos)
          << windowKey.keysShown << " at " << width << " characters";
    }
    // A continued line starts under the text it continues, not under the keys.
    if (width <= 60) {
      EXPECT_NE(all.find("\n             "), std::string::npos) << width;
    }
  }
}

}  // namespace
