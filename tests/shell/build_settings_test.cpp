// The fixed texts chosen at build time: each shows whole where the game draws it, the first
// credit line leads into the second, and the addresses point at no one's real site.
#include "build_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The host part of scheme://host/path.
std::string HostOf(const std::string& address) {
  const size_t start = address.find("://");
  if (start == std::string::npos) return "";
  const size_t end = address.find_first_of(":/", start + 3);
  return address.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(BuildSettings, FixedTextsFitOnTheScreenWhereTheyAreDrawn) {
  struct Case {
    const char* name;
    std::string text;
    int x;  // where the title screen or the reading page starts the text, at x step 1
  };
  const Case cases[] = {
      {"creditLine1", creditLine1, 55},
      {"creditLine2", creditLine2, 25},
      {"makersWebAddress", makersWebAddress, 10},
      {"makersFtpAddress", makersFtpAddress, 20},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.text.empty()) << c.name;
    // Nine columns a glyph: the last one must still be column 319 or less.
    EXPECT_LE(c.x + 9 * static_cast<int>(c.text.size()), 320) << c.name << " \"" << c.text << '"';
  }
}

TEST(BuildSettings, CreditsReadAsOneSentenceAndTheAddressesAreExamples) {
  const std::string first = creditLine1;
  ASSERT_GE(first.size(), 2u);
  EXPECT_EQ(first.substr(first.size() - 2), "by");
  const struct {
    std::string address, scheme;
  } addresses[] = {{makersWebAddress, "http"}, {makersFtpAddress, "ftp"}};
  for (const auto& a : addresses) {
    EXPECT_EQ(a.address.rfind(a.scheme, 0), 0u) << a.address;
    // Domains reserved for examples, so the page sends no one to a stranger's site.
    const std::string host = HostOf(a.address);
    bool reserved = EndsWith(host, ".example");
    for (const char* domain : {"example.com", "example.net", "example.org"}) {
      reserved = reserved || host == domain || EndsWith(host, std::string(".") + domain);
    }
    EXPECT_TRUE(reserved) << a.address;
  }
}

}  // namespace
