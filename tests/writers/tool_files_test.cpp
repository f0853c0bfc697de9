// Outputs of the tools replace their target whole or not at all, follow links to the file
// they lead to, keep its permissions, and leave nothing of their own behind.
#include "writers/tool_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "support/headless.h"

namespace {

namespace fs = std::filesystem;

// Writes outputs inside a scratch folder, then compares both file contents and the folder's list
// of names, so a leftover working file shows up as an extra entry. Contents gives an empty string
// for a file that cannot be opened.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> Listing() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename());
  return names;
}

TEST(ToolFiles, AnOutputThroughALinkReplacesTheFileItLeadsToAndKeepsItsPermissions) {
  ScratchFolder folder;
  // The temporary stream closes at the end of the statement, so the old bytes are on disk before
  // the output is written.
  std::ofstream("real.dat") << "old";
  chmod("real.dat", 0640);
  fs::create_symlink("real.dat", "link.dat");
  std::string error;
  ASSERT_TRUE(WriteOutputFile("link.dat", std::string("new"), error)) << error;
  // Replacing the link itself would also leave "new" to be read through it, so the link is checked
  // separately.
  EXPECT_TRUE(fs::is_symlink("link.dat"));
  EXPECT_EQ(Contents("real.dat"), "new");
  EXPECT_EQ(fs::status("real.dat").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Listing(), (std::set<std::string>{"real.dat", "link.dat"}));
}

TEST(ToolFiles, AnOutputGivenUpLeavesWhatWasThereAndNothingElse) {
  ScratchFolder folder;
  std::ofstream("old.dat") << "old";
  OutputFile file;
  std::string error;
  ASSERT_TRUE(OpenOutputFile(file, "old.dat", error)) << error;
  ASSERT_TRUE(WriteOutputBytes(file, "half of it", 10));
  // The two names are the untouched target and the unfinished output.
  EXPECT_EQ(Listing().size(), 2u) << "the output is written beside its target";
  DiscardOutputFile(file);
  EXPECT_EQ(Contents("old.dat"), "old");
  EXPECT_EQ(Listing(), (std::set<std::string>{"old.dat"}));
}

}  // namespace
