// One nesting depth for the whole program: the deepest equation there may be
// saves, opens, exports to every text and picture format and comes back;
// a text nested one level deeper is refused with a clear error. All of it
// runs on a thread with half the stack a program's main thread gets, so
// that layout, drawing, the writers and the readers are shown to keep well
// within the stack at the limit (under the sanitizers too).
#include "convert/model/mlerror.h"
#include "convert/readers/plaintex/plaintex.h"
#include "core/qvfwriter.h"
#include "document/filetypes.h"
#include "document_helpers.h"
#include "pictures_helpers.h"
#include "editor/palette_ops.h"
#include "platform/clipboard.h"
#include "platform/impexp.h"
#include "platform/limits.h"

#include <pthread.h>

#include <functional>

namespace dt {
namespace {

constexpr int kDepth = qv::kMaxNestingDepth;

// Runs `fn` on a thread with a stack of `bytes`.
void on_stack(size_t bytes, const std::function<void()>& fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  auto body = [](void* f) -> void* {
    (*static_cast<const std::function<void()>*>(f))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&fn)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}
constexpr size_t kHalfMainStack = 4u << 20;

std::string document(const std::string& content) {
  return "\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5, 7, 0)}\\SETTING{}\\CONTENT{" + content + "}";
}

// The deepest equation: templates nested in their first boxes (a fraction,
// a root and a fence now and then, most of them plain slots, so that the
// picture stays small), the innermost a fraction whose numerator holds two
// lines, the first x with a hat. Root box 1, each template and its box 2
// more, the line 1 more, x and its hat 2: 198 templates reach the limit.
// `extra` boxes around x go past it.
std::string deepest(int extra = 0) {
  const int templates = (kDepth - 4) / 2;
  std::string x = "\\A(2,12){\\C(x)}";
  for (int i = 0; i < extra; ++i) x = "\\B{" + x + "}";
  std::string content = "\\T(6){\\M(0,0){\\B{" + x + "}\\B{\\C(z)}}\\B{\\C(y)}\\V(23)}";
  for (int i = 1; i < templates; ++i) {
    const std::string box = "\\B{" + content + "}";
    switch (i % 10) {
      case 0: content = "\\T(6){" + box + "\\B{\\C(y)}\\V(23)}"; break;
      case 1: content = "\\T(11,0){" + box + "\\V(0)}"; break;
      case 2: content = "\\T(0,2){" + box + "\\V(3)\\V(4)}"; break;
      default: content = "\\T(58){" + box + "}"; break;
    }
  }
  return document("\\B{" + content + "}");
}

std::string qvf_of(CQuillvaneDoc& d) {
  mystring text;
  EXPECT_TRUE(ceqn_export_mgr::write_document(&d, text));
  return pt::without_date(std::string(text.data() ? text.data() : "", text.length()));
}

class NestingLimit : public DocTest {
 protected:
  void load(const std::string& text) { ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size())); }
  std::string path(const std::string& name) const { return tmp + "/" + name; }
};

TEST_F(NestingLimit, TheDeepestEquationSavesOpensAndExportsEverywhere) {
  on_stack(kHalfMainStack, [&] {
    load(deepest());
    ASSERT_EQ(nesting_depth(doc->root), kDepth);
    doc->relayout_full(doc->root);
    const std::string original = qvf_of(*doc);
    // Files of our own and pictures that carry the equation (the other
    // bitmaps are drawn as the PNG is).
    for (const auto& [type, name] : std::initializer_list<std::pair<int, const char*>>{
             {qv::kSaveNative, "eq.qvf"},
             {qv::kSavePng, "eq.png"},
             {qv::kSaveMetafile, "eq.wmf"},
             {qv::kSaveSvg, "eq.svg"},
             {qv::kSavePdf, "eq.pdf"}}) {
      ASSERT_TRUE(doc->SaveByType(type, path(name))) << name;
      CQuillvaneDoc back;
      ASSERT_TRUE(back.OnOpenDocument(path(name))) << name;
      EXPECT_EQ(qvf_of(back), original) << name;
    }
    // Every text export converts it, and its import reads it back.
    using Io = std::function<int(CQuillvaneDoc&, const std::string&)>;
    struct Text {
      const char* name;
      Io save, open;
    };
    const Text texts[] = {
        {"eq.tex", [](CQuillvaneDoc& d, const std::string& p) { return int(d.ExportLatex(p, 0)); },
         [](CQuillvaneDoc& d, const std::string& p) { return d.ImportLatex(p, 1); }},
        {"ams.tex", [](CQuillvaneDoc& d, const std::string& p) { return int(d.ExportLatex(p, 1)); },
         [](CQuillvaneDoc& d, const std::string& p) { return d.ImportLatex(p, 1); }},
        {"wiki.tex", [](CQuillvaneDoc& d, const std::string& p) { return int(d.ExportLatex(p, 2)); },
         [](CQuillvaneDoc& d, const std::string& p) { return d.ImportLatex(p, 1); }},
        {"eq.html", [](CQuillvaneDoc& d, const std::string& p) { return int(d.ExportMathML(p)); },
         [](CQuillvaneDoc& d, const std::string& p) { return d.ImportMathML(p, 1); }},
        {"eq.txt", [](CQuillvaneDoc& d, const std::string& p) { return int(d.ExportAsciiMath(p)); },
         [](CQuillvaneDoc& d, const std::string& p) { return d.ImportAsciiMath(p); }},
        {"eq.mathtxt", [](CQuillvaneDoc& d, const std::string& p) { return int(d.ExportSpeechText(p)); },
         [](CQuillvaneDoc& d, const std::string& p) { return d.ImportSpeechText(p); }},
    };
    for (const Text& t : texts) {
      const auto said = [&] { return host.messages.empty() ? std::string() : host.messages[0].text; };
      EXPECT_EQ(t.save(*doc, path(t.name)), 1) << t.name << ": " << said();
      host.messages.clear();
      CQuillvaneDoc back;
      EXPECT_EQ(t.open(back, path(t.name)), 1) << t.name << ": " << said();
      EXPECT_LE(nesting_depth(back.root), kDepth) << t.name;
      host.messages.clear();
    }
    // The program's own plain-TeX dialect goes out and comes back.
    std::string tex;
    write_plain_tex(doc.get(), tex);
    ceq* back = read_plain_tex_text(tex);
    ASSERT_NE(back, nullptr) << CMlError::GetInstance()->GetWhere();
    EXPECT_LE(nesting_depth(back), kDepth);
    delete_node_tree(back);
  });
}

// Insertions stop where a box could no longer take an accented character:
// Ctrl+F until a fraction would put its boxes too deep, then Return, x and
// a hat still fit and reach the limit exactly; after that no template,
// paste or clip goes in, each refused with a beep and nothing changed.
TEST_F(NestingLimit, InsertionsStopAtTheLimitWithABeep) {
  on_stack(kHalfMainStack, [&] {
    qv::RecordingClipboard board;
    qv::set_clipboard(&board);
    int fractions = 0;
    while (host.beeps == 0 && fractions <= kDepth) {
      press("<C-f>");
      if (host.beeps == 0) ++fractions;
    }
    // Root box, then each fraction and its numerator: the innermost box
    // stands at 1 + 2 n, with 2 levels to spare.
    EXPECT_EQ(fractions, (kDepth - 3) / 2);
    press("<RET>x");
    ASSERT_TRUE(doc->insert_template(kPaletteAccent, 13));  // a hat on x
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(nesting_depth(doc->root), kDepth);

    const std::string full = qvf_of(*doc);
    const int undos = doc->action_mgr.undo_count;
    const std::string fraction = document("\\B{\\T(6){\\B{\\C(1)}\\B{\\C(2)}\\V(23)}}");
    board.set(qv::kClipNative, fraction);
    const std::pair<const char*, std::function<void()>> attempts[] = {
        {"Ctrl+F", [&] { press("<C-f>"); }},
        {"Ctrl+R", [&] { press("<C-r>"); }},
        {"a fence", [&] { doc->insert_template(kPaletteFence, 0); }},
        {"paste", [&] { doc->paste(); }},
        {"a clip", [&] { doc->insert_macro(fraction); }},
    };
    int beeps = host.beeps;
    for (const auto& [what, attempt] : attempts) {
      doc->modified = doc->autosave_pending = 0;
      attempt();
      EXPECT_EQ(host.beeps, ++beeps) << what;
      EXPECT_EQ(qvf_of(*doc), full) << what;
      EXPECT_EQ(doc->action_mgr.undo_count, undos) << what;
      EXPECT_FALSE(doc->modified || doc->autosave_pending) << what;
    }
    // A new line in the two lines adds no level.
    press("<RET>");
    EXPECT_EQ(host.beeps, beeps);
    EXPECT_EQ(nesting_depth(doc->root), kDepth);

    // What the editor built saves and opens.
    ASSERT_TRUE(doc->SaveByType(qv::kSaveNative, path("built.qvf")));
    CQuillvaneDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path("built.qvf")));
    EXPECT_EQ(qvf_of(back), qvf_of(*doc));
    qv::set_clipboard(nullptr);
  });
}

TEST_F(NestingLimit, ATextOneLevelDeeperIsRefusedWithAClearError) {
  on_stack(kHalfMainStack, [&] {
    // Boxes in boxes around x: every reader counts each of them.
    auto boxes = [](int depth) {
      std::string s = "\\C(x)";
      for (int i = 1; i < depth; ++i) s = "\\B{" + s + "}";
      return document(s);
    };
    auto open = [&](const std::string& name, const std::string& text) {
      pt::write_all(path(name), text);
      host.messages.clear();
      CQuillvaneDoc opened;
      EXPECT_TRUE(opened.OnOpenDocument(path(name)));
      // Refused: the document stays empty and untitled, and says why.
      const bool read = !opened.path_name.empty();
      EXPECT_EQ(host.messages.empty(), read) << name;
      return read ? nesting_depth(opened.root) : 0;
    };
    EXPECT_EQ(open("boxes.qvf", boxes(kDepth)), kDepth);
    EXPECT_EQ(open("deeper-boxes.qvf", boxes(kDepth + 1)), 0);
    EXPECT_EQ(open("deeper.qvf", deepest(1)), 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text.rfind(path("deeper.qvf") +
                                              "\n\nThis file has incorrect Quillvane Format.\n\nThe equation nests "
                                              "deeper than 400 levels (error 2 at byte ",
                                          0),
              0u)
        << host.messages[0].text;
  });
}

// Texts the model would refuse for their nesting are refused by their
// readers, each with its own report, and nothing else reads them instead:
// a MathML page of 200 nested roots opened as its markup's letters read as
// LaTeX.
TEST_F(NestingLimit, TextsNestedBeyondTheModelAreRefusedByTheirReaders) {
  on_stack(kHalfMainStack, [&] {
    auto repeat = [](const std::string& s, int n) {
      std::string r;
      for (int i = 0; i < n; ++i) r += s;
      return r;
    };
    const int n = kDepth / 2;
    const std::string mathml = "<math>" + repeat("<msqrt>", n) + "<mi>x</mi>" + repeat("</msqrt>", n) + "</math>";
    // The window says what is wrong (the limit the text passes) and which
    // file.
    const std::string deeper =
        "The equation nests deeper than " + std::to_string(kDepth) + " levels, the deepest the program reads";
    struct Case {
      const char* name;
      std::string text;
      const char* format;
    } cases[] = {
        {"roots.mml", mathml, "MathML"},
        {"roots.html", "<html><body>" + mathml + "</body></html>", "MathML"},
        {"roots.txt", repeat("sqrt ", n) + "x", "AsciiMath"},
        {"crossouts.mathtxt", repeat("crossout ", n) + "x", "Speech"},
        {"subscripts.tex", "$" + repeat("x_{", n) + "y" + repeat("}", n) + "$", "LaTeX"},
    };
    for (const Case& c : cases) {
      pt::write_all(path(c.name), c.text);
      host.messages.clear();
      CQuillvaneDoc opened;
      EXPECT_TRUE(opened.OnOpenDocument(path(c.name)));
      EXPECT_TRUE(opened.path_name.empty()) << c.name << " was read: " << qvf_of(opened).substr(0, 300);
      ASSERT_FALSE(host.messages.empty()) << c.name;
      const std::string& said = host.messages[0].text;
      EXPECT_EQ(said.rfind(std::string("Error while Importing ") + c.format + "!!\n" + deeper, 0), 0u)
          << c.name << ": " << said;
      EXPECT_NE(said.find(" from " + path(c.name) + "."), std::string::npos) << c.name << ": " << said;
    }
  });
}

}  // namespace
}  // namespace dt
