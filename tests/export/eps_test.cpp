// The EPS writer and its drawing of the glyph kinds: header, procedures,
// bounding box, the hidden equation, fonts and colours; and the
// PostScript names it sets fonts by.
#include "export_helpers.h"

#include "core/blob.h"
#include "core/qvfwriter.h"
#include "core/spacings.h"
#include "export/numtext.h"
#include "export/psnames.h"
#include "layout/elements.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/numfmt.h"
#include "platform/sixbit.h"

#include <regex>
#include <map>
#include <iterator>
#include <fstream>

namespace {

// The options of the program's set, changed for one test.
struct options_scope {
  // Copies the whole option set first and lets the callback edit that copy, so options the
  // callback does not touch keep their values.
  explicit options_scope(void (*change)(ImpExpOptionValues&)) : saved_(qv::impexp_options().GetOptionValues()) {
    ImpExpOptionValues v = saved_;
    change(v);
    qv::impexp_options().SetOptionValues(v);
  }
  // Runs even when an ASSERT macro returns from the test early, so a failed check does not leave
  // its options to the tests after it.
  ~options_scope() { qv::impexp_options().SetOptionValues(saved_); }

 private:
  ImpExpOptionValues saved_;
};

// Makes a recording host the program's host for one scope, so a test can set the clock and read
// back messages and beeps. The end of the scope sets the host to null rather than to an earlier
// one, so two of these must not be nested.
struct host_scope {
  host_scope() { qv::set_host(&host); }
  ~host_scope() { qv::set_host(nullptr); }
  qv::RecordingHost host;
};

// Returns the text from the first occurrence of the key up to, but not including, the next
// carriage return, so the key itself is part of the result. A missing key gives an empty string,
// which then fails the comparison in the caller.
std::string header_line(const std::string& eps, const std::string& key) {
  const size_t at = eps.find(key);
  if (at == std::string::npos) return "";
  return eps.substr(at, eps.find('\r', at) - at);
}

// The definitions that start each procedure block.
bool defines(const std::string& eps, EpsProc p) { return eps.find(EpsProcText(p)) != std::string::npos; }

// Each row gives a content and the exact set of procedures its EPS may define.
TEST(EpsWriter, ProceduresFollowWhatTheBodyCalls) {
  struct {
    const char* content;
    std::vector<EpsProc> want;
  } cases[] = {
      {"\\B{\\C(ab)}", {kProcFont, kProcShow}},
      {"\\B{\\T(11,0){\\B{\\C(x)}\\V(0)}}", {kProcFont, kProcShow, kProcSqr}},
      {"\\B{\\T(61,0){\\B{\\C(x)}\\V(62)}}", {kProcFont, kProcShow, kProcRsqr}},
      {"\\B{\\T(57){\\B{\\C(x)}\\V[,,,,,,,,,,2](38,8)}}",
       {kProcFont, kProcShow, kProcLine, kProcEllipse2, kProcOval, kProcOvalFill}},
  };
  for (const auto& c : cases) {
    std::string eps;
    ASSERT_TRUE(et::eps_of(et::qvf(c.content), eps)) << c.content;
    // Goes through every procedure, not just the wanted ones, so a definition that is written
    // without need fails as well as one that is absent.
    for (int p = 0; p < kProcCount; ++p) {
      const bool want = std::find(c.want.begin(), c.want.end(), p) != c.want.end();
      EXPECT_EQ(defines(eps, static_cast<EpsProc>(p)), want) << c.content << " procedure " << p;
    }
  }
  // A document background needs the rule procedure and paints first.
  auto doc = et::read_doc(et::qvf("\\B{\\C(ab)}"));
  // The same content without a background is the first row above, where kProcLine is not wanted,
  // so its presence below comes from the background alone.
  doc->bkcolor = 2;
  std::string eps, body;
  ASSERT_TRUE(WriteEps(doc.get(), eps, body));
  EXPECT_TRUE(defines(eps, kProcLine));
  EXPECT_LT(eps.find("gsave\r"), eps.find(body));
  // The closing text is 18 characters long, counting the carriage return.
  EXPECT_EQ(eps.substr(eps.size() - 18), "end QVDEF restore\r");
}

// Works out the expected figures from VectorBounds at rate 3200, where 32 layout units make one
// point, and compares them with the text the writer produces.
TEST(EpsWriter, BoundingBoxAndBackgroundAroundTheEquation) {
  auto doc = et::read_doc(et::qvf("\\B{\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}\\C(g)}"));
  // With the four margins at zero, the expected boxes need no more than the bounds and the fixed 3
  // units around them.
  for (int i : {kBoundingLeftMargin, kBoundingRightMargin, kBoundingTopMargin, kBoundingBottomMargin})
    doc->get_spacing(i) = cunit(kUnitPoint, 0);
  doc->bkcolor = 2;
  et::lay_out(*doc, 3200);
  myrect B, I;
  VectorBounds(doc.get(), &B, &I);
  // The union of both rectangles; its left and bottom edges are the origin that the page
  // coordinates below are measured from.
  const int Ul = std::min(B.left, I.left), Ut = std::min(B.top, I.top);
  const int Ur = std::max(B.right, I.right), Ub = std::max(B.bottom, I.bottom);
  // Puts the document back to rate 100, so the writer has to reach the same bounds from a
  // different layout than the one they were taken from.
  et::lay_out(*doc, 100);
  auto box = [](double a, double b, double c, double d) {
    return "%%BoundingBox: " + qv::vec::f3(a) + " " + qv::vec::f3(b) + " " + qv::vec::f3(c) + " " + qv::vec::f3(d);
  };
  std::string eps, body;
  {
    options_scope on([](ImpExpOptionValues& v) { v.EPSUseMinBoundingBox = 1; });
    ASSERT_TRUE(WriteEps(doc.get(), eps, body));
    // The small box takes the second rectangle alone. Layout y grows downwards and page y upwards,
    // so the lower edge is measured up from Ub: with Ub = 640 and I.bottom = 608 it is (640 - 608
    // - 3) / 32 = 0.90625 pt.
    EXPECT_EQ(header_line(eps, "%%BoundingBox"),
              box((I.left - Ul - 3) / 32.0, (Ub - I.bottom - 3) / 32.0, (I.right - Ul + 3) / 32.0, (Ub - I.top + 3) / 32.0));
  }
  {
    options_scope off([](ImpExpOptionValues& v) { v.EPSUseMinBoundingBox = 0; });
    ASSERT_TRUE(WriteEps(doc.get(), eps, body));
    // The full box takes the union, whose lower left corner is the origin, so both first figures
    // are just the 3 units of slack, -0.09375 pt before formatting.
    EXPECT_EQ(header_line(eps, "%%BoundingBox"), box(-3 / 32.0, -3 / 32.0, (Ur - Ul + 3) / 32.0, (Ub - Ut + 3) / 32.0));
  }
  // Six units around the union for the background.
  const std::string bg = qv::vec::f3((Ul - 6) / 32.0) + " " + qv::vec::f3((Ut - 6) / 32.0) + " " +
                         qv::vec::f3((Ur + 6) / 32.0) + " " + qv::vec::f3((Ub + 6) / 32.0) + " ZUZ0line\rgrestore\r";
  // These corners stay in layout coordinates, neither shifted nor flipped, because the transform
  // checked next applies to them too.
  EXPECT_NE(eps.find(bg), std::string::npos);
  // PostScript takes operands from the top of the stack: translate uses the last two numbers and
  // scale the 1 -1 beneath them. The origin moves up by Ub / 32 and y is then flipped, so a point
  // at layout height Ub lands on page height 0.
  EXPECT_NE(eps.find("\r1 -1 0.000 " + qv::vec::f3(Ub / 32.0) + " translate scale\r"), std::string::npos);
}

TEST(EpsWriter, NudgedEquationIsPlacedFromTheUnionsLeft) {
  // A character nudged far to the left and up: the page starts at it.
  auto doc = et::read_doc(et::qvf("\\B{\\C(a)\\C[-3200,-3200](b)}"));
  ASSERT_NE(doc, nullptr);
  et::lay_out(*doc, 3200);
  myrect B, I;
  VectorBounds(doc.get(), &B, &I);
  const int Ul = std::min(B.left, I.left);
  // Without ink left of zero the shift would have nothing to correct and the checks below would
  // prove nothing.
  ASSERT_LT(Ul, 0);
  et::lay_out(*doc, 100);
  std::string eps, body;
  ASSERT_TRUE(WriteEps(doc.get(), eps, body));
  // The shift is the union's left edge with its sign turned: an edge at -3200 units gives 100 pt
  // to the right.
  EXPECT_NE(eps.find("\r1 -1 " + qv::vec::f3(-Ul / 32.0) + " "), std::string::npos);
  const std::string bb = header_line(eps, "%%BoundingBox: ");
  double llx = 0;
  // The key with its colon and blank is 15 characters, so the first figure runs from index 15 to
  // the next blank.
  ASSERT_TRUE(qv::parse_double_strict(bb.substr(15, bb.find(' ', 15) - 15).c_str(), llx));
  EXPECT_GT(llx, -4.0);  // margins (2 pt) and 3/32 pt left of the nudged ink, not 100 pt
}

// Takes the equation back out of the EPS comments in the reverse order of its writing: collect the
// code, decode it to bytes, decompress those, then compare with what the document writes directly.
TEST(EpsWriter, HiddenEquationComesBack) {
  // A fixed clock: the written text carries the time, which must not move
  // between the export and the text it is compared with.
  host_scope clock;
  clock.host.clock = 1804161600;
  const std::string text = et::qvf("\\B{\\T(11,0){\\B{\\C(x+1)}\\V(0)}}");
  auto doc = et::read_doc(text);
  et::lay_out(*doc, 100);
  std::string eps, body;
  ASSERT_TRUE(WriteEps(doc.get(), eps, body));
  std::string code;
  ASSERT_TRUE(ParseEmbeddedEquation(eps, code));
  const std::string blob = DecodeQvfText(code);
  size_t n = 0;
  blob_holder* h = decompress_blob(blob.data(), blob.size(), &n);
  ASSERT_NE(h, nullptr);
  // The bytes are copied into a string before the holder is freed on the next line.
  const std::string back(reinterpret_cast<const char*>(h->data), n - 10);  // the field holds the length + 10
  free_blob(h);
  mystring own;
  ASSERT_TRUE(ceqn_export_mgr::write_document(doc.get(), own));
  EXPECT_EQ(back, std::string(own.c_str(), own.length()));
  // Lines of at most 100 code characters, the first right after the tag.
  const size_t begin = eps.find("%%QVFDataBegin\r%% ");
  const size_t end = eps.find("\r%%QVFDataEnd\r");
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  // The tag and its carriage return are 15 characters, so the walk starts at the "%% " of the
  // first code line. The last line ends at the return that `end` points to, which puts p past
  // `end` and stops the loop.
  for (size_t p = begin + 15; p < end;) {
    const size_t next = eps.find('\r', p);
    // 103 is the 3 characters of "%% " and 100 of code.
    EXPECT_LE(next - p, 103u);
    p = next + 1;
  }
}

TEST(EpsWriter, ViewRateAndLayoutAreRestored) {
  auto doc = et::read_doc(et::read_all(et::data_path("templates/fences.qvf")));
  // A rate other than the usual 100, so a writer that merely reset the rate to its default would
  // be noticed.
  et::lay_out(*doc, 150);
  const myrect before = doc->root->box;
  // The child's box is compared as well, since a root box alone could match while the layout below
  // it had changed.
  const myrect child_before = doc->root->child->box;
  std::string eps, body;
  ASSERT_TRUE(WriteEps(doc.get(), eps, body));
  EXPECT_EQ(doc->view_rate, 150);
  EXPECT_EQ(doc->root->box, before);
  EXPECT_EQ(doc->root->child->box, child_before);
  ceqn empty;
  // A null document and one without a root are both refused, and the refusal leaves the view rate
  // of the second as it was.
  EXPECT_FALSE(WriteEps(nullptr, eps, body));
  EXPECT_FALSE(WriteEps(&empty, eps, body));
  EXPECT_EQ(empty.view_rate, 100);
}

TEST(EpsWriter, HeaderComments) {
  host_scope h;
  h.host.clock = 1804161600;  // 2027-03-04 12:00 UTC: the 4th wherever the machine is
  auto doc = et::read_doc(et::qvf("\\B{\\C(x)}"));
  std::string eps, body;
  ASSERT_TRUE(WriteEps(doc.get(), eps, body));
  EXPECT_EQ(eps.substr(0, 24), "%!PS-Adobe-3.0 EPSF-3.0\r");
  // Month and day are written without leading zeros.
  EXPECT_EQ(header_line(eps, "%%CreationDate"), "%%CreationDate: 2027.3.4");
  EXPECT_EQ(header_line(eps, "%%DefaultFontSize"), "%%DefaultFontSize: 12.0");
  EXPECT_EQ(header_line(eps, "%%DocumentFonts"), "%%DocumentFonts: QVCenturyNew-Italic");
  // regex_match has to cover the whole line, so this fixes one digit before the point, four after
  // it, and nothing following the width.
  EXPECT_TRUE(std::regex_match(header_line(eps, "%%Dimensions"),
                               std::regex("%%Dimensions: H=[0-9]\\.[0-9]{4}in, W=[0-9]\\.[0-9]{4}in")));
  EXPECT_TRUE(h.host.messages.empty());
}

TEST(EpsWriter, ComposedNamesAreReportedOnce) {
  host_scope h;
  auto doc = et::read_doc(et::qvf("\\B{\\C(xy)}"));
  // Every style gets the unknown family, so it does not matter which one the characters are set
  // in.
  for (int i = 0; i < kStyleCount; ++i) doc->get_style(i).family = "No Such Face";
  std::string eps, body;
  ASSERT_TRUE(WriteEps(doc.get(), eps, body));
  // Two characters ask for the same missing font, yet one message is shown for the whole export.
  ASSERT_EQ(h.host.messages.size(), 1u);
  // Only the part before the first blank line is compared; it lists the names.
  EXPECT_EQ(h.host.messages[0].text.substr(0, h.host.messages[0].text.find("\n\n")), "No Such Face -Italic");
  // The name in the body is the family without its blanks and with the style added.
  EXPECT_NE(eps.find("/NoSuchFace-Italic ZUZ0sf"), std::string::npos);
  // The list is empty again after the report, so the next export does not repeat these names.
  EXPECT_FALSE(HasComposedFontNames());
}

// ---------------------------------------------------------------------------
// The glyph kinds.

std::string body_of(const std::string& content, void (*setup)(ceqn&) = nullptr) {
  auto doc = et::read_doc(et::qvf(content));
  // Runs between reading and writing, so a test can alter the document the writer sees.
  if (setup) setup(*doc);
  std::string eps, body;
  // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
  // returns a string.
  EXPECT_TRUE(WriteEps(doc.get(), eps, body));
  return et::lines(body);
}

// One character of each way of writing: a plain letter as a string, a parenthesis and an accented
// letter by glyph name, and a byte that comes out as /.notdef and makes the host beep once.
TEST(EpsDrawing, StringsAndGlyphNames) {
  host_scope h;
  const std::string body = body_of("\\B{\\C(a\\(\xE9\x81)}");
  EXPECT_TRUE(std::regex_search(body, std::regex("\\(a\\) [-0-9.]+ [-0-9.]+ ZUZ0sh\n")));
  // A parenthesis delimits strings in PostScript, so it goes out by name through the array form of
  // the call.
  EXPECT_TRUE(std::regex_search(body, std::regex("\\[/parenleft\\] [-0-9.]+ [-0-9.]+ ZUZ0gsh\n"))) << body;
  EXPECT_TRUE(std::regex_search(body, std::regex("\\[/eacute\\] ")));
  EXPECT_TRUE(std::regex_search(body, std::regex("\\[/\\.notdef\\] ")));
  EXPECT_EQ(h.host.beeps, 1);
}

TEST(EpsDrawing, ByCharacterOrInRuns) {
  {
    options_scope by_char([](ImpExpOptionValues& v) { v.EPSByChar = 1; });
    const std::string body = body_of("\\B{\\C(ab)}");
    // Two characters make two calls. The glyph-name call is spelt ZUZ0gsh and does not match this
    // text.
    EXPECT_EQ(et::count(body, "ZUZ0sh"), 2);
  }
  // This scope lasts to the end of the test, so all the checks below are made with runs.
  options_scope runs([](ImpExpOptionValues& v) { v.EPSByChar = 0; });
  EXPECT_TRUE(std::regex_search(body_of("\\B{\\C(ab)}"), std::regex("\\(ab\\) [-0-9.]+ [-0-9.]+ ZUZ0sh\n")));
  // Neighbouring characters written by name share one array, just as plain ones share one string.
  EXPECT_TRUE(std::regex_search(body_of("\\B{\\C(\xE9\xE8)}"), std::regex("\\[/eacute/egrave\\] ")));
  // A character with an accent ends the run before it.
  const std::string accented = body_of("\\B{\\C(a)\\A(2,12){\\C(b)}\\C(c)}");
  EXPECT_NE(accented.find("(a) "), std::string::npos) << accented;
  // The accented b opens a new run which the c after it joins, so the strings are (a) and (bc),
  // not (abc).
  EXPECT_NE(accented.find("(bc) "), std::string::npos) << accented;
}

TEST(EpsDrawing, GreyColoursAndOverprint) {
  auto doc = et::new_doc();
  color_unit_t black = make_color(200, "black", 0, kColorModelRgb, 0, 0, 0, 0);
  color_unit_t white = make_color(201, "white", 0, kColorModelRgb, 0, 65535, 65535, 65535);
  color_unit_t forced = make_color(202, "forced", 0, kColorModelRgb, 0, 65535, 65535, 65535);
  // This colour has the same channels as the white above, so the different result at limit 50
  // comes from this field alone.
  forced.extra = 3;
  color_unit_t cyan = make_color(203, "cyan", 0, kColorModelCmyk, 0, 65535, 0, 0, 0);
  for (const auto& c : {black, white, forced, cyan}) ASSERT_TRUE(doc->colors.add_if_absent(c));
  struct {
    float limit;
    int32_t id;
    const char* want;
  } cases[] = {
      {0, 200, "0 setgray\r"},
      {0, 999, "0 setgray\r"},  // not in the table: the fallback
      {50, 200, "0 setgray\rtrue setoverprint\r"},
      {50, 201, "1 setgray\rfalse setoverprint\r"},
      {50, 202, "1 setgray\rtrue setoverprint\r"},
      {0, 203, "0.7 setgray\r"},  // any model is written as one grey
  };
  for (const auto& c : cases) {
    // Limit 0 writes no overprint line at all; at 50 black switches overprinting on and white
    // switches it off.
    doc->get_spacing(kBoundingOverprintBlackLimit) = cunit(kUnitPercent, c.limit);
    std::string out;
    EpsColor(out, doc.get(), c.id, 0);
    EXPECT_EQ(out, c.want) << c.id << " at " << c.limit;
  }
  std::string out;
  // The last argument picks the grey for an unknown id: 0 gave black in the table, 1 gives white.
  // The limit is still 0 from the last row, so no overprint line follows.
  EpsColor(out, doc.get(), 999, 1);
  EXPECT_EQ(out, "1 setgray\r");
}

TEST(EpsDrawing, IntegralGlyphsAndFrameBackgroundUnderTheFrame) {
  auto doc = et::read_doc(et::qvf("\\B{\\C(x)}"));
  ceq* integral = celem_integral::create(0, 3);
  append_run(doc->root->child, integral);
  std::string eps, body;
  ASSERT_TRUE(WriteEps(doc.get(), eps, body));
  // The glyph is written as an octal escape, so a code of 242 is searched for as (\362). The code
  // comes from the document's own symbol settings.
  const std::string code = qv::format("(\\%o) ", doc->get_integral_symbol(kSymInt).glyph);
  // One string for each of the three signs the element was created with.
  EXPECT_EQ(et::count(body, code), 3);

  const std::string framed = body_of("\\B{\\T(57){\\B{\\C(x)}\\V[,,,,,,,,,,2](38,8)}}");
  // Later paint covers earlier paint in PostScript, so the fill must come before both the frame
  // and the content. The line feed keeps the search for the frame call from matching the fill
  // call.
  EXPECT_LT(framed.find("ZUZ0ovalfill"), framed.find("ZUZ0oval\n"));
  EXPECT_LT(framed.find("ZUZ0ovalfill"), framed.find("(x)"));
}

// ---------------------------------------------------------------------------
// PostScript names.

TEST(PsNames, ComposedWhereNoFontIsFound) {
  // Takes all fonts away and resets the catalogue, so names can only be composed. The recorded
  // lists belong to the whole program and are cleared to hold this test's names alone.
  qv::uninstall_program_fonts();
  ResetPostScriptCatalogue();
  ClearComposedFontNames();
  ClearUsedFontNames();
  std::string name;
  ASSERT_TRUE(GetPostScriptFontName("Times New Roman", 1, name));
  EXPECT_EQ(name, "TimesNewRoman-Bold");
  ASSERT_TRUE(GetPostScriptFontName("Times New Roman", 1, name));
  EXPECT_EQ(ListComposedFontNames(), "Times New Roman -Bold");  // recorded once
  ASSERT_TRUE(GetPostScriptFontName("Arial Bold", 1, name));
  // The face already says Bold, so no second -Bold is added.
  EXPECT_EQ(name, "ArialBold");
  // Characters that would break the PostScript name token are left out.
  ASSERT_TRUE(GetPostScriptFontName("Odd (Face)/[x]", 0, name));
  EXPECT_EQ(name, "OddFacex");
  ClearComposedFontNames();
  // Bit 1 is bold and bit 2 italic. The two Arial requests share one entry in the list, with both
  // styles after the face.
  for (auto [face, bits] : {std::pair{"Arial", 1}, {"Arial", 2}, {"Symbol", 0}}) GetPostScriptFontName(face, bits, name);
  EXPECT_EQ(ListComposedFontNames(), "Arial -Bold -Italic; Symbol");
  ClearComposedFontNames();
  ClearUsedFontNames();
  // use_bundled_fonts installs only once in the program, so it would not bring the fonts back for
  // later tests; they are installed here, and the catalogue is reset after them.
  ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled));
  ResetPostScriptCatalogue();
}

TEST(PsNames, CatalogueAndResolver) {
  et::use_bundled_fonts();
  ClearUsedFontNames();
  struct {
    const char* face;
    int bits;
    const char* want;
    bool fake_bold;
  } cases[] = {
      {"QVCenturyNew", 3, "QVCenturyNew-BoldItalic", false},
      {"ZIv Century", 2, "ZIvCentury-Italic", false},
      {"Times New Roman", 0, "LiberationSerif", false},  // an alias
      {"Arial", 1, "LiberationSans-Bold", false},
      {"QVArrow", 1, "QVArrow", true},  // bold drawn from the regular face
      {"QVArrow", 2, "QVArrow", false},  // italic drawn upright
  };
  for (const auto& c : cases) {
    std::string name;
    // Starts as the opposite of the expected value, so a resolver that leaves the flag unset
    // fails.
    bool fake = !c.fake_bold;
    ASSERT_TRUE(GetPostScriptFontName(c.face, c.bits, name, &fake));
    EXPECT_EQ(name, c.want) << c.face;
    EXPECT_EQ(fake, c.fake_bold) << c.face;
  }
  EXPECT_FALSE(HasComposedFontNames());
  std::string name;
  // This lookup wants a face with exactly these bits and finds no bold one; falling back to the
  // regular face is what GetPostScriptFontName adds.
  EXPECT_FALSE(FindPostScriptName("QVArrow", 1, name));
  EXPECT_TRUE(FindPostScriptName("QVArrow", 0, name));
  // The table asked for this font twice, with different bits, and it is still listed once.
  EXPECT_EQ(std::count(UsedFontNames().begin(), UsedFontNames().end(), "QVArrow"), 1);
  ClearUsedFontNames();
}

TEST(PsNames, NameRecordRules) {
  EXPECT_EQ(LanguageRank(0), 2);
  EXPECT_EQ(LanguageRank(0x409), 1);
  EXPECT_EQ(LanguageRank(43), 0);
  // 0x42B holds 43 (0x2B) in its low ten bits, the primary language, and ranks the same as the
  // bare 43.
  EXPECT_EQ(LanguageRank(0x42B), 0);
  EXPECT_EQ(LanguageRank(0x407), -1);
  EXPECT_EQ(SubfamilyBits("Bold Italic"), 3);
  EXPECT_EQ(SubfamilyBits("ITALIC"), 2);
  EXPECT_EQ(SubfamilyBits("Oblique"), 2);
  EXPECT_EQ(SubfamilyBits("Bold Oblique"), 3);
  EXPECT_EQ(SubfamilyBits("Condensed Oblique"), 2);
  EXPECT_EQ(SubfamilyBits("Book"), 0);
  std::vector<PsNameRecord> german{{"A", "Bold", "A-Bold", 0x407}};
  // A family with German records alone has no usable one, and -1 says so.
  EXPECT_EQ(BestNameRecord(german), -1);
  german.push_back({"A", "Regular", "A", 0x409});
  german.push_back({"A", "Regular", "A2", 0x809});
  // The US English record at index 1 is chosen, and the 0x809 record after it does not displace
  // it.
  EXPECT_EQ(BestNameRecord(german), 1);
  const auto records = ReadFaceNames(et::data_path("../../resources/fonts/QVTimes-Italic.ttf"), 0);
  const int best = BestNameRecord(records);
  // Must stop the test here, since -1 would index outside the records below.
  ASSERT_GE(best, 0);
  EXPECT_EQ(records[best].family, "QVTimes");
  EXPECT_EQ(records[best].postscript, "QVTimes-Italic");
  EXPECT_EQ(SubfamilyBits(records[best].subfamily), 2);
}

// A copy of a font file whose name records (both platforms) read the
// given texts, each as long as the one it replaces.
bool write_renamed_font(const std::string& from, const std::string& to,
                        const std::map<unsigned, std::pair<std::string, std::string>>& names) {
  std::ifstream in(from, std::ios::binary);
  std::string f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Font files are big-endian. The bytes go through uint8_t because a signed char of 0x80 or more
  // would spread its sign over the high bits.
  auto u16 = [&](size_t at) { return static_cast<unsigned>(static_cast<uint8_t>(f[at]) << 8 | static_cast<uint8_t>(f[at + 1])); };
  auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  bool renamed = false;
  for (unsigned t = 0, tables = u16(4); t < tables; ++t) {
    // The table directory starts after a 12-byte header and has 16 bytes for each table.
    const size_t rec = 12 + 16 * t;
    if (f.compare(rec, 4, "name") != 0) continue;
    const size_t table = u32(rec + 8), strings = table + u16(table + 4);
    for (unsigned r = 0, count = u16(table + 2); r < count; ++r) {
      // Name records follow the table's 6-byte header, 12 bytes each; their text offsets count
      // from the string area.
      const size_t nr = table + 6 + 12 * r;
      const unsigned platform = u16(nr), id = u16(nr + 6), length = u16(nr + 8), offset = u16(nr + 10);
      auto it = names.find(id);
      if (it == names.end()) continue;
      const auto& [old_text, new_text] = it->second;
      std::string want, with;
      // Both texts are indexed up to the old length, so the new one must not be shorter: "Regular"
      // and "Oblique" have 7 letters each.
      for (size_t i = 0; i < old_text.size(); ++i) {
        // Platform 3 stores UTF-16 with the high byte first, so "QV" is the four bytes 00 51 00
        // 56.
        if (platform == 3) want += '\0', with += '\0';
        want += old_text[i];
        with += new_text[i];
      }
      if (length != want.size() || f.compare(strings + offset, length, want) != 0) continue;
      // Equal lengths keep every offset in the file valid, so nothing else has to be moved.
      f.replace(strings + offset, length, with);
      renamed = true;
    }
  }
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // caller installs it.
  std::ofstream(to, std::ios::binary) << f;
  return renamed;
}

// A family whose oblique file is read before its upright one, as DejaVu
// Sans's is: upright text names the upright face, slanted text the oblique
// one.
TEST(PsNames, AnObliqueFaceIsNeverTheUprightOne) {
  const std::string dir = et::out_dir("oblique-fonts");
  const std::string source = et::data_path("../../resources/fonts/QVTimes.ttf");
  // The outlines are those of the upright font; only the names make this file oblique. Its own
  // PostScript name tells the two files apart in the checks below.
  ASSERT_TRUE(write_renamed_font(source, dir + "/QVSlant-Oblique.ttf",
                                 {{1, {"QVTimes", "QVSlant"}}, {2, {"Regular", "Oblique"}}, {6, {"QVTimes", "QVSlObl"}}}));
  ASSERT_TRUE(write_renamed_font(source, dir + "/QVSlant.ttf", {{1, {"QVTimes", "QVSlant"}}, {6, {"QVTimes", "QVSlant"}}}));
  ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled, dir));
  ResetPostScriptCatalogue();
  ClearUsedFontNames();
  std::string name;
  ASSERT_TRUE(FindPostScriptName("QVSlant", 0, name));
  EXPECT_EQ(name, "QVSlant");
  ASSERT_TRUE(FindPostScriptName("QVSlant", kBitsItalic, name));
  EXPECT_EQ(name, "QVSlObl");
  // Upright text of an equation in that family.
  auto doc = et::read_doc(et::qvf("\\B{\\C(2)}"));
  for (int i = 0; i < kStyleCount; ++i) {
    doc->get_style(i).family = "QVSlant";
    // Clears the slant in every style, so the digit asks for the upright face whichever style it
    // uses.
    doc->get_style(i).bits = 0;
  }
  std::string eps, body;
  ASSERT_TRUE(WriteEps(doc.get(), eps, body));
  EXPECT_EQ(header_line(eps, "%%DocumentFonts"), "%%DocumentFonts: QVSlant");
  ClearUsedFontNames();
  ClearComposedFontNames();
  // Installs the bundled fonts without the extra folder, so the made-up family is gone for the
  // tests that follow.
  ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled));
  ResetPostScriptCatalogue();
}

}  // namespace
