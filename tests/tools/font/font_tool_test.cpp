// The glyph font tool and the text font embedder, run as the build runs them: compile,
// dump and preview, the block layout of the glyph file, and the errors of bad sources.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs the font executables as separate processes and judges each one by its exit status, its
// standard error and the files it leaves behind. The fixture gives every test its own folder,
// where sources are written, tools send their output and results are read back as raw bytes. Most
// checks rest on one layout: pixel (column, row) of code c lies at offset 81 * c - 82 + 9 * column
// + row of a 10368-byte file.
const std::string fontTool = BOUNCETRON_BINARY_DIR "/tools/font/bouncetron-font";
const std::string embedTool = BOUNCETRON_BINARY_DIR "/bouncetron-textfont-embed";
const std::string glyphSource = BOUNCETRON_SOURCE_DIR "/data/font/glyphs.txt";

// A status of -1 means that no normal exit was seen. The tests expect 0 for success, 1 for a
// failed job and 2 for bad arguments.
struct ToolRun {
  int status = -1;
  std::string errors;  // what the tool wrote to standard error
};

class FontToolTest : public ::testing::Test {
 protected:
  fs::path folder;

  void SetUp() override { folder = MakeScratchFolder("bouncetron-font-test"); }
  // Runs after a failed ASSERT as well, since that leaves just the test body, so a failing test
  // does not keep its files either.
  void TearDown() override { fs::remove_all(folder); }

  std::string PathOf(const std::string& name) const { return (folder / name).string(); }

  void WriteText(const std::string& name, const std::string& text) const {
    // Binary mode keeps line ends as given, which the carriage return case depends on. The stream
    // closes on return, so the whole text is on disk before a tool is started.
    std::ofstream out(PathOf(name), std::ios::binary);
    out << text;
  }
  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(PathOf(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  // A file that cannot be opened gives an empty vector and no error, so callers check the exit
  // status or the size before they trust a comparison.
  std::vector<uint8_t> ReadBytes(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
  }

  // Builds one shell command and waits for it to end. Both output files have fixed names and are
  // replaced by each run, so standard output must be read before the next call.
  ToolRun Run(const std::string& tool, const std::vector<std::string>& args) const {
    std::string command = "'" + tool + "'";
    // Single quotes keep spaces, backslashes and hash signs from the shell. An argument that
    // itself holds a single quote would end the quoting early and must not be passed.
    for (const std::string& arg : args) command += " '" + arg + "'";
    std::string errorsPath = PathOf("stderr.txt");
    command += " >'" + PathOf("stdout.txt") + "' 2>'" + errorsPath + "'";
    ToolRun run;
    int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so the code has to be unpacked before
    // it can be compared with 0, 1 or 2.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::vector<uint8_t> errors = ReadBytes(errorsPath);
    run.errors.assign(errors.begin(), errors.end());
    return run;
  }
};

// One glyph with the given pixels set, each as (column, row).
std::string OneGlyphSource(int code, const std::vector<std::pair<int, int>>& setPixels) {
  std::vector<std::string> rows(9, std::string(9, '.'));
  // Stored row first, as the text format reads, although the compiled file runs column by column.
  // Both numbers must be 0 to 8, because nothing checks them here.
  for (auto [column, row] : setPixels) rows[row][column] = '#';
  std::string text = "size 9x9\nglyph " + std::to_string(code) + " test\n";
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

TEST_F(FontToolTest, BuiltGlyphFileHasTheExactSize) {
  // 10368 is 128 * 81, yet codes 1 to 129 touch the file: the block of code 1 starts at -1, one
  // byte before it, and that of code 129 at 10367, its last byte.
  EXPECT_EQ(fs::file_size(BOUNCETRON_DATA_DIR "/basefont.dat"), 10368u);
}

TEST_F(FontToolTest, CompileOfTheDumpGivesTheSameBytes) {
  ASSERT_EQ(Run(fontTool, {"compile", glyphSource, "-o", PathOf("first.dat")}).status, 0);
  ASSERT_EQ(Run(fontTool, {"dump", PathOf("first.dat"), "-o", PathOf("dump.txt")}).status, 0);
  ASSERT_EQ(Run(fontTool, {"compile", PathOf("dump.txt"), "-o", PathOf("second.dat")}).status, 0);
  std::vector<uint8_t> first = ReadBytes(PathOf("first.dat"));
  // Without the size check two unreadable files would both come back empty and count as equal.
  EXPECT_EQ(first.size(), 10368u);
  EXPECT_EQ(first, ReadBytes(PathOf("second.dat")));
}

// Every byte of the file set at random, the first (code 1) and the last (code 129) included:
// dump and compile must put each one back where it came from.
TEST_F(FontToolTest, EveryByteOfAFileSurvivesTheRoundTrip) {
  std::vector<uint8_t> bytes(10368);
  // The fixed seed makes each run use the same bytes, so a failure can be repeated.
  uint32_t state = 12345;
  for (uint8_t& byte : bytes) {
    state = state * 1103515245u + 12345u;
    // Takes bit 16 because the lowest bit of this generator merely alternates between 0 and 1. The
    // result is 0 or 1, the values that the tests expect of a compiled pixel.
    byte = (state >> 16) & 1;
  }
  // The two end bytes are forced on, since a random 0 there would hide a tool that drops them.
  bytes.front() = 1;
  bytes.back() = 1;
  WriteBytes("random.dat", bytes);
  ASSERT_EQ(Run(fontTool, {"dump", PathOf("random.dat"), "-o", PathOf("dump.txt")}).status, 0);
  ToolRun compile = Run(fontTool, {"compile", PathOf("dump.txt"), "-o", PathOf("again.dat")});
  ASSERT_EQ(compile.status, 0) << compile.errors;
  EXPECT_EQ(ReadBytes(PathOf("again.dat")), bytes);
  EXPECT_EQ(compile.errors, "") << "nothing in a dump can be lost";
}

TEST_F(FontToolTest, GlyphBlocksLieWhereTheGameReadsThem) {
  struct Case {
    int code;
    int blockStart;
  };
  // Each start is 81 * code - 82: for code 65 that is 5265 - 82 = 5183. Codes 24 and 25 are
  // neighbours, 81 bytes apart.
  const Case cases[] = {{24, 1862}, {25, 1943}, {32, 2510}, {65, 5183}, {128, 10286}};
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    // Top-left, the pixel below it, the pixel right of it and the bottom-right corner show
    // that the block runs column by column, each column top to bottom.
    WriteText("one.txt", OneGlyphSource(c.code, {{0, 0}, {0, 1}, {1, 0}, {8, 8}}));
    ASSERT_EQ(Run(fontTool, {"compile", PathOf("one.txt"), "-o", PathOf("one.dat")}).status, 0);
    std::vector<uint8_t> bytes = ReadBytes(PathOf("one.dat"));
    ASSERT_EQ(bytes.size(), 10368u);
    std::vector<int> setOffsets;
    // Collects every byte that is set, in rising order, so a stray pixel anywhere in the file
    // fails the comparison too.
    for (int offset = 0; offset < 10368; ++offset) {
      if (bytes[offset] != 0) setOffsets.push_back(offset);
    }
    int start = c.blockStart;
    // With 9 * column + row, pixel (0, 1) is at +1, (1, 0) at +9 and (8, 8) at 72 + 8 = +80. A
    // row-by-row layout would give the same four offsets for these symmetric pixels only if
    // columns and rows were swapped throughout.
    EXPECT_EQ(setOffsets, (std::vector<int>{start, start + 1, start + 9, start + 80}));
  }
}

TEST_F(FontToolTest, PixelsOutsideTheFileAreLostWithAWarning) {
  // Code 129 keeps only its top-left pixel, as the last byte of the file.
  WriteText("high.txt", OneGlyphSource(129, {{0, 0}, {0, 1}}));
  ToolRun high = Run(fontTool, {"compile", PathOf("high.txt"), "-o", PathOf("high.dat")});
  // Losing pixels is a warning, not an error: the tool still exits with 0 and writes the file. The
  // second pixel of code 129 would fall on offset 10368, one past the end.
  ASSERT_EQ(high.status, 0);
  std::vector<uint8_t> bytes = ReadBytes(PathOf("high.dat"));
  ASSERT_EQ(bytes.size(), 10368u);
  EXPECT_EQ(bytes.back(), 1);
  EXPECT_NE(high.errors.find("warning"), std::string::npos) << high.errors;
  EXPECT_NE(high.errors.find("glyph 129"), std::string::npos) << high.errors;

  // Code 1 loses its top-left pixel; the pixel below it is the first byte of the file.
  WriteText("low.txt", OneGlyphSource(1, {{0, 0}, {0, 1}}));
  ToolRun low = Run(fontTool, {"compile", PathOf("low.txt"), "-o", PathOf("low.dat")});
  ASSERT_EQ(low.status, 0);
  bytes = ReadBytes(PathOf("low.dat"));
  ASSERT_EQ(bytes.size(), 10368u);
  EXPECT_EQ(bytes.front(), 1);
  // Exactly one byte may be set, so the pixel at offset -1 must be dropped and not land elsewhere.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 1), 1);
  // The space after the 1 keeps this from matching a warning about glyph 10 or glyph 129.
  EXPECT_NE(low.errors.find("glyph 1 "), std::string::npos) << low.errors;

  // A pixel that lands inside the file gives no warning.
  WriteText("fine.txt", OneGlyphSource(1, {{0, 1}}));
  EXPECT_EQ(Run(fontTool, {"compile", PathOf("fine.txt"), "-o", PathOf("fine.dat")}).errors, "");
}

// The same hash-sign glyph written in the ways the format allows must give the same bytes.
TEST_F(FontToolTest, EverySpellingOfAGlyphGivesTheSameFile) {
  // The last row starts with a hash sign, so inside a glyph the first nine characters must be read
  // as pixels, even though a hash sign elsewhere can open a comment.
  const std::string rows[] = {"..#.#....", ".#####...", "..#.#....", ".#####...", "..#.#....",
                              ".........", ".........", ".........", "#########"};
  auto spell = [&](const std::string& glyphLine, const std::string& lineEnd,
                   const std::string& rowIndent, const std::string& rowComment) {
    std::string text = "# the hash sign" + lineEnd + "size 9x9   # the glyph size" + lineEnd +
                       lineEnd + glyphLine + lineEnd;
    for (const std::string& row : rows) text += rowIndent + row + rowComment + lineEnd;
    return text;
  };
  struct Case {
    const char* what;
    std::string source;
  };
  // The leading zero of 035 must not make the number octal, which would be code 29. The hash sign
  // right after the code is a label there.
  const Case cases[] = {
      {"plain", spell("glyph 35 #", "\n", "", "")},
      {"carriage returns", spell("glyph 35 #", "\r\n", "", "")},
      {"indented rows with comments", spell("glyph 35 #", "\n", "\t", "  # row")},
      {"a word label and a comment", spell("glyph 35 hash # sign", "\n", "", "")},
      {"no label", spell("glyph 035", "\n", "", "")},
      // Blank lines of a form feed alone, and both as word separators and row indents.
      {"vertical tabs and form feeds", "\v\n" + spell("glyph\v35\f#", "\f\n", "\v", "\f# row")},
  };
  std::vector<uint8_t> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText("hash.txt", c.source);
    ToolRun run = Run(fontTool, {"compile", PathOf("hash.txt"), "-o", PathOf("hash.dat")});
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<uint8_t> bytes = ReadBytes(PathOf("hash.dat"));
    // The first case becomes the reference for the others and is compared with itself, so the
    // checks after the loop are what pin its content.
    if (expected.empty()) expected = bytes;
    EXPECT_EQ(bytes, expected);
  }
  // Column 0 of the last row: offset 8 of the block of code 35.
  EXPECT_EQ(expected.at(81 * 35 - 82 + 8), 1);
  // The sign has 2 + 5 + 2 + 5 + 2 = 16 pixels in its upper rows, and the full bottom row adds 9.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), 1), 16 + 9);
}

TEST_F(FontToolTest, BadSourcesNameTheLineAndWriteNothing) {
  const std::string row = ".........\n";
  std::string nineRows;
  for (int i = 0; i < 9; ++i) nineRows += row;
  struct Case {
    const char* what;
    std::string source;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"wrong width", "size 9x9\nglyph 65 A\n" + row + "........\n" + row, 4, "wrong width"},
      {"unknown code", "size 9x9\n# no place in the file\nglyph 130 x\n" + nineRows, 3,
       "unknown code '130'"},
      {"code that is no number", "size 9x9\nglyph A A\n" + nineRows, 2, "unknown code 'A'"},
      {"duplicate code", "size 9x9\nglyph 65 A\n" + nineRows + "\nglyph 65 A\n" + nineRows, 13,
       "duplicate code 65: already given at line 2"},
      {"too few rows", "size 9x9\nglyph 65 A\n" + row + row + "glyph 66 B\n" + nineRows, 5,
       "has only 2 of its 9 rows"},
      {"too few rows at the end", "size 9x9\nglyph 65 A\n" + row, 3, "has only 1 of its 9 rows"},
      {"too many rows", "size 9x9\nglyph 65 A\n" + nineRows + ".#.......\n", 12,
       "has more than 9 rows"},
      {"bad character", "size 9x9\nglyph 65 A\n....o....\n", 3, "bad character 'o' in column 5"},
      {"missing size", "# glyphs only\nglyph 65 A\n" + nineRows, 2, "missing size"},
      {"empty source", "", 1, "missing size"},
      {"byte-order mark", "\xEF\xBB\xBFsize 9x9\nglyph 65 A\n" + nineRows, 1,
       "the file starts with a UTF-8 byte-order mark"},
      {"size of another font", "size 8x8\n", 0, "must be 'size 9x9'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText("bad.txt", c.source);
    ToolRun run = Run(fontTool, {"compile", PathOf("bad.txt"), "-o", PathOf("bad.dat")});
    EXPECT_EQ(run.status, 1);
    std::string where = PathOf("bad.txt") + ":" + (c.line > 0 ? std::to_string(c.line) + ":" : "");
    EXPECT_NE(run.errors.find(where), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(PathOf("bad.dat")));
    // The folder is shared by all cases and none may succeed, so output left by an earlier case
    // would show up here as well.
    EXPECT_FALSE(fs::exists(PathOf("bad.dat.part")));
  }
}

TEST_F(FontToolTest, BadArgumentsExitWithStatusTwo) {
  // Each list is refused for its form: no command, an unknown command, a missing output or input,
  // a scale of zero, an unknown option. The status must be 2, even where a named file does not
  // exist.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"draw", glyphSource},
      {"compile", glyphSource},
      {"compile", "-o", PathOf("x.dat")},
      {"preview", PathOf("x.dat")},
      {"preview", glyphSource, "-o", PathOf("x.png"), "--scale", "0"},
      {"compile", glyphSource, "-o", PathOf("x.dat"), "--fast"},
  };
  for (const std::vector<std::string>& args : cases) {
    ToolRun run = Run(fontTool, args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(run.errors.find("usage:"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(PathOf("x.dat")));
  // The tool and each of its commands answer --help with the usage, as a question, not a fault.
  const std::vector<std::vector<std::string>> helps = {
      {"--help"}, {"compile", "--help"}, {"dump", "--help"}, {"preview", "-h"}};
  for (const std::vector<std::string>& args : helps) {
    ToolRun help = Run(fontTool, args);
    EXPECT_EQ(help.status, 0) << ::testing::PrintToString(args);
    EXPECT_EQ(help.errors, "") << ::testing::PrintToString(args);
    const std::vector<uint8_t> shown = ReadBytes(PathOf("stdout.txt"));
    // Searching backwards from position 0 can match at the very start alone, so the usage must be
    // the first thing printed.
    EXPECT_EQ(std::string(shown.begin(), shown.end()).rfind("usage: bouncetron-font", 0), 0u)
        << ::testing::PrintToString(args);
  }
}

// Width and height from the PNG header, big-endian at bytes 16 and 20.
std::pair<uint32_t, uint32_t> PngSize(const std::vector<uint8_t>& png) {
  auto word = [&](size_t at) {
    // Each byte is widened to unsigned before the shift, as a byte of 0x80 or more shifted by 24
    // would not fit a signed int. The bytes 00 00 0A 28 give 10 * 256 + 40 = 2600.
    return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
           uint32_t(png[at + 3]);
  };
  return {word(16), word(20)};
}

// The gaps also run along the outer edges: 4 * 320 + 5 * 4 = 1300 wide and 3 * 200 + 4 * 4 = 616
// high, before doubling.
TEST_F(FontToolTest, PreviewTilesEveryScreenIntoOnePng) {
  ToolRun run = Run(fontTool, {"preview", BOUNCETRON_DATA_DIR "/basefont.dat", "-o",
                               PathOf("sheet.png"), "--scale", "2"});
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<uint8_t> png = ReadBytes(PathOf("sheet.png"));
  // PngSize reads up to byte 23 without a check of its own, so this must stop the test first.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  // Twelve screens of 320 x 200, four across and three down with 4-pixel gaps, all doubled.
  EXPECT_EQ(PngSize(png), (std::pair<uint32_t, uint32_t>{2 * 1300, 2 * 616}));
}

TEST_F(FontToolTest, PreviewOfAMissingFontWritesNothing) {
  ToolRun run = Run(fontTool, {"preview", PathOf("absent.dat"), "-o", PathOf("sheet.png")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("absent.dat"), std::string::npos);
  EXPECT_FALSE(fs::exists(PathOf("sheet.png")));
}

TEST_F(FontToolTest, TextFontEmbedsRowsWithBitSevenLeftmost) {
  // The label of code 92 is a single backslash. At the end of a C++ line comment it would join the
  // next line to the comment and swallow the entry of code 93.
  std::string source = "size 8x8\nglyph 92 \\\n";
  const char* backslashRows[] = {"#.......", ".#......", "..#.....", "...#....",
                                 "....#...", ".....#..", "......#.", ".......#"};
  for (const char* row : backslashRows) source += std::string(row) + "\n";
  source += "glyph 93 ]\n";
  for (int i = 0; i < 8; ++i) source += "......##\n";
  WriteText("text.txt", source);
  ASSERT_EQ(Run(embedTool, {PathOf("text.txt"), "-o", PathOf("text.cpp")}).status, 0);
  std::vector<uint8_t> bytes = ReadBytes(PathOf("text.cpp"));
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  std::vector<std::string> tableRows;
  for (std::string line; std::getline(lines, line);) {
    // Table entries are recognised by their indent and opening brace, so a change in the layout of
    // the generated source must be matched here.
    if (line.rfind("    {", 0) == 0) tableRows.push_back(line);
  }
  // Two glyphs are given, but the table still has an entry for each of the 256 codes, which lets
  // the code serve as the index.
  ASSERT_EQ(tableRows.size(), 256u);
  // The first 53 characters hold the indent, eight values and the closing brace with its comma;
  // what follows is left out of the comparison. The leftmost pixel is bit 7, so the top row gives
  // 0x80.
  EXPECT_EQ(tableRows[92].substr(0, 53), "    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},");
  // No comment may run on into the next row of the table.
  EXPECT_NE(tableRows[92].back(), '\\') << tableRows[92];
  EXPECT_EQ(tableRows[93].substr(0, 53), "    {0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03},");
}

TEST_F(FontToolTest, TextFontEmbedderRejectsAGlyphFontSource) {
  ToolRun run = Run(embedTool, {glyphSource, "-o", PathOf("text.cpp")});
  EXPECT_EQ(run.status, 1);
  // The glyph source is 9x9, and the embedder has to name the size it takes instead of cutting the
  // rows down.
  EXPECT_NE(run.errors.find("size 8x8"), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists(PathOf("text.cpp")));
}

}  // namespace
