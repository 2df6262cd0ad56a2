// "^" and "_" typed after a character put a superscript and a subscript on
// it, each one undo step; TeX typed where no character stands before the
// caret, or pasted, still converts with Shift+Enter.
#include "app_helpers.h"

#include "core/kind_ids.h"
#include "document/doc.h"
#include "editor/palette_ops.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/uiaction.h>

namespace {

using namespace at;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A template in QVF text: its id, then its options or its end.
std::string template_mark(int id) { return "\\T(" + std::to_string(id) + ")"; }
const std::string kSuperscript = template_mark(kTemplateSuperscript);
const std::string kSubscript = template_mark(kTemplateSubscript);

TEST_F(Skeleton, CaretAndUnderscoreTypeScripts) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  aim_at_view(sim);
  CQuillvaneDoc* doc = active_doc()->core.get();
  std::vector<std::string> steps{content_of(active_doc())};
  for (char c : std::string("a^b_c")) {
    const int32_t undo_before = doc->action_mgr.undo_count;
    sim.Text(std::string(1, c).c_str());
    ASSERT_TRUE(pump_until([&] { return content_of(active_doc()) != steps.back(); })) << c;
    steps.push_back(content_of(active_doc()));
    if (c == '^' || c == '_') {
      EXPECT_EQ(doc->action_mgr.undo_count, undo_before + 1) << c;
    }
  }
  const std::string typed = steps.back();
  // a with a superscript b, the subscript c on the b, and no "^" or "_"
  // typed as characters.
  EXPECT_TRUE(has(typed, kSuperscript)) << typed;
  EXPECT_TRUE(has(typed, kSubscript)) << typed;
  EXPECT_FALSE(has(typed, "\\C(^)") || has(typed, "\\C(_)")) << typed;
  EXPECT_LT(typed.find("\\C(a)"), typed.find(kSuperscript)) << typed;
  EXPECT_LT(typed.find("\\C(b)"), typed.find(kSubscript)) << typed;
  EXPECT_LT(typed.find(kSubscript), typed.find("\\C(c)")) << typed;
  screenshot("scripts-by-key");
  // Undo takes the steps back one by one: c, the subscript, b, the
  // superscript, a.
  for (size_t i = steps.size() - 1; i > 0; --i) {
    sim.Char('z', wxMOD_CONTROL);
    ASSERT_TRUE(pump_until([&] { return content_of(active_doc()) == steps[i - 1]; })) << i << " " << content_of(active_doc());
  }
}

TEST_F(Skeleton, TexTypedFirstOrPastedAsTextStillConverts) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  aim_at_view(sim);
  // Pasted as text, "^" is a character, which Shift+Enter converts.
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTheClipboard->SetData(new wxTextDataObject("x^2"));
  wxTheClipboard->Close();
  sim.Char('v', wxMOD_CONTROL | wxMOD_SHIFT);
  ASSERT_TRUE(pump_until([] { return has(content_of(active_doc()), "\\C(^)"); })) << content_of(active_doc());
  sim.Char(WXK_RETURN, wxMOD_SHIFT);
  ASSERT_TRUE(pump_until([] { return has(content_of(active_doc()), kSuperscript); })) << content_of(active_doc());
  EXPECT_FALSE(has(content_of(active_doc()), "\\C(^)")) << content_of(active_doc());
  // "_" with nothing before the caret is typed as it is, and converts too.
  sim.Char('a', wxMOD_CONTROL);
  sim.Char(WXK_DELETE);
  ASSERT_TRUE(pump_until([] { return !has(content_of(active_doc()), kSuperscript); })) << content_of(active_doc());
  sim.Text("_2");
  ASSERT_TRUE(pump_until([] { return has(content_of(active_doc()), "\\C(2)"); })) << content_of(active_doc());
  EXPECT_TRUE(has(content_of(active_doc()), "\\C(_)")) << content_of(active_doc());
  EXPECT_FALSE(has(content_of(active_doc()), kSubscript)) << content_of(active_doc());
  sim.Char(WXK_RETURN, wxMOD_SHIFT);
  ASSERT_TRUE(pump_until([] { return !has(content_of(active_doc()), "\\C(_)"); })) << content_of(active_doc());
}

// The user guide's recipes, typed with real keys: scripts with ^ and _ and
// Right, the script with both slots (Ctrl+J), Tab and the arrows in a
// matrix, and the binomial (parentheses around a matrix of one column).
// The matrices come from their palette buttons' operation.
TEST_F(Skeleton, TheGuidesRecipesForScriptsMatricesAndBinomials) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  aim_at_view(sim);
  struct Recipe {
    // Characters are typed, but > is Right, v Down, U Up, t Tab, J Ctrl+J
    // and ( Ctrl+9; M and a digit insert the Matrices button of that
    // variant.
    const char* keys;
    const char* content;
  };
  const Recipe recipes[] = {
      {"x^2>+1", "\\CONTENT{\\B{\\C(x)\\T(17){\\B{\\C(2)}}\\S(378)\\C(1)}}"},
      {"a^b_c", "\\CONTENT{\\B{\\C(a)\\T(17){\\B{\\C(b)\\T(16){\\B{\\C(c)}}}}}}"},
      {"a^b>_c", "\\CONTENT{\\B{\\C(a)\\T(17){\\B{\\C(b)}}\\T(16){\\B{\\C(c)}}}}"},
      {"aJcUb", "\\CONTENT{\\B{\\C(a)\\T(15){\\B{\\C(c)}\\B{\\C(b)}}}}"},
      // Tab: down the first column, then the second.
      {"M2atbtctd", "\\CONTENT{\\B{\\T(47,2,2,0,1){\\R(1,0){\\B{\\C(a)}\\B{\\C(b)}}\\R(1,0){\\B{\\C(c)}\\B{\\C(d)}}}}}"},
      // Right: along the row; Down: the cell below.
      {"M2a>b", "\\CONTENT{\\B{\\T(47,2,2,0,1){\\R(1,0){\\B{\\C(a)}\\B{}}\\R(1,0){\\B{\\C(b)}\\B{}}}}}"},
      {"M2avb", "\\CONTENT{\\B{\\T(47,2,2,0,1){\\R(1,0){\\B{\\C(a)}\\B{\\C(b)}}\\R(1,0){\\B{}\\B{}}}}}"},
      {"(M1ntk", "\\CONTENT{\\B{\\T(0,2){\\B{\\T(47,2,1,0,1){\\R(1,0){\\B{\\C(n)}\\B{\\C(k)}}}}\\V(3)\\V(4)}}}"},
  };
  CQuillvaneDoc* doc = active_doc()->core.get();
  const std::string empty = content_of(active_doc());
  for (const Recipe& r : recipes) {
    SCOPED_TRACE(r.keys);
    doc->run(qv::ID_EDIT_SELECT_ALL);
    sim.Char(WXK_DELETE);
    ASSERT_TRUE(pump_until([&] { return content_of(active_doc()) == empty; }));
    for (const char* k = r.keys; *k; ++k) {
      switch (*k) {
        case '>': sim.Char(WXK_RIGHT); break;
        case 'v': sim.Char(WXK_DOWN); break;
        case 'U': sim.Char(WXK_UP); break;
        case 't': sim.Char(WXK_TAB); break;
        case 'J': sim.Char('j', wxMOD_CONTROL); break;
        case '(': sim.Char('9', wxMOD_CONTROL); break;
        case 'M':
          doc->insert_template(kPaletteMatrix, *++k - '0');
          active_window()->view()->RefreshEquation();
          break;
        default: sim.Text(std::string(1, *k).c_str());
      }
      drain_events();
    }
    // The writer breaks its lines with carriage returns.
    auto shown = [] {
      std::string c = content_of(active_doc());
      std::erase(c, '\r');
      return c;
    };
    EXPECT_TRUE(pump_until([&] { return shown() == r.content; })) << shown();
  }
}

}  // namespace
