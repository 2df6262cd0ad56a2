// Filters, extension rules and format tables of Open and Save As.
#include "document/filetypes.h"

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
