// Where captures go and what they are called: the XDG pictures and music folders with
// their fallbacks, names by the date, and never a file written over or left behind.
#include "hosts/window/player/capture_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "support/scratch_folder.h"

namespace {

// Shared by the tests that look variables up. Each of them assigns the whole map before its first
// lookup, so entries left by a test that stopped early do no harm.
std::map<std::string, std::string> environment;

// Stands in for getenv, so the results don't depend on the machine's own variables. An unset name
// gives null while a set but empty one gives "", a difference the HOME cases rely on. The pointer
// belongs to the map's string and is good only until that entry is changed or removed.
const char* LookUp(const char* name) {
  const auto found = environment.find(name);
  return found == environment.end() ? nullptr : found->second.c_str();
}

// A scratch home folder, removed with everything in it.
struct ScratchHome {
  std::string path;
  ScratchHome() : path(MakeScratchFolder("bouncetron-captures")) {}
  // Also runs when a failed ASSERT returns from the test early.
  ~ScratchHome() { std::system(("rm -rf '" + path + "'").c_str()); }
  // Makes the folders on the way first, since ofstream creates none. The stream is a temporary, so
  // it is closed and the text written out before the method returns.
  void Write(const std::string& relative, const std::string& text) const {
    // The double quotes around the substitution keep dirname's answer one word even if the path
    // has spaces.
    std::system(("mkdir -p \"$(dirname '" + path + "/" + relative + "')\"").c_str());
    std::ofstream(path + "/" + relative) << text;
  }
};

// "/ABS" in the file's text or in a variable stands for the scratch home, whose path is not known
// until the case runs.
struct FolderCase {
  const char* name;
  std::string userDirs;  // the config home's user-dirs.dirs, "" for none
  // Added on top of the HOME and XDG_CONFIG_HOME that the loop sets for each case.
  std::map<std::string, std::string> environment;
  CaptureKind kind;
  std::string expected;  // under the home folder
};

TEST(CaptureFilesTest, FoldersFollowTheUserDirsThenTheEnvironmentThenTheHomeFolder) {
  const FolderCase cases[] = {
      {"nothing set: the pictures folder of home",
       "",
       {},
       CaptureKind::Pictures,
       "/Pictures/Bouncetron"},
      {"nothing set: the music folder of home", "", {}, CaptureKind::Music, "/Music/Bouncetron"},
      {"user-dirs.dirs",
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       {},
       CaptureKind::Pictures,
       "/Bilder/Bouncetron"},
      {"user-dirs.dirs with comments and another folder",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_MUSIC_DIR=\"$HOME/Musik\"\n",
       {},
       CaptureKind::Music,
       "/Musik/Bouncetron"},
      {"an absolute folder",
       "XDG_MUSIC_DIR=\"/ABS/sounds\"\n",
       {},
       CaptureKind::Music,
       "/sounds/Bouncetron"},
      {"a folder switched off (set to home)",
       "XDG_PICTURES_DIR=\"$HOME/\"\n",
       {},
       CaptureKind::Pictures,
       "/Pictures/Bouncetron"},
      {"the environment when the file does not name it",
       "XDG_MUSIC_DIR=\"$HOME/M\"\n",
       {{"XDG_PICTURES_DIR", "/ABS/env"}},
       CaptureKind::Pictures,
       "/env/Bouncetron"},
      {"the file before the environment",
       "XDG_PICTURES_DIR=\"$HOME/file\"\n",
       {{"XDG_PICTURES_DIR", "/ABS/env"}},
       CaptureKind::Pictures,
       "/file/Bouncetron"},
      {"a relative folder in the environment is not taken",
       "",
       {{"XDG_MUSIC_DIR", "music"}},
       CaptureKind::Music,
       "/Music/Bouncetron"},
  };
  for (const FolderCase& c : cases) {
    const ScratchHome home;
    // With no text, neither the file nor its config folder is made, so these cases also cover a
    // config home that does not exist.
    if (!c.userDirs.empty()) {
      std::string text = c.userDirs;
      // Each search starts from the beginning again, so the scratch path must not contain "/ABS"
      // itself or the loop would not end.
      for (size_t at; (at = text.find("/ABS")) != std::string::npos;)
        text.replace(at, 4, home.path);
      home.Write("config/user-dirs.dirs", text);
    }
    environment = {{"HOME", home.path}, {"XDG_CONFIG_HOME", home.path + "/config"}};
    // Taken by value because the case is const and the value may be rewritten below.
    for (auto [name, value] : c.environment) {
      // rfind from position 0 tests for a prefix: "/ABS/env" becomes the home path plus "/env",
      // while the relative "music" stays as it is and must be turned down.
      if (value.rfind("/ABS", 0) == 0) value = home.path + value.substr(4);
      environment[name] = value;
    }
    EXPECT_EQ(CaptureFolder(c.kind, LookUp), home.path + c.expected) << c.name;
  }
  environment = {{"HOME", "/home/ann"}};
  EXPECT_EQ(CaptureFolder(CaptureKind::Pictures, LookUp), "/home/ann/Pictures/Bouncetron")
      << "config home taken from HOME";
  environment.clear();
}

// A settings file that is no file: read, each would hold the main thread (a pipe nobody writes)
// or fill the memory (/dev/zero); a huge one is no settings file either.
TEST(CaptureFilesTest, AUserDirsFileThatIsNoSettingsFileIsNotReadAndSaidSo) {
  struct OddCase {
    const char* name;
    const char* made;  // shell command run in the config folder, making user-dirs.dirs
    const char* said;
  };
  // The huge file is 1 MiB of '#' before its last entry, sixteen times the 64 KiB limit.
  const OddCase cases[] = {
      {"a named pipe", "mkfifo user-dirs.dirs", "is a named pipe, not read"},
      {"a link to /dev/zero", "ln -s /dev/zero user-dirs.dirs", "is a device, not read"},
      {"a folder", "mkdir user-dirs.dirs", "is a directory, not read"},
      {"a huge file naming the folder at its end",
       "head -c 1048576 /dev/zero | tr '\\0' '#' >user-dirs.dirs && "
       "echo 'XDG_PICTURES_DIR=\"$HOME/huge\"' >>user-dirs.dirs",
       "is larger than 64 KiB, not read"},
  };
  for (const OddCase& c : cases) {
    const ScratchHome home;
    const std::string config = home.path + "/config";
    // The && chain gives 0 only if every command worked. Without this check a failed setup would
    // leave no file at all, which leads to the same fallback folder.
    ASSERT_EQ(std::system(("mkdir '" + config + "' && cd '" + config + "' && " + c.made).c_str()),
              0)
        << c.name;
    environment = {{"HOME", home.path}, {"XDG_CONFIG_HOME", config}};
    std::string note;
    EXPECT_EQ(CaptureFolder(CaptureKind::Pictures, LookUp, &note),
              home.path + "/Pictures/Bouncetron")
        << c.name;
    // The folder alone can't tell a refused file from a missing one, so the note has to name the
    // file and the reason.
    EXPECT_EQ(note, config + "/user-dirs.dirs " + c.said) << c.name;
  }
  environment.clear();
}

// Without a home folder every fallback would be the current folder, the game's data folder.
TEST(CaptureFilesTest, NoAbsoluteHomeMeansNoCaptureFolder) {
  struct HomeCase {
    const char* name;
    std::map<std::string, std::string> environment;
    const char* said;
  };
  const HomeCase cases[] = {
      {"unset", {{"XDG_PICTURES_DIR", "/tmp/pictures"}}, "HOME is not set"},
      {"empty", {{"HOME", ""}}, "HOME is empty"},
      {"relative", {{"HOME", "home/ann"}}, "HOME is home/ann, not an absolute path"},
  };
  for (const HomeCase& c : cases) {
    environment = c.environment;
    std::string note;
    // The question is for music, so the pictures folder set in the first case does not help.
    EXPECT_EQ(CaptureFolder(CaptureKind::Music, LookUp, &note), "") << c.name;
    EXPECT_EQ(note, std::string(c.said) + ", so there is no folder for captures") << c.name;
    CaptureFiles files;
    std::string error;
    // The empty answer is passed straight on: creation must fail rather than pick a place of its
    // own.
    EXPECT_FALSE(
        CreateCaptureFiles(CaptureFolder(CaptureKind::Music, LookUp), {}, {".wav"}, files, error))
        << c.name;
  }
  environment.clear();
}

// A fixed time makes the names predictable and lets two captures fall in the same second. tm
// counts years from 1900 and months from 0, so month 11 is December and the stamp reads
// 2026-12-24-120509.
std::tm Noon() {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 24;
  when.tm_hour = 12;
  when.tm_min = 5;
  when.tm_sec = 9;
  return when;
}

// Any failure of stat counts as absent, not just a missing file.
bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

TEST(CaptureFilesTest, NamesAreNewForEverySuffixAndNothingIsWrittenOver) {
  const ScratchHome home;
  const std::string folder = home.path + "/Pictures/Bouncetron";
  CaptureFiles files;
  std::string error;
  ASSERT_TRUE(CreateCaptureFiles(folder, Noon(), {".png", "-window.png"}, files, error)) << error;
  EXPECT_EQ(files.paths,
            (std::vector<std::string>{folder + "/bouncetron-2026-12-24-120509.png",
                                      folder + "/bouncetron-2026-12-24-120509-window.png"}));
  // The same second again, and a file of the next name there already for one suffix only.
  home.Write("Pictures/Bouncetron/bouncetron-2026-12-24-120509-2-window.png", "keep me");
  // The plain name is taken by the first call and "-2" by the window file just written, so both
  // files move on to "-3". One number serves all suffixes, which keeps the files of one capture
  // together.
  ASSERT_TRUE(CreateCaptureFiles(folder, Noon(), {".png", "-window.png"}, files, error)) << error;
  EXPECT_EQ(files.paths[0], folder + "/bouncetron-2026-12-24-120509-3.png");
  EXPECT_EQ(files.paths[1], folder + "/bouncetron-2026-12-24-120509-3-window.png");
  // The taken name's other file was made and then removed again; the one there is untouched.
  EXPECT_FALSE(Exists(folder + "/bouncetron-2026-12-24-120509-2.png"));
  // Reading the text back shows that the file was not emptied, which its mere presence would not.
  std::ifstream kept(folder + "/bouncetron-2026-12-24-120509-2-window.png");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "keep me");
}

TEST(CaptureFilesTest, AFolderThatCannotBeMadeGivesOneLineAndLeavesNothing) {
  const ScratchHome home;
  // A plain file now holds the name of the parent folder, so nothing can be created beneath it.
  home.Write("Pictures", "a file where the folder would be");
  CaptureFiles files;
  std::string error;
  EXPECT_FALSE(CreateCaptureFiles(home.path + "/Pictures/Bouncetron", Noon(), {".wav", ".vgm"},
                                  files, error));
  EXPECT_TRUE(files.paths.empty());
  // The message must name the path that was in the way and hold no line break, so that it can be
  // shown as one line.
  EXPECT_NE(error.find(home.path + "/Pictures"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST(CaptureFilesTest, PathsInTheHomeFolderAreShownShort) {
  environment = {{"HOME", "/home/ann"}};
  EXPECT_EQ(ShortPath("/home/ann/Music/Bouncetron/a.wav", LookUp), "~/Music/Bouncetron/a.wav");
  // "/home/anna" starts with the same characters as the home folder but is another one, so the
  // match has to end at a slash.
  EXPECT_EQ(ShortPath("/home/anna/a.wav", LookUp), "/home/anna/a.wav");
  environment.clear();
}

}  // namespace
