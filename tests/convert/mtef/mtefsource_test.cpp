// Finding the MTEF bytes in each carrier, and refusing broken carriers with
// their codes before anything is copied.
#include "convert/mtef/mtefsource.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/model/mlerror.h"
#include "convert/mtef/mtefmarks.h"
#include "mtef_helpers.h"

using namespace mtef;

namespace {

// Runs ExtractMtef over small equations wrapped as text, annotation, PICT, metafile or bare bytes,
// and compares what comes back. The helper extract makes the call and packs its result, together
// with the error state that CMlError shares across calls, into one Extracted, so the tests compare
// plain values. Where the carrier is text, head trims the decoded bytes before they are compared;
// refusals are judged by code, place and message. This constant is 29 bytes long, and the sizes
// quoted in some expected messages depend on that, so changing it means changing them too.
const Bytes kEquation = v5(line(ch(kVariable, 'x') + ch(kText, '+') + ch(kNumber, '1')));

struct Extracted {
  bool ok;
  // Meaningful only when ok is true; the tests do not look at it after a refusal.
  int kind;
  Bytes mtef;
  int code;
  // The reader function that refused the data, such as "CMlMtef::ReadPICT", compared as an exact
  // string.
  std::string place;
  std::string message;
};

// Starts from cleared collectors so that the error read afterwards belongs to this call and not to
// the case before it.
Extracted extract(const Bytes& data) {
  ClearMlCollectors();
  Extracted e;
  e.ok = ExtractMtef(data.data(), static_cast<int>(data.size()), &e.mtef, &e.kind);
  // CMlError is a single shared instance, so its values are copied out here, before the next
  // extraction can replace them.
  e.code = CMlError::GetInstance()->GetCode();
  e.place = CMlError::GetInstance()->GetWhere();
  e.message = CMlError::GetInstance()->GetMessage();
  return e;
}
// Takes the characters as they are, with no terminating zero added, so the data ends where the
// string does.
Extracted extract(const std::string& text) { return extract(Bytes(text.begin(), text.end())); }

// Decoded text carries up to two bytes of padding from its last group.
Bytes head(Bytes b, size_t n) {
  // Only ever shortens: a result with bytes missing stays short and still fails the comparison
  // with the equation.
  if (b.size() > n) b.resize(n);
  return b;
}

}  // namespace

// The PICT case called with 0, true is accepted here, while the same call with 1, true is refused
// in BrokenCarriersFailWithTheirCodes, so the third argument decides whether the wrong checksum
// counts.
TEST(MtefSource, EveryCarrierGivesTheEquation) {
  struct Case {
    const char* name;
    Bytes data;
    int kind;
  } cases[] = {
      {"clipboard text, CR LF", [] { auto s = clipboard_text(kEquation); return Bytes(s.begin(), s.end()); }(), kMtefSourceEncoded},
      {"clipboard text, LF", [] { auto s = clipboard_text(kEquation, 17, "\n"); return Bytes(s.begin(), s.end()); }(),
       kMtefSourceEncoded},
      {"annotation", [] { auto s = annotation(kEquation); return Bytes(s.begin(), s.end()); }(), kMtefSourceEncoded},
      {"annotation over lines, double quotes",
       [] { auto s = annotation(kEquation, true, 10); return Bytes(s.begin(), s.end()); }(), kMtefSourceEncoded},
      {"PICT with file header", pict(kEquation, true), kMtefSourcePict},
      {"PICT without file header", pict(kEquation, false), kMtefSourcePict},
      {"PICT, checksum not asked for", pict(kEquation, true, 0, true), kMtefSourcePict},
      {"placeable metafile", metafile({comment(kEquation)}, true), kMtefSourcePlaceableMetafile},
      {"plain metafile", metafile({comment(kEquation)}, false), kMtefSourceMetafile},
      {"metafile, maker's signature", metafile({comment(kEquation, Signature::kMaker)}, true),
       kMtefSourcePlaceableMetafile},
      {"bare MTEF 5", kEquation, kMtefSourceRaw},
      {"bare MTEF 5 of product version 7", v5(line(ch(kVariable, 'x')), 7), kMtefSourceRaw},
      {"bare MTEF 3", v3(line3(ch3(kVariable, 'x'))), kMtefSourceRaw},
  };
  for (const Case& c : cases) {
    Extracted e = extract(c.data);
    // Stops the whole test at the first refused carrier, because the kind and bytes checked below
    // mean nothing without a success.
    ASSERT_TRUE(e.ok) << c.name << ": " << e.code << " at " << e.place;
    EXPECT_EQ(e.kind, c.kind) << c.name;
    // The bare cases hold different equations, and their data is itself the MTEF, so each is its
    // own expected result; the wrapped cases all carry kEquation.
    const Bytes& expected = c.kind == kMtefSourceRaw ? c.data : kEquation;
    EXPECT_EQ(head(e.mtef, expected.size()), expected) << c.name;
    // head hides whatever follows the equation, so this bound is what catches more than two extra
    // bytes.
    EXPECT_LE(e.mtef.size(), expected.size() + 2) << c.name;
  }
}

// MTEF's text form in both its shapes gives the same bytes: the one-line
// form of MathML annotations and TeX comments ("<tag>@MTEF@5@5@+=", the data
// on the header's line with "=" for the alphabet's "-", "@" and a checksum),
// wherever it stands, and the clipboard's form with "!". The one-line form
// was refused ("ends without its closing '@'"): the data after its header
// was dropped and "=" not read.
TEST(MtefSource, TheOneLineTextFormGivesTheBytesOfTheClipboardForm) {
  // "x", "ü" and "1": the text of these bytes holds the alphabet's "-".
  const Bytes equation = v5(line(ch(kVariable, 'x') + ch(kText, 0xFC) + ch(kNumber, '1')));
  // Guards the test's own premise: without a "-" in the encoded text, the one-line form would hold
  // no "=" in its place and the cases below would pass without trying that substitution.
  ASSERT_NE(encode_text(equation).find('-'), std::string::npos) << encode_text(equation);
  const std::string one_line = one_line_text(equation);
  const std::string data = encode_text(equation);
  // Two cases cut one_line after kAnnotationDataHeader.size() characters, to break the line there
  // or to put other header fields in front, so they rely on one_line_text beginning with exactly
  // that header.
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"clipboard form", clipboard_text(equation)},
      {"one-line form", one_line},
      {"one-line form, a line of its own in a longer text", "$x$\n" + one_line + "\n\\end{document}\n"},
      {"one-line form in a TeX comment", "%" + one_line + "\r\n$x$\r\n"},
      {"one-line form after other words on its line", "<!-- " + one_line + " -->"},
      {"one-line form whose data runs over comment lines",
       std::string(mtef_marks::kAnnotationDataHeader) + "\n%" + one_line.substr(mtef_marks::kAnnotationDataHeader.size())},
      {"one-line form with other header fields", std::string(mtef_marks::kTag) + "@MTEF@2@1@+=" +
                                                      one_line.substr(mtef_marks::kAnnotationDataHeader.size())},
      {"one-line form, no checksum", one_line.substr(0, one_line.size() - 5)},
      {"clipboard form, data on the header's line", text_header("2!1!+-") + data + "!1234!"},
      {"annotation in an element of its own line", "<semantics>\n<annotation encoding='" +
                                                      std::string(mtef_marks::kAnnotationEncoding) + "'>\n" + one_line +
                                                      "\n</annotation>\n"},
  };
  for (const Case& c : cases) {
    Extracted e = extract(c.text);
    ASSERT_TRUE(e.ok) << c.name << ": " << e.message;
    EXPECT_EQ(e.kind, kMtefSourceEncoded) << c.name;
    EXPECT_EQ(head(e.mtef, equation.size()), equation) << c.name;
  }
  // Cutting 5 characters, as the no-checksum case does, leaves the closing "@" and is accepted;
  // cutting 6 removes that "@" as well, and the text must then be refused.
  Extracted e = extract(one_line.substr(0, one_line.size() - 6));
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.message, "The MTEF text ends without its closing \"@\"");
}

TEST(MtefSource, EmptyBlocksArePassedOver) {
  // A short comment block (the tag and "UU") of length 0 leaves the next escape to be looked at.
  EscapeComment empty = comment({}, Signature::kUu);
  Extracted e = extract(metafile({empty, comment(kEquation)}, true));
  ASSERT_TRUE(e.ok) << e.code;
  // Compared without head: a metafile block gives its length in bytes, so the padding after the 29
  // bytes must not come through.
  EXPECT_EQ(e.mtef, kEquation);
}

TEST(MtefSource, BrokenCarriersFailWithTheirCodes) {
  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  EscapeComment too_long = comment(kEquation);
  // 29 + 2 gives the 31 in the expected message, against the 30 bytes the record has once the odd
  // length is padded to an even one. A length of 30 would still fit inside the record.
  too_long.length = static_cast<int>(kEquation.size()) + 2;  // past the record's padding byte too
  // Built with the 512-byte file header, so the search below starts behind it.
  Bytes pict_negative = pict(kEquation, true);
  // The length word after "MATH" and the flag.
  for (size_t i = 512; i + 4 <= pict_negative.size(); ++i)
    if (pict_negative[i] == 'M' && pict_negative[i + 1] == 'A' && pict_negative[i + 2] == 'T' && pict_negative[i + 3] == 'H') {
      // "MATH" takes bytes i to i + 3 and the flag i + 4 and i + 5, which puts the length at i +
      // 6. Two FF bytes read as a signed 16-bit word give -1 in either byte order.
      pict_negative[i + 6] = 0xFF;
      pict_negative[i + 7] = 0xFF;
      break;
    }
  // MTEF of a version or header not read bare is told the headers that are.
  const std::string bare =
      "bare MTEF data is read only when it begins 05 00 00 or 05 01 00 and a product version 04 to 07 (MTEF 5), or "
      "03 00 01 03 or 03 01 01 03 (MTEF 3); other MTEF is read inside MTEF text, a PICT or a metafile";
  // Metafile record sizes count 16-bit words. 0x7FFFFFFF words are 0xFFFFFFFE bytes, which no
  // longer fit a signed 32-bit int, so the bounds check has to hold without wrapping. A record's
  // own header is 3 words (a 4-byte size and a 2-byte function), which makes 2 the largest size
  // that is too small.
  struct Case {
    const char* name;
    Bytes data;
    int code;
    std::string place;
    std::string message;
  } cases[] = {
      // Each refusal says what is wrong, and where, and the reader's place.
      {"fewer than 4 bytes", {5, 1, 0}, kMlIllegalMtefData,
       "CMlMtef::ExtractMTData", "The data holds only the bytes 05 01 00, too few for MTEF"},
      {"nothing known", text("just some text"), kMlIllegalMtefData,
       "CMlMtef::ExtractMTData", "The data begins with the bytes 6A 75 73 74: neither MTEF text, a MathML annotation, "
       "a PICT, a metafile nor bare MTEF"},
      {"bare MTEF 4", {4, 1, 1, 3, 0, 0x11, 0x82, 'x', 0, 0, 0}, kMlIllegalMtefData,
       "CMlMtef::ExtractMTData", "The data begins with the bytes 04 01 01 03, MTEF version 4; " + bare},
      {"bare MTEF 5 of product version 3", {5, 1, 0, 3, 9, 0, 0, 0}, kMlIllegalMtefData,
       "CMlMtef::ExtractMTData", "The data begins with the bytes 05 01 00 03, MTEF version 5; " + bare},
      {"text without a terminator", text(text_header("2!1!+-") + "\r\n% abcdefgh\r\n"), kMlCannotExtractMtef,
       "CMlMtef::ReadEncoded", "The MTEF text ends without its closing \"!\""},
      {"terminator before any data", text(text_header("2!1!+-") + "\r\n% !\r\n"), kMlCannotExtractMtef,
       "CMlMtef::ReadEncoded", "The MTEF text holds no data before its closing \"!\""},
      {"PICT with a wrong checksum", pict(kEquation, true, 1, true), kMlCannotExtractMtef,
       "CMlMtef::ReadPICT", "The MTEF block at byte 532 does not match its checksum"},
      {"PICT length -1", pict_negative, kMlCannotExtractMtef,
       "CMlMtef::ReadPICT", "The MTEF block at byte 532 gives a length of -1 bytes where the picture has 32 after it"},
      {"metafile without an equation", metafile({}, true), kMlCannotExtractMtef,
       "CMlMtef::ReadWMF", "The metafile holds no MTEF block in its comment records"},
      {"metafile length beyond its record", metafile({too_long}, true), kMlCannotExtractMtef,
       "CMlMtef::ReadWMF", "The metafile record at byte 50 gives its MTEF block a length of 31 bytes where it has 30"},
      {"metafile record claiming 4 GB", metafile_with_record(0x7FFFFFFF, 0x0626, Bytes(8, 0), true),
       kMlCannotExtractMtef, "CMlMtef::ReadWMF", "The metafile record at byte 40 runs past the end of the file"},
      {"metafile record below 3 words", metafile_with_record(2, 0x0626, Bytes(8, 0), false), kMlCannotExtractMtef,
       "CMlMtef::ReadWMF", "The metafile record at byte 18 gives a size of 2 words, less than its own header"},
  };
  // Uses EXPECT throughout, so one wrong refusal does not keep the remaining carriers from being
  // checked.
  for (const Case& c : cases) {
    Extracted e = extract(c.data);
    EXPECT_FALSE(e.ok) << c.name;
    EXPECT_EQ(e.code, c.code) << c.name;
    EXPECT_EQ(e.place, c.place) << c.name;
    EXPECT_EQ(e.message, c.message) << c.name;
    // The vector starts empty for each case, so this shows that a refusal leaves no partial
    // equation behind.
    EXPECT_TRUE(e.mtef.empty()) << c.name;
  }
}

// The filler lines must stay free of "!", which would close the text early and turn this into a
// different case.
TEST(MtefSource, TenMegabytesOfTextWithoutTerminator) {
  std::string s = text_header("2!1!+-") + "\n";
  // Sets aside 10,485,760 bytes up front, so the many short appends do not keep moving the string;
  // the last line may run slightly past that.
  s.reserve(10 << 20);
  while (s.size() < (10u << 20)) s += "% abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-\n";
  Extracted e = extract(s);
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.code, kMlCannotExtractMtef);
}
