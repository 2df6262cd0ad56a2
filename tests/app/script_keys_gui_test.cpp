// "^" and "_" typed after a character put a superscript and a subscript on
// it, each one undo step; TeX typed where no character stands before the
// caret, or pasted, still converts with Shift+Enter.
#include "app_helpers.h"

#include "core/kind_ids.h"
#include "document/doc.h"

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

}  // namespace
