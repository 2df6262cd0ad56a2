#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "convert/mtef/mtefmarks.h"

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
  EXPECT_NE(r.out.find("The Equation was not converted : Symbol\n"), std::string::npos) << r.out;

  const std::string bad = Write("mtef_bad.bin", "abc");
  r = RunTool("convert --from mtef " + bad);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "error 13: Illegal MTEF data at CMlMtef::ExtractMTData\n"
                   "qvtool convert: no equation could be read from " + bad + "\n");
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
