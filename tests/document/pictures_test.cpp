// The document's pictures: the two renderers, the metafile reader and its
// comment scan, the exports with their notice and failures, the save and
// open dispatch of pictures, Save Copy As, the vector imports and the
// missing-font check.
#include "convert/mtef/mtefmarks.h"
#include "core/blob.h"
#include "core/hooks.h"
#include "core/qvfwriter.h"
#include "core/spacings.h"
#include "document/filetypes.h"
#include "document/imagedata.h"
#include "document/metafileload.h"
#include "document/noticebox.h"
#include "document/render.h"
#include "document_helpers.h"
#include "pictures_helpers.h"
#include "tests/scaling.h"
#include "platform/appsettings.h"
#include "platform/clipboard.h"
#include "platform/emfcanvas.h"
#include "platform/imagecanvas.h"
#include "platform/impexp.h"
#include "platform/profile.h"
#include "platform/runmode.h"
#include "platform/sixbit.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <set>

namespace dt {
namespace {

namespace fs = std::filesystem;
using pt::read_all;
using pt::write_all;

const std::string kFractions = std::string(QV_TEST_DATA) + "/templates/fractions.qvf";

std::string qvf_of(CQuillvaneDoc& d) {
  mystring text;
  EXPECT_TRUE(ceqn_export_mgr::write_document(&d, text));
  return std::string(text.data() ? text.data() : "", text.length());
}

// A notice window that answers from a script and counts its runs.
class ScriptedNotice : public qv::NoticeView {
 public:
  int run(NoticeBox& box) override {
    shown.push_back(box.message);
    box.dont_show = tick;
    return answer;
  }
  std::vector<std::string> shown;
  bool tick = false;
  int answer = qv::IDOK;
};

// The dialogs of Save As and Save Copy As, answering with a prepared name
// and filter.
class Dialogs : public qv::DocumentFrame {
 public:
  bool save_as_dialog(std::string& path, int& filter) override {
    if (answer.empty()) return false;
    path = answer;
    filter = answer_filter;
    return true;
  }
  bool save_copy_dialog(std::string& path, int& position) override {
    if (answer.empty()) return false;
    path = answer;
    position = answer_filter;
    return true;
  }
  std::string answer;
  int answer_filter = 1;
};

class Pictures : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    doc->frame = &dialogs;
    qv::set_notice_view(&notice);
    impexp_defaults();
    const std::string text = read_all(kFractions);
    ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size()));
  }
  void TearDown() override {
    qv::set_notice_view(nullptr);
    DocTest::TearDown();
  }
  static void impexp_defaults() {
    ImpExpOptionValues v;
    CImportExportOptions::GetDefaults(v);
    qv::impexp_options().SetOptionValues(v);
  }
  // What a file holds, by its first bytes.
  static std::string kind_of(const std::string& path) {
    const std::string b = read_all(path).substr(0, 8);
    if (b.compare(0, 2, "BM") == 0) return "bmp";
    if (b.compare(0, 3, "GIF") == 0) return "gif";
    if (b.compare(0, 2, "\xFF\xD8") == 0) return "jpeg";
    if (b.compare(0, 4, "\x89PNG") == 0) return "png";
    if (b.size() >= 4 && b[0] == 1 && b[1] == 0 && b[2] == 0 && b[3] == 0) return "emf";
    if (b.compare(0, 4, "\\INF") == 0) return "qvf";
    if (b.compare(0, 5, "%PDF-") == 0) return "pdf";
    if (b.compare(0, 5, "<?xml") == 0 || b.compare(0, 4, "<svg") == 0) return "svg";
    return b.empty() ? "none" : "other";
  }
  Dialogs dialogs;
  ScriptedNotice notice;
};

// ---------------------------------------------------------------------------
// Renderers

// The equation's layout box at a rate.
myrect box_at(CQuillvaneDoc& d, int rate) {
  const int32_t old = d.view_rate;
  d.view_rate = rate;
  d.relayout_full(d.root);
  const myrect box = d.root->box;
  d.view_rate = old;
  d.relayout_full(d.root);
  return box;
}

TEST_F(Pictures, ExportRateDoublesTheCopyBitmapMarginsIncluded) {
  for (int i : {kBoundingLeftMargin, kBoundingRightMargin, kBoundingTopMargin, kBoundingBottomMargin})
    doc->get_spacing(i) = cunit(kUnitPoint, 3.6f);
  const ExportMargins m100 = ComputeExportMargins(doc.get(), kUnitPoint, 100);
  const ExportMargins m200 = ComputeExportMargins(doc.get(), kUnitPoint, 200);
  EXPECT_EQ(m100.left, 3);  // trunc(3.6) x 100 / 100
  EXPECT_EQ(m200.left, 6);
  EXPECT_EQ(m200.bottom, 2 * m100.bottom);
  EXPECT_EQ(ComputeExportMargins(nullptr, kUnitPoint, 200).left, 0);
  const myrect b100 = box_at(*doc, 100), b200 = box_at(*doc, 200);
  std::unique_ptr<qv::ImageCanvas> copy, exported;
  ASSERT_TRUE(RenderEquationToBitmap(copy, doc.get(), doc->root, GetCopyRate()));
  qv::profile().write_int(qv::kAppSection, "ExportRate", 200);
  ASSERT_TRUE(doc->RenderExportBitmap(exported));
  // Each picture is its layout at its rate plus that rate's margins; the
  // layout of small sizes rounds glyph by glyph, so the equation itself
  // only nearly doubles.
  EXPECT_EQ(copy->width(), b100.right + 6);
  EXPECT_EQ(copy->height(), b100.bottom + 6);
  EXPECT_EQ(exported->width(), b200.right + 12);
  EXPECT_EQ(exported->height(), b200.bottom + 12);
  EXPECT_NEAR(exported->width(), 2 * copy->width(), copy->width() / 4);
  EXPECT_NEAR(exported->height(), 2 * copy->height(), copy->height() / 4);
  // The margins are white; ink is inside them.
  for (int y = 0; y < exported->height(); ++y)
    for (int x : {0, 5, exported->width() - 6, exported->width() - 1})
      ASSERT_EQ(exported->GetPixel(x, y), RGB(255, 255, 255)) << x << "," << y;
  bool ink = false;
  for (int y = 6; y < exported->height() - 6 && !ink; ++y)
    for (int x = 6; x < exported->width() - 6 && !ink; ++x) ink = exported->GetPixel(x, y) == 0;
  EXPECT_TRUE(ink);
}

TEST_F(Pictures, BackgroundColourBehindTheEquationWhiteMargins) {
  doc->get_spacing(kBoundingLeftMargin) = cunit(kUnitPoint, 4);
  const std::string coloured =
      "\\INFORMATION{}\\SETTING{\\COLOR(9,Yellowish,1.0,1.0,0.627451,0.0)\\BKCLR(9)}\\CONTENT{\\B{\\C(x)}}";
  ASSERT_TRUE(doc->LoadQvfStream(coloured.data(), coloured.size()));
  ASSERT_GT(doc->bkcolor, 1);
  doc->get_spacing(kBoundingLeftMargin) = cunit(kUnitPoint, 4);
  std::unique_ptr<qv::ImageCanvas> b;
  ASSERT_TRUE(RenderEquationToBitmap(b, doc.get(), doc->root, 100));
  EXPECT_EQ(b->GetPixel(0, b->height() / 2), RGB(255, 255, 255));
  // The colour as the display shows it (grey while "SColorInGray" is on).
  EXPECT_EQ(b->GetPixel(4, 1), ToDisplayColor(RGB(255, 255, 160)));
}

TEST_F(Pictures, AnEquationThatDrawsNothingIsAPictureOfItsMargins) {
  // A zero-width variation symbol lays out to an empty box: the bitmap
  // formats gave "The picture would be too large" for it, where the
  // metafile, SVG and PDF exports drew their margins.
  const std::string text = read_all(std::string(QV_TEST_DATA) + "/qvf/symbol_00.qvf");
  ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size()));
  ASSERT_LE(doc->root->box.right, 0);
  std::unique_ptr<qv::ImageCanvas> b;
  ASSERT_TRUE(RenderEquationToBitmap(b, doc.get(), doc->root, 100));
  const ExportMargins m = ComputeExportMargins(doc.get(), kUnitPoint, 100);
  EXPECT_EQ(b->width(), m.left + m.right);
  for (int y = 0; y < b->height(); ++y)
    for (int x = 0; x < b->width(); ++x) ASSERT_EQ(b->GetPixel(x, y), RGB(255, 255, 255)) << x << "," << y;
  const std::string expected = pt::without_date(qvf_of(*doc));
  for (const char* ext : {"bmp", "jpg", "gif", "png"}) {
    std::string path = tmp + "/empty." + ext;
    ASSERT_TRUE(doc->SaveByType(qv::save_type_from_path(path), path)) << ext;
    CQuillvaneDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path)) << ext;
    EXPECT_EQ(pt::without_date(qvf_of(opened)), expected) << ext;
  }
}

TEST_F(Pictures, RendererPutsRateAndSwitchesBack) {
  doc->view_rate = 150;
  doc->show_controls = 1;
  doc->show_empty_slots = 1;
  std::unique_ptr<qv::ImageCanvas> b;
  ASSERT_TRUE(RenderEquationToBitmap(b, doc.get(), doc->root, 300));
  EXPECT_EQ(doc->view_rate, 150);
  EXPECT_EQ(doc->show_controls, 1);
  EXPECT_EQ(doc->show_empty_slots, 1);
  ASSERT_TRUE(RenderEquationToMetafile(doc.get(), 300));
  EXPECT_EQ(doc->view_rate, 150);
  // A picture beyond the size limit fails and still restores.
  EXPECT_FALSE(RenderEquationToMetafile(doc.get(), 100000));
  EXPECT_FALSE(RenderEquationToBitmap(b, doc.get(), doc->root, 100000));
  EXPECT_EQ(doc->view_rate, 150);
  EXPECT_EQ(doc->show_controls, 1);
  EXPECT_EQ(doc->show_empty_slots, 1);
}

TEST_F(Pictures, MetafileFrameIsThePictureOnTheReferenceDevice) {
  const ExportMargins m = ComputeExportMargins(doc.get(), kUnitPoint, 200);
  const myrect box = box_at(*doc, 200);
  std::unique_ptr<qv::EnhMetafile> emf = RenderEquationToMetafile(doc.get(), 200);
  ASSERT_TRUE(emf);
  // Pixels to 0.01 mm at 96 dpi: 508 mm over 1,920 pixels, 381 over 1,440.
  const int w = box.width() + m.left + m.right, h = box.height() + m.top + m.bottom;
  EXPECT_EQ(emf->bounds().right, w - 1);
  EXPECT_EQ(emf->frame().right, w * 508 * 100 / 1920);
  EXPECT_EQ(emf->frame().bottom, h * 381 * 100 / 1440);
}

// ---------------------------------------------------------------------------
// The metafile reader

TEST_F(Pictures, OwnMetafileGivesExactlyTheCommentData) {
  std::unique_ptr<qv::EnhMetafile> emf = RenderEquationToMetafile(doc.get(), 200);
  ASSERT_TRUE(emf);
  const EmbeddedCommentData data = ScanEmbeddedComment(*emf);
  std::vector<uint8_t> blob;
  ASSERT_TRUE(CommentBlob(data, blob));
  EXPECT_EQ(data.length(), blob.size() + 13);
  EXPECT_EQ(std::string(data.bytes.begin(), data.bytes.begin() + 9), "Quillvane");
  std::string text;
  ASSERT_TRUE(UnpackEquationBlob(blob.data(), blob.size(), text));
  EXPECT_EQ(text, qvf_of(*doc));
}

// A placeable Windows metafile: key, handle, box, units per inch, reserved,
// checksum, then the plain metafile.
std::vector<uint8_t> placeable(int16_t l, int16_t t, int16_t r, int16_t b, uint16_t upi,
                               const std::vector<uint8_t>& comment = {}) {
  std::vector<uint8_t> out;
  qv::put32(out, 0x9AC6CDD7);
  qv::put16(out, 0);
  for (int16_t v : {l, t, r, b}) qv::put16(out, static_cast<uint16_t>(v));
  qv::put16(out, upi);
  qv::put32(out, 0);
  qv::put16(out, 0);
  const uint8_t header[] = {1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  out.insert(out.end(), header, header + 18);
  if (!comment.empty()) {
    const size_t words = 5 + (comment.size() + 1) / 2;
    qv::put32(out, static_cast<uint32_t>(words));
    qv::put16(out, 0x0626);
    qv::put16(out, 0x000F);
    qv::put16(out, static_cast<uint32_t>(comment.size()));
    out.insert(out.end(), comment.begin(), comment.end());
    if (comment.size() % 2) out.push_back(0);
  }
  const uint8_t end[] = {3, 0, 0, 0, 0, 0};
  out.insert(out.end(), end, end + 6);
  return out;
}

TEST_F(Pictures, WindowsMetafilesLoadByTheirOwnPaths) {
  std::unique_ptr<qv::EnhMetafile> p = LoadMetafileBytesAsEmf(placeable(0, 0, 1440, 720, 1440));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->frame().right - p->frame().left, 2540);
  EXPECT_EQ(p->frame().bottom - p->frame().top, 1270);
  const std::vector<uint8_t> whole = placeable(0, 0, 1, 1, 1);
  const std::vector<uint8_t> plain(whole.begin() + 22, whole.end());
  std::unique_ptr<qv::EnhMetafile> w = LoadMetafileBytesAsEmf(plain);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->frame().right, 1000);
  // The comment of a Windows metafile, from its escape record, opens as the
  // equation.
  std::vector<uint8_t> comment = {'Q', 'u', 'i', 'l', 'l', 'v', 'a', 'n', 'e', 0, 0, 0, 0};
  std::vector<uint8_t> blob;
  ASSERT_TRUE(MakeEquationBlob(doc.get(), blob));
  for (int i = 0; i < 4; ++i) comment[9 + i] = static_cast<uint8_t>(blob.size() >> (8 * i));
  comment.insert(comment.end(), blob.begin(), blob.end());
  const std::string expected = qvf_of(*doc);
  write_all(tmp + "/eq.wmf", placeable(0, 0, 1440, 720, 1440, comment));
  ASSERT_TRUE(doc->OnNewDocument());
  EXPECT_EQ(doc->ImportMetafile(tmp + "/eq.wmf"), 1);
  EXPECT_EQ(pt::without_date(qvf_of(*doc)), pt::without_date(expected));
}

TEST_F(Pictures, HostileMetafilesGiveNoEquation) {
  std::vector<uint8_t> blob;
  ASSERT_TRUE(MakeEquationBlob(doc.get(), blob));
  auto emf_with = [&](const std::vector<std::vector<uint8_t>>& comments) {
    qv::EmfCanvas dc(10, 10, {0, 0, 264, 264});
    for (const auto& c : comments) dc.Comment(c.data(), c.size());
    return dc.Finish();
  };
  auto comment = [&](const std::string& prefix, uint32_t n, size_t blob_bytes) {
    std::vector<uint8_t> c(prefix.begin(), prefix.end());
    c.insert(c.end(), {'Q', 'u', 'i', 'l', 'l', 'v', 'a', 'n', 'e'});
    qv::put32(c, n);
    c.insert(c.end(), blob.begin(), blob.begin() + static_cast<ptrdiff_t>(blob_bytes));
    return c;
  };
  const uint32_t n = static_cast<uint32_t>(blob.size());
  // The signature further inside a comment is found, and the last comment
  // counts.
  EmbeddedCommentData d = ScanEmbeddedComment(
      *qv::EnhMetafile::FromBytes(emf_with({comment("", 3, 3), comment(std::string(mtef_marks::kTag), n, blob.size())})));
  EXPECT_EQ(d.length(), blob.size() + 13);
  // A length past its record (padding included) stops the scan with what
  // came before.
  d = ScanEmbeddedComment(*qv::EnhMetafile::FromBytes(emf_with({comment("", 3, 3), comment("", n + 8, blob.size())})));
  EXPECT_EQ(d.length(), 16u);
  // The length field itself cut off by the record's end.
  d = ScanEmbeddedComment(*qv::EnhMetafile::FromBytes(emf_with({{'Q', 'u', 'i', 'l', 'l', 'v', 'a', 'n', 'e', 1}})));
  EXPECT_EQ(d.length(), 0u);
  // Files that are no metafile.
  std::vector<uint8_t> zero_record = placeable(0, 0, 10, 10, 1440);
  zero_record[22 + 18] = 0;
  std::vector<uint8_t> beyond = placeable(0, 0, 10, 10, 1440, {1, 2, 3, 4});
  beyond[22 + 18] = 200;
  const std::vector<uint8_t> emf = emf_with({});
  const std::vector<std::vector<uint8_t>> files = {
      {}, std::vector<uint8_t>(21, 0xD7), placeable(0, 0, 1440, 720, 0), zero_record, beyond,
      std::vector<uint8_t>(emf.begin(), emf.begin() + 100)};
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_FALSE(LoadMetafileBytesAsEmf(files[i])) << i;
    write_all(tmp + "/bad.wmf", files[i]);
    EXPECT_EQ(doc->ImportMetafile(tmp + "/bad.wmf"), 0) << i;
  }
}

// ---------------------------------------------------------------------------
// Exports

TEST_F(Pictures, ExportsLeaveTheDocumentAsItWas) {
  doc->SetPathName(tmp + "/mine.qvf", false);
  doc->SetModifiedFlag(true);
  const std::string before = qvf_of(*doc);
  const int rate = doc->view_rate;
  for (const char* ext : {"wmf", "bmp", "jpg", "gif", "png"}) {
    const std::string path = tmp + "/out." + ext;
    std::string copy = path;
    ASSERT_TRUE(doc->SaveByType(qv::save_type_from_path(copy), path)) << ext;
    EXPECT_EQ(doc->path_name, tmp + "/mine.qvf");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->view_rate, rate);
    EXPECT_EQ(qvf_of(*doc), before);
  }
  EXPECT_EQ(kind_of(tmp + "/out.wmf"), "emf");
  EXPECT_EQ(kind_of(tmp + "/out.jpg"), "jpeg");
}

TEST_F(Pictures, FailedExportReportsAndSaveAsReturnsFalse) {
  fs::create_directories(tmp + "/taken.png");
  dialogs.answer = tmp + "/taken.png";
  dialogs.answer_filter = 6;
  EXPECT_FALSE(doc->OnFileSaveAs());
  EXPECT_FALSE(host.messages.empty());
  EXPECT_TRUE(fs::is_directory(tmp + "/taken.png"));
  EXPECT_NE(doc->path_name, tmp + "/taken.png");
}

TEST_F(Pictures, WmfNoticeShowsUntilSwitchedOff) {
  ASSERT_TRUE(doc->ExportMetafile(tmp + "/a.wmf"));
  ASSERT_EQ(notice.shown.size(), 1u);
  EXPECT_NE(notice.shown[0].find("WMF file may not display"), std::string::npos);
  EXPECT_EQ(qv::profile().get_int(qv::kAppSection, "NoticeFontWMF", -1), 1);
  notice.tick = true;
  ASSERT_TRUE(doc->ExportMetafile(tmp + "/b.wmf"));
  EXPECT_EQ(qv::profile().get_int(qv::kAppSection, "NoticeFontWMF", -1), 0);
  ASSERT_TRUE(doc->ExportMetafile(tmp + "/c.wmf"));
  EXPECT_EQ(notice.shown.size(), 2u);
  // Any value but 0 shows it (a hand-edited 2, a -1).
  notice.tick = false;
  for (int value : {2, -1}) {
    qv::profile().write_int(qv::kAppSection, "NoticeFontWMF", value);
    ASSERT_TRUE(doc->ExportMetafile(tmp + "/d.wmf"));
  }
  EXPECT_EQ(notice.shown.size(), 4u);
}

TEST_F(Pictures, NoticeBoxWritesItsKeyOnlyAfterOk) {
  struct Case {
    int answer;
    bool tick;
    int stored;  // -1: nothing written
  } cases[] = {{qv::IDOK, false, 1}, {qv::IDOK, true, 0}, {qv::IDCANCEL, true, -1}};
  for (const Case& c : cases) {
    qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
    notice.answer = c.answer;
    notice.tick = c.tick;
    NoticeBox box;
    box.Notify("message", "NoticeSomething");
    EXPECT_EQ(qv::profile().get_int(qv::kAppSection, "NoticeSomething", -1), c.stored);
  }
  // A key at 0 shows nothing.
  notice.shown.clear();
  NoticeBox box;
  box.Notify("message", "NoticeSomething");
  qv::profile().write_int(qv::kAppSection, "NoticeSomething", 0);
  box.Notify("message", "NoticeSomething");
  EXPECT_EQ(notice.shown.size(), 1u);
  // Without a window a notice counts as cancelled.
  qv::set_notice_view(nullptr);
  qv::profile().write_int(qv::kAppSection, "NoticeSomething", 1);
  box.dont_show = true;
  box.Notify("message", "NoticeSomething");
  EXPECT_EQ(qv::profile().get_int(qv::kAppSection, "NoticeSomething", -1), 1);
}

// ---------------------------------------------------------------------------
// Save, Save As and Save Copy As

TEST_F(Pictures, SaveAsTakesTheFilterOrThePath) {
  struct Case {
    std::string name;
    int filter;
    std::string file, kind;
  } cases[] = {
      {"eq", 6, "eq.png", "png"},          // the filter's extension
      {"x.png", 3, "x.png", "bmp"},        // the filter wins over the extension
      {"y.png", 1, "y.png", "png"},        // the first filter: by the extension
      {"fig.ab", 6, "fig.ab.png", "png"},  // "." three characters from the end
      {"z.wmf", 1, "z.wmf", "emf"},
  };
  for (const Case& c : cases) {
    dialogs.answer = tmp + "/" + c.name;
    dialogs.answer_filter = c.filter;
    ASSERT_TRUE(doc->OnFileSaveAs()) << c.name;
    EXPECT_EQ(kind_of(tmp + "/" + c.file), c.kind) << c.name;
    EXPECT_EQ(doc->path_name, tmp + "/" + c.file);
    EXPECT_FALSE(doc->IsModified());
  }
}

TEST_F(Pictures, SaveWritesTheLastFormatOnlyToTheFileItWrote) {
  dialogs.answer = tmp + "/x.png";
  dialogs.answer_filter = 3;  // BMP data in x.png
  ASSERT_TRUE(doc->OnFileSaveAs());
  fs::remove(tmp + "/x.png");
  ASSERT_TRUE(doc->OnFileSave());
  EXPECT_EQ(kind_of(tmp + "/x.png"), "bmp");
  // A file the document did not write gets the format its extension names.
  write_all(tmp + "/other.qvf", qvf_of(*doc));
  ASSERT_EQ(doc->LoadNativeFile(tmp + "/other.qvf"), 1);
  EXPECT_EQ(doc->last_save_type, 3);
  ASSERT_TRUE(doc->OnFileSave());
  EXPECT_EQ(kind_of(tmp + "/other.qvf"), "qvf");
}

TEST_F(Pictures, SaveCopyAsFormatsAndTheDocumentStaysAsItWas) {
  doc->SetPathName(tmp + "/mine.qvf", false);
  doc->SetModifiedFlag(true);
  fs::create_directories(tmp + "/shots.png");
  fs::create_directories(tmp + "/a.gif.bmp");
  struct Case {
    std::string name;
    int position;
    std::string file, kind;
  } cases[] = {
      {"x", 1, "x.qvf", "qvf"},
      {"x.jpeg", 1, "x.jpeg", "jpeg"},
      {"x.png", 4, "x.png", "bmp"},             // BMP filter
      // The type comes from the file's name, never from a folder's.
      {"shots.png/plain", 1, "shots.png/plain.qvf", "qvf"},
      {"a.gif.bmp/b.png", -1, "a.gif.bmp/b.png", "png"},
      {"w", 2, "w", "emf"},
      {"x.pdf", 1, "x.pdf", "pdf"},
      {"x.svg", 1, "x.svg", "svg"},
  };
  for (const Case& c : cases) {
    dialogs.answer = tmp + "/" + c.name;
    dialogs.answer_filter = c.position;
    doc->OnFileSaveCopyAs();
    EXPECT_EQ(kind_of(tmp + "/" + c.file), c.kind) << c.name;
    EXPECT_EQ(doc->path_name, tmp + "/mine.qvf") << c.name;
    EXPECT_TRUE(doc->IsModified()) << c.name;
  }
  // The first filter gets "*.qvf" alone, and positions select formats.
  EXPECT_EQ(qv::save_copy_filters().front().patterns, "*.qvf");
  EXPECT_EQ(qv::save_copy_code(3, "x.png"), qv::kSavePdf);
  EXPECT_EQ(qv::save_copy_code(10, "x.png"), qv::kSaveSpeech);
  EXPECT_EQ(qv::save_copy_code(1, "x.tex"), qv::kSaveAmsLatex);
  EXPECT_EQ(qv::save_copy_code(1, "x.html"), qv::kSaveMathml);
  EXPECT_EQ(qv::save_copy_code(1, "x"), 0);
}

// ---------------------------------------------------------------------------
// Opening pictures

TEST_F(Pictures, ImagesOpenThroughBothTables) {
  const std::string expected = pt::without_date(qvf_of(*doc));
  for (const char* ext : {"wmf", "bmp", "jpg", "gif", "png", "pdf", "svg"}) {
    const std::string path = tmp + "/eq." + ext;
    std::string p = path;
    // A Save names no PDF type; Save Copy As does.
    const int type = std::string(ext) == "pdf" ? qv::kSavePdf : qv::save_type_from_path(p);
    ASSERT_TRUE(doc->SaveByType(type, path)) << ext;
  }
  for (const char* ext : {"wmf", "bmp", "jpg", "gif", "png", "pdf", "svg"}) {
    const std::string path = tmp + "/eq." + ext;
    CQuillvaneDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path)) << ext;
    EXPECT_EQ(opened.path_name, path);
    EXPECT_EQ(pt::without_date(qvf_of(opened)), expected) << ext;
    for (int filter : {13, qv::open_format(13, path)}) {
      CQuillvaneDoc chosen;
      EXPECT_TRUE(chosen.OpenWithFormat(path, qv::open_format(filter, path))) << ext << " " << filter;
      EXPECT_EQ(pt::without_date(qvf_of(chosen)), expected) << ext;
    }
  }
  // A metafile chosen under the first filter still loads, and so does QVF
  // text named ".wmf".
  fs::copy_file(tmp + "/eq.wmf", tmp + "/meta.qvf");
  write_all(tmp + "/text.wmf", qvf_of(*doc));
  for (const char* name : {"meta.qvf", "text.wmf"}) {
    CQuillvaneDoc d;
    EXPECT_TRUE(d.OpenWithFormat(tmp + "/" + name, qv::open_format(1, tmp + "/" + name))) << name;
    CQuillvaneDoc e;
    EXPECT_TRUE(e.OnOpenDocument(tmp + "/" + name)) << name;
    EXPECT_EQ(e.path_name, tmp + "/" + name);
  }
  // A PNG in a folder named y.bmp is a PNG: the type comes from the file's
  // name, through File Open and the open handler alike.
  fs::create_directories(tmp + "/y.bmp");
  fs::copy_file(tmp + "/eq.png", tmp + "/y.bmp/eq.png");
  CQuillvaneDoc by_dialog;
  EXPECT_TRUE(by_dialog.OpenWithFormat(tmp + "/y.bmp/eq.png", qv::open_format(13, tmp + "/y.bmp/eq.png")));
  CQuillvaneDoc by_table;
  EXPECT_TRUE(by_table.OnOpenDocument(tmp + "/y.bmp/eq.png") && by_table.path_name == tmp + "/y.bmp/eq.png");
}

// The EPS comment lines of the document's block.
std::string eps_lines(CQuillvaneDoc& d) {
  std::vector<uint8_t> blob;
  EXPECT_TRUE(MakeEquationBlob(&d, blob));
  return EncodeEpsDataLines(std::string_view(reinterpret_cast<const char*>(blob.data()), blob.size()));
}

// A PDF whose end carries the block.
std::string pdf_with_block(CQuillvaneDoc& d, size_t padding) {
  return "%PDF-1.4\n" + std::string(padding, '%') + "\n%%EOF\n" + eps_lines(d);
}

TEST_F(Pictures, PdfAndEpsGiveBackTheirBlock) {
  const std::string expected = pt::without_date(qvf_of(*doc));
  struct Case {
    size_t padding;
    bool read;
  } cases[] = {{100, true}, {1000000, true}, {2100000, true}};  // any size: the block is read from the tail
  for (const Case& c : cases) {
    write_all(tmp + "/eq.pdf", pdf_with_block(*doc, c.padding));
    CQuillvaneDoc d;
    EXPECT_EQ(d.ImportPdf(tmp + "/eq.pdf"), c.read ? 1 : 0) << c.padding;
    if (c.read) {
      EXPECT_EQ(pt::without_date(qvf_of(d)), expected);
    }
  }
  write_all(tmp + "/tiny.pdf", std::string(99, '%'));
  EXPECT_EQ(doc->ImportPdf(tmp + "/tiny.pdf"), 0);

  // An EPS text, plain and in a DOS binary EPS.
  const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\r" + eps_lines(*doc) + "%%EOF\r";
  write_all(tmp + "/eq.eps", eps);
  std::string dos(30, '\0');
  const uint32_t header[] = {0xC6D3D0C5, 30, static_cast<uint32_t>(eps.size())};
  std::memcpy(dos.data(), header, sizeof header);
  write_all(tmp + "/dos.eps", dos + eps);
  for (const char* name : {"eq.eps", "dos.eps"}) {
    CQuillvaneDoc d;
    ASSERT_TRUE(d.OnOpenDocument(tmp + "/" + name)) << name;
    EXPECT_EQ(d.path_name, tmp + "/" + name);
    EXPECT_EQ(pt::without_date(qvf_of(d)), expected) << name;
  }
}

TEST(ExtractMtefMathML, JoinsTheCommentLinesAndRepairsFirstJoinsOnly) {
  const std::string eps =
      "%!PS\r%" + std::string(mtef_marks::kEpsMathMLTranslator) + "\n%<mathdisplay='block'><mtable\n%columnalign='left'><mtr><mtd\n"
      "%columnalign='left'><mtd\n%columnalign='x'></mtd></mtr></mtable></math>\n%tail";
  std::string out;
  ASSERT_EQ(ExtractMtefMathML(eps.data(), eps.size(), &out), 1);
  EXPECT_EQ(out,
            "<math display='block' ><mtable columnalign='left'><mtr><mtd columnalign='left'><mtdcolumnalign='x'></mtd>"
            "</mtr></mtable></math>");
  const std::string no_name = "%<math></math>";
  EXPECT_EQ(ExtractMtefMathML(no_name.data(), no_name.size(), &out), 0);
}

// ---------------------------------------------------------------------------
// Missing fonts after an open

// An equation whose text holds a character no font has (U+0378, which
// Unicode leaves unassigned), twice: each picture export names it once,
// under the file's path, with the font that lacks it; the file is written
// all the same. An equation without one says nothing.
TEST_F(Pictures, PictureExportsNameTheCharactersNoFontHas) {
  const std::string head = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(x)";
  const std::string lacking = head + "\\u[,,,7,,,012,1,,](888,20013)\\C(y)\\u[,,,7,,,012,1,,](888)}}";
  const std::string plain = head + "\\C(y)}}";
  for (const std::string* text : {&lacking, &plain}) {
    ASSERT_TRUE(doc->LoadQvfStream(text->data(), text->size()));
    for (const qv::FileFormat& f : qv::file_formats()) {
      if (!f.write || !f.carries_equation || f.save_type == qv::kSaveNative || f.format == qv::kFormatMathml ||
          f.format == qv::kFormatLatex)
        continue;
      const std::string path = tmp + "/lacking." + f.name;
      host.messages.clear();
      EXPECT_TRUE(f.write(*doc, path)) << f.name;
      EXPECT_TRUE(fs::exists(path)) << f.name;
      if (text == &plain) {
        EXPECT_TRUE(host.messages.empty()) << f.name << ": " << host.messages[0].text;
        continue;
      }
      ASSERT_EQ(host.messages.size(), 1u) << f.name;
      const std::string& said = host.messages[0].text;
      EXPECT_EQ(said.rfind(path + "\n\nThe fonts that set these characters have no glyph for them, so they show as "
                                  "empty boxes or not at all: U+0378, U+4E2D (",
                           0),
                0u)
          << said;
      EXPECT_EQ(said.find("U+0378", said.find("U+0378") + 1), std::string::npos) << said;
    }
  }
}

// The window tells of such characters once while the equation has them:
// not again at the next paint or key, and again once an equation without
// them has given way to one with them.
TEST_F(Pictures, TheWindowNamesTheCharactersNoFontHasOnceWhileTheEquationHasThem) {
  const std::string head = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(x)";
  const std::string lacking = head + "\\u[,,,7,,,012,1,,](888)}}";
  const std::string plain = head + "}}";
  const std::string named = "The font that sets this character has no glyph for it, so it shows as an empty box or "
                            "not at all: U+0378 (";
  host.messages.clear();
  ASSERT_TRUE(doc->LoadQvfStream(lacking.data(), lacking.size()));
  view->RefreshEquation();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("\n\n" + named), std::string::npos) << host.messages[0].text;
  press("ab<LEFT>");
  view->RenderAndPaint(true);
  EXPECT_EQ(host.messages.size(), 1u) << host.messages.back().text;
  ASSERT_TRUE(doc->LoadQvfStream(plain.data(), plain.size()));
  view->RefreshEquation();
  ASSERT_TRUE(doc->LoadQvfStream(lacking.data(), lacking.size()));
  view->RefreshEquation();
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_NE(host.messages[1].text.find(named), std::string::npos) << host.messages[1].text;
}

// The window looks again only at what an edit changed, and still tells as
// the whole equation would. A character no font has (U+0378) is named once;
// typing beside it says nothing; once cut, it is named again when pasted
// back and when a redo brings the same node back. A character that its
// face has (Cyrillic "Ж" in Times New Roman) is named once the font box
// gives it a face without it (the program's own text face), and again when
// a redo gives that face back: no node is made by either.
TEST_F(Pictures, TheWindowNamesACharacterNoFontHasAgainWhenAnEditBringsItBack) {
  qv::RecordingClipboard board;
  qv::set_clipboard(&board);
  const std::string text = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(x)\\u[,,,7,,,012,1,,](1046)"
                           "\\u[,,,7,,,012,1,,](888)}}";
  struct Step {
    const char* keys;  // null: the font box sets the selection's face
    size_t told;       // the messages said by then
    const char* names;
  };
  const Step steps[] = {
      {"<END>ab", 1, "U+0378"},                   // typed beside it
      {"<LEFT><LEFT><S-LEFT><C-x>", 1, "U+0378"},  // cut: the equation has none
      {"<C-v>", 2, "U+0378"},                     // pasted back: a new node
      {"<C-z>", 2, "U+0378"},                     // the paste undone
      {"<CS-z>", 3, "U+0378"},                    // redone: the same node again
      {"<C-z><HOME><RIGHT><S-RIGHT>", 3, "U+0378"},  // none again; "Ж" selected
      {nullptr, 4, "U+0416 (QVTimes)"},
      {"<C-z>", 4, "U+0416 (QVTimes)"},
      {"<CS-z>", 5, "U+0416 (QVTimes)"},
  };
  host.messages.clear();
  ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size()));
  view->RefreshEquation();
  ASSERT_EQ(host.messages.size(), 1u);
  for (const Step& step : steps) {
    const std::string keys = step.keys ? step.keys : "(font box)";
    if (step.keys) press(step.keys);
    else doc->ApplyFontName("QVTimes");
    view->RenderAndPaint(false);
    ASSERT_EQ(host.messages.size(), step.told) << keys << ": " << host.messages.back().text;
    EXPECT_NE(host.messages.back().text.find(std::string("no glyph for it, so it shows as an empty box or not at all: ") +
                                             step.names),
              std::string::npos)
        << keys << ": " << host.messages.back().text;
  }
  qv::set_clipboard(nullptr);
}

// A keystroke's look asks about what the key changed, not the whole
// equation: in 200 lines of 50 characters, looking after a character typed
// into one line costs a small part of the first look, which had every
// character to ask about. Counted (tests/scaling.h), never timed.
TEST_F(Pictures, AKeystrokesLookForCharactersNoFontHasLeavesTheOtherLinesAlone) {
  std::string text = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\M(0,0){";
  for (int line = 0; line < 200; ++line) text += "\\B{\\C(" + std::string(50, 'x') + ")}";
  text += "}}";
  ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size()));
  doc->relayout(doc->root);
  const uint64_t first = qvtest::CostOf([&] { EXPECT_EQ(doc->MissingGlyphsNotice(), ""); });
  // A key typed in the middle line, laid out as the view lays it out.
  doc->caret_box = doc->root->child;
  for (int line = 0; line < 100; ++line) doc->caret_box = doc->caret_box->next;
  doc->caret_node = doc->caret_box->child;
  ASSERT_TRUE(doc->type_char('z'));
  doc->relayout(doc->root);
  const uint64_t after_key = qvtest::CostOf([&] { EXPECT_EQ(doc->MissingGlyphsNotice(), ""); });
  qvtest::ReportCosts("the first look over a keystroke's", after_key, first);
  qvtest::ExpectCounted("the first look", first);
  EXPECT_LT(after_key * 20, first);
}

// A nudge read from a file that takes a character millions of points away
// (2^31 - 2 units, either way) makes a picture no format draws: every
// picture Save As writes refuses it with the same reason and leaves no
// file (SVG and PDF wrote the character 67 million points off their page,
// the others refused it by its size), and a copy leaves its pictures out
// for that reason. The editor's largest nudge (320) is drawn by all.
TEST_F(Pictures, AFarNudgeIsRefusedByEveryPictureFormatAlike) {
  qv::RecordingClipboard board;
  qv::set_clipboard(&board);
  const int types[] = {qv::kSaveMetafile, qv::kSaveBmp, qv::kSaveJpeg, qv::kSaveGif,
                       qv::kSavePng,      qv::kSaveSvg, qv::kSavePdf};
  const struct {
    const char* nudge;
    bool drawn;
  } cases[] = {{"2147483646,", false}, {",-2147483646", false}, {"-2147483646,2147483646", false}, {"320,-320", true}};
  const std::string far =
      "A part of the equation is nudged 67108863 points from its place, and a picture draws nudges of at most 10000 "
      "points: the picture is not made.";
  for (const auto& c : cases) {
    const std::string text = std::string("\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C[") + c.nudge +
                             ",,,,,,,,](Q)\\C(a)}}";
    ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size())) << c.nudge;
    for (const int type : types) {
      const qv::FileFormat* f = qv::save_type_row(type);
      ASSERT_NE(f, nullptr) << type;
      const std::string path = tmp + "/nudged." + f->name;
      fs::remove(path);
      host.messages.clear();
      EXPECT_EQ(doc->SaveByType(type, path), c.drawn) << c.nudge << " " << f->name;
      EXPECT_EQ(fs::exists(path), c.drawn) << c.nudge << " " << f->name;
      if (c.drawn) {
        EXPECT_TRUE(host.messages.empty()) << c.nudge << " " << f->name << ": " << host.messages[0].text;
        continue;
      }
      ASSERT_EQ(host.messages.size(), 1u) << c.nudge << " " << f->name;
      EXPECT_EQ(host.messages[0].text, path + "\n\n" + far) << f->name;
    }
    // The copy: the equation's text goes, the pictures say why they do not.
    host.messages.clear();
    press("<C-a><C-c>");
    EXPECT_TRUE(board.has(qv::kClipNative)) << c.nudge;
    EXPECT_EQ(board.has(qv::kClipPng), c.drawn) << c.nudge;
    if (c.drawn) {
      EXPECT_TRUE(host.messages.empty()) << c.nudge << ": " << host.messages[0].text;
    } else {
      ASSERT_EQ(host.messages.size(), 1u) << c.nudge;
      EXPECT_NE(host.messages[0].text.find("\n" + far), std::string::npos) << host.messages[0].text;
    }
  }
  qv::set_clipboard(nullptr);
}

TEST_F(Pictures, MissingFontsStandInOrAreListed) {
  std::set<std::string> installed = {"DEDevavudu2"};
  qv::set_font_available_hook([&](const std::string& f) { return installed.count(f) != 0; });
  auto slots_named = [&](const std::vector<std::string>& names) {
    for (int s = kFontSlotOperator; s < kFontSlots; ++s)
      doc->get_font_family(s).assign_text(names[static_cast<size_t>(s - kFontSlotOperator) % names.size()].c_str());
  };
  // A stand-in face is taken silently; the others are listed once each.
  slots_named({"DEDevavudu"});
  installed.insert("X");
  doc->get_font_family(5).assign_text("Missing One");
  doc->get_font_family(7).assign_text("Missing One");
  for (int s = 8; s < kFontSlots; ++s) doc->get_font_family(s).assign_text("X");
  host.messages.clear();
  doc->CheckMissingFonts();
  EXPECT_EQ(doc->get_font_family(3).str(), "DEDevavudu2");
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text,
            "The following fonts are used in this docoument but not found in the current system.  \n\n  Missing One \n\n");
  // A list beyond 120 bytes ends with ", ..." and stops there.
  std::vector<std::string> many;
  for (int i = 0; i < 13; ++i) many.push_back("A rather long missing face " + std::to_string(i));
  slots_named(many);
  host.messages.clear();
  doc->CheckMissingFonts();
  ASSERT_EQ(host.messages.size(), 2u);
  const std::string& text = host.messages[0].text;
  EXPECT_NE(text.find(", ... \n\n"), std::string::npos);
  EXPECT_EQ(text.find("face 5"), std::string::npos);
  // An inherited list of any length is cut the same way.
  qv::app_settings().missing_fonts = std::string(5000, 'F');
  host.messages.clear();
  doc->CheckMissingFonts();
  ASSERT_FALSE(host.messages.empty());
  EXPECT_LT(host.messages[0].text.size(), 400u);
  qv::app_settings().missing_fonts.clear();
  // Silent mode shows nothing.
  SetSilentMode(true);
  host.messages.clear();
  doc->CheckMissingFonts();
  SetSilentMode(false);
  EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace dt
