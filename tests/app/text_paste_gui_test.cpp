// A long text that another program holds on the clipboard is pasted while
// the window goes on: the paste is held on its own thread once the text is
// read, and the window must answer keys meanwhile; Escape stops a paste,
// and a text beyond the limit is refused with a message.
#include "app_helpers.h"

#include "app/textpaste.h"
#include "convert/model/mlerror.h"
#include "core/ceq.h"
#include "core/styles.h"
#include "document/doc.h"
#include "editor/paste.h"
#include "layout/elements.h"
#include "platform/clipboard.h"
#include "platform/impexp.h"
#include "tests/mtef_text.h"
#include "tests/symbol_names.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace at;

// Leaves xclip serving a file's text as the clipboard (until the test
// ends, or another client takes the clipboard).
bool serve_file(const std::string& path) { return serve_clipboard("xclip -selection clipboard -i '" + path + "'") == 0; }

// The QVF item of a symbol of the table, by its name.
std::string symbol_item(const char* name) { return "\\S(" + std::to_string(qvtest::symbol_code(name)) + ")"; }

// Waits until the paste under way has ended with `part` in the document.
bool paste_ends_holding(CMyDocument* doc, const std::string& part) {
  return pump_until([&] { return !qvapp::text_paste_running() && content_of(doc).find(part) != std::string::npos; });
}

// Holds a paste on its thread once its text is read, until released.
struct Gate {
  std::atomic<bool> reached{false};
  std::atomic<bool> open{false};
  void install() {
    qvapp::set_text_paste_read_hook([this] {
      reached = true;
      while (!open) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
  }
  ~Gate() {
    open = true;
    qvapp::set_text_paste_read_hook(nullptr);
  }
};

std::string status_text() {
  auto* frame = dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow());
  wxStatusBar* bar = frame ? frame->GetStatusBar() : nullptr;
  return bar ? bar->GetStatusText(0).utf8_string() : "";
}

class TextPaste : public Skeleton {
 protected:
  void SetUp() override {
    Skeleton::SetUp();
    if (std::system("command -v xclip > /dev/null 2>&1") == 0) return;
    if (std::getenv("CI")) FAIL() << "xclip is missing";
    GTEST_SKIP() << "xclip is missing";
  }
  void TearDown() override {
    theApp().open_dialog_override = nullptr;
    qvapp::set_text_paste_limit(0);
    Skeleton::TearDown();
  }
  // Another program's text in the given file, pasted with Ctrl+V into a
  // started window; answers its document.
  CMyDocument* paste_text_of(const std::string& name, const std::string& bytes) {
    if (!theApp().Start({}) || !window_painted()) {
      ADD_FAILURE() << "the window did not start";
      return nullptr;
    }
    const std::string path = dir() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    if (!serve_file(path)) {
      ADD_FAILURE() << "xclip did not take the clipboard";
      return nullptr;
    }
    wxUIActionSimulator sim;
    aim_at_view(sim);
    sim.Char('v', wxMOD_CONTROL);
    return active_doc();
  }
  // After Ctrl+V: a paste over the bound ends with the refusal and leaves the
  // document as it was (`before`); one within it ends holding a fraction.
  void expect_refused_or_pasted(CMyDocument* doc, const std::string& before, bool refused) {
    if (refused) {
      ASSERT_TRUE(pump_until([&] { return !host.messages.empty() && !qvapp::text_paste_running(); }));
      EXPECT_NE(host.messages.front().text.find("too large to paste at once"), std::string::npos)
          << host.messages.front().text;
      EXPECT_EQ(content_of(doc), before);
    } else {
      ASSERT_TRUE(paste_ends_holding(doc, "\\T(")) << content_of(doc);
      EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
    }
  }
  // A LaTeX text of some megabytes (more than the X server takes in one
  // piece): a fraction after a long run of blanks.
  std::string long_latex() {
    const std::string path = dir() + "/long.tex";
    std::ofstream out(path, std::ios::binary);
    out << "x^{2}+";
    const std::string blanks(1 << 16, ' ');
    for (int i = 0; i < 48; ++i) out << blanks << '\n';
    out << "\\frac{a}{b}";
    return path;
  }
};

TEST_F(TextPaste, ALongTextIsReadWhileTheWindowAnswersAndEscapeStopsIt) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  CMyDocument* doc = active_doc();
  ASSERT_TRUE(serve_file(long_latex()));
  wxUIActionSimulator sim;
  aim_at_view(sim);

  // Escape stops a paste under way: nothing is inserted.
  {
    Gate gate;
    gate.install();
    sim.Char('v', wxMOD_CONTROL);
    ASSERT_TRUE(pump_until([&] { return gate.reached && qvapp::text_paste_running(); }));
    EXPECT_NE(status_text().find("Pasting"), std::string::npos) << status_text();
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(pump_until([] { return !qvapp::text_paste_running(); }));
    gate.open = true;
    drain_events();
    EXPECT_EQ(content_of(doc).find("frac"), std::string::npos);
    EXPECT_EQ(content_of(doc).find("\\T("), std::string::npos) << content_of(doc);
  }

  // While the paste is held after reading the text, a typed key is
  // answered; released, the paste ends with the text's equation after it.
  Gate gate;
  gate.install();
  sim.Char('v', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return gate.reached && qvapp::text_paste_running(); }));
  sim.Char('q');
  ASSERT_TRUE(pump_until([&] { return content_of(doc).find("\\C(q)") != std::string::npos; })) << content_of(doc);
  EXPECT_TRUE(qvapp::text_paste_running());
  gate.open = true;
  ASSERT_TRUE(paste_ends_holding(doc, "\\T("))
      << content_of(doc);
  // q typed, then the text's x squared plus a over b at the caret after it
  // (the typed q and the pasted x make one run).
  const std::string content = content_of(doc);
  EXPECT_NE(content.find("\\C(qx)\\T(17){\\B{\\C(2)}}\\S(378)\\T(6){\\B{\\C(b)}\\B{\\C(a)}"), std::string::npos)
      << content;
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
}

TEST_F(TextPaste, ATextBeyondTheLimitIsRefusedWithAMessage) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  CMyDocument* doc = active_doc();
  const std::string before = content_of(doc);
  qvapp::set_text_paste_limit(size_t{1} << 20);
  ASSERT_TRUE(serve_file(long_latex()));
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Char('v', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return !host.messages.empty() && !qvapp::text_paste_running(); }));
  EXPECT_NE(host.messages.front().text.find("too large to paste"), std::string::npos) << host.messages.front().text;
  EXPECT_EQ(content_of(doc), before);
}

// An equation of more elements than the window builds and lays out at
// once (a flat run, and a row of fractions, each within what the readers
// take) is refused with a message, and the document stays as it was: the
// window never holds while it inserts the whole. A smaller one goes in.
TEST_F(TextPaste, AnEquationTooLargeToInsertAtOnceIsRefusedWithAMessage) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  CMyDocument* doc = active_doc();
  const std::string empty = content_of(doc);
  wxUIActionSimulator sim;
  aim_at_view(sim);
  struct Case {
    const char* unit;
    int count;
    bool refused;
    const char* around = "";  // before and after the units
  };
  // Between "$$" the fractions are the plain-TeX dialect's, which its
  // reader reads on the window's thread: counted all the same.
  for (const Case& c : {Case{"a", 60000, true}, Case{"\\frac{a}{b}+", 12000, true}, Case{"\\frac{a}{b}+", 300, false},
                        Case{"\\frac{a}{b}+", 12000, true, "$$"}}) {
    SCOPED_TRACE(std::string(c.around) + c.unit + " x" + std::to_string(c.count));
    sim.Char('a', wxMOD_CONTROL);
    sim.Char(WXK_DELETE);
    // The keys come through the X server: the last case's equation is gone
    // before the document is taken as it stands before the paste.
    ASSERT_TRUE(pump_until([&] { return content_of(doc) == empty; })) << content_of(doc);
    const std::string path = dir() + "/many.tex";
    {
      std::ofstream out(path, std::ios::binary);
      out << c.around;
      for (int i = 0; i < c.count; ++i) out << c.unit << (i % 64 == 63 ? "\n" : "");
      out << c.around;
    }
    end_clipboard_servers();
    ASSERT_TRUE(serve_file(path));
    host.messages.clear();
    const std::string before = content_of(doc);
    sim.Char('v', wxMOD_CONTROL);
    expect_refused_or_pasted(doc, before, c.refused);
  }
}

// The program's own equation data on the clipboard, as another window of
// the program offers it (here served by another client), is read and
// counted beside the window as a text is: keys are answered while it is
// read and Escape stops it; one of more elements than a paste inserts at
// once (a flat run, a row of fractions) is refused with the text's message
// and the document stays as it was; a smaller one goes in, as does one
// copied in this window itself.
TEST_F(TextPaste, TheProgramsOwnEquationIsReadBesideTheWindowAndCounted) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  CMyDocument* doc = active_doc();
  const std::string empty = content_of(doc);
  wxUIActionSimulator sim;
  aim_at_view(sim);
  const std::string fraction = "\\T(6){\\B{\\C(a)}\\B{\\C(b)}\\V(23)}";
  auto serve_own = [&](const std::string& content) {
    const std::string path = dir() + "/own.bin";
    std::ofstream(path, std::ios::binary)
        << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(x)" << content << "}}" << '\0';
    end_clipboard_servers();
    return serve_clipboard("xclip -selection clipboard -t VI_VIDAZIDID -i '" + path + "'") == 0;
  };
  auto repeated = [](const std::string& unit, int count) {
    std::string all;
    for (int i = 0; i < count; ++i) all += unit;
    return all;
  };

  // Held once read: the window answers, and Escape stops the paste.
  ASSERT_TRUE(serve_own("\\C(" + std::string(60000, 'a') + ")"));
  {
    Gate gate;
    gate.install();
    sim.Char('v', wxMOD_CONTROL);
    ASSERT_TRUE(pump_until([&] { return gate.reached && qvapp::text_paste_running(); }))
        << "the program's own data was not read beside the window";
    EXPECT_NE(status_text().find("Pasting"), std::string::npos) << status_text();
    sim.Char('q');
    ASSERT_TRUE(pump_until([&] { return content_of(doc).find("\\C(q)") != std::string::npos; })) << content_of(doc);
    sim.Char(WXK_ESCAPE);
    ASSERT_TRUE(pump_until([] { return !qvapp::text_paste_running(); }));
    gate.open = true;
    drain_events();
    EXPECT_EQ(content_of(doc).find("aaaa"), std::string::npos);
    EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
  }

  struct Case {
    const char* what;
    std::string content;
    bool refused;
  };
  for (const Case& c : {Case{"a run of 60,000 letters", "\\C(" + std::string(60000, 'a') + ")", true},
                        Case{"12,000 fractions", repeated(fraction, 12000), true},
                        Case{"300 fractions", repeated(fraction, 300), false}}) {
    SCOPED_TRACE(c.what);
    sim.Char('a', wxMOD_CONTROL);
    sim.Char(WXK_DELETE);
    ASSERT_TRUE(pump_until([&] { return content_of(doc) == empty; })) << content_of(doc);
    ASSERT_TRUE(serve_own(c.content));
    host.messages.clear();
    const std::string before = content_of(doc);
    sim.Char('v', wxMOD_CONTROL);
    expect_refused_or_pasted(doc, before, c.refused);
  }

  // Copied here and pasted after itself: the window is the owner its own
  // paste reads from.
  const std::string once = content_of(doc);
  const auto fractions = [&] {
    const std::string content = content_of(doc);
    size_t n = 0;
    for (size_t at = content.find("\\T(6)"); at != std::string::npos; at = content.find("\\T(6)", at + 1)) ++n;
    return n;
  };
  ASSERT_EQ(fractions(), 300u) << once;
  end_clipboard_servers();
  sim.Char('a', wxMOD_CONTROL);
  sim.Char('c', wxMOD_CONTROL);
  sim.Char(WXK_END, wxMOD_CONTROL);
  sim.Char('v', wxMOD_CONTROL);
  EXPECT_TRUE(pump_until([&] { return !qvapp::text_paste_running() && fractions() == 600; })) << fractions();
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
}

// A conversion the window starts while a paste's conversion is under way
// does not wait for it: Copy with the LaTeX text form on is made while the
// paste is held inside its conversion (the converters' lock taken, as
// every conversion holds it), and both end with what they would alone.
TEST_F(TextPaste, ACopyDuringAPastesConversionIsMadeAtOnce) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  CMyDocument* doc = active_doc();
  constexpr int kTextFormLatex = 3;
  ImpExpOptionValues options = qv::impexp_options().GetOptionValues();
  options.ClipboardText = 1;
  options.ClipboardTextIdx = kTextFormLatex;
  qv::impexp_options().SetOptionValues(options);

  std::atomic<bool> converting{false}, open{false}, went_on{false};
  paste_converters& table = paste_converter_table();
  const auto latex = table.latex;
  struct Restore {
    paste_converters& table;
    decltype(table.latex) latex;
    ~Restore() { table.latex = latex; }
  } restore{table, latex};
  table.latex = [&, latex](const std::string& text, std::string* qvf, bool* handed, std::string* handed_text) {
    const MlConversionLock lock;
    converting = true;
    // A window that waits for this conversion cannot open the gate: the
    // paste then goes on after a while, and the test fails.
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!open && std::chrono::steady_clock::now() < patience)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    went_on = true;
    return latex(text, qvf, handed, handed_text);
  };

  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Char('y');
  ASSERT_TRUE(pump_until([&] { return content_of(doc).find("\\C(y)") != std::string::npos; })) << content_of(doc);
  const std::string path = dir() + "/fraction.tex";
  std::ofstream(path, std::ios::binary) << "\\frac{a}{b}";
  ASSERT_TRUE(serve_file(path));
  sim.Char('v', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return converting.load(); }));
  sim.Char('a', wxMOD_CONTROL);
  sim.Char('c', wxMOD_CONTROL);
  // The copy is made once the program offers its own data.
  const bool copied = pump_until([] { return qv::clipboard().offers(qv::kClipNative); });
  const bool paste_held = !went_on && qvapp::text_paste_running();
  open = true;
  EXPECT_TRUE(copied);
  EXPECT_TRUE(paste_held) << "the copy waited for the paste's conversion";
  std::string text;
  EXPECT_TRUE(qv::clipboard().get(qv::kClipText, text));
  EXPECT_NE(text.find("y"), std::string::npos) << text;
  EXPECT_EQ(text.find("frac"), std::string::npos) << text;
  ASSERT_TRUE(paste_ends_holding(doc, "\\T(")) << content_of(doc);
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
}

// A LaTeX text in UTF-8 that holds characters the code page lacks, pasted
// from another program: each reads as the symbol the character table gives
// it, or stays itself; none becomes a "?".
TEST_F(TextPaste, LatexCharactersTheCodePageLacksKeepTheirMeaning) {
  CMyDocument* doc = paste_text_of("signs.tex", "a\xE2\x89\xA4" "b\xE2\x88\x92" "c+\\frac{\xD0\xB6}{2}");
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(paste_ends_holding(doc, "\\T("))
      << content_of(doc);
  const std::string content = content_of(doc);
  EXPECT_NE(content.find("\\C(a)" + symbol_item("\\leq") + "\\C(b)" + symbol_item("\\minus") + "\\C(c)"), std::string::npos) << content;
  EXPECT_NE(content.find("(1078)"), std::string::npos) << content;  // the Cyrillic letter, by its code point
  EXPECT_EQ(content.find("\\C(?)"), std::string::npos) << content;
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
}

// LaTeX as people write it, pasted from another program, is set as TeX sets
// it: text in a script at the size of the letter z beside it (it stood at
// full size on the line), "|" as the ordinary bar "\\vert" (it was spaced as
// an operator), an upright capital Greek letter against the parenthesis
// after it (the layout's gap stood between them), and the MediaWiki form of
// a sum's limits as the sum with its limits and operand (it was a script
// over a sign with an empty slot).
TEST_F(TextPaste, ScriptTextBarsCapitalsAndLimitsAreSetAsTeXSetsThem) {
  CMyDocument* doc = paste_text_of("tex.tex", "x_{\\text{max}z}+|y|+\\Psi(r)+\\underset{i=1}{\\overset{n}{\\sum}}{i^2}");
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(paste_ends_holding(doc, "\\T(39,0){\\B{\\C(i)\\T(17){\\B{\\C(2)}}}\\B{\\C(i)")) << content_of(doc);
  const std::string content = content_of(doc);
  const std::string bar = symbol_item("\\vert");
  EXPECT_NE(content.find(bar + "\\C(y)" + bar), std::string::npos) << content;
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;

  CQuillvaneDoc* core = doc->core.get();
  paint_pending();
  const ceq *text = nullptr, *z = nullptr, *psi = nullptr;
  std::function<void(const ceq*)> walk = [&](const ceq* n) {
    for (; n; n = n->next) {
      if (n->kind == kNodeChar && n->style == kStyleText && !text) text = n;
      if (n->kind == kNodeChar && n->code == 'z') z = n;
      if (n->kind == kNodeChar && n->id == kCharSymbol && n->code == qvtest::symbol_code("\\Psi")) psi = n;
      walk(n->child);
    }
  };
  walk(core->root);
  ASSERT_TRUE(text && z && psi && psi->next) << content;
  EXPECT_EQ(core->get_view_font_size(text), core->get_view_font_size(z));
  // The parenthesis follows the letter's own advance, with no gap added.
  ceq* letter = const_cast<ceq*>(psi);
  EXPECT_EQ(celem_box::advance_to_next(core, letter),
            psi->glyph->advance - psi->glyph->left_bearing + psi->next->glyph->left_bearing);
}

// MathML that other converters write for accents, pasted from another
// program: the caron, the ring above and the grave over a letter are the
// check, ring and grave accents (the caron was a sign over the letter, the
// ring was not converted, the grave was a character over the letter), and a
// circumflex that says it keeps its size is the hat.
TEST_F(TextPaste, MathMLAccentsOfOtherConvertersAreTheAccents) {
  CMyDocument* doc = paste_text_of("accents.mml",
                                   "<math><mover accent=\"true\"><mi>x</mi><mo>&#x2C7;</mo></mover><mo>+</mo>"
                                   "<mover accent=\"true\"><mi>y</mi><mo>&#x2DA;</mo></mover><mo>+</mo>"
                                   "<mover accent=\"true\"><mi>z</mi><mo>`</mo></mover><mo>+</mo>"
                                   "<mover accent=\"true\"><mi>w</mi><mo stretchy=\"false\">^</mo></mover></math>");
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(paste_ends_holding(doc, "{\\C(w)}")) << content_of(doc);
  const std::string content = content_of(doc);
  for (const char* accent : {"\\A(2,11){\\C(x)}", "\\A(2,20){\\C(y)}", "\\A(2,16){\\C(z)}", "\\A(2,12){\\C(w)}"})
    EXPECT_NE(content.find(accent), std::string::npos) << accent << " in " << content;
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
}

// A display formula pasted from another program sets an operator's scripts
// under and over it, as TeX does (they stood beside it), and cases sets its
// columns flush left (they were centred).
TEST_F(TextPaste, DisplayLimitsAndCasesColumnsAreSetAsTeXSetsThem) {
  CMyDocument* doc = paste_text_of(
      "display.tex", "\\[\\lim_{n\\to\\infty}\\sum_{k=1}^{n} a_k = \\begin{cases}1 & x>0\\\\0 & x\\le 0\\end{cases}\\]");
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(paste_ends_holding(doc, "\\T(22")) << content_of(doc);
  const std::string content = content_of(doc);
  EXPECT_NE(content.find("\\T(39,"), std::string::npos) << content;
  EXPECT_NE(content.find("{\\R(0,0){"), std::string::npos) << content;  // the cells flush left
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
}

// Signs a user types without a backslash ("a≤b−c"), pasted: the text is not
// LaTeX, and the AsciiMath reader is given it as it came, in UTF-8, not as
// the code page's "a?b?c".
// The program's own plain-TeX text (Copy's Plain TeX form) pasted back from
// another program: the converters' thread hands it to the dialect's reader
// on the window's thread, and its lines stay the lines of a pile, where
// LaTeX made them a matrix and ignored their fills with a message.
TEST_F(TextPaste, TheProgramsOwnPlainTexReadsThroughTheDialect) {
  CMyDocument* doc = paste_text_of("lines.tex", "$$\\relax\r\\matrix{\r{a\\hfill}\\cr\r{b\\hfill}\\cr\r}$$");
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(paste_ends_holding(doc, "\\M(")) << content_of(doc);
  EXPECT_EQ(content_of(doc).find("\\T(47"), std::string::npos) << content_of(doc);
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
}

TEST_F(TextPaste, SignsTheCodePageLacksWithoutLatexReadAsTheirSymbols) {
  CMyDocument* doc = paste_text_of("signs.txt", "a\xE2\x89\xA4" "b\xE2\x88\x92" "c");
  ASSERT_NE(doc, nullptr);
  const std::string signs = "\\C(a)" + symbol_item("\\leq") + "\\C(b)" + symbol_item("\\minus") + "\\C(c)";
  ASSERT_TRUE(paste_ends_holding(doc, signs))
      << content_of(doc);
  EXPECT_EQ(content_of(doc).find("\\C(?)"), std::string::npos) << content_of(doc);
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
}

// An MTEF 5 equation of one line holding the records given.
std::string mtef_line(const std::string& records) {
  return std::string("\x05\x01\x00\x06\x09KEY\x00\x00\x01\x00", 12) + records + std::string("\x00\x00", 2);
}

// A character record of a 16-bit value, in the text typeface unless told
// (the byte is 128 + the typeface: 3 variable, 8 number).
std::string mtef_char(int value, int face = 0x81) {
  return std::string("\x02\x00", 2) + static_cast<char>(face) + static_cast<char>(value & 0xFF) +
         static_cast<char>(value >> 8);
}

// An equation another program copies as MTEF text, with characters the
// code page lacks: each reads as its symbol or stays itself, a surrogate pair
// as one character; none becomes the character of its value's low byte
// ("a≤b" was "a" "d" "b", the Cyrillic letter a "6").
TEST_F(TextPaste, MtefCharactersTheCodePageLacksKeepTheirMeaning) {
  const std::string equation = mtef_line(mtef_char('a') + mtef_char(0x2264) + mtef_char('b') + mtef_char(0x436) +
                                         mtef_char(0xD83D) + mtef_char(0xDE00));
  CMyDocument* doc = paste_text_of("equation.txt", qvtest::mtef_clipboard_text(equation));
  ASSERT_NE(doc, nullptr);
  // The Cyrillic letter and the pair, by their code points (one item holds
  // both).
  ASSERT_TRUE(paste_ends_holding(doc, "(1078,128512)")) << content_of(doc);
  const std::string content = content_of(doc);
  EXPECT_NE(content.find(symbol_item("\\leq")), std::string::npos) << content;
  EXPECT_EQ(content.find("(d)"), std::string::npos) << content;
  EXPECT_EQ(content.find("(6)"), std::string::npos) << content;
  // Nothing is said of the paste; the window names the one character its
  // fonts have no glyph for (the emoji), once.
  ASSERT_TRUE(pump_until([&] { return !host.messages.empty(); }));
  drain_events();
  ASSERT_EQ(host.messages.size(), 1u) << host.messages.back().text;
  EXPECT_NE(host.messages[0].text.find("no glyph for it, so it shows as an empty box or not at all: U+1F600 ("),
            std::string::npos)
      << host.messages[0].text;
}

// MTEF text in the one-line form that MathML annotations and TeX comments
// carry ("<tag>@MTEF@5@5@+=", the data with "=" for the alphabet's "-", "@"
// and a checksum) reads as the same bytes in the clipboard's form on each
// route a user takes: pasted with Ctrl+V, opened with File Open as a text
// file and as a TeX file. It was refused ("ends without its closing '@'") or
// opened as its own letters.
TEST_F(TextPaste, MtefTextInTheOneLineFormReadsAsTheClipboardFormOnEveryRoute) {
  // The variable x, the text character ü (252) and the number 1: their text
  // holds the alphabet's "-".
  const std::string equation = mtef_line(mtef_char('x', 0x83) + mtef_char(0xFC) + mtef_char('1', 0x88));
  ASSERT_NE(qvtest::mtef_alphabet_text(equation).find('-'), std::string::npos);
  const std::string forms[] = {qvtest::mtef_clipboard_text(equation), qvtest::mtef_one_line_text(equation)};
  // The data's three characters, in their order.
  auto holds_the_equation = [](const std::string& content) {
    const size_t x = content.find("(x)"), u = content.find("(252)"), one = content.find("(1)");
    return x != std::string::npos && u != std::string::npos && one != std::string::npos && x < u && u < one;
  };
  CMyDocument* doc = paste_text_of("clipboard-form.txt", forms[0]);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(paste_ends_holding(doc, "(252)")) << content_of(doc);
  const std::string pasted = content_of(doc);
  EXPECT_TRUE(holds_the_equation(pasted)) << pasted;
  // The paste undone, the one-line form pasted in its place.
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Char('z', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return content_of(doc).find("(252)") == std::string::npos; })) << content_of(doc);
  const std::string path = dir() + "/one-line-form.txt";
  std::ofstream(path, std::ios::binary) << forms[1];
  ASSERT_TRUE(serve_file(path));
  sim.Char('v', wxMOD_CONTROL);
  ASSERT_TRUE(paste_ends_holding(doc, "(252)")) << content_of(doc);
  EXPECT_EQ(content_of(doc), pasted);
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;

  // File Open (Ctrl+O) of each form as a text file (under the AsciiMath
  // filter, as the dialog offers ".txt") and as a TeX file.
  struct Opened {
    const char* ending;
    int filter;
  } const opens[] = {{"txt", 11}, {"tex", 10}};
  for (const Opened& o : opens) {
    std::string contents[2];
    for (int f = 0; f < 2; ++f) {
      const std::string file = dir() + "/form" + std::to_string(f) + "." + o.ending;
      std::ofstream(file, std::ios::binary) << forms[f];
      theApp().open_dialog_override = [file, o](std::string& chosen, int& index) {
        chosen = file;
        index = o.filter;
        return true;
      };
      aim_at_view(sim);
      sim.Char('o', wxMOD_CONTROL);
      ASSERT_TRUE(pump_until([&] { return active_doc() && active_doc()->core->path_name == file; })) << file;
      contents[f] = content_of(active_doc());
      EXPECT_TRUE(holds_the_equation(contents[f])) << file << ": " << contents[f];
    }
    EXPECT_EQ(contents[1], contents[0]) << o.ending;
  }
  theApp().open_dialog_override = nullptr;
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
}

// MTEF text whose matrix holds more cells than its header gives: the paste
// is refused with a message that gives both counts and where, and the
// document is left as it was. The fifth cell was left out without a word.
TEST_F(TextPaste, AnMtefMatrixWithMoreCellsThanItsHeaderIsRefusedWithTheCounts) {
  std::string cells;
  for (char c : std::string("abcde")) cells += std::string("\x01\x00", 2) + mtef_char(c) + std::string(1, '\0');
  // No options, alignments 0, 2 rows and 2 columns, no partition lines.
  const std::string matrix = std::string("\x05\x00\x00\x00\x00\x02\x02\x00\x00", 9) + cells + std::string(1, '\0');
  CMyDocument* doc = paste_text_of("matrix.txt", qvtest::mtef_clipboard_text(mtef_line(matrix)));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(pump_until([&] { return !host.messages.empty() && !qvapp::text_paste_running(); }));
  EXPECT_EQ(host.messages.front().text,
            "Error while Importing MTEF!!\nThe matrix holds 5 cells where its header gives 2 rows and 2 columns (at "
            "byte 53 of the equation's data) from the pasted text.");
  EXPECT_EQ(content_of(doc).find("\\T("), std::string::npos) << content_of(doc);
}

// MTEF text of the symbol typeface, pasted: the summation sign without a
// font position is the sum (it was dropped), and a character that nothing
// names is left out with its harpoon, the message naming its position once
// the paste is in (the harpoon stood over an empty slot).
TEST_F(TextPaste, MtefSymbolCharactersTakeTheirValueOrAreNamedWhenLeftOut) {
  // No character value, position 100, which no table has, a right harpoon.
  const std::string unnamed("\x02\x25\x86\x64\x06\x00\x0e\x00", 8);
  const std::string equation = mtef_line(mtef_char('a') + mtef_char(0x2211, 0x86) + unnamed + mtef_char('b'));
  CMyDocument* doc = paste_text_of("symbols.txt", qvtest::mtef_clipboard_text(equation));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(paste_ends_holding(doc, "(b)")) << content_of(doc);
  const std::string content = content_of(doc);
  EXPECT_NE(content.find(symbol_item("\\sum")), std::string::npos) << content;
  EXPECT_EQ(content.find("\\T(44)"), std::string::npos) << content;
  ASSERT_TRUE(pump_until([&] { return !host.messages.empty(); }));
  drain_events();
  ASSERT_EQ(host.messages.size(), 1u) << host.messages.back().text;
  EXPECT_EQ(host.messages[0].text, "The Equation was not converted : Symbol at font position 100");
}

// Speech words in UTF-8 with characters the code page lacks, pasted: the
// speech reader reads the words, a sign as its symbol and a letter as
// itself, none as a "?".
TEST_F(TextPaste, SpeechCharactersTheCodePageLacksKeepTheirMeaning) {
  CMyDocument* doc = paste_text_of("speech.txt", "fraction \xD0\xB6 over 2 end fraction \xE2\x89\xA4 x squared");
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(paste_ends_holding(doc, "\\T("))
      << content_of(doc);
  const std::string content = content_of(doc);
  EXPECT_NE(content.find("(1078)"), std::string::npos) << content;  // the Cyrillic letter, by its code point
  EXPECT_NE(content.find(symbol_item("\\leq") + "\\C(x)"), std::string::npos) << content;
  EXPECT_EQ(content.find("\\C(?)"), std::string::npos) << content;
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
}

// Speech text of a table, pasted: a script in a cell ends at the next
// cell's word ("1column2x" was the subscript and the second cell empty), and
// text past the table's last cell before its end is refused with its byte,
// the document left as it was ("c" and "end" were letters after it).
TEST_F(TextPaste, SpeechTablesKeepTheirCellsAndRefuseTextPastTheirSize) {
  CMyDocument* doc = paste_text_of("cells.txt", "table 1 by 2 row 1 column 1 y sub 1 column 2 x squared end table");
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(paste_ends_holding(doc, "\\T(47")) << content_of(doc);
  const std::string content = content_of(doc);
  const size_t sub = content.find("\\C(y)\\T(16){\\B{\\C(1)}}"), sup = content.find("\\C(x)\\T(17){\\B{\\C(2)}}");
  EXPECT_TRUE(sub != std::string::npos && sup != std::string::npos && sub < sup) << content;
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;

  const std::string path = dir() + "/past.txt";
  std::ofstream(path, std::ios::binary) << "table 1 by 2 row 1 a squared, b, c end table";
  ASSERT_TRUE(serve_file(path));
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Char('v', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return !host.messages.empty() && !qvapp::text_paste_running(); }));
  drain_events();
  ASSERT_EQ(host.messages.size(), 1u) << host.messages.back().text;
  EXPECT_EQ(host.messages[0].text,
            "Error while Importing Speech!!\nThe table has 1 row and 2 columns, and its text goes on past its last "
            "cell (at byte 33) from the pasted text.");
  EXPECT_EQ(content_of(doc), content);
}

}  // namespace
