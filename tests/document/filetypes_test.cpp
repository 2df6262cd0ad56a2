// Filters, extension rules and format tables of Open and Save As.
#include "document/filetypes.h"
#include "platform/impexp.h"

#include <gtest/gtest.h>

namespace {

using namespace qv;

TEST(FileTypes, ExtensionRulesOfOpenAndSave) {
  struct Case {
    const char* name;
    bool open, save;
  };
  for (const Case& c : {Case{"report", false, false}, Case{"eq.qvf", true, true}, Case{"a.b", false, false},
                        Case{"fig.ab", false, false}, Case{"fig.draft", true, true}, Case{"x.abcdefghi", true, false},
                        Case{"/x.y/ab", false, false}, Case{".qvf", true, false}}) {
    EXPECT_EQ(open_name_has_extension(c.name), c.open) << c.name;
    EXPECT_EQ(save_name_has_extension(c.name), c.save) << c.name;
  }
  EXPECT_EQ(open_default_extension(1), ".qvf");
  EXPECT_EQ(open_default_extension(13), "");
}

TEST(FileTypes, FormatsComeFromTheFilterOrTheFirstExtensionInThePath) {
  struct Case {
    int filter;
    const char* path;
    int format;
  };
  for (const Case& c : {Case{1, "x.png", kFormatNative}, Case{13, "picture.PNG", kFormatPng},
                        Case{13, "notes.text", kFormatLatex}, Case{13, "drawing.emf", kFormatMetafile},
                        Case{13, "/d/x.qvf.png", kFormatNative}})
    EXPECT_EQ(open_format(c.filter, c.path), c.format) << c.path;
  EXPECT_EQ(document_open_format("/x.pdf/eq.qvf"), kFormatNative);
  // A folder's name says nothing of the file's type.
  EXPECT_EQ(document_open_format("/y.bmp/eq.png"), kFormatPng);
  EXPECT_EQ(open_format(13, "/y.bmp/eq.png"), kFormatPng);
  EXPECT_EQ(document_open_format("/x.qvf/notes"), kFormatOle);
  EXPECT_EQ(document_open_format("EQ.QVF"), kFormatNative);
  EXPECT_EQ(document_open_format("clip.QVC"), kFormatNative);
  EXPECT_EQ(document_open_format("eq"), kFormatOle);
  EXPECT_EQ(document_open_format("Drawing.EMF"), kFormatMetafile);
  EXPECT_TRUE(can_open_format(kFormatNative));
  EXPECT_TRUE(can_open_format(kFormatPng));
  EXPECT_TRUE(can_open_format(kFormatSpeech));
  EXPECT_FALSE(can_open_format(kFormatOle));
}

TEST(FileTypes, SaveTypeFromPathAppendsTheNativeExtensionWhenNoneMatches) {
  struct Case {
    const char* in;
    int type;
    const char* out;
  };
  for (const Case& c : {Case{"eq", 1, "eq.qvf"}, Case{"x.png", 6, "x.png"}, Case{"x.tex", 1, "x.tex.qvf"},
                        Case{"A.QVF", 1, "A.QVF"}, Case{"n.txt", 8, "n.txt"},
                        Case{"/d/y.png/eq", 1, "/d/y.png/eq.qvf"}}) {
    std::string p = c.in;
    EXPECT_EQ(save_type_from_path(p), c.type) << c.in;
    EXPECT_EQ(p, c.out);
  }
  EXPECT_TRUE(can_save_type(1));
  EXPECT_TRUE(can_save_type(6));
  EXPECT_TRUE(can_save_type(9));
  EXPECT_FALSE(can_save_type(0));
}

TEST(FileTypes, OnlyFormatsWithAReaderOrWriterAreOffered) {
  ASSERT_GE(save_filters().size(), 6u);
  EXPECT_EQ(save_filters()[0].index, 1);
  EXPECT_EQ(filter_string(save_filters()).substr(0, 50), "Quillvane file (*.qvf)|*.qvf;*.qvc|Quillvane WMF (");
  for (const FileFilter& f : save_filters()) EXPECT_TRUE(can_save_type(f.index)) << f.description;
  for (const FileFilter& f : open_filters()) EXPECT_TRUE(f.index == 13 || can_open_format(f.index)) << f.description;
  for (const FileFilter& f : save_copy_filters())
    EXPECT_TRUE(f.index == 1 || can_save_type(save_copy_code(f.index, ""))) << f.description;
}

}  // namespace

namespace {

using namespace qv;

struct Listed {
  const char* description;
  const char* patterns;
};

// Sets the program's import/export options from their factory values.
void set_options(bool block_for_word, int html_header) {
  ImpExpOptionValues v;
  CImportExportOptions::GetDefaults(v);
  v.MathMLImpUseMathBlockForMSWord = block_for_word ? 1 : 0;
  v.MathMLExpHTMLHeader = html_header;
  impexp_options().SetOptionValues(v);
}

void expect_list(const std::vector<FileFilter>& got, const std::vector<Listed>& want, const char* dialog) {
  ASSERT_EQ(got.size(), want.size()) << dialog;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].index, static_cast<int>(i) + 1) << dialog;
    EXPECT_EQ(got[i].description, want[i].description) << dialog << " " << i + 1;
    EXPECT_EQ(got[i].patterns, want[i].patterns) << dialog << " " << i + 1;
  }
}

// The three dialogs' filters, in their orders, as the program's own lists
// give them (the MathML entry of the Open dialog in its default form).
TEST(FileTypes, EachDialogListsItsFiltersInItsOrder) {
  set_options(true, 1);
  const Listed qvf{"Quillvane file (*.qvf)", "*.qvf;*.qvc"}, wmf{"Quillvane WMF (*.wmf)", "*.wmf"},
      pdf{"Quillvane PDF (*.pdf)", "*.pdf"}, bmp{"BMP file (*.bmp)", "*.bmp"},
      jpeg{"JPEG file (*.jpg)", "*.jpg;*.jpeg"}, gif{"GIF file (*.gif)", "*.gif"}, png{"PNG file (*.png)", "*.png"},
      svg{"SVG file (*.svg)", "*.svg"}, asciimath{"AsciiMath file (*.txt, *.amath)", "*.txt;*.amath"},
      speech{"Speech Text file (*.mathtxt)", "*.mathtxt"};
  expect_list(open_filters(),
              {qvf, wmf, pdf, bmp, jpeg, gif, png, svg,
               {"MathML file (*.xml, *.mml, *.mathml, *.html, *.htm)", "*.xml;*.mml;*.mathml;*.html;*.htm"},
               {"TeX file (*.tex, *.lat, *.latex, *.txt)", "*.tex;*.lat;*.latex;*.txt"}, asciimath, speech,
               // Every name, with or without a dot.
               {"All Files (*.*)", "*"}},
              "Open");
  expect_list(save_filters(), {qvf, wmf, bmp, jpeg, gif, png, svg, asciimath, speech}, "Save As");
  expect_list(save_copy_filters(),
              {{"Quillvane file (*.qvf)", "*.qvf"}, wmf, pdf, bmp, jpeg, gif, png, svg, asciimath, speech},
              "Save Copy As");
  // With XHTML pages the MathML entry puts the HTML endings first.
  set_options(false, 1);
  EXPECT_EQ(open_filters()[8].description, "MathML file (*.html, *.htm, *.xml, *.mml, *.mathml)");
  EXPECT_EQ(open_filters()[8].patterns, "*.html;*.htm;*.xml;*.mml;*.mathml");
  set_options(true, 1);
}

// What each filter position selects and appends.
TEST(FileTypes, FilterPositionsSelectTheirFormats) {
  const int open_types[] = {kFormatNative, kFormatMetafile, kFormatPdf, kFormatBmp,    kFormatJpeg,      kFormatGif,
                            kFormatPng,    -1,              kFormatMathml, kFormatLatex, kFormatAsciimath, kFormatSpeech};
  const char* const open_endings[] = {".qvf", ".wmf", ".pdf", ".bmp", ".jpg", ".gif", ".png", "", nullptr, ".tex", ".txt", ".mathtxt"};
  for (int position = 1; position <= 12; ++position) {
    // Under a filter that names its format a ".svg" name reads as that
    // format; the SVG filter leaves it to the name.
    const int want = open_types[position - 1] < 0 ? kFormatPng : open_types[position - 1];
    EXPECT_EQ(open_format(position, "/d/eq.png"), want) << position;
    if (open_endings[position - 1]) {
      EXPECT_EQ(open_default_extension(position), open_endings[position - 1]) << position;
    }
  }
  const int save_types[] = {0, kSaveMetafile, kSaveBmp, kSaveJpeg, kSaveGif, kSavePng, kSaveSvg, kSaveAsciimath, kSaveSpeech};
  const char* const save_endings[] = {".qvf", ".wmf", ".bmp", ".jpg", ".gif", ".png", ".svg", ".txt", ".mathtxt"};
  for (int position = 1; position <= 9; ++position) {
    EXPECT_EQ(save_as_type(position), save_types[position - 1]) << position;
    EXPECT_EQ(save_default_extension(position), save_endings[position - 1]) << position;
    if (position > 1) {
      EXPECT_EQ(save_as_position(save_types[position - 1]), position);
    }
  }
  EXPECT_EQ(save_as_position(kSavePdf), 1);
  const int copy_codes[] = {kSaveMetafile, kSavePdf, kSaveBmp, kSaveJpeg, kSaveGif, kSavePng, kSaveSvg, kSaveAsciimath, kSaveSpeech};
  for (int position = 2; position <= 10; ++position)
    EXPECT_EQ(save_copy_code(position, "x.png"), copy_codes[position - 2]) << position;
  EXPECT_EQ(save_copy_code(-1, "x.pdf"), kSavePdf);
}

// Save Copy As under its first filter goes by the name's last ending: a
// known ending earlier in the name is part of the name, and every unknown
// last ending is as none (0: the copy is native, ".qvf" added), also one
// that a known ending begins ("notes.text") or that follows a known one
// ("q.mml.eps"). A folder's name never counts.
TEST(FileTypes, SaveCopyAsGoesByTheLastEnding) {
  struct Case {
    const char* path;
    int code;
  };
  for (const Case& c : {Case{"maxwell.png.tex", kSaveAmsLatex}, Case{"maxwell.pdf.svg", kSaveSvg},
                        Case{"maxwell.tex.png", kSavePng}, Case{"/d/Maxwell.QVF.JPEG", kSaveJpeg},
                        Case{"fig.html.htm", kSaveMathml}, Case{"eq.txt.mathtxt", kSaveSpeech},
                        Case{"q.tex.txt", kSaveAsciimath}, Case{"q.xyz", 0}, Case{"q.mml.eps", 0},
                        Case{"q.pdf.ps", 0}, Case{"q.svg.eps", 0}, Case{"notes.text", 0}, Case{"/shots.png/eq", 0},
                        Case{"eq.png.draft", 0}, Case{"eq.png.", 0}}) {
    EXPECT_EQ(save_copy_code(1, c.path), c.code) << c.path;
    EXPECT_EQ(save_copy_code(-1, c.path), c.code) << c.path;
  }
  // Under a filter that names its format, the question is about the last
  // ending too.
  const FileFormat* named = save_copy_ending_differs(7, "fig.tex.png");
  EXPECT_EQ(named, nullptr);
  named = save_copy_ending_differs(7, "fig.png.tex");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->save_type, kSaveAmsLatex);
  EXPECT_EQ(save_copy_ending_differs(7, "fig.tex.draft"), nullptr);
}

// Each route's endings in the order it seeks them, with the format each
// gives. For every two endings of different formats, a name that holds
// both (the later one first in the name) goes to the one sought first.
struct Sought {
  const char* ending;
  int code;
};

int code_by(FormatRoute route, const std::string& name) {
  if (route == kBySave) {
    std::string path = name;
    const int type = save_type_from_path(path);
    return path == name ? type : 0;
  }
  if (route == kBySaveCopy) return save_copy_code(1, name);
  if (route == kByFileOpen) {
    const FileFormat* f = format_by_ending(name, kByFileOpen);
    return f ? f->format : 0;
  }
  const int f = document_open_format(name);
  return f == kFormatOle ? 0 : f;
}

void expect_order(FormatRoute route, const std::vector<Sought>& order, const char* what) {
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(code_by(route, std::string("eq") + order[i].ending), order[i].code) << what << " " << order[i].ending;
    for (size_t j = i + 1; j < order.size(); ++j) {
      if (order[i].code == order[j].code) continue;
      const std::string name = std::string("eq") + order[j].ending + order[i].ending;
      EXPECT_EQ(code_by(route, name), order[i].code) << what << " " << name;
    }
  }
  EXPECT_EQ(code_by(route, "eq.doc"), 0) << what;
}

TEST(FileTypes, EachRouteSeeksItsEndingsInItsOrder) {
  expect_order(kByFileOpen,
               {{".qvf", 1}, {".qvc", 1}, {".shs", 1}, {".pict", 1}, {".pdf", 3}, {".bmp", 4}, {".jpg", 5}, {".jpeg", 5},
                {".gif", 6}, {".png", 7}, {".html", 9}, {".xml", 9}, {".mml", 9}, {".htm", 9}, {".mathml", 9},
                {".tex", 10}, {".latex", 10}, {".lat", 10}, {".txt", 11}, {".amath", 11}, {".mathtxt", 12}, {".svg", 8}},
               "File Open");
  EXPECT_EQ(open_format(kAllFilesFilter, "eq.doc"), kFormatMetafile);
  expect_order(kByOpenHandler,
               {{".qvf", kFormatNative},     {".qvc", kFormatNative},    {".shs", kFormatNative},
                {".pict", kFormatNative},    {".wmf", kFormatMetafile},  {".emf", kFormatMetafile},
                {".eps", kFormatEps},        {".pdf", kFormatPdf},       {".bmp", kFormatBmp},
                {".jpg", kFormatJpeg},       {".jpeg", kFormatJpeg},     {".gif", kFormatGif},
                {".png", kFormatPng},        {".svg", kFormatSvg},       {".html", kFormatMathml},
                {".xml", kFormatMathml},     {".mml", kFormatMathml},    {".mathml", kFormatMathml},
                {".htm", kFormatMathml},     {".tex", kFormatLatex},     {".latex", kFormatLatex},
                {".lat", kFormatLatex},      {".txt", kFormatLatex},     {".amath", kFormatAsciimath},
                {".mathtxt", kFormatSpeech}},
               "open handler");
  expect_order(kBySave,
               {{".qvf", 1}, {".wmf", 2}, {".bmp", 3}, {".jpg", 4}, {".jpeg", 4}, {".gif", 5}, {".png", 6}, {".svg", 7},
                {".txt", 8}, {".amath", 8}, {".mathtxt", 9}},
               "Save");
  expect_order(kBySaveCopy,
               {{".qvf", 1},    {".wmf", 2},     {".pdf", 27},    {".bmp", 3},     {".jpg", 4},     {".jpeg", 4},
                {".gif", 5},    {".png", 6},     {".svg", 7},     {".mml", 25},    {".xml", 25},    {".html", 25},
                {".htm", 25},   {".mathml", 25}, {".tex", 21},    {".latex", 21},  {".lat", 21},    {".txt", 8},
                {".amath", 8},  {".mathtxt", 9}},
               "Save Copy As");
}

// Every row reads or writes; a row is found by its File Open type when it
// reads and by its save type when it writes, and one that only writes is
// offered to no opening route. Every listed save filter writes.
TEST(FileTypes, EveryRowReadsWhatItOffersAndWritesWhatItLists) {
  for (const FileFormat& f : file_formats()) {
    EXPECT_TRUE(f.read || f.write) << f.name;
    if (f.read) {
      EXPECT_EQ(format_row(f.format), &f) << f.name;
    } else {
      EXPECT_EQ(f.format, kFormatNone) << f.name;
      EXPECT_EQ(f.open_dialog.position, 0) << f.name;
      for (const FormatEnding& e : f.endings) EXPECT_EQ(e.routes & (kByFileOpen | kByOpenHandler), 0u) << f.name;
      EXPECT_FALSE(f.carries_equation) << f.name;
    }
    if (f.save_as.position || f.save_copy.position) {
      EXPECT_NE(f.write, nullptr) << f.name;
    }
    if (f.write) {
      EXPECT_EQ(save_type_row(f.save_type), &f) << f.name;
    }
  }
  EXPECT_EQ(format_row(kFormatNone), nullptr);
  EXPECT_EQ(save_type_row(0), nullptr);
}

}  // namespace
