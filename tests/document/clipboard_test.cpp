// The clipboard writer over the recording clipboard: the formats of each
// flag word in their order, the PNG that carries the equation back to
// paste, the copy rate, the text forms, and the document left as it was.
#include "document_helpers.h"

#include "core/qvfwriter.h"
#include "document/clipwriter.h"
#include "document/render.h"
#include "editor/copy_actions.h"
#include "editor/paste.h"
#include "platform/clipboard.h"
#include "platform/impexp.h"
#include "platform/metafile.h"
#include "platform/profile.h"

#include <cstdio>
#include <cstring>

namespace {

using namespace dt;

// A fraction after an "a", written by the program with its settings.
std::string fraction_text() {
  const std::string bare =
      "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(a)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}}";
  CQuillvaneDoc d;
  d.LoadQvfStream(bare.data(), bare.size());
  mystring out;
  ceqn_export_mgr::write_document(&d, out);
  return out.str();
}

class ClipboardTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    qv::set_clipboard(&board);
    install_clipboard_writer();
    saved_options = qv::impexp_options().GetOptionValues();
    kFraction = fraction_text();
  }
  void TearDown() override {
    qv::impexp_options().SetOptionValues(saved_options);
    qv::set_clipboard(nullptr);
    DocTest::TearDown();
  }
  std::string document_text() {
    mystring out;
    ceqn_export_mgr::write_document(doc.get(), out);
    return out.str();
  }
  // Width and height of the BMP on the clipboard.
  std::pair<int32_t, int32_t> bitmap_size() {
    std::string bmp;
    if (!board.get(qv::kClipBitmap, bmp) || bmp.size() < 26) return {0, 0};
    int32_t w = 0, h = 0;
    std::memcpy(&w, bmp.data() + 18, 4);
    std::memcpy(&h, bmp.data() + 22, 4);
    return {w, h < 0 ? -h : h};
  }
  std::pair<int32_t, int32_t> metafile_frame() {
    std::string emf;
    if (!board.get(qv::kClipEmf, emf)) return {0, 0};
    auto m = qv::EnhMetafile::FromBytes(std::vector<uint8_t>(emf.begin(), emf.end()));
    if (!m) return {0, 0};
    return {m->frame().right - m->frame().left, m->frame().bottom - m->frame().top};
  }

  qv::RecordingClipboard board;
  ImpExpOptionValues saved_options;
  std::string kFraction;
};

TEST_F(ClipboardTest, CopyWithTheFactoryOptionsWritesTheFiveFormatsInOrder) {
  ImpExpOptionValues v;
  CImportExportOptions::GetDefaults(v);
  qv::impexp_options().SetOptionValues(v);
  ASSERT_EQ(copy_flag_word(v), 0x3FF0u);
  press("ab");
  press("<S-LEFT><S-LEFT>");
  ASSERT_TRUE(doc->block_mode);
  ASSERT_TRUE(doc->copy());
  EXPECT_EQ(board.formats(), (std::vector<std::string>{qv::kClipNative, qv::kClipPng, qv::kClipPngMime,
                                                       qv::kClipBitmap, qv::kClipEmf}));
  std::string png, mime, native;
  ASSERT_TRUE(board.get(qv::kClipPng, png));
  ASSERT_TRUE(board.get(qv::kClipPngMime, mime));
  EXPECT_EQ(png, mime);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  ASSERT_TRUE(board.get(qv::kClipNative, native));
  EXPECT_EQ(native.back(), '\0');
  EXPECT_NE(native.find("\\CONTENT"), std::string::npos);
}

TEST_F(ClipboardTest, TheDocumentShowsItsOwnEquationAndSettingsAfterACopy) {
  press("abc");
  const std::string before = document_text();
  const std::string tree_before = tree();
  // The copied equation has settings of its own (another size).
  std::string other = kFraction;
  ASSERT_TRUE(CopyEquationToClipboard(*doc, other, 0x3FF0 | kClipFlagMathML));
  EXPECT_EQ(document_text(), before);
  EXPECT_EQ(tree(), tree_before);
  // An unreadable text touches nothing.
  board.clear();
  EXPECT_FALSE(CopyEquationToClipboard(*doc, "no equation", 0x3FF0));
  EXPECT_TRUE(board.entries.empty());
  EXPECT_EQ(document_text(), before);
}

// The LaTeX text form of Copy is a whole document, as the LaTeX export
// is, unless the TeX page's "Include \\document class command" is off.
TEST_F(ClipboardTest, TheLatexTextFormIsAWholeDocumentUnlessTheClassIsLeftOut) {
  constexpr int kTextFormAmsLatex = 2, kTextFormLatex = 3;
  for (const int form : {kTextFormAmsLatex, kTextFormLatex})
    for (const int document_class : {1, 0}) {
      ImpExpOptionValues v;
      CImportExportOptions::GetDefaults(v);
      EXPECT_EQ(v.LaTeXExpDocumentClass, 1) << "on by default";
      v.ClipboardText = 1;
      v.ClipboardTextIdx = form;
      v.LaTeXExpDocumentClass = document_class;
      qv::impexp_options().SetOptionValues(v);
      board.clear();
      ASSERT_TRUE(CopyEquationToClipboard(*doc, kFraction, copy_flag_word(v)));
      std::string text;
      ASSERT_TRUE(board.get(qv::kClipText, text));
      const bool whole = text.find("\\documentclass") != std::string::npos &&
                         text.find("\\begin{document}") != std::string::npos;
      EXPECT_EQ(whole, document_class == 1) << form << ": " << text;
      EXPECT_NE(text.find("\\frac"), std::string::npos) << text;
    }
}

// A row of 3,000 terms is too wide for a picture: Copy still puts every
// other form on the clipboard, and says which pictures it lacks. A copy of
// pictures alone (Copy As PNG) leaves the clipboard as it was and says
// that nothing was copied.
TEST_F(ClipboardTest, AnEquationTooLargeForAPictureIsCopiedWithoutIt) {
  std::string terms;
  for (int i = 0; i < 3000; ++i) terms += i ? "+a" : "a";
  const std::string row = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(" + terms + ")}}";
  press("abc");
  const std::string before = document_text();
  constexpr int kTextFormLatex = 3;
  ImpExpOptionValues v;
  CImportExportOptions::GetDefaults(v);
  v.ClipboardText = 1;
  v.ClipboardTextIdx = kTextFormLatex;
  qv::impexp_options().SetOptionValues(v);
  EXPECT_TRUE(CopyEquationToClipboard(*doc, row, copy_flag_word(v)));
  EXPECT_EQ(board.formats(), (std::vector<std::string>{qv::kClipNative, qv::kClipText}));
  std::string native, text;
  ASSERT_TRUE(board.get(qv::kClipNative, native));
  EXPECT_EQ(native, row + '\0');
  ASSERT_TRUE(board.get(qv::kClipText, text));
  EXPECT_NE(text.find(terms.substr(0, 20)), std::string::npos);
  // The picture's size as the copy would make it: wider than the 20,000
  // pixels a picture may have.
  auto says_too_wide = [](const std::string& text, const std::string& first_line) {
    long long w = 0, h = 0;
    int rate = 0;
    const size_t line = text.find('\n');
    return text.substr(0, line) == first_line &&
           std::sscanf(text.c_str() + line + 1, "The picture would be too large: %lld x %lld pixels at %d %%", &w, &h,
                       &rate) == 3 &&
           w > 20000 && h > 0 && rate == GetCopyRate();
  };
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_TRUE(says_too_wide(host.messages[0].text,
                            "The equation was copied without the metafile, the bitmap and the PNG picture."))
      << host.messages[0].text;
  EXPECT_EQ(document_text(), before);

  host.messages.clear();
  EXPECT_FALSE(CopyEquationToClipboard(*doc, row, kClipFlagPng));
  EXPECT_EQ(board.formats(), (std::vector<std::string>{qv::kClipNative, qv::kClipText}));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_TRUE(says_too_wide(host.messages[0].text, "Nothing was copied: the PNG picture could not be made."))
      << host.messages[0].text;
  EXPECT_EQ(document_text(), before);
}

TEST_F(ClipboardTest, CopyAsPngGivesOnlyThePngFormatsWhichPasteBack) {
  ASSERT_TRUE(CopyEquationToClipboard(*doc, kFraction, kClipFlagPng));
  EXPECT_EQ(board.formats(), (std::vector<std::string>{qv::kClipPng, qv::kClipPngMime}));
  // Only "image/png" on the clipboard: paste finds the equation in it.
  std::string png;
  board.get(qv::kClipPngMime, png);
  board.clear();
  board.set(qv::kClipPngMime, png);
  ASSERT_TRUE(doc->paste());
  EXPECT_EQ(tree(), "{a?4}");
  // A PNG cut short inside its text chunk reads nothing and changes nothing.
  const size_t tag = png.find("tEXtQuillvane");
  ASSERT_NE(tag, std::string::npos);
  board.clear();
  board.set(qv::kClipPng, png.substr(0, tag + 40));
  EXPECT_FALSE(doc->paste());
  EXPECT_EQ(tree(), "{a?4}");
}

TEST_F(ClipboardTest, CopyAsEdmodoWrapsTheLatexBodyWithoutAComment) {
  ASSERT_TRUE(CopyEquationToClipboard(*doc, kFraction, copy_as_latex_flag_word(8)));
  EXPECT_EQ(board.formats(), (std::vector<std::string>{qv::kClipNative, qv::kClipText}));
  std::string text;
  board.get(qv::kClipText, text);
  EXPECT_EQ(text.rfind("[math]\n", 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 7), "[/math]");
  EXPECT_NE(text.find("frac"), std::string::npos) << text;
  EXPECT_EQ(text.find("Quillvane"), std::string::npos) << text;
  // The other text forms: a later one replaces an earlier.
  ASSERT_TRUE(CopyEquationToClipboard(*doc, kFraction, kClipFlagMathML | kClipFlagAsciiMath));
  board.get(qv::kClipText, text);
  EXPECT_EQ(text.find("<math"), std::string::npos) << text;
  ASSERT_TRUE(CopyEquationToClipboard(*doc, kFraction, kClipFlagMathML));
  board.get(qv::kClipText, text);
  EXPECT_NE(text.find("<mfrac"), std::string::npos) << text;
  ASSERT_TRUE(CopyEquationToClipboard(*doc, kFraction, kClipFlagQvfText));
  board.get(qv::kClipText, text);
  EXPECT_EQ(text, kFraction);
}

// Copied as AsciiMath or speech text, the text other programs are given is
// the writer's UTF-8: a letter of the code page and a symbol written as a
// character the page lacks both stay, with no warning. The code page's
// form beside it keeps the page's letter.
TEST_F(ClipboardTest, CopyAsAsciiMathOrSpeechGivesEveryCharacterAsItIs) {
  const std::string bare =
      "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(a\xE9)\\S(23)\\C(b)\\u(1078)}}";
  CQuillvaneDoc d;
  ASSERT_TRUE(d.LoadQvfStream(bare.data(), bare.size()));
  mystring qvf;
  ceqn_export_mgr::write_document(&d, qvf);
  struct Case {
    uint32_t flags;
    std::vector<std::string> kept;  // in UTF-8
  };
  const std::vector<Case> cases = {{kClipFlagAsciiMath, {"\xC3\xA9", "\xE2\x9F\xB8", "b", "\xD0\xB6"}},
                                   {kClipFlagSpeech, {"\xC3\xA9", "b", "\xD0\xB6"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    host.messages.clear();
    ASSERT_TRUE(CopyEquationToClipboard(*doc, qvf.str(), c.flags));
    std::string utf8, narrow;
    ASSERT_TRUE(board.get(qv::kClipTextUtf8, utf8));
    for (const std::string& k : c.kept) EXPECT_NE(utf8.find(k), std::string::npos) << k << " in " << utf8;
    ASSERT_TRUE(board.get(qv::kClipText, narrow));
    EXPECT_NE(narrow.find("\xE9"), std::string::npos) << narrow;
    EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
  }
}

TEST_F(ClipboardTest, CopyRate200DoublesTheBitmapAndTheMetafileFrame) {
  ASSERT_TRUE(CopyEquationToClipboard(*doc, kFraction, 0x3FF0));
  const auto bmp100 = bitmap_size();
  const auto emf100 = metafile_frame();
  ASSERT_GT(bmp100.first, 0);
  ASSERT_GT(emf100.first, 0);
  qv::profile().write_int("VEZudiriz", "CopyRate", 200);
  ASSERT_TRUE(CopyEquationToClipboard(*doc, kFraction, 0x3FF0));
  qv::profile().write_int("VEZudiriz", "CopyRate", 100);
  const auto bmp200 = bitmap_size();
  const auto emf200 = metafile_frame();
  // Glyph metrics round at each size, so a pixel or two either way.
  EXPECT_NEAR(bmp200.first, 2 * bmp100.first, 3);
  EXPECT_NEAR(bmp200.second, 2 * bmp100.second, 3);
  EXPECT_NEAR(emf200.first, 2 * emf100.first, 3 * 27);
  EXPECT_NEAR(emf200.second, 2 * emf100.second, 3 * 27);
}

// Plain TeX in the Google Docs form warns once the text reaches 200 bytes,
// unless "GoogleEqTooLong" is 0; the text is copied either way. No menu
// command asks for this pair of forms, so the writer is called directly.
TEST_F(ClipboardTest, AGoogleDocsPlainTexCopyOf200BytesWarnsUnlessSwitchedOff) {
  const std::string head = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(";
  const std::string tail = ")}}";
  const uint32_t flags = kClipFlagPlainTex | kClipFlagGoogleDocs | kClipFlagNative;
  struct Case {
    int letters;
    int setting;  // -1: absent
    bool warns;
  };
  const Case cases[] = {{150, -1, false}, {250, -1, true}, {250, 1, true}, {250, 0, false}, {250, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.letters) + " letters, setting " + std::to_string(c.setting));
    if (c.setting < 0) qv::profile().remove("VEZudiriz", "GoogleEqTooLong");
    else qv::profile().write_int("VEZudiriz", "GoogleEqTooLong", c.setting);
    host.messages.clear();
    ASSERT_TRUE(CopyEquationToClipboard(*doc, head + std::string(c.letters, 'x') + tail, flags));
    std::string text;
    ASSERT_TRUE(board.get(qv::kClipText, text));
    EXPECT_EQ(text.size() >= 200, c.letters >= 200) << text.size();
    EXPECT_NE(text.find(std::string(c.letters, 'x')), std::string::npos);
    ASSERT_EQ(host.messages.size(), c.warns ? 1u : 0u);
    if (c.warns) {
      EXPECT_EQ(host.messages[0].text.rfind("The length of TeX expression in the Clipboard is longer", 0), 0u);
    }
  }
  qv::profile().remove("VEZudiriz", "GoogleEqTooLong");
}

// Another program's equation object pastes through the program's
// translator: ours from its native data, "Embedded Object"; an object
// offered only as "Embed Source" also makes Paste available.
TEST_F(ClipboardTest, AnotherProgramsEquationObjectPastes) {
  std::string descriptor(52, '\0');
  for (char c : std::string("Quillvane Equation")) descriptor += {c, '\0'};
  descriptor.resize(120, '\0');
  const std::string equation = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(a)\\T(6){\\B{\\C(x)}"
                               "\\B{\\C(y)}\\V(23)}}}";
  board.set(qv::kClipObjectDescriptor, descriptor);
  board.set(qv::kClipEmbeddedObject, std::string(28, '\0') + equation + "trailing bytes");
  doc->run(qv::ID_EDIT_PASTE);
  std::string text = document_text();
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  EXPECT_NE(text.find("\\CONTENT{\\B{\\C(a)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}}"), std::string::npos) << text;

  board.clear();
  qv::CmdUI ui;
  board.set(qv::kClipEmbedSource, "data");
  doc->update(qv::ID_EDIT_PASTE, ui);
  EXPECT_FALSE(ui.enabled);
  board.set(qv::kClipObjectDescriptor, descriptor);
  ui = {};
  doc->update(qv::ID_EDIT_PASTE, ui);
  EXPECT_TRUE(ui.enabled);
}

TEST_F(ClipboardTest, EditCommandsFollowTheirUpdateRules) {
  qv::CmdUI ui;
  ASSERT_TRUE(doc->update(qv::ID_EDIT_PASTE, ui));
  EXPECT_FALSE(ui.enabled);
  board.set(qv::kClipPngMime, "x");
  ui = {};
  doc->update(qv::ID_EDIT_PASTE, ui);
  EXPECT_TRUE(ui.enabled);
  ui = {};
  doc->update(qv::ID_EDIT_PASTE_TEXT, ui);
  EXPECT_FALSE(ui.enabled);
  for (int id : {qv::ID_EDIT_CUT, qv::ID_EDIT_COPY, qv::ID_COPY_AS_PNG, qv::ID_COPY_AS_EDMODO}) {
    ui = {};
    doc->update(id, ui);
    EXPECT_FALSE(ui.enabled) << id;
  }
}

}  // namespace
