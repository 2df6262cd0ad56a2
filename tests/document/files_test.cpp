// Native open and save: the open dispatch, the clip prefix, the files that
// cannot be read or written, Save As names, and the question at closing.
#include "document_helpers.h"
#include "core/qvfwriter.h"
#include "document/filetypes.h"
#include "platform/qvflimits.h"
#include "platform/safefile.h"
#include "platform/workmeter.h"
#include "tests/as_user.h"
#include "tests/qvf_text.h"
#include "tests/read_all.h"
#include "tests/watched_fifos.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace dt {
namespace {

namespace fs = std::filesystem;
using qvtest::without_date;

using qvtest::read_all;
using qvtest::write_all;

// A Save As dialog that answers with a prepared name and filter.
class Dialogs : public qv::DocumentFrame {
 public:
  bool save_as_dialog(std::string& path, int& filter) override {
    ++asked;
    if (answer.empty()) return false;
    path = answer;
    filter = answer_filter;
    return true;
  }
  std::string answer;
  int answer_filter = 1;
  int asked = 0;
};

class Files : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    doc->frame = &dialogs;
  }
  std::string qvf_of(CQuillvaneDoc& d) {
    mystring text;
    EXPECT_TRUE(ceqn_export_mgr::write_document(&d, text));
    return text.str();
  }
  // The QVF text of an equation typed into a fresh document.
  std::string typed_file(const std::string& name, const std::string& keys) {
    press(keys);
    const std::string path = tmp + "/" + name;
    EXPECT_TRUE(doc->DoSave(path, true));
    return path;
  }
  Dialogs dialogs;
};

TEST_F(Files, SaveWritesTheDocumentAndOpenReadsItBack) {
  const std::string path = typed_file("eq.qvf", "x+1<RET>y");
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->path_name, path);
  EXPECT_EQ(doc->doc_title, "eq.qvf");
  const std::string text = read_all(path);
  EXPECT_EQ(without_date(text), without_date(qvf_of(*doc)));  // the whole document, nothing else
  EXPECT_NE(text.find("\\CONTENT"), std::string::npos);

  CQuillvaneDoc other;
  ASSERT_TRUE(other.OnOpenDocument(path));
  EXPECT_EQ(other.path_name, path);
  EXPECT_FALSE(other.IsModified());
  EXPECT_EQ(without_date(qvf_of(other)), without_date(text));
  EXPECT_EQ(other.caret_box, other.root->child);  // the caret at the start of the first line
  EXPECT_EQ(other.caret_node, nullptr);
  EXPECT_TRUE(host.messages.empty());
}

// A style, size, font or colour item cut short opens as the item written out
// with its missing fields as 0 and its missing name empty; a file that has
// nothing but sound items keeps every value it names.
// What a document costs, counted as the budget of the documents kept open
// counts it: every node of its tree, and again after each change to it
// (typed, undone, saved) or a new tree read in its place; a changed one is
// walked once while documents open together, at each ask otherwise.
TEST_F(Files, TheElementCountFollowsEveryChangeOfTheEquation) {
  const std::function<int64_t(const ceq*)> nodes = [&](const ceq* n) {
    int64_t c = 0;
    for (; n; n = n->next) c += 1 + nodes(n->child);
    return c;
  };
  const std::string path = typed_file("eq.qvf", "x+1");
  const int64_t saved = doc->ElementCount();
  EXPECT_EQ(saved, nodes(doc->root));
  press("<C-f>");  // a fraction: the template, its two boxes and its bar
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->ElementCount(), nodes(doc->root));
  EXPECT_GT(doc->ElementCount(), saved);
  press("ab");
  EXPECT_EQ(doc->ElementCount(), nodes(doc->root));
  ASSERT_TRUE(doc->DoSave(path, true));
  EXPECT_EQ(doc->ElementCount(), nodes(doc->root));
  press("<C-z><C-z>");
  EXPECT_EQ(doc->ElementCount(), nodes(doc->root));
  // A longer equation read in its place.
  const std::string row = tmp + "/row.qvf";
  std::string content;
  for (int i = 0; i < 500; ++i) content += "\\C(x)";
  write_all(row, "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{" + content + "}}");
  ASSERT_TRUE(doc->OnOpenDocument(row));
  EXPECT_EQ(doc->ElementCount(), nodes(doc->root));
  EXPECT_GE(doc->ElementCount(), 501);
  // Counted once while documents open together, changed or not; counted
  // again at each ask once they have.
  press("y");
  const auto walked = [&] {
    const uint64_t before = qv::WorkSteps();
    doc->ElementCount();
    return qv::WorkSteps() - before;
  };
  CQuillvaneDoc::HoldElementCounts(true);
  EXPECT_GT(walked(), 500u);
  EXPECT_EQ(walked(), 0u);
  CQuillvaneDoc::HoldElementCounts(false);
  EXPECT_GT(walked(), 500u);
  EXPECT_GT(walked(), 500u);
}

TEST_F(Files, SettingsItemsCutShortOpenAsTheirMissingFieldsWrittenAsZero) {
  const std::string head = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{\\STYLE(11,Courier New, 2)";
  const std::string tail = "}\\CONTENT{\\B{\\C(x)}}";
  struct Case {
    const char* cut;
    const char* whole;
  };
  for (const Case& c : {Case{"\\STYLE(12,Arial)", "\\STYLE(12,Arial,0)"}, Case{"\\st(12)", "\\st(12,,0)"},
                        Case{"\\SIZE(7,2)", "\\SIZE(7,2,0)"}, Case{"\\sz(7)", "\\sz(7,0,0)"},
                        Case{"\\QVFONTS(15)", "\\QVFONTS(15,)"}, Case{"\\FONT(4)", "\\FONT(4,)"},
                        Case{"\\COLOR(5,teal,1)", "\\COLOR(5,teal,1,0,0,0)"}, Case{"\\COLOR(5)", "\\COLOR(5,,0,0,0,0)"}}) {
    write_all(tmp + "/cut.qvf", head + c.cut + tail);
    write_all(tmp + "/whole.qvf", head + c.whole + tail);
    host.messages.clear();
    CQuillvaneDoc cut, whole;
    ASSERT_TRUE(cut.OnOpenDocument(tmp + "/cut.qvf")) << c.cut;
    ASSERT_TRUE(whole.OnOpenDocument(tmp + "/whole.qvf")) << c.whole;
    EXPECT_TRUE(host.messages.empty()) << c.cut << ": " << (host.messages.empty() ? "" : host.messages[0].text);
    EXPECT_EQ(cut.path_name, tmp + "/cut.qvf") << c.cut;
    ASSERT_TRUE(cut.root && cut.root->child) << c.cut;
    EXPECT_EQ(cut.root->child->code, 'x') << c.cut;
    EXPECT_EQ(without_date(qvf_of(cut)), without_date(qvf_of(whole))) << c.cut;
  }
  // The values the items name arrive; the sound item before them too.
  write_all(tmp + "/cut.qvf", head + "\\STYLE(12,Arial)\\SIZE(7,2)\\SIZE(4,1)" + tail);
  CQuillvaneDoc d;
  ASSERT_TRUE(d.OnOpenDocument(tmp + "/cut.qvf"));
  EXPECT_EQ(d.get_size_entry(7), cunit(2, 0));
  EXPECT_EQ(d.get_size_entry(4), cunit(1, 0));
  const std::string text = qvf_of(d);
  EXPECT_NE(text.find("(11,Courier New, 2)"), std::string::npos);  // either spelling of the style line
  EXPECT_NE(text.find("(12,Arial, 0)"), std::string::npos);
  // An empty list or a malformed number is still no document.
  for (const char* bad : {"\\SIZE()", "\\SIZE(7,x)", "\\STYLE(,Arial)"}) {
    write_all(tmp + "/bad.qvf", head + bad + tail);
    host.messages.clear();
    CQuillvaneDoc b;
    EXPECT_TRUE(b.OnOpenDocument(tmp + "/bad.qvf")) << bad;
    EXPECT_FALSE(host.messages.empty()) << bad;
    EXPECT_TRUE(b.path_name.empty()) << bad;
  }
}

TEST_F(Files, ClipFilesSkipTheirLengthPrefixWhateverTheCaseOfTheirExtension) {
  const std::string text = read_all(typed_file("eq.qvf", "ab"));
  for (const char* name : {"clip.qvc", "CLIP2.QVC"}) {
    const std::string clip = tmp + "/" + name;
    const uint32_t n = static_cast<uint32_t>(text.size());
    write_all(clip, std::string(reinterpret_cast<const char*>(&n), 4) + text);
    CQuillvaneDoc d;
    EXPECT_EQ(d.LoadNativeFile(clip), 1) << name;
    EXPECT_EQ(d.root->child->code, 'a');
  }
  // A ".qvc" folder does not make a file a clip.
  fs::create_directories(tmp + "/x.qvc");
  write_all(tmp + "/x.qvc/eq.qvf", text);
  CQuillvaneDoc d;
  EXPECT_EQ(d.LoadNativeFile(tmp + "/x.qvc/eq.qvf"), 1);
  // Fewer bytes than the prefix: not a clip.
  write_all(tmp + "/short.qvc", "ab");
  EXPECT_EQ(d.LoadNativeFile(tmp + "/short.qvc"), 0);
}

// A file that does not read, an empty one too, leaves the document
// untitled: the message names the file, says it has not the format, and
// why, with the byte of the file where the reader stopped.
TEST_F(Files, FilesThatDoNotReadLeaveAnUntitledDocument) {
  const std::string cut = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(a)";
  const std::string clip = std::string("\x40\0\0\0", 4) + cut;
  const std::string ends = "The text ends before its equation does (error 4 at byte ";
  struct Case {
    const char* name;
    std::string bytes;
    std::string says;  // after the path and the format's message
  };
  for (const Case& c :
       {Case{"bad.qvf", "\\INFORMATION{garbage", "The text does not follow the equation format (error 2 at byte 13)."},
        // Cut texts end at their last byte; a clip's counts its length
        // before the text.
        Case{"cut.qvf", cut, ends + std::to_string(cut.size()) + ")."},
        Case{"cut.qvc", clip, ends + std::to_string(clip.size()) + ")."},
        Case{"short.qvc", "ab", "The file is shorter than the length a clip file begins with."},
        Case{"empty.qvf", "", "The file is empty."}, Case{"empty.png", "", "The file is empty."}}) {
    const std::string path = tmp + "/" + c.name;
    write_all(path, c.bytes);
    host.messages.clear();
    CQuillvaneDoc d;
    EXPECT_TRUE(d.OnOpenDocument(path)) << c.name;
    ASSERT_EQ(host.messages.size(), 1u) << c.name;
    EXPECT_EQ(host.messages[0].text, path + "\n\nThis file has incorrect Quillvane Format.\n\n" + c.says);
    EXPECT_TRUE(d.path_name.empty()) << c.name;
    EXPECT_FALSE(d.IsModified()) << c.name;
    EXPECT_EQ(read_all(path), c.bytes) << c.name;  // never touched
  }
  for (const char* name : {"picture.png", "data.bin"}) {
    const std::string path = tmp + "/" + name;
    write_all(path, "bytes");
    host.messages.clear();
    CQuillvaneDoc d;
    EXPECT_TRUE(d.OnOpenDocument(path)) << name;
    EXPECT_FALSE(host.messages.empty()) << name;
    EXPECT_TRUE(d.path_name.empty()) << name;
  }
  EXPECT_EQ(host.messages.back().text, "Does not Support this file format!");
}

// A file of another version opens with what the program can hold, and the
// window says what it left out, by both open routes (the open handler's and
// File Open's); a matrix holding more cells than its header gives is
// refused with both counts, and nothing of it is taken.
TEST_F(Files, PartsOfAnotherVersionAreNamedWhenAFileOpens) {
  const std::string head = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{";
  write_all(tmp + "/other.qvf", head + "\\B{\\C(a)\\T(9999){\\B{\\C(x)}}\\S(99999)\\C(b)}}");
  for (const bool file_open : {false, true}) {
    host.messages.clear();
    CQuillvaneDoc d;
    ASSERT_TRUE(file_open ? d.OpenWithFormat(tmp + "/other.qvf", qv::open_format(qv::kAllFilesFilter, tmp + "/other.qvf"))
                          : d.OnOpenDocument(tmp + "/other.qvf"));
    ASSERT_EQ(host.messages.size(), 1u) << file_open;
    const std::string& said = host.messages[0].text;
    EXPECT_EQ(said.rfind(tmp + "/other.qvf\n\n", 0), 0u) << said;
    EXPECT_NE(said.find("template this version does not know (number 9999)"), std::string::npos) << said;
    EXPECT_NE(said.find("symbol this version does not know (number 99999)"), std::string::npos) << said;
    EXPECT_NE(host.messages[0].style & qv::MB_ICONWARNING, 0u);
    EXPECT_NE(qvf_of(d).find("\\C(a)\\B{\\C(x)}"), std::string::npos) << qvf_of(d);
  }
  std::string columns;
  for (int c = 0; c < 2; ++c) columns += "\\R(1,0){\\B{}\\B{}\\B{}}";
  write_all(tmp + "/matrix.qvf", head + "\\B{\\T(47,2,2,0,1){" + columns + "}}}");
  host.messages.clear();
  CQuillvaneDoc m;
  EXPECT_TRUE(m.OnOpenDocument(tmp + "/matrix.qvf"));
  EXPECT_TRUE(m.path_name.empty());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find(
                "The matrix holds 6 cells in 2 columns where its header gives 2 rows and 2 columns (error 2 at byte "),
            std::string::npos)
      << host.messages[0].text;
}

TEST_F(Files, FilesBeyondTheSizeLimitAreReportedUnread) {
  const std::string path = typed_file("eq.qvf", "ab");
  const std::string text = read_all(path);
  const std::string big = tmp + "/big.qvf";
  // The same equation with a run of blanks that takes it past 1 MiB.
  const size_t at = text.find("\\CONTENT");
  write_all(big, text.substr(0, at) + std::string(1 << 20, ' ') + text.substr(at));
  qv::set_max_qvf_megabytes(1);
  host.messages.clear();
  CQuillvaneDoc d;
  EXPECT_EQ(d.LoadNativeFile(big), 0);
  EXPECT_TRUE(d.OnOpenDocument(big));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("too large to open"), std::string::npos) << host.messages[0].text;
  EXPECT_TRUE(d.path_name.empty());
  qv::set_max_qvf_megabytes(2);
  EXPECT_EQ(d.LoadNativeFile(big), 1);
  qv::set_max_qvf_megabytes(qv::kDefaultMaxQvfMegabytes);
}

// A file that is not there ends the open with a report naming it, whatever
// its format, in the messages' code page; nothing is created.
TEST_F(Files, AMissingFileIsReportedAndNotCreated) {
  struct Case {
    const char* name;   // on the file system, UTF-8
    const char* shown;  // in the message, Windows-1252
  };
  for (const Case& c : {Case{"new.qvf", "new.qvf"}, Case{"new.png", "new.png"},
                        Case{"caf\xC3\xA9.qvf", "caf\xE9.qvf"}}) {
    const char* name = c.name;
    const std::string path = tmp + "/" + name;
    host.messages.clear();
    CQuillvaneDoc d;
    EXPECT_FALSE(d.OnOpenDocument(path)) << name;
    ASSERT_EQ(host.messages.size(), 1u) << name;
    EXPECT_EQ(host.messages[0].text, tmp + "/" + c.shown + "\n\nNo such file or directory");
    EXPECT_FALSE(fs::exists(path)) << name;
    EXPECT_TRUE(d.path_name.empty()) << name;
  }
}

// A pipe, a link to an endless device, a folder or a socket, named like a
// file of any format, ends the open at once with the reason, through the
// open handler and File Open alike, and nothing is left open; every reader
// of a format refuses them as well, and so do style sets and the settings
// file. No pipe is ever opened for reading (the open would wait for a
// writer).
TEST_F(Files, AnythingButARegularFileEndsTheOpenAtOnce) {
  const std::vector<std::string> names = {"eq.qvf", "eq.qvc", "eq.wmf",  "eq.eps",   "eq.pdf",     "eq.png",
                                          "eq.bmp", "eq.jpg", "eq.gif",  "eq.svg",   "eq.mml",     "eq.html",
                                          "eq.tex", "eq.txt", "eq.amath", "eq.mathtxt", "eq.bin", "set.qvs"};
  qvtest::NonRegularFiles others(tmp, names);
  ASSERT_TRUE(others.made());
  for (const std::string& path : others.paths()) {
    const std::string said = path + "\n\n" + qv::kNotRegularFileText;
    host.messages.clear();
    CQuillvaneDoc d;
    EXPECT_FALSE(d.OnOpenDocument(path)) << path;
    EXPECT_FALSE(d.OpenWithFormat(path, qv::open_format(qv::kAllFilesFilter, path))) << path;
    EXPECT_TRUE(CQuillvaneDoc::LastOpenReported()) << path;
    ASSERT_EQ(host.messages.size(), 2u) << path;
    EXPECT_EQ(host.messages[0].text, said);
    EXPECT_EQ(host.messages[1].text, said);
    EXPECT_TRUE(d.path_name.empty()) << path;
    using Reader = int (CQuillvaneDoc::*)(const std::string&);
    for (Reader read : {&CQuillvaneDoc::LoadNativeFile, &CQuillvaneDoc::ImportBmp, &CQuillvaneDoc::ImportJpeg,
                        &CQuillvaneDoc::ImportGif, &CQuillvaneDoc::ImportPng, &CQuillvaneDoc::ImportPdf,
                        &CQuillvaneDoc::ImportSvg, &CQuillvaneDoc::ImportMetafile, &CQuillvaneDoc::OpenEmbeddedEquation,
                        &CQuillvaneDoc::ImportAsciiMath, &CQuillvaneDoc::ImportSpeechText})
      EXPECT_EQ((d.*read)(path), 0) << path;
    EXPECT_EQ(d.ImportMathML(path, 1), 0) << path;
    EXPECT_EQ(d.ImportLatex(path, 1), 0) << path;
    EXPECT_FALSE(d.load_settings_file(path.c_str())) << path;
  }
  host.messages.clear();
  for (const std::string& path : others.paths()) EXPECT_FALSE(doc->ApplyStyleSetFile(path)) << path;
  EXPECT_EQ(host.messages.size(), others.paths().size());
  EXPECT_TRUE(others.opened().empty()) << others.opened()[0] << " was opened";
}

TEST_F(Files, AFailedSaveReportsKeepsTheChangesAndTheOldFile) {
  const std::string path = typed_file("eq.qvf", "ab");
  const std::string before = read_all(path);
  press("c");
  host.messages.clear();
  // A folder that does not exist, a file system that takes no files.
  for (const std::string& bad : {tmp + "/missing/eq.qvf", std::string("/proc/quillvane-test.qvf")}) {
    EXPECT_FALSE(doc->DoSave(bad, true)) << bad;
    EXPECT_TRUE(doc->IsModified());
  }
  EXPECT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(doc->path_name, path);
  {
    // A read-only folder.
    qvtest::AsUserNotRoot user;
    ASSERT_TRUE(user.ok()) << user.why();
    ASSERT_EQ(::chmod(tmp.c_str(), 0555), 0);
    EXPECT_FALSE(doc->DoSave(path, true));
    ::chmod(tmp.c_str(), 0755);
    EXPECT_TRUE(doc->IsModified());
  }
  EXPECT_EQ(read_all(path), before);
  // No temporary file is left behind.
  for (const auto& e : fs::directory_iterator(tmp)) EXPECT_EQ(e.path().filename().string()[0] != '.', true);
  // The next Save writes, and replaces the file.
  EXPECT_TRUE(doc->DoSave(path, true));
  EXPECT_NE(read_all(path), before);
  EXPECT_FALSE(doc->IsModified());
}

// A file made read-only is kept as a read-only folder keeps its files:
// Save and an export to it say why they were refused, and the document keeps
// its changes. The user's own file in a folder the user may write: once it
// may be written again, Save replaces it.
TEST_F(Files, AReadOnlyFileIsNotReplaced) {
  const std::string path = typed_file("eq.qvf", "ab");
  const std::string picture = tmp + "/eq.png";
  write_all(picture, "old picture");
  const std::string before = read_all(path);
  press("c");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(picture.c_str(), 0444), 0);
  enum : int {
    kSaved = 1,
    kSaidWhy = 2,
    kStillModified = 4,
    kExported = 8,
    kExportSaidWhy = 16,
    kSavedOnceWritable = 32,
  };
  const int seen = qvtest::RunAsUser([&] {
    int bits = 0;
    const auto said_why = [&](const std::string& file) {
      return host.messages.size() == 1 && host.messages[0].text.find(file) != std::string::npos &&
             host.messages[0].text.find("Permission denied") != std::string::npos;
    };
    host.messages.clear();
    if (doc->DoSave(path, true)) bits |= kSaved;
    if (said_why(path)) bits |= kSaidWhy;
    if (doc->IsModified()) bits |= kStillModified;
    host.messages.clear();
    if (doc->ExportPng(picture)) bits |= kExported;
    if (said_why(picture)) bits |= kExportSaidWhy;
    if (::chmod(path.c_str(), 0644) == 0 && doc->DoSave(path, true)) bits |= kSavedOnceWritable;
    return bits;
  });
  EXPECT_EQ(seen, kSaidWhy | kStillModified | kExportSaidWhy | kSavedOnceWritable);
  EXPECT_TRUE(read_all(picture) == "old picture") << "the read-only picture was replaced";
  EXPECT_NE(read_all(path), before);
}

// Save asks before it writes over its file once another program or window
// has changed it since this document read or wrote it: Cancel saves
// nothing, Reload takes the file as it is now, Save Mine writes over it.
// The document's own saves, and a file deleted since, ask nothing. A file
// at the path Save writes that the document never read (the ".qvf" beside
// an opened LaTeX file) is asked about too, No by default.
TEST_F(Files, SaveAsksBeforeWritingOverAFileChangedSinceItWasRead) {
  const std::string path = typed_file("c.qvf", "x");
  const std::string theirs = typed_file("theirs.qvf", "a");  // "xa"
  new_document();
  ASSERT_TRUE(doc->OnOpenDocument(path));
  doc->frame = &dialogs;
  // Another program writes the file in place.
  write_all(path, read_all(theirs));
  press("b");
  const std::string mine = qvf_of(*doc);
  host.messages.clear();
  host.answers = {qv::IDCANCEL};
  EXPECT_FALSE(doc->OnFileSave());
  ASSERT_EQ(host.messages.size(), 1u);
  const qv::RecordingHost::Message asked = host.messages[0];
  EXPECT_EQ(asked.text, path +
                            "\n\nThis file has been changed by another window or program since it was opened or last "
                            "saved here.\n\nSave Mine writes this equation over it: the other changes are lost. "
                            "Reload reads the file as it is now: the changes made here are lost. Cancel saves nothing.");
  EXPECT_EQ(asked.labels, (std::vector<std::string>{"&Save Mine", "&Reload", "Cancel"}));
  EXPECT_EQ(asked.style & 0xF, qv::MB_YESNOCANCEL);
  EXPECT_TRUE(asked.style & qv::MB_DEFBUTTON3) << "Enter must press Cancel";
  EXPECT_EQ(read_all(path), read_all(theirs));
  EXPECT_TRUE(doc->IsModified());

  // Reload: the document holds their equation, unchanged; then its own
  // save asks nothing.
  host.answers = {qv::IDNO};
  EXPECT_FALSE(doc->OnFileSave());
  EXPECT_EQ(without_date(qvf_of(*doc)), without_date(read_all(theirs)));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(read_all(path), read_all(theirs));
  press("c");
  host.messages.clear();
  EXPECT_TRUE(doc->OnFileSave());
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;

  // Another editor's save (a new file renamed over it): Save Mine writes.
  std::string error;
  ASSERT_TRUE(qv::write_file_replacing(path, read_all(theirs), error)) << error;
  press("d");
  const std::string kept = qvf_of(*doc);
  // The save made when the program loses the keyboard asks nothing then:
  // it leaves the file to the next Save.
  EXPECT_FALSE(doc->SaveUnlessAsked());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(read_all(path), read_all(theirs));
  host.answers = {qv::IDYES};
  EXPECT_TRUE(doc->OnFileSave());
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(without_date(read_all(path)), without_date(kept));
  EXPECT_NE(without_date(kept), without_date(mine));
  // Deleted since: written without a word.
  fs::remove(path);
  press("e");
  EXPECT_TRUE(doc->OnFileSave());
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_TRUE(fs::exists(path));

  // A LaTeX file opened and saved: its ".qvf", made since by someone else.
  const std::string tex = tmp + "/q.tex";
  ASSERT_TRUE(doc->ExportLatex(tex, 1));
  new_document();
  doc->frame = &dialogs;
  ASSERT_TRUE(doc->OnOpenDocument(tex));
  write_all(tex + ".qvf", "someone else's");
  host.messages.clear();
  host.answers = {qv::IDNO};
  EXPECT_FALSE(doc->OnFileSave());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, tex + ".qvf already exists.\nDo you want to replace it?");
  EXPECT_TRUE(host.messages[0].style & qv::MB_DEFBUTTON2) << "Enter must press No";
  EXPECT_EQ(read_all(tex + ".qvf"), "someone else's");
  host.answers = {qv::IDYES};
  EXPECT_TRUE(doc->OnFileSave());
  EXPECT_NE(read_all(tex + ".qvf"), "someone else's");
}

TEST_F(Files, SaveAsNamesAndFormats) {
  press("a");
  struct Case {
    const char* answer;
    int filter;
    bool saved;
    const char* file;
  };
  for (const Case& c : {Case{"eq", 1, true, "eq.qvf"}, Case{"a.b", 1, true, "a.b.qvf"},
                        Case{"x.mathtxt", 1, true, "x.mathtxt"}, Case{"y.QVF", 1, true, "y.QVF"}}) {
    dialogs.answer = tmp + "/" + c.answer;
    dialogs.answer_filter = c.filter;
    host.messages.clear();
    EXPECT_EQ(doc->OnFileSaveAs(), c.saved) << c.answer;
    if (c.file) {
      EXPECT_TRUE(fs::exists(tmp + "/" + c.file)) << c.answer;
      EXPECT_EQ(doc->path_name, tmp + "/" + c.file);
    } else {
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0].text, "Does not Support this file format!");
    }
  }
  // Cancel changes nothing; an untitled document's Save asks for a name.
  dialogs.answer.clear();
  EXPECT_FALSE(doc->OnFileSaveAs());
  CQuillvaneDoc fresh;
  fresh.frame = &dialogs;
  const int asked = dialogs.asked;
  EXPECT_FALSE(fresh.OnFileSave());
  EXPECT_EQ(dialogs.asked, asked + 1);
}

TEST_F(Files, ClosingAChangedDocumentAsks) {
  EXPECT_TRUE(doc->SaveModified());  // nothing to ask
  EXPECT_TRUE(host.messages.empty());
  press("a");
  host.answers = {qv::IDCANCEL, qv::IDNO};
  EXPECT_FALSE(doc->SaveModified());
  EXPECT_TRUE(doc->SaveModified());
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text, "Save changes to Equation?");
  // Yes saves; a save that fails keeps the window.
  dialogs.answer = tmp + "/missing/x.qvf";
  host.answers = {qv::IDYES};
  EXPECT_FALSE(doc->SaveModified());
  dialogs.answer = tmp + "/x.qvf";
  host.answers = {qv::IDYES};
  EXPECT_TRUE(doc->SaveModified());
  EXPECT_TRUE(fs::exists(tmp + "/x.qvf"));
}

TEST_F(Files, AnEquationWiderThanTheMaximumWidthAsksFirst) {
  press("abcdefgh");
  doc->get_spacing(117) = cunit(2, 5.0f);  // 5 pt
  host.answers = {qv::IDNO};
  EXPECT_FALSE(doc->DoSave(tmp + "/wide.qvf", true));
  EXPECT_FALSE(fs::exists(tmp + "/wide.qvf"));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("Maximum Width"), std::string::npos);
}

}  // namespace
}  // namespace dt
