// Reads and writes the font source text. Kept free of the game library (the file handling
// it shares is not of the game): the build runs it to compile the 8 x 8 text font into the
// game before that library exists.
#include "font_source.h"

#include <sstream>
#include <vector>

#include "writers/tool_files.h"

namespace {

// What separates words and is trimmed from lines; the trimming and the word splitting both
// go by it, so a trimmed line that is not empty always has a first word.
constexpr const char* blanks = " \t\r\n\v\f";

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t start = text.find_first_not_of(blanks);
  while (start != std::string::npos) {
    // In the last word no blank follows and end is npos. The length is then larger than what is
    // left, and substr stops at the end of the text.
    const size_t end = text.find_first_of(blanks, start);
    words.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? end : text.find_first_not_of(blanks, end);
  }
  return words;
}

bool IsRowCharacter(char c) {
  return c == '#' || c == '.';
}

// A line of nothing but '#' and '.' with at least one '.' can only be a glyph row; lines
// of '#' alone read as comments, except right after a glyph's last row (see below).
bool LooksLikeRow(const std::string& trimmed) {
  if (trimmed.empty() || trimmed.find('.') == std::string::npos) return false;
  for (char c : trimmed) {
    if (!IsRowCharacter(c)) return false;
  }
  return true;
}

bool AllHashes(const std::string& trimmed) {
  return !trimmed.empty() && trimmed.find_first_not_of('#') == std::string::npos;
}

std::string Describe(int code, const FontSourceGlyph& glyph) {
  std::string text = "glyph " + std::to_string(code);
  if (!glyph.label.empty()) text += " (" + glyph.label + ")";
  return text;
}

std::string CharacterName(char c) {
  if (c == ' ') return "' ' (a space)";
  if (c == '\t') return "a tab";
  // A plain char may be signed, so bytes from 128 up would compare as negative without the cast. A
  // UTF-8 letter in a row is therefore reported by the number of its first byte.
  if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) {
    return "byte " + std::to_string(static_cast<unsigned char>(c));
  }
  return std::string("'") + c + "'";
}

// Words after a statement's own words must be a comment.
bool RestIsComment(const std::vector<std::string>& words, size_t from) {
  // SplitWords never yields an empty word, so the first character can be read without a check.
  return from >= words.size() || words[from][0] == '#';
}

// Three digits at most keep the value within 999, so it cannot overflow. Leading zeros are
// accepted ('065' is 65), and the range is left to ReadGlyph. After a failure code may hold part
// of the number.
bool ParseCode(const std::string& word, int& code) {
  if (word.empty() || word.size() > 3) return false;
  code = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    code = code * 10 + (c - '0');
  }
  return true;
}

// Carries the parse from line to line. A size statement settles the dimensions, a glyph statement
// opens a glyph, and the next non-blank lines are its rows until the height is reached. After that
// code still names the finished glyph, so that a surplus row can be reported against it. The first
// Fail sets the error and its false return ends the parse. The references must outlive the state.
struct ParseState {
  const std::string& fileName;
  FontSource& font;
  std::string& error;
  bool sizeSeen = false;
  int code = -1;  // glyph whose rows are being read, or -1
  int rowsRead = 0;
  bool justEndedGlyph = false;  // the previous non-blank line was a glyph's last row

  bool Fail(int line, const std::string& what) {
    error = fileName + ":" + std::to_string(line) + ": " + what;
    return false;
  }
  // A glyph is only opened once the size is known, so the height compared here is the one the
  // source gave.
  bool ReadingRows() const { return code >= 0 && rowsRead < font.glyphHeight; }
  std::string SizeText() const {
    return std::string(font.glyphWidth == 8 ? "an " : "a ") + std::to_string(font.glyphWidth) +
           "x" + std::to_string(font.glyphHeight);
  }
  std::string MissingRows() const {
    return Describe(code, font.glyphs[code]) + " has only " + std::to_string(rowsRead) +
           " of its " + std::to_string(font.glyphHeight) + " rows";
  }

  // Takes each non-blank line as a row while the glyph is incomplete. A comment may follow a row
  // but cannot have its own line between rows: '# note' is read as the row '#', and the blank in
  // column 2 is reported.
  bool ReadRow(int line, const std::string& trimmed) {
    std::vector<std::string> words = SplitWords(trimmed);
    if (words.empty()) return true;
    // A new statement here means that rows are missing, which says more than calling its first
    // letter a bad character.
    if (words[0] == "glyph" || words[0] == "size") return Fail(line, MissingRows());
    const std::string& row = words[0];
    for (size_t column = 0; column < row.size(); ++column) {
      if (!IsRowCharacter(row[column])) {
        return Fail(line, "bad character " + CharacterName(row[column]) + " in column " +
                              std::to_string(column + 1) + " of a row of " +
                              Describe(code, font.glyphs[code]) + " (only '#' and '.')");
      }
    }
    // Whatever follows the row must begin with '#'. For '####. ....' the second word does not, so
    // the blank in column 6 is reported, which is the likely slip inside a row.
    if (row.size() < trimmed.size() && !RestIsComment(words, 1)) {
      size_t gap = row.size();
      return Fail(line, "bad character " + CharacterName(trimmed[gap]) + " in column " +
                            std::to_string(gap + 1) + " of a row of " +
                            Describe(code, font.glyphs[code]) + " (only '#' and '.')");
    }
    // The width is checked after the characters, so a stray letter is named for what it is. It
    // must also come before the copy below, which indexes the row up to glyphWidth.
    if (static_cast<int>(row.size()) != font.glyphWidth) {
      return Fail(line, "wrong width: row " + std::to_string(rowsRead + 1) + " of " +
                            Describe(code, font.glyphs[code]) + " has " +
                            std::to_string(row.size()) + " characters, rows of " + SizeText() +
                            " font have " + std::to_string(font.glyphWidth));
    }
    for (int column = 0; column < font.glyphWidth; ++column) {
      font.glyphs[code].pixels[rowsRead][column] = row[column] == '#';
    }
    ++rowsRead;
    justEndedGlyph = rowsRead == font.glyphHeight;
    return true;
  }

  bool ReadSize(int line, const std::vector<std::string>& words) {
    // A second size is refused even if it is the same, since glyphs already read were measured by
    // the first.
    if (sizeSeen) return Fail(line, "the size is given twice");
    if (words.size() < 2 || !RestIsComment(words, 2)) {
      return Fail(line, "the size statement reads 'size 9x9' or 'size 8x8'");
    }
    if (words[1] == "9x9") {
      font.glyphWidth = font.glyphHeight = 9;
    } else if (words[1] == "8x8") {
      font.glyphWidth = font.glyphHeight = 8;
    } else {
      return Fail(line, "unknown size '" + words[1] + "': only 9x9 and 8x8");
    }
    sizeSeen = true;
    return true;
  }

  bool ReadGlyph(int line, const std::vector<std::string>& words) {
    if (!sizeSeen)
      return Fail(line, "missing size: the first statement must be 'size 9x9' or 'size 8x8'");
    if (words.size() < 2) return Fail(line, "a glyph statement needs a code: 'glyph 65 A'");
    int first = FirstFontSourceCode(font.glyphWidth);
    int last = LastFontSourceCode(font.glyphWidth);
    int newCode = 0;
    // The range depends on the font: 1 to 129 for 9x9 and 0 to 255 for 8x8. It must be checked
    // before newCode is used as an index.
    if (!ParseCode(words[1], newCode) || newCode < first || newCode > last) {
      return Fail(line, "unknown code '" + words[1] + "': " + SizeText() + " font has codes " +
                            std::to_string(first) + " to " + std::to_string(last));
    }
    FontSourceGlyph& glyph = font.glyphs[newCode];
    if (glyph.given) {
      return Fail(line, "duplicate code " + std::to_string(newCode) + ": already given at line " +
                            std::to_string(glyph.line));
    }
    // The third word is the label even when it begins with '#', so 'glyph 35 #' labels the number
    // sign. A comment can only start at the fourth word: 'glyph 65 # note' is refused because of
    // 'note'.
    if (!RestIsComment(words, 3)) {
      return Fail(line, "unexpected '" + words[3] + "' after the label of glyph " +
                            std::to_string(newCode) + " (one word labels)");
    }
    glyph.given = true;
    // The line is kept so that a later duplicate can point back to this statement.
    glyph.line = line;
    glyph.label = words.size() > 2 ? words[2] : "";
    // Setting the code and clearing the row count makes ReadingRows true, so the next non-blank
    // line goes to ReadRow.
    code = newCode;
    rowsRead = 0;
    return true;
  }

  bool ReadLine(int line, const std::string& trimmed) {
    // A blank line leaves justEndedGlyph as it is, so '#########' after a 9x9 glyph and an empty
    // line still counts as a surplus row.
    if (trimmed.empty()) return true;
    // Rows come before the comment test below, because a row may begin with '#' or consist of
    // nothing else.
    if (ReadingRows()) return ReadRow(line, trimmed);
    bool extraRow = LooksLikeRow(trimmed) || (justEndedGlyph && AllHashes(trimmed) &&
                                              static_cast<int>(trimmed.size()) == font.glyphWidth);
    if (extraRow) {
      if (justEndedGlyph) {
        return Fail(line, "wrong row count: " + Describe(code, font.glyphs[code]) +
                              " has more than " + std::to_string(font.glyphHeight) + " rows");
      }
      return Fail(line, "a glyph row outside any glyph (rows follow a 'glyph CODE LABEL' line)");
    }
    // From here on a line of '#' alone is an ordinary comment again, until another glyph is
    // finished.
    justEndedGlyph = false;
    if (trimmed[0] == '#') return true;
    std::vector<std::string> words = SplitWords(trimmed);
    if (words.empty()) return true;
    if (words[0] == "size") return ReadSize(line, words);
    if (words[0] == "glyph") return ReadGlyph(line, words);
    if (!sizeSeen)
      return Fail(line, "missing size: the first statement must be 'size 9x9' or 'size 8x8'");
    return Fail(line, "unknown statement '" + words[0] + "' (only 'size' and 'glyph')");
  }
};

}  // namespace

int FirstFontSourceCode(int glyphWidth) {
  return glyphWidth == 9 ? 1 : 0;
}
int LastFontSourceCode(int glyphWidth) {
  return glyphWidth == 9 ? 129 : 255;
}

bool ParseFontSource(const std::string& text, const std::string& fileName, FontSource& font,
                     std::string& error) {
  // Results of an earlier parse are dropped. When the parse fails, font keeps whatever was read up
  // to the error.
  font = FontSource{};
  ParseState state{fileName, font, error};
  // An editor's byte-order mark would make the first statement unreadable, and the message
  // about it baffling.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
    return state.Fail(1,
                      "the file starts with a UTF-8 byte-order mark (bytes EF BB BF): save it "
                      "as plain text without one");
  }
  std::istringstream lines(text);
  std::string lineText;
  int line = 0;
  while (std::getline(lines, lineText)) {
    ++line;
    if (!state.ReadLine(line, Trim(lineText))) return false;
  }
  // The text may end in the middle of a glyph, which no later line is there to reveal.
  if (state.ReadingRows()) return state.Fail(line, "wrong row count: " + state.MissingRows());
  if (!state.sizeSeen) {
    return state.Fail(line == 0 ? 1 : line,
                      "missing size: the first statement must be 'size 9x9' or 'size 8x8'");
  }
  return true;
}

bool ReadFontSourceFile(const std::string& path, FontSource& font, std::string& error) {
  std::string text;
  if (!ReadInputFile(path, text, error)) return false;
  return ParseFontSource(text, path, font, error);
}

// The labels are single words, as ReadGlyph demands. A space would vanish when the line is split,
// hence 'space' for 32, and codes outside printable ASCII get a form such as 'code-200'.
std::string DefaultGlyphLabel(int code) {
  switch (code) {
    case 24:
      return "up-arrow";
    case 25:
      return "down-arrow";
    case 26:
      return "right-arrow";
    case 27:
      return "left-arrow";
    case 32:
      return "space";
    case 127:
      return "delete";
    default:
      break;
  }
  if (code > 32 && code < 127) return std::string(1, static_cast<char>(code));
  return "code-" + std::to_string(code);
}

// Writes text that ParseFontSource can read back. The header comment must be a single line,
// because only its start gets a '#'.
std::string FormatFontSource(const FontSource& font, const std::string& headerComment) {
  std::ostringstream out;
  if (!headerComment.empty()) out << "# " << headerComment << "\n";
  out << "size " << font.glyphWidth << "x" << font.glyphHeight << "\n";
  // Glyphs come out in the order of their codes, whatever order the source had, and codes that
  // were not given are left out.
  for (int code = 0; code < fontSourceCodes; ++code) {
    const FontSourceGlyph& glyph = font.glyphs[code];
    if (!glyph.given) continue;
    out << "\nglyph " << code << " "
        << (glyph.label.empty() ? DefaultGlyphLabel(code) : glyph.label) << "\n";
    for (int row = 0; row < font.glyphHeight; ++row) {
      for (int column = 0; column < font.glyphWidth; ++column) {
        out << (glyph.pixels[row][column] ? '#' : '.');
      }
      out << "\n";
    }
  }
  return out.str();
}
