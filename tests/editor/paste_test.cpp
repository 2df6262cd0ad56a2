// Copy, Cut and Paste in the engine, over the recording clipboard: the flag
// words, the native round trip, the order in which paste offers a text to
// the converters (recording ones here), the typing fallback, Convert TeX
// and the undo of each.
#include "editor_helpers.h"

#include "convert/model/mlerror.h"
#include "convert/readers/plaintex/plaintex.h"
#include "editor/copy_actions.h"
#include "editor/paste.h"
#include "platform/clipboard.h"
#include "platform/impexp.h"
#include "tests/read_all.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace et;

// The reason a refusing recording converter gives, as the readers word one.
const std::string kDeeper = "The equation nests deeper than 400 levels, the deepest the program reads";

// A document of one character the recording converters answer with.
const std::string kAnswer = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(Q)}}";

class PasteTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    qv::set_clipboard(&board);
    set_clipboard_writer(nullptr);
    paste_converters& c = paste_converter_table();
    auto recorder = [this](const char* name) {
      return [this, name](const std::string& text, std::string* qvf) {
        calls.push_back(std::string(name) + ":" + text);
        // As every conversion does first.
        CMlError::GetInstance()->Clear();
        if (refuses == name) {
          SetRefusalWithReason(kMlIllegalMathML, name, kDeeper);
          return false;
        }
        if (accepts != name) {
          SetError(kMlParseError, name);
          return false;
        }
        *qvf = kAnswer;
        return true;
      };
    };
    // The program installs MTEF's own test; any text with this one will do.
    c.is_mtef = [](const std::string& text) { return text.find("!MTEF!") != std::string::npos; };
    c.mtef = recorder("mtef");
    c.mathml = recorder("mathml");
    c.asciimath = recorder("asciimath");
    c.speech = recorder("speech");
    c.plain_tex = [this](ceqn_editor&, const std::string& text, std::string* qvf) {
      calls.push_back("plaintex:" + text);
      if (accepts != "plaintex") return false;
      *qvf = kAnswer;
      return true;
    };
    c.latex = [this](const std::string& text, std::string* qvf, bool* handed, std::string* handed_text) {
      calls.push_back("latex:" + text);
      CMlError::GetInstance()->Clear();
      *handed = false;
      if (refuses == "latex") {
        SetRefusalWithReason(kMlIllegalLatex, "latex", kDeeper);
        return false;
      }
      if (accepts == "handover" && text.find("$$") != std::string::npos) {
        *handed = true;
        *handed_text = text;
        *qvf = kAnswer;
        return true;
      }
      if (accepts != "latex" && accepts != "handover") {
        SetError(kMlParseError, "latex");
        return false;
      }
      *qvf = kAnswer;
      return true;
    };
    c.is_latex = [](const std::string& text) { return text.find_first_of("\\$") != std::string::npos; };
  }
  void TearDown() override {
    reset_paste_converters();
    qv::set_clipboard(nullptr);
    EditorTest::TearDown();
  }
  void offer_text(const std::string& text) {
    board.clear();
    board.set(qv::kClipText, text);
  }

  qv::RecordingClipboard board;
  std::vector<std::string> calls;
  std::string accepts;  // the converter that succeeds
  std::string refuses;  // the converter that refuses its text
};

TEST_F(PasteTest, CopyFlagWordsFollowTheOptions) {
  ImpExpOptionValues v;
  v.ClipboardWMF = 1;
  v.ClipboardBITMAP = 1;
  EXPECT_EQ(copy_flag_word(v), 0x3FF0u);
  v.ClipboardOLE = 1;
  EXPECT_EQ(copy_flag_word(v), 0x3FFFu);
  v = ImpExpOptionValues{};
  v.ClipboardText = 1;
  const std::pair<int16_t, uint32_t> texts[] = {{1, 0x4000F0}, {2, 0x400F0}, {3, 0x200F0}, {4, 0x100F0},
                                                {5, 0x800F0},  {6, 0xF0},    {7, 0x8000F0}, {0, 0xF0}};
  for (auto [idx, word] : texts) {
    v.ClipboardTextIdx = idx;
    EXPECT_EQ(copy_flag_word(v), word) << idx;
  }
  const std::pair<int32_t, uint32_t> latex[] = {{0, 0x200F0}, {1, 0x400F0}, {2, 0x800F0},
                                                {4, 0x1000F0}, {8, 0x3000F0}, {3, 0x200F0}};
  for (auto [variant, word] : latex) EXPECT_EQ(copy_as_latex_flag_word(variant), word) << variant;
}

TEST_F(PasteTest, CopyNeedsASelectionWithNodes) {
  set_tree(read_tree("\\B{\\C(ab)}"));
  EXPECT_FALSE(ed->copy());
  set_tree(read_tree("\\B{}"));
  select(ed->root, nullptr, ed->root, nullptr);
  EXPECT_FALSE(ed->copy());
  EXPECT_TRUE(board.entries.empty());
  EXPECT_FALSE(ed->cut());
  EXPECT_EQ(undos(), 0);
}

TEST_F(PasteTest, CopiedSelectionPastesBackAsOneUndoStep) {
  set_tree(read_tree("\\B{\\C(ab)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}"));
  select(ed->root, nullptr, ed->root, nth(ed->root, 2));
  ASSERT_TRUE(ed->copy());
  ASSERT_EQ(board.formats(), std::vector<std::string>{qv::kClipNative});
  std::string native;
  ASSERT_TRUE(board.get(qv::kClipNative, native));
  EXPECT_EQ(native.back(), '\0');
  caret_at(ed->root, nth(ed->root, 2));
  const std::string before = tree();
  ASSERT_TRUE(ed->paste());
  EXPECT_EQ(tree(), "{abT6({x}{y}V23)abT6({x}{y}V23)}");
  EXPECT_EQ(undos(), 1);
  EXPECT_EQ(ed->caret_node, nth(ed->root, 5));
  keys("<UNDO>");
  EXPECT_EQ(tree(), before);
  keys("<REDO>");
  EXPECT_EQ(tree(), "{abT6({x}{y}V23)abT6({x}{y}V23)}");
  EXPECT_TRUE(calls.empty());
}

TEST_F(PasteTest, PasteReplacesTheSelectionAndUndoBringsItBackSelected) {
  set_tree(read_tree("\\B{\\C(abc)}"));
  board.set(qv::kClipNative, kAnswer + '\0');
  select(ed->root, nth(ed->root, 0), ed->root, nth(ed->root, 1));
  ASSERT_TRUE(ed->paste());
  EXPECT_EQ(tree(), "{aQc}");
  keys("<UNDO>");
  EXPECT_EQ(tree(), "{abc}");
  EXPECT_TRUE(ed->block_mode);
  EXPECT_EQ(ed->sel_start_node, nth(ed->root, 0));
  EXPECT_EQ(ed->sel_end_node, nth(ed->root, 1));
}

// An equation of another version pastes with what the program can hold, and
// the window says what was left out.
TEST_F(PasteTest, PartsOfAnotherVersionAreNamedWhenTheyArePasted) {
  set_tree(read_tree("\\B{\\C(ab)}"));
  board.set(qv::kClipNative,
            std::string("\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\T(9999){\\B{\\C(Q)}}}}") + '\0');
  select(ed->root, nth(ed->root, 0), ed->root, nth(ed->root, 1));
  host.messages.clear();
  ASSERT_TRUE(ed->paste());
  EXPECT_EQ(tree(), "{a{Q}}");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("template this version does not know (number 9999)"), std::string::npos)
      << host.messages[0].text;
}

TEST_F(PasteTest, BrokenNativeDataChangesNothing) {
  set_tree(read_tree("\\B{\\C(abc)}"));
  select(ed->root, nth(ed->root, 0), ed->root, nth(ed->root, 1));
  // Too short, unreadable, and a document whose equation is empty: the
  // selection stays in every case.
  for (const std::string& data : {std::string("\\B{}"), std::string(60, 'z') + '\0',
                                  std::string("\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{}}") + '\0'}) {
    board.clear();
    board.set(qv::kClipNative, data);
    EXPECT_FALSE(ed->paste());
    EXPECT_EQ(tree(), "{abc}");
    EXPECT_TRUE(ed->block_mode);
    EXPECT_EQ(ed->sel_end_node, nth(ed->root, 1));
  }
  EXPECT_EQ(undos(), 0);
}

TEST_F(PasteTest, CutOfAWholeMultiLineBoxLeavesAnEmptyBoxAndOneUndoRestoresIt) {
  set_tree(read_tree("\\M(0,0){\\B{\\C(ab)}\\B{\\C(cd)}}"));
  keys("<ALL>");
  ASSERT_TRUE(ed->cut());
  EXPECT_EQ(tree(), "{}");
  EXPECT_EQ(undos(), 1);
  EXPECT_TRUE(board.has(qv::kClipNative));
  keys("<UNDO>");
  EXPECT_EQ(tree(), "M[{ab}{cd}]");
  keys("<REDO>");
  EXPECT_EQ(tree(), "{}");
}

// The text route: what each converter was offered, in order, and what
// the equation became.
TEST_F(PasteTest, TextGoesToTheConvertersInTheirOrder) {
  struct Case {
    std::string text;
    std::string accepts;
    std::vector<std::string> calls;
    std::string tree;
  } cases[] = {
      {"x", "latex", {}, "{x}"},
      {"<math>x^2</math>", "latex", {"latex:<math>x^2</math>"}, "{Q}"},
      {"<math><mi>x</mi></math>", "mathml", {"mathml:<math><mi>x</mi></math>"}, "{Q}"},
      {"see [math]x^2[/math] here", "latex", {"latex:x^2"}, "{Q}"},
      {"tag!MTEF!2!1!+-", "mtef", {"mtef:tag!MTEF!2!1!+-"}, "{Q}"},
      {"http://a.b/?q=%24x%5E2%24&z=1", "latex", {"latex:$x^2$"}, "{Q}"},
      {"www.example.com", "latex", {}, "{www.example.com}"},
      {"x plus y", "asciimath", {"speech:x plus y", "asciimath:x plus y"}, "{Q}"},
      {"x+y", "speech", {"asciimath:x+y", "speech:x+y"}, "{Q}"},
      {"\\alpha", "plaintex", {"latex:\\alpha", "plaintex:\\alpha"}, "{Q}"},
      // A "$$" segment handed back is the dialect's: its reader reads it
      // (here it refuses it), and what the LaTeX reader made of it between
      // "\[" "\]" stands in.
      {"$$x$$", "handover", {"latex:$$x$$", "latex:\\[x\\]", "plaintex:$$x$$"}, "{Q}"},
  };
  for (const Case& c : cases) {
    set_tree(read_tree("\\B{}"));
    offer_text(c.text);
    accepts = c.accepts;
    calls.clear();
    EXPECT_TRUE(ed->paste()) << c.text;
    EXPECT_EQ(calls, c.calls) << c.text;
    EXPECT_EQ(tree(), c.tree) << c.text;
  }
}

// Through the clipboard with the program's readers: LaTeX between "$$"
// pastes as between "\[" "\]" does, display math with limits under and
// over, and tells the same, also where all its words are the dialect's; the dialect's own text, as Copy writes its
// Plain TeX form, pastes as the dialect's reader reads it (read as LaTeX,
// its own words lost their meaning).
TEST_F(PasteTest, DisplayFormulasBetweenDoubleDollarsPasteAsLatexDoes) {
  reset_paste_converters();
  std::vector<std::string> notes;
  set_paste_notice([&notes](const std::string& said) { notes.push_back(said); });
  const auto pasted = [&](const std::string& clip) {
    set_tree(read_tree("\\B{}"));
    offer_text(clip);
    notes.clear();
    EXPECT_TRUE(ed->paste()) << clip;
    return text();
  };
  std::vector<std::string> formulas =
      qvtest::case_lines(std::string(QV_TEST_DATA) + "/convert/latex/display-dollars.txt");
  for (const std::string& f : qvtest::case_lines(std::string(QV_TEST_DATA) + "/convert/latex/dollar-words.txt"))
    formulas.push_back(f);
  // Only the dialect's words, in a shape its grammar has no rule for.
  for (const char* f : {"\\frac12", "\\sum^{n} k", "\\operatorname*{arg\\,max}_{x} f(x)"}) formulas.push_back(f);
  for (const std::string& f : formulas) {
    const std::string expected = pasted("\\[" + f + "\\]");
    const std::vector<std::string> said = notes;
    EXPECT_EQ(pasted("$$" + f + "$$"), expected) << f;
    EXPECT_EQ(notes, said) << f;
  }
  for (const char* fixture : {"/templates/fractions.qvf", "/templates/radicals.qvf", "/templates/fences.qvf"}) {
    std::string dialect, direct;
    ASSERT_TRUE(QvfToPlainTex(qvtest::read_all(std::string(QV_TEST_DATA) + fixture), &dialect)) << fixture;
    ASSERT_TRUE(PlainTexToQvf(dialect, &direct));
    set_tree(read_tree("\\B{}"));
    ed->paste_modes.drop_qvf = &direct;
    ASSERT_TRUE(ed->paste());
    ed->paste_modes = {};
    const std::string expected = text();
    EXPECT_EQ(pasted(dialect), expected) << dialect;
  }
  set_paste_notice(nullptr);
}

TEST_F(PasteTest, TextNoConverterReadsIsTypedLineByLine) {
  set_tree(read_tree("\\B{}"));
  offer_text("ab\r\ncd");
  ASSERT_TRUE(ed->paste());
  EXPECT_EQ(tree(), "M[{ab}{cd}]");
  // The typed runs are the undo steps; the paste itself is not recorded.
  EXPECT_EQ(undos(), 3);
  // One character on the clipboard is typed; dropped, a blank or a
  // control character alone is not pasted.
  set_tree(read_tree("\\B{}"));
  offer_text("!");
  EXPECT_TRUE(ed->paste());
  EXPECT_EQ(tree(), "{!}");
  for (const std::string alone : {" ", "\x01", "!"}) {
    set_tree(read_tree("\\B{}"));
    board.clear();
    ed->paste_modes.drop_text = &alone;
    EXPECT_FALSE(ed->paste()) << int(alone[0]);
    ed->paste_modes = {};
    EXPECT_EQ(tree(), "{}");
  }
}

// A NUL in a pasted or dropped text ends nothing: those at either end go,
// and each run between characters parts them as one blank, on every route
// (the converters, Paste as Text, a drop).
TEST_F(PasteTest, ANulInTheTextPartsItAndLosesNothing) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::string given;
  } cases[] = {
      {"p+q\0r+s"s, "p+q r+s"},
      {"p+q\0"s, "p+q"},
      {"\0\0p+q\0\0\0r\0s\0"s, "p+q r s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    set_tree(read_tree("\\B{}"));
    offer_text(c.text);
    accepts = "asciimath";
    calls.clear();
    EXPECT_TRUE(ed->paste());
    EXPECT_EQ(calls, std::vector<std::string>{"asciimath:" + c.given});
    set_tree(read_tree("\\B{}"));
    calls.clear();
    ed->paste_modes.drop_text = &c.text;
    EXPECT_TRUE(ed->paste());
    ed->paste_modes = {};
    EXPECT_EQ(calls, std::vector<std::string>{"asciimath:" + c.given});
  }
  set_tree(read_tree("\\B{}"));
  ed->paste_modes.as_text = true;
  offer_text("ab\0cd"s);
  ASSERT_TRUE(ed->paste());
  ed->paste_modes = {};
  EXPECT_EQ(count_run(ed->root->child), 5);
  const std::string typed = tree();
  EXPECT_EQ(typed.substr(0, 3), "{ab") << typed;
  EXPECT_EQ(typed.substr(typed.size() - 3), "cd}") << typed;
}

TEST_F(PasteTest, ConverterFailuresAreReportedAndTheNextIsTried) {
  set_tree(read_tree("\\B{}"));
  offer_text("<math><mi>x</mi></math>");
  accepts = "none";
  ASSERT_TRUE(ed->paste());
  ASSERT_FALSE(host.messages.empty());
  EXPECT_EQ(host.messages[0].text.rfind("Error while Importing MathML!!\n", 0), 0u) << host.messages[0].text;
  EXPECT_EQ(tree(), "{<math><mi>x</mi></math>}");
}

// A converter that refuses its text as beyond what its reader takes ends
// the paste with its report: no other converter is tried, and the text is
// not typed, which would make an equation of its own characters.
TEST_F(PasteTest, ARefusalEndsThePasteWithItsReport) {
  struct Case {
    std::string text, refuses;
    std::vector<std::string> calls;
    std::string source;
  } cases[] = {
      {"<math><mi>x</mi></math>", "mathml", {"mathml:<math><mi>x</mi></math>"}, "MathML"},
      {"x+y", "asciimath", {"asciimath:x+y"}, "AsciiMath"},
      {"x plus y", "speech", {"speech:x plus y"}, "Speech"},
      {"\\alpha", "latex", {"latex:\\alpha"}, "LaTeX"},
      {"see [math]x^2[/math] here", "latex", {"latex:x^2"}, "Edmodo equation"},
  };
  for (const Case& c : cases) {
    set_tree(read_tree("\\B{}"));
    offer_text(c.text);
    accepts = "none";
    refuses = c.refuses;
    calls.clear();
    host.messages.clear();
    EXPECT_FALSE(ed->paste()) << c.text;
    EXPECT_EQ(calls, c.calls) << c.text;
    EXPECT_EQ(tree(), "{}") << c.text;
    ASSERT_EQ(host.messages.size(), 1u) << c.text;
    EXPECT_EQ(host.messages[0].text.rfind("Error while Importing " + c.source + "!!\n", 0), 0u) << host.messages[0].text;
    // The report says what is wrong, as the reader put it.
    EXPECT_NE(host.messages[0].text.find("!!\n" + kDeeper + " from "), std::string::npos) << host.messages[0].text;
  }
}

TEST_F(PasteTest, PasteAsTextTypesAtMost500Bytes) {
  set_tree(read_tree("\\B{}"));
  ed->paste_modes.as_text = true;
  offer_text(std::string(501, 'a'));
  EXPECT_FALSE(ed->paste());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "Can not Paste as Text. Text is too long.\nPlease try again with 500 bytes or shorter text.");
  EXPECT_EQ(tree(), "{}");
  offer_text("\\frac" + std::string(495, 'b'));
  ASSERT_TRUE(ed->paste());
  EXPECT_EQ(count_run(ed->root->child), 500);
  EXPECT_TRUE(calls.empty());
  ed->paste_modes = {};
}

// Whatever the clipboard holds, our own data, one character or a picture
// that carries an equation, the dropped text is what goes in.
TEST_F(PasteTest, DroppedTextIsUsedInsteadOfTheClipboard) {
  const std::string metafile = std::string(5000, ' ') + kAnswer + '\0';
  const std::pair<const char*, std::string> held[] = {
      {qv::kClipNative, kAnswer + '\0'}, {qv::kClipText, "q"}, {qv::kClipMetafilePict, metafile}};
  for (const auto& [format, data] : held) {
    SCOPED_TRACE(format);
    set_tree(read_tree("\\B{}"));
    board.clear();
    board.set(format, data);
    const std::string dropped = "zz";
    ed->paste_modes.drop_text = &dropped;
    ASSERT_TRUE(ed->paste());
    ed->paste_modes = {};
    EXPECT_EQ(tree(), "{zz}");
  }
}

// Another program's equation object (its descriptor with either data
// format) comes after our own data and before text and pictures; a dropped
// text is never replaced by it, and an object that holds no equation leaves
// the text to the converters.
TEST_F(PasteTest, ForeignObjectsComeAfterOwnDataAndBeforeText) {
  const std::string kObject = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(O)}}";
  bool holds_equation = true;
  paste_converter_table().object = [&](qv::Clipboard& cb, std::string* qvf) {
    std::string descriptor;
    calls.push_back("object:" + std::to_string(cb.get(qv::kClipObjectDescriptor, descriptor)));
    if (holds_equation) *qvf = kObject;
    return holds_equation;
  };
  struct Case {
    std::vector<const char*> formats;
    bool drop_text, holds_equation;
    const char* tree;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {{qv::kClipObjectDescriptor, qv::kClipEmbeddedObject, qv::kClipText}, false, true, "{O}", {"object:1"}},
      {{qv::kClipObjectDescriptor, qv::kClipEmbedSource, qv::kClipPng}, false, true, "{O}", {"object:1"}},
      {{qv::kClipObjectDescriptor, qv::kClipEmbedSource, qv::kClipNative}, false, true, "{Q}", {}},
      {{qv::kClipEmbeddedObject, qv::kClipText}, false, true, "{Q}", {"asciimath:a+b"}},
      {{qv::kClipObjectDescriptor, qv::kClipEmbeddedObject, qv::kClipText}, true, true, "{Q}", {"asciimath:zz"}},
      {{qv::kClipObjectDescriptor, qv::kClipEmbeddedObject, qv::kClipText}, false, false, "{Q}",
       {"object:1", "asciimath:a+b"}},
  };
  accepts = "asciimath";
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    set_tree(read_tree("\\B{}"));
    board.clear();
    for (const char* f : c.formats) board.set(f, f == std::string(qv::kClipNative) ? kAnswer + '\0' : "a+b");
    calls.clear();
    holds_equation = c.holds_equation;
    const std::string dropped = "zz";
    if (c.drop_text) ed->paste_modes.drop_text = &dropped;
    ASSERT_TRUE(ed->paste());
    ed->paste_modes = {};
    EXPECT_EQ(tree(), c.tree);
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(PasteTest, ConvertTexWrapsTheSelectedCharactersAndUndoBringsThemBack) {
  set_tree(read_tree("\\B{\\C(ax^2)}"));
  select(ed->root, nth(ed->root, 0), ed->root, nth(ed->root, 3));
  accepts = "latex";
  ed->paste_modes.convert_tex = true;
  ASSERT_TRUE(ed->paste());
  ed->paste_modes = {};
  EXPECT_EQ(calls, std::vector<std::string>{"latex:$x^2$"});
  EXPECT_EQ(tree(), "{aQ}");
  keys("<UNDO>");
  EXPECT_EQ(tree(), "{ax^2}");
  EXPECT_TRUE(ed->block_mode);
  EXPECT_EQ(ed->sel_start_node, nth(ed->root, 0));
  EXPECT_EQ(ed->sel_end_node, nth(ed->root, 3));
}

// The real LaTeX reader hands a "$$" segment back between "$$", so that
// "$$" came back as "$$$$", which a retry made "$$" again: the paste ends
// after a few conversions (a fuzzer's clipboard text kept one paste busy
// without end), and the text goes on to the plain-TeX reader.
TEST_F(PasteTest, AHandOverThatGivesBackWhatItWasGivenEnds) {
  reset_paste_converters();
  paste_converters& c = paste_converter_table();
  const auto latex = c.latex;
  int conversions = 0;
  c.latex = [&](const std::string& text, std::string* qvf, bool* handed, std::string* handed_text) {
    // A loop without end stops here, so that the test fails instead of hanging.
    if (++conversions > 100) {
      SetError(kMlParseError, "test");
      return false;
    }
    return latex(text, qvf, handed, handed_text);
  };
  const std::string fuzzed = "alDFMinga jet{" + std::string(21, '\xA1') + "a$$$$$$$$$$$$$$$\xA1" +
                             std::string(47, '\'') + "\xFF\xFF\xFF\x0B" + std::string(28, '\'') + "i\xA1\xA1@\xFE" +
                             "alph@a}\xA1\xA1\xA9+x^0$";
  for (const std::string& text : {std::string("$$"), std::string("$$$$"), std::string("a $$ b"), fuzzed}) {
    set_tree(read_tree("\\B{}"));
    offer_text(text);
    conversions = 0;
    ed->paste();
    EXPECT_LE(conversions, 4) << text;
  }
  // Typed TeX: each round makes a pair of "$" blanks.
  set_tree(read_tree("\\B{\\C($$)}"));
  select(ed->root, nullptr, ed->root, nth(ed->root, 1));
  conversions = 0;
  ed->paste_modes.convert_tex = true;
  ed->paste();
  ed->paste_modes = {};
  EXPECT_LE(conversions, 4);
}

}  // namespace
