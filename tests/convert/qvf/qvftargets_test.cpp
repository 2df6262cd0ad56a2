// Where the four targets' readers differ: one QVF text per difference, read
// by each target, with what each must give. The expectations come from the
// targets' rules, not from our output.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/qvf/qvfasciimath.h"
#include "convert/qvf/qvflatex.h"
#include "convert/qvf/qvfmathml.h"
#include "convert/qvf/qvfspeech.h"
#include "convert/readers/mltreedump.h"
#include "platform/limits.h"
#include "qvf_helpers.h"

namespace {

// The values index kTargetNames, each row's want array and the unknown strings, and the loops
// count from 0 to kTargetCount. A new target has to go before kTargetCount and get its entry in
// the same position in all of them.
enum Target { kMathML, kAsciiMath, kLatex, kSpeech, kTargetCount };
const char* const kTargetNames[] = {"MathML", "AsciiMath", "LaTeX", "speech"};

// Reaches the protected template reader, to call it the way no content text can.
template <class R>
struct Probe : R {
  using R::R;
  // The base is a template parameter, so ReadTemplate has to be reached through this-> to be
  // looked up in R. The three parameter strings are empty, and the root stands in as the parent,
  // so call this only after a successful read has built a root.
  bool ReadTemplateWithoutParameters() { return this->ReadTemplate("", "", "", this->GetRoot()); }
};

// One reader of each target, with warning comments asked for where an option
// can ask for them.
struct Readers {
  // Make passes the addresses of these four members to the readers, so a Readers object has to
  // outlive every reader made from it.
  CMlMathMLExportOptions mathml;
  CMlAsciiMathExportOptions asciimath;
  CMlLatexExportOptions latex;
  CMlSpeechExportOptions speech;
  Readers() {
    mathml.warning_comment = 1;
    latex.warning_comment = 1;
  }
  // Gives a new reader on each call, wrapped in Probe even where the caller never probes.
  // ProbeTemplate's downcasts rely on that wrapping. The speech reader is the default branch, so a
  // target added without its own case here would silently be tested as speech.
  std::unique_ptr<CMlQvfReader> Make(int target) {
    switch (target) {
      case kMathML: return std::make_unique<Probe<CMlQvf>>(&mathml, "", "", "");
      case kAsciiMath: return std::make_unique<Probe<CMlQvfAsciiMath>>(&asciimath);
      case kLatex: return std::make_unique<Probe<CMlQvfLtx>>(&latex, "", "", "");
      default: return std::make_unique<Probe<CMlQvfMathSpeech>>(&speech);
    }
  }
};

// ReadTemplateWithoutParameters is not virtual and the Probe types share no base that declares it,
// so the target has to say which cast applies. The casts are unchecked: r must come from
// Readers::Make with the same target, otherwise the behaviour is undefined.
bool ProbeTemplate(int target, CMlQvfReader* r) {
  switch (target) {
    case kMathML: return static_cast<Probe<CMlQvf>*>(r)->ReadTemplateWithoutParameters();
    case kAsciiMath: return static_cast<Probe<CMlQvfAsciiMath>*>(r)->ReadTemplateWithoutParameters();
    case kLatex: return static_cast<Probe<CMlQvfLtx>*>(r)->ReadTemplateWithoutParameters();
    default: return static_cast<Probe<CMlQvfMathSpeech>*>(r)->ReadTemplateWithoutParameters();
  }
}

// What a row looks at.
enum Aspect {
  kTree,        // the whole tree's shape
  kTreeHas,     // a line of the tree's shape (the first line that holds the text)
  kError,       // "code place" of the recorded error, "ok" when the read succeeded
  kWarnings,    // the warning collector's text
  kAttribute,   // the attribute of the element at `path` (child indexes from the root)
  kSized,       // how many elements below the root carry a size
  kContext,     // whether CurrentPreference is the reader's, and the LaTeX base size
  kTemplateCall,  // the place of ReadTemplate's own parameter check
};

// One row of the table. The want entries are borrowed pointers, so text that is not a literal must
// live in a string that outlasts the rows. The path matters to kAttribute alone; the other aspects
// leave it empty, which means the root.
struct Difference {
  const char* what;
  std::string qvf;
  Aspect aspect;
  std::vector<int> path;
  const char* want[kTargetCount];
};

// A QVF text like MakeQvf's with a full size of its own.
std::string QvfSized(const std::string& content, const std::string& size0) {
  // The search text is 13 characters long, which is the count given to replace; change both
  // together. With size0 "9.6" the item becomes \SIZE(0,2,9.6). If MakeQvf stopped writing the
  // full size in exactly this form, find would return npos and replace would throw
  // std::out_of_range, so the row could not pass unnoticed with the old size.
  std::string qvf = MakeQvf(content);
  size_t at = qvf.find("\\SIZE(0,2,12)");
  return qvf.replace(at, 13, "\\SIZE(0,2," + size0 + ")");
}

// Reads the row's text with a new reader and reduces the result to one string, which the caller
// compares with the target's want. A read that fails where a tree is needed comes back as "read
// failed: " with code and place, so the mismatch message explains itself.
std::string Observe(const Difference& d, int target, Readers& readers) {
  // The error and warning collectors are singletons shared by all conversions, and kWarnings
  // compares the complete text. Each observation therefore starts a conversion of its own before
  // it reads.
  BeginMlConversion();
  std::unique_ptr<CMlQvfReader> r = readers.Make(target);
  bool ok = r->ReadQvf(d.qvf);
  CMlError* e = CMlError::GetInstance();
  // Taken before anything else can record an error; a failed root read gives, for instance, "3
  // CMlQvf::ReadRoot". The kTemplateCall case builds its string afresh after the probe, since this
  // copy describes only the read.
  std::string error = ok ? "ok" : std::to_string(e->GetCode()) + " " + e->GetWhere();
  // kError and kWarnings return whether or not the read succeeded. The other aspects look at the
  // reader's results, so they test ok first.
  switch (d.aspect) {
    case kError: return error;
    case kWarnings: return CMlWarning::GetInstance()->GetText();
    case kTemplateCall:
      if (!ok) return "read failed: " + error;
      return ProbeTemplate(target, r.get()) ? "ok" : std::to_string(e->GetCode()) + " " + e->GetWhere();
    case kContext: {
      if (!ok) return "read failed: " + error;
      // Compares addresses, not contents: the question is whether the global points at this very
      // reader's preference object.
      return std::string(CurrentPreference == r->GetPreference() ? "current" : "not current") + " base " +
             std::to_string(r->GetPreference()->GetLatexBaseSize());
    }
    default: break;
  }
  if (!ok) return "read failed: " + error;
  const CMlBase* node = r->GetRoot();
  // Each number picks a child one level further down: {0, 0} goes from the root to its first box,
  // then to the first element in that box. Every node the path passes through has to be a
  // CMlTemplate, because the cast is not checked; only the last one may be a leaf.
  for (int i : d.path) node = static_cast<const CMlTemplate*>(node)->GetChild(i);
  if (!node) return "no element at the path";
  if (d.aspect == kAttribute) return DumpMlAttribute(node->Attribute());
  // Sizes are counted from the dump with attributes; the tree rows use the shape alone, so their
  // expected text does not change with fonts or nudges.
  std::string tree = DumpMlTree(*r->GetRoot(), d.aspect == kSized ? kMlDumpAttributes : kMlDumpShape);
  if (d.aspect == kTree) return tree;
  if (d.aspect == kSized) {
    // The root contributes one "size=", which brings the count from -1 to 0. For x with a script,
    // MathML's dump has two hits, the root's and the script's, and gives "1"; the other targets
    // have the root's alone and give "0".
    int sized = -1;  // the root's own size is not counted
    for (size_t at = 0; (at = tree.find("size=", at)) != std::string::npos; ++at) ++sized;
    return std::to_string(sized);
  }
  // A match returns the wanted text itself, so the caller's comparison succeeds; a miss returns
  // the whole tree, so the failure message shows what was built. The match is a plain substring,
  // and a row may give just the start of a line.
  size_t at = tree.find(d.want[target]);
  if (at == std::string::npos) return tree;
  return d.want[target];
}

const char* const kUnsupported = "The QVF command is not supported. Ignored. : ";

}  // namespace

TEST(QvfTargets, DifferencesBetweenTheTargetsReaders) {
  // Indexed by Target. The MathML entry only fills its position and is not read by the rows, which
  // use unknown_mathml or a text of their own in that column. These strings must stay declared
  // before the rows and unchanged, because the rows keep their c_str() pointers.
  const std::string unknown[] = {
      "",
      std::string(kUnsupported) + "CMlQvfAsciiMath::ReadTemplate - Unknown Template\n",
      std::string(kUnsupported) + "CMlQvfLtx::ReadTemplate - Unknown Template\n",
      std::string(kUnsupported) + "CMlQvfMathSpeech::ReadTemplate - Unknown Template\n",
  };
  const std::string unknown_mathml = std::string(kUnsupported) + "CMlQvf::ReadTemplate - Unknown Template\n";
  // The want columns run in Target order. Some values worth tracing: full sizes 12 and 9.6 give
  // LaTeX base sizes 12 and 10, while the other targets stay at 11. Code 65601 is 65536 + 65, or
  // U+10041; cut to 16 bits it would turn into U+0041, the letter A. In the nudge row the symbol
  // brings 7,7 and the template gives only its second item, -3, so dx stays 7 and dy becomes -3.
  const Difference rows[] = {
      {"the current settings are the reader's", MakeQvf("\\B{\\C(x)}"), kContext, {},
       {"not current base 11", "current base 11", "current base 12", "current base 11"}},
      {"the LaTeX base size comes from the full size", QvfSized("\\B{\\C(x)}", "9.6"), kContext, {},
       {"not current base 11", "current base 11", "current base 10", "current base 11"}},
      {"the root's size keeps its unit for MathML only", MakeQvf("\\B{\\C(x)}"), kAttribute, {},
       {"{explicit size=12pt bits=0}", "{explicit size=12 bits=0}", "{explicit size=12 bits=0}",
        "{explicit size=12 bits=0}"}},
      {"scripts take level sizes for MathML only", MakeQvf("\\B{\\C(x)\\T(17){\\B{\\C(2)}}}"), kSized, {},
       {"1", "0", "0", "0"}},
      {"template 60 is a one-box division", MakeQvf("\\B{\\T(60){\\B{\\C(x)}\\V(55)}}"), kTreeHas, {},
       // (variation -1: the element's own symbol for its type, 35)
       {"Fraction 60 bar=0", "Fraction 54 bar=35", "Fraction 54 bar=35", "Fraction 54 bar=35"}},
      {"template 61 is a square root", MakeQvf("\\B{\\T(61){\\B{\\C(x)}\\V(62)}}"), kTreeHas, {},
       {"Root 61", "Root 11", "Root 11", "Root 11"}},
      {"template 62 is a root with an index", MakeQvf("\\B{\\T(62){\\B{\\C(x)}\\B{\\C(3)}\\V(62)}}"), kTreeHas, {},
       {"Root 62", "Root 12", "Root 12", "Root 12"}},
      {"template 62 with one token lacks its index", MakeQvf("\\B{\\T(62){\\B{\\C(x)}}}"), kError, {},
       {"3 CMlQvf::ReadRoot", "3 CMlQvfAsciiMath::ReadRoot", "3 CMlQvfLtx::ReadRoot", "3 CMlQvfMathSpeech::ReadRoot"}},
      {"template 63 is the centre arrow or unknown", MakeQvf("\\B{\\C(x)\\T(63){\\B{\\C(y)}}}"), kWarnings, {},
       {"The center arrow is not converted : CMlQvf::ReadTemplate\n", unknown[1].c_str(), unknown[2].c_str(),
        unknown[3].c_str()}},
      {"template 51 is unknown", MakeQvf("\\B{\\C(x)\\T(51){\\B{\\C(y)}}}"), kWarnings, {},
       {unknown_mathml.c_str(), unknown[1].c_str(), unknown[2].c_str(), unknown[3].c_str()}},
      {"a script template without a base stands on an empty one", MakeQvf("\\B{&\\T(17){\\B{\\C(2)}}}"), kTreeHas, {},
       {"MultiScript pre=0 post=1", "MultiScript pre=0 post=1", "MultiScript pre=0 post=1",
        "MultiScript pre=0 post=1"}},
      {"a pre-script template without a base is unknown", MakeQvf("\\B{\\T(20){\\B{\\C(2)}}}"), kTreeHas, {},
       {"MultiScript pre=1 post=0", "MultiScript pre=1 post=0", "MultiScript pre=1 post=0",
        "MultiScript pre=1 post=0"}},
      {"fraction 6 takes its variation from the bar", MakeQvf("\\B{\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(58,2)}}"),
       kTreeHas, {}, {"Fraction 6 bar=58", "Fraction 6 bar=23", "Fraction 6 bar=23", "Fraction 6 bar=23"}},
      {"fraction 6 without its bar", MakeQvf("\\B{\\T(6){\\B{\\C(x)}\\B{\\C(y)}}}"), kError, {},
       {"3 CMlQvf::ReadFraction", "ok", "ok", "ok"}},
      {"a template's own nudge", MakeQvf("\\B{\\T[4,0](11){\\B{\\C(x)}}}"), kAttribute, {0, 0},
       {"{explicit dx=4}", "{explicit dx=4}", "{explicit dx=4}", "{explicit dx=4}"}},
      {"a template's zero nudge changes nothing", MakeQvf("\\B{\\T[0,0](11){\\B{\\C(x)}}}"), kAttribute, {0, 0},
       {"", "", "", ""}},
      {"a template's nudge replaces its symbol's",
       MakeQvf("\\B{\\T[,-3](0){\\B{\\C(x)}\\V(3)\\V[7,7](4)}}"), kAttribute, {0, 0},
       {"{explicit dx=7 dy=-3 bits=0 font=\"QVTimes\"}", "{explicit dx=7 dy=-3 bits=0 font=\"QVTimes\"}",
        "{explicit dx=7 dy=-3 bits=0 font=\"QVTimes\"}", "{explicit dx=7 dy=-3 bits=0 font=\"QVTimes\"}"}},
      {"a merged script group takes no nudge", MakeQvf("\\B{\\C(x)\\T[4,0](17){\\B{\\C(2)}}}"), kAttribute, {0, 0},
       {"", "", "", ""}},
      {"attribute items 0 and 1 are nudges", MakeQvf("\\B{\\C[5,-2](x)}"), kAttribute, {0, 0},
       {"{explicit dx=5 dy=-2 bits=4 font=\"QVTimes\"}", "{explicit dx=5 dy=-2 bits=4 font=\"QVTimes\"}",
        "{explicit dx=5 dy=-2 bits=4 font=\"QVTimes\"}", "{explicit dx=5 dy=-2 bits=4 font=\"QVTimes\"}"}},
      {"letters in a named style without bits stand upright", MakeQvf("\\B{\\C[,,,7](ab)}"), kAttribute, {0, 0},
       {"{explicit bits=0 font=\"QVTimes\" style=7}", "{explicit bits=1 font=\"QVTimes\" style=7}",
        "{explicit bits=1 font=\"QVTimes\" style=7}", "{explicit bits=1 font=\"QVTimes\" style=7}"}},
      {"digits in that style do not", MakeQvf("\\B{\\C[,,,7](12)}"), kAttribute, {0, 0},
       {"{explicit bits=0 font=\"QVTimes\" style=7}", "{explicit bits=0 font=\"QVTimes\" style=7}",
        "{explicit bits=0 font=\"QVTimes\" style=7}", "{explicit bits=0 font=\"QVTimes\" style=7}"}},
      // A capital Greek letter stays upright as its style draws it, which
      // TeX's bare command is too.
      {"capital Greek letters without bits (Windows)", MakeQvf("\\B{\\S(0)}"), kAttribute, {0, 0},
       {"{explicit bits=0 font=\"ZIv Greek\"}", "{explicit bits=0 font=\"ZIv Greek\"}",
        "{explicit bits=0 font=\"ZIv Greek\"}", "{explicit bits=0 font=\"ZIv Greek\"}"}},
      {"capital Greek letters without bits (Mac)", MakeQvf("\\B{\\S(0)}", "Mac v5.10"), kAttribute, {0, 0},
       {"{explicit bits=0 font=\"ZIv Greek\"}", "{explicit bits=0 font=\"ZIv Greek\"}",
        "{explicit bits=0 font=\"ZIv Greek\"}", "{explicit bits=0 font=\"ZIv Greek\"}"}},
      {"\\u codes keep the whole code point", MakeQvf("\\B{\\u(65601)}"), kTreeHas, {},
       {"Unicode U+10041", "Unicode U+10041", "Unicode U+10041", "Unicode U+10041"}},
      {"only MathML makes comment elements", MakeQvf("\\B{\\V(3)\\C(x)}"), kTree, {},
       {"TopEquation\n  Box\n    Comment \"The QVF command is not supported. Ignored. : \\\\V\"\n    Character \"x\"\n",
        "TopEquation\n  Box\n    Character \"x\"\n", "TopEquation\n  Box\n    Character \"x\"\n",
        "TopEquation\n  Box\n    Character \"x\"\n"}},
      {"a platform word other than Win or Mac", MakeQvf("\\C(x)", "Lin v8.32"), kError, {},
       {"7 CMlQvf::ReadQvf 1", "7 CMlQvfAsciiMath::ReadQvf", "7 CMlQvfLtx::ReadQvf", "7 CMlQvfMathSpeech::ReadQvf"}},
      {"a version the table lacks", MakeQvf("\\C(x)", "Win v1.50"), kError, {},
       {"7 CMlQvf::ReadQvf 2", "7 CMlQvfAsciiMath::ReadQvf", "7 CMlQvfLtx::ReadQvf", "7 CMlQvfMathSpeech::ReadQvf"}},
      {"a template without parameters in content", MakeQvf("\\B{\\T(){}}"), kError, {},
       {"3 CMlQvf::ReadContent", "3 CMlQvfAsciiMath::ReadTemplate", "3 CMlQvfLtx::ReadContent",
        "3 CMlQvfMathSpeech::ReadContent"}},
      {"the template reader's own parameter check", MakeQvf("\\B{\\C(x)}"), kTemplateCall, {},
       {"3 CMlQvf::ReadTemplate - Parameter size", "3 CMlQvfAsciiMath::ReadTemplate", "3 CMlQvfLtx::ReadTemplate",
        "3 CMlQvfMathSpeech::ReadTemplate1"}},
      {"a matrix with fewer than five parameters", MakeQvf("\\B{\\T(47,1,1){\\R(0,0){\\B{}}}}"), kError, {},
       {"3 CMlQvf::ReadTemplate - Matrix size", "3 CMlQvfAsciiMath::ReadTemplate", "3 CMlQvfLtx::ReadTemplate",
        "3 CMlQvfMathSpeech::ReadTemplate MATRIX"}},
  };
  Readers readers;
  // EXPECT_EQ lets the remaining rows and targets run after a mismatch, so one run shows every
  // difference at once.
  for (const Difference& d : rows)
    for (int target = 0; target < kTargetCount; ++target)
      EXPECT_EQ(Observe(d, target, readers), d.want[target]) << d.what << " (" << kTargetNames[target] << ")";
}

// Converts two texts that differ only in their settings items, through the public conversion
// functions, and requires equal output from each target.
TEST(QvfTargets, SettingsItemsWithTooFewFieldsReadTheMissingOnesAsZero) {
  // Each settings item cut short after its id or name converts as the item
  // with its missing numbers 0 and its missing name empty, in every target;
  // the characters are in the short colour.
  const std::string content = "\\B{\\C[,,,,,,,,5](x)\\C[,,,,,,,,5](y)}";
  // Must list the same items with the same ids, in the same order, as full_items below, so that
  // the missing trailing fields are the one difference between the two texts.
  const std::string short_items = "\\STYLE(11,Arial)\n\\SIZE(7,2)\n\\SPACING(3)\n\\QVFONTS(15)\n\\FONT(4)\n\\COLOR(5,teal,1)\n";
  const std::string full_items =
      "\\STYLE(11,Arial,0)\n\\SIZE(7,2,0)\n\\SPACING(3,0,0)\n\\QVFONTS(15,)\n\\FONT(4,)\n\\COLOR(5,teal,1,0,0,0)\n";
  const std::string cut = MakeQvf(content, "Win v8.32", short_items), full = MakeQvf(content, "Win v8.32", full_items);
  CMlMathMLExportOptions mathml;
  CMlAsciiMathExportOptions asciimath;
  CMlLatexExportOptions latex;
  // Added with |= so that the default packages stay selected beside the colour one.
  latex.package_mask |= kLatexColor;
  CMlSpeechExportOptions speech;
  for (int target = 0; target < kTargetCount; ++target) {
    std::string got, want;
    // Captures target by reference and so follows the loop. The return type is deduced, which
    // requires all four conversion functions to return the same type.
    auto convert = [&](const std::string& qvf, std::string* out) {
      BeginMlConversion();
      switch (target) {
        case kMathML: return ConvertQvfToMathML(qvf, out, &mathml);
        case kAsciiMath: return ConvertQvfToAsciiMath(qvf, out, &asciimath);
        case kLatex: return ConvertQvfToLatex(qvf, out, &latex);
        default: return ConvertQvfToSpeech(qvf, out, &speech);
      }
    };
    // Both conversions are asserted before the outputs are compared; two failed ones could leave
    // both strings empty and count as equal.
    ASSERT_TRUE(convert(full, &want)) << kTargetNames[target] << ": " << CMlError::GetInstance()->GetWhere();
    ASSERT_TRUE(convert(cut, &got)) << kTargetNames[target] << ": " << CMlError::GetInstance()->GetWhere();
    EXPECT_EQ(got, want) << kTargetNames[target];
  }
  // The colour's missing components are 0: red.
  std::string out;
  // Equal outputs only prove that the two forms agree. This fixes the value itself: the item gives
  // 1 for the first component and nothing for the rest, hence ff, 00, 00. The name teal has no say
  // in it.
  ASSERT_TRUE(ConvertQvfToMathML(MakeQvf(content, "Win v8.32", short_items), &out, &mathml));
  EXPECT_NE(out.find("#ff0000"), std::string::npos) << out;
}

TEST(QvfTargets, SafeFormsHoldForEveryTarget) {
  // Where the shared reader refuses what it cannot hold, every target refuses
  // it the same way, under its own class name.
  // Boxes in boxes, one more than the program's nesting limit.
  std::string deep;
  // The <= makes one box more than the limit: a limit of 3 would give four. The same number of
  // braces closes them, so the text is well formed and depth is the only reason to refuse it.
  for (int i = 0; i <= qv::kMaxNestingDepth; ++i) deep += "\\B{";
  deep += "\\C(x)" + std::string(qv::kMaxNestingDepth + 1, '}');
  // Each case should break one rule only, so that the place recorded is the one under test. The
  // cut text is written out in full because it has to end with \CONTENT still open. In the rule
  // line case a 1 by 2 matrix holds two groups, but one is \HL and just one is a cell.
  struct Case {
    const char* what;
    std::string qvf;
    const char* operation;  // the place after "Class::"; "" for the error-free reads
  } cases[] = {
      {"nesting beyond the depth limit", MakeQvf(deep), "ReadContent"},
      {"a font name longer than its record", MakeQvf("\\C(x)", "Win v8.32", "\\FONT(1," + std::string(200, 'f') + ")\n"),
       "ReadQvf"},
      {"an accent with nothing to accent", MakeQvf("\\B{\\A(2,3){}}"), "ReadAccent"},
      {"a text cut short after a backslash",
       "\\CREATOR(a Win v8.32)\\SETTING{\\SIZE(0,2,12)\\SIZE(1,1,50)\\SIZE(2,1,35)}\\CONTENT{\\C(ab\\\\\\",
       "ReadQvf"},
      {"a style id outside the table", MakeQvf("\\B{\\C[,,,12](x)}"), "ReadCharacter"},
      {"a matrix of negative height", MakeQvf("\\B{\\T(47,-2,1,0,0){\\R(0,0){\\B{}}}}"), "ReadMatrix"},
      {"a matrix beyond the cell limit", MakeQvf("\\B{\\T(47,20000,1,0,0){\\R(0,0){\\B{}}}}"), "ReadMatrix"},
      {"rule lines leaving too few groups", MakeQvf("\\B{\\T(47,1,2,0,0){\\HL(23,0,0,1)\\R(0,0){\\B{}}}}"), "ReadMatrix"},
      {"a script pair with one box", MakeQvf("\\B{\\C(x)\\T(15){\\B{\\C(1)}}}"), "ReadMultiScript"},
  };
  Readers readers;
  for (const Case& c : cases)
    for (int target = 0; target < kTargetCount; ++target) {
      // A new reader for each case and target, so nothing left from a refused read can affect the
      // next.
      std::unique_ptr<CMlQvfReader> r = readers.Make(target);
      BeginMlConversion();
      EXPECT_FALSE(r->ReadQvf(c.qvf)) << c.what << " (" << kTargetNames[target] << ")";
      std::string cls = target == kMathML ? "CMlQvf" : target == kAsciiMath ? "CMlQvfAsciiMath"
                                                   : target == kLatex ? "CMlQvfLtx" : "CMlQvfMathSpeech";
      EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlIllegalQvf) << c.what;
      // The place must match exactly, with no text after the operation, unlike some places in the
      // table above such as "ReadQvf 1".
      EXPECT_EQ(CMlError::GetInstance()->GetWhere(), cls + "::" + c.operation) << c.what << " (" << kTargetNames[target] << ")";
    }

  // A matrix in a cell keeps its own rule lines: the outer matrix's line
  // still marks its second cell.
  std::string nested = MakeQvf(
      "\\B{\\T(47,1,2,0,0){\\HL(23,0,0,1)\\R(0,0){\\B{\\T(47,1,1,0,0){\\R(0,0){\\B{\\C(a)}}}}}\\R(0,0){\\B{\\C(b)}}}}");
  // The outer matrix reads its \HL before its first cell, where the inner matrix is read, and
  // needs it again for the second cell. If the inner read overwrote that state, the mark on b's
  // cell would be lost.
  for (int target = 0; target < kTargetCount; ++target) {
    std::unique_ptr<CMlQvfReader> r = readers.Make(target);
    BeginMlConversion();
    ASSERT_TRUE(r->ReadQvf(nested)) << kTargetNames[target];
    std::string tree = DumpMlTree(*r->GetRoot());
    // The inner matrix is 1 by 1 and has no cell 0,1, so this line can only be the outer matrix's.
    EXPECT_NE(tree.find("Cell 0,1 align=0 valign=0 below\n"), std::string::npos) << kTargetNames[target] << "\n" << tree;
    // The newline right after valign=0 shows that the cell carries no "below". Both matrices have
    // a cell 0,0, and either one satisfies this check.
    EXPECT_NE(tree.find("Cell 0,0 align=0 valign=0\n"), std::string::npos) << kTargetNames[target] << "\n" << tree;
  }
}
