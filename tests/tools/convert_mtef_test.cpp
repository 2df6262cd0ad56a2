#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "convert/mtef/mtefmarks.h"
#include "tests/mtef_text.h"
#include "tests/read_all.h"
#include "tests/test_paths.h"
#include "tool_runner.h"

namespace {

struct Result {
  int rc;
  std::string out;  // standard output and standard error
};

Result RunTool(const std::string& args) {
  Result r{-1, ""};
  FILE* p = popen((std::string(QVTOOL) + " " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string Write(const std::string& name, const std::string& bytes) {
  std::string path = std::string(QV_TEST_OUT) + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

}  // namespace

TEST(QvtoolConvertMtef, ConvertsOrSaysWhereItFailed) {
  // An MTEF 5 line holding the variable "x", then a symbol the tables lack.
  static const char kEquation[] = "\x05\x01\x00\x06\x09KEY\x00\x00\x01\x00\x02\x00\x83x\x00\x02\x04\x84\x00\x00\x01\x00\x00";
  const std::string ok(kEquation, sizeof kEquation - 1);
  Result r = RunTool("convert --from mtef --raw " + Write("mtef_ok.bin", ok));
  EXPECT_EQ(r.rc, 0) << r.out;
  EXPECT_NE(r.out.find("\\CONTENT\n{\n\\B{\\C[,,,,,,12,4,0,](x)}\n}"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("The Equation was not converted : Symbol at font position 1\n"), std::string::npos) << r.out;

  const std::string bad = Write("mtef_bad.bin", "abc");
  r = RunTool("convert --from mtef " + bad);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "error 13: The data holds only the bytes 61 62 63, too few for MTEF from " + bad + "\n" +
                   "qvtool convert: no equation could be read from " + bad + "\n");
}

// MTEF text in the one-line form ("<tag>@MTEF@5@5@+=", the data with "=" for
// the alphabet's "-", "@" and a checksum), on a line of its own or in a TeX
// comment, reads as the clipboard's form of the same bytes: the characters
// x, ü (252) and 1 of the data. It was refused ("The MTEF text ends without
// its closing '@'").
TEST(QvtoolConvertMtef, TheOneLineTextFormReadsAsTheClipboardForm) {
  // A line of the variable x, the text character ü and the number 1 (the
  // typeface byte is 128 + 3, 1, 8); their text holds the alphabet's "-".
  std::string bytes = std::string("\x05\x01\x00\x06\x09KEY\x00\x00\x01\x00", 12);
  for (const auto& [face, c] : {std::pair{'\x83', 'x'}, std::pair{'\x81', '\xFC'}, std::pair{'\x88', '1'}})
    bytes += {'\x02', '\x00', face, c, '\0'};
  bytes += std::string("\x00\x00", 2);
  ASSERT_NE(qvtest::mtef_alphabet_text(bytes).find('-'), std::string::npos);
  const Result clipboard = RunTool("convert --from mtef --to qvf " + Write("mtef_clipboard.txt", qvtest::mtef_clipboard_text(bytes)) + " -");
  ASSERT_EQ(clipboard.rc, 0) << clipboard.out;
  const std::string content = clipboard.out.substr(clipboard.out.find("\\CONTENT"));
  const size_t x = content.find("(x)"), u = content.find("(252)"), one = content.find("(1)");
  ASSERT_TRUE(x != std::string::npos && u != std::string::npos && one != std::string::npos && x < u && u < one) << content;
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"mtef_one_line.txt", qvtest::mtef_one_line_text(bytes) + "\n"},
      {"mtef_one_line_comment.tex", "%" + qvtest::mtef_one_line_text(bytes) + "\r\n$x$\r\n"},
  };
  for (const auto& c : cases) {
    const Result r = RunTool("convert --from mtef --to qvf " + Write(c.name, c.text) + " -");
    EXPECT_EQ(r.rc, 0) << c.name << ": " << r.out;
    const size_t at = r.out.find("\\CONTENT");
    EXPECT_EQ(at == std::string::npos ? r.out : r.out.substr(at), content) << c.name;
  }
}

// What a refusal says is what the user can act on: what is wrong, the values
// found and where. Bare MTEF of version 4 was only "Illegal MTEF data at
// CMlMtef::ExtractMTData"; a record the reader does not know names its tag
// and its byte.
TEST(QvtoolConvertMtef, RefusalsSayWhatIsWrongAndWhere) {
  // A line holding the variable "x", as MTEF 4 and as MTEF 5 with a record
  // tag 42 after it.
  static const char kVersion4[] = "\x04\x01\x01\x03\x00\x01\x02\x83x\x00\x00\x00";
  static const char kUnknownTag[] = "\x05\x01\x00\x06\x09KEY\x00\x00\x01\x00\x02\x00\x83x\x00\x2A\x00\x00";
  const struct {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"mtef_v4.bin", std::string(kVersion4, sizeof kVersion4 - 1),
       "error 13: The data begins with the bytes 04 01 01 03, MTEF version 4; bare MTEF data is read only when it "
       "begins 05 00 00 or 05 01 00 and a product version 04 to 07 (MTEF 5), or 03 00 01 03 or 03 01 01 03 (MTEF "
       "3); other MTEF is read inside MTEF text, a PICT or a metafile from "},
      {"mtef_tag.bin", std::string(kUnknownTag, sizeof kUnknownTag - 1),
       "error 15: An unknown record tag 42 (at byte 17 of the equation's data) from "},
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.name, c.bytes);
    const Result r = RunTool("convert --from mtef " + path);
    EXPECT_EQ(r.rc, 1) << c.name;
    EXPECT_EQ(r.out, c.says + path + "\nqvtool convert: no equation could be read from " + path + "\n") << c.name;
  }
}

// MTEF 5 lines "a", a character beyond the code page's bytes, "b" in the
// text typeface: both readers keep the character (its symbol, or itself,
// which AsciiMath writes in UTF-8), without a warning. They were the
// characters of the values' low bytes: "a±b", "a`b", "a-b", "a:b", "a=b" for
// the pair, and the Cyrillic letter's low byte was dropped.
TEST(QvtoolConvertMtef, CharactersBeyondTheCodePageKeepTheirMeaning) {
  auto chars = [](std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += {'\x02', '\x00', '\x81', static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    return s;
  };
  const struct {
    const char* name;
    std::string values;
    const char* written;
  } cases[] = {
      {"alpha", chars({0x3B1}), "alpha"},
      {"not_equal", chars({0x2260}), "!="},
      {"ideograph", chars({0x4E2D}), "\xE4\xB8\xAD"},
      {"smiley", chars({0x263A}), "\xE2\x98\xBA"},
      {"cyrillic", chars({0x416}), "\xD0\x96"},
      {"emoji_pair", chars({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
  };
  std::vector<std::string> commands;
  for (const auto& c : cases) {
    const std::string in = Write(std::string("mtef_") + c.name + ".bin",
                                 std::string("\x05\x01\x00\x06\x09KEY\x00\x00\x01\x00", 12) + chars({'a'}) +
                                     c.values + chars({'b'}) + std::string("\x00\x00", 2));
    for (const char* reader : {"main", "fallback"}) {
      const std::string out = std::string(QV_TEST_OUT) + "/mtef_" + c.name + "_" + reader;
      commands.push_back(std::string("convert --from mtef ") + (reader[0] == 'f' ? "--fallback " : "") +
                         "--to asciimath " + in + " " + out + ".txt 2>" + out + ".err");
    }
  }
  const std::vector<int> rcs = qvtest::RunQvtoolBatch(commands, "mtef_characters");
  ASSERT_EQ(rcs.size(), commands.size());
  size_t i = 0;
  for (const auto& c : cases) {
    for (const char* reader : {"main", "fallback"}) {
      const std::string out = std::string(QV_TEST_OUT) + "/mtef_" + c.name + "_" + reader;
      EXPECT_EQ(rcs[i++], 0) << c.name << " " << reader;
      EXPECT_EQ(qvtest::read_all(out + ".txt"), std::string(" \"a\" ") + c.written + " \"b\" \n")
          << c.name << " " << reader;
      EXPECT_EQ(qvtest::read_all(out + ".err"), "") << c.name << " " << reader;
    }
  }
}

// A matrix record whose list holds more cells than its header's rows times
// columns is refused by both readers, with the counts: the fifth cell of a
// 2 x 2 matrix was left out without a word.
TEST(QvtoolConvertMtef, AMatrixWithMoreCellsThanItsHeaderIsRefused) {
  std::string cells;
  // Each cell a line holding a variable.
  for (char c : std::string("abcde")) cells += std::string("\x01\x00\x02\x00\x83", 5) + c + std::string("\x00\x00", 2);
  // The matrix record: no options, alignments 0, 2 rows, 2 columns, no
  // partition lines, the cells and the END of its list.
  const std::string matrix = std::string("\x05\x00\x00\x00\x00\x02\x02\x00\x00", 9) + cells + std::string(1, '\0');
  const std::string path = Write("mtef_matrix_5cells.bin",
                                 std::string("\x05\x01\x00\x06\x09KEY\x00\x00\x01\x00", 12) + matrix +
                                     std::string("\x00\x00", 2));
  Result r = RunTool("convert --from mtef --to latex-body " + path);
  EXPECT_EQ(r.rc, 1) << r.out;
  EXPECT_EQ(r.out,
            "error 15: The matrix holds 5 cells where its header gives 2 rows and 2 columns (at byte 53 of the "
            "equation's data) from " + path + "\n" +
            "qvtool convert: no equation could be read from " + path + "\n");
  r = RunTool("convert --from mtef --fallback --to latex-body " + path);
  EXPECT_EQ(r.rc, 1) << r.out;
}

TEST(QvtoolConvertMtef, EpsGoesToTheFallbackWhenTheMainReaderRefuses) {
  // A limit template without limits, then "z": the main reader refuses the
  // template, the fallback converter writes nothing for it.
  const std::string eps =
      "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 40 20\r%" + std::string(mtef_marks::kTextFormHeader) + "5!1!+-\r"
      "%feaagKWsfLfaaeaadaWfaaqaaiaaigdaaeaacaaIYaaabaGaaG4maaaacaWG6baaaa!\rnewpath\r";
  const std::string path = Write("mtef_lim.eps", eps);
  Result r = RunTool("convert --from mtef --raw " + path);
  EXPECT_EQ(r.rc, 0) << r.out;
  EXPECT_NE(r.out.find("converted by the fallback converter (text form)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\\CONTENT{\\B[,,0,,,,,,]{\\C[,,0,2,,,,,](z)}}"), std::string::npos) << r.out;

  // The fallback alone on bare MTEF.
  static const char kEquation[] = "\x05\x01\x00\x06\x09KEY\x00\x00\x01\x00\x02\x00\x83x\x00\x00\x00";
  r = RunTool("convert --from mtef --fallback --raw " + Write("mtef_x.bin", std::string(kEquation, sizeof kEquation - 1)));
  EXPECT_EQ(r.rc, 0) << r.out;
  EXPECT_NE(r.out.find("\\CONTENT{\\B[,,0,,,,,,]{\\C[,,0,2,,,,,](x)}}"), std::string::npos) << r.out;
  r = RunTool("convert --from mtef --fallback " + Write("mtef_bad2.bin", "abc"));
  EXPECT_EQ(r.rc, 1);
}

// What the MTEF reader converts, every text writer writes: the
// converter's text carries only the settings that differ, the document's
// all of them.
TEST(QvtoolConvertMtef, ConvertsToEveryTextFormat) {
  static const char kEquation[] = "\x05\x01\x00\x06\x09KEY\x00\x00\x01\x00\x02\x00\x83x\x00\x00\x00";
  const std::string path = Write("mtef_text.bin", std::string(kEquation, sizeof kEquation - 1));
  const struct {
    const char* to;
    const char* holds;
  } cases[] = {{"latex-body", "x"}, {"mathml", ">x</mi>"}, {"asciimath", "x"}, {"speech", "x"},
               {"qvf", "\\SIZE("}};
  for (const auto& c : cases) {
    const Result r = RunTool(std::string("convert --from mtef --to ") + c.to + " " + path);
    EXPECT_EQ(r.rc, 0) << c.to << ": " << r.out;
    EXPECT_NE(r.out.find(c.holds), std::string::npos) << c.to << ": " << r.out;
  }
}

// A long division reads alike through both readers, in both versions:
// variation bit 0 is the quotient; slot 1 is the dividend (the template's
// first box) with or without a quotient, slot 2 the quotient.
TEST(QvtoolConvertMtef, LongDivisionReadsAlikeInBothReaders) {
  // MTEF 5: a line holding the long-division template (selector 26) with
  // "a" in slot 1 and "b" in slot 2, each slot a line of one variable.
  static const char kHead5[] = "\x05\x01\x00\x06\x09KEY\x00\x01\x01\x00\x03\x00\x1a";
  static const char kSlots5[] = "\x00\x01\x00\x02\x00\x83" "a\x00\x00\x01\x00\x02\x00\x83" "b\x00\x00\x00\x00\x00";
  // MTEF 3, the same equation: the five header bytes (version 3, Windows,
  // equation editor, 3.0), a line (tag 0x01) holding a template (tag 0x03,
  // selector 40, the variation, options 0) whose slots are lines holding a
  // variable (tag 0x02, typeface 131, a 16-bit code), then the END bytes of
  // the slots, the template, the line and the equation.
  static const char kHead3[] = "\x03\x01\x01\x03\x00\x01\x03\x28";
  static const char kSlots3[] = "\x00\x01\x02\x83" "a\x00\x00\x01\x02\x83" "b\x00\x00\x00\x00\x00";
  auto division = [](const char* head, size_t head_size, const char* slots, size_t slots_size, char variation) {
    return std::string(head, head_size) + variation + std::string(slots, slots_size);
  };
  // Without the attributes, which the two readers write differently.
  auto content = [](const std::string& out) {
    std::string s = out.substr(std::min(out.size(), out.find("\\CONTENT")));
    std::string plain;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '[') i = s.find(']', i);
      else if (s[i] != '\r' && s[i] != '\n') plain += s[i];
      if (i == std::string::npos) break;
    }
    return plain;
  };
  const char* const kWithQuotient = "\\T(14){\\B{\\C(a)}\\B{\\C(b)}\\V(32)}";
  const char* const kPlain = "\\T(13){\\B{\\C(a)}\\V(32)}";
  const struct {
    int version;
    char variation;
    const char* holds;
  } cases[] = {{5, 1, kWithQuotient}, {5, 0, kPlain}, {3, 1, kWithQuotient}, {3, 0, kPlain}};
  for (const auto& c : cases) {
    const std::string bytes = c.version == 5 ? division(kHead5, sizeof kHead5 - 1, kSlots5, sizeof kSlots5 - 1, c.variation)
                                             : division(kHead3, sizeof kHead3 - 1, kSlots3, sizeof kSlots3 - 1, c.variation);
    const std::string path = Write("mtef_ldiv.bin", bytes);
    for (const char* reader : {"", "--fallback "}) {
      const Result r = RunTool(std::string("convert --from mtef --raw ") + reader + path);
      EXPECT_EQ(r.rc, 0) << reader << r.out;
      EXPECT_NE(content(r.out).find(c.holds), std::string::npos)
          << "MTEF " << c.version << " variation " << int(c.variation) << " " << reader << "\n" << content(r.out);
    }
  }
}

// Characters of the symbol typefaces on the command line and under File
// Open's handler: MTEF 3's summation sign is the sum (it was the capital
// sigma), and a character nothing names is left out with its harpoon and a
// warning that gives its font position, by the main reader, by the
// fallback converter alone, and by the fallback under an EPS file's open
// (the main reader refuses the limit template before it). The harpoon stood
// over an empty slot, and the fallback said nothing.
TEST(QvtoolConvertMtef, SymbolCharactersTakeTheirValueOrAreNamedWhenLeftOut) {
  const std::string header5("\x05\x01\x00\x06\x09KEY\x00\x00\x01\x00", 12);
  // No character value, the symbol typeface's position 100 (which no table
  // has), a right harpoon above; then the variable f.
  const std::string unnamed("\x02\x25\x86\x64\x06\x00\x0e\x00\x02\x00\x83" "f\x00", 14);
  // A limit template without its limits, the number 1, 2 and 3 in its slots.
  std::string limit("\x03\x00\x17\x00\x00", 5);
  for (char d : std::string("123")) limit += std::string("\x01\x00\x02\x00\x88", 5) + d + std::string("\x00\x00", 2);
  limit += '\0';
  const std::string sum3 = Write("mtef3_sum.bin", std::string("\x03\x01\x01\x03\x00\x01\x02\x86\x11\x22\x00\x00", 12));
  const std::string bare = Write("mtef5_unnamed.bin", header5 + '\x01' + '\0' + unnamed + std::string("\x00\x00", 2));
  const std::string eps =
      Write("mtef5_unnamed.eps", "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 40 20\r%" +
                                     std::string(mtef_marks::kTextFormHeader) + "5!1!+-\r%" +
                                     qvtest::mtef_alphabet_text(header5 + '\x01' + '\0' + limit + unnamed +
                                                                std::string("\x00\x00", 2)) +
                                     "!\rnewpath\r");
  const std::string out = std::string(QV_TEST_OUT) + "/mtef_unnamed";
  const std::vector<std::string> commands = {
      "convert --from mtef --to mathml " + sum3 + " " + out + "-sum.mml",
      "convert --from mtef --fallback --to mathml " + sum3 + " " + out + "-sum-fallback.mml",
      "convert --from mtef --raw " + bare + " " + out + "-main.qvf 2>" + out + "-main.err",
      "convert --from mtef --fallback --raw " + bare + " " + out + "-fallback.qvf 2>" + out + "-fallback.err",
      "open " + eps + " " + out + "-eps.qvf 2>" + out + "-eps.err",
  };
  ASSERT_EQ(qvtest::RunQvtoolBatch(commands, "mtef_unnamed"), (std::vector<int>{0, 0, 0, 0, 0}));
  for (const char* mml : {"-sum.mml", "-sum-fallback.mml"}) {
    const std::string mathml = qvtest::read_all(out + mml);
    EXPECT_NE(mathml.find("&#x2211;"), std::string::npos) << mml << ": " << mathml;
    EXPECT_EQ(mathml.find("&#x3a3;"), std::string::npos) << mml << ": " << mathml;
  }
  const std::string warned = "The Equation was not converted : Symbol at font position 100\n";
  for (const char* run : {"-main", "-fallback", "-eps"}) {
    const std::string qvf = qvtest::read_all(out + run + ".qvf");
    EXPECT_NE(qvf.find("(f)"), std::string::npos) << run << ": " << qvf;
    EXPECT_EQ(qvf.find("\\T(44)"), std::string::npos) << run << ": " << qvf;
    // The open names the file before what its reader left out.
    EXPECT_EQ(qvtest::read_all(out + run + ".err"), std::string(run) == "-eps" ? eps + "\n\n" + warned : warned) << run;
  }
}
