/*
 * Checks how import and export options travel between CImportExportOptions, the value struct it
 * hands out and one section of the profile store. Load fills the object from the store,
 * GetOptionValues gives a test the values, and edits go back through SetOptionValues and then
 * Save. Some tests use the shared object from qv::impexp_options() and others build their own, but
 * they meet in the store behind qv::profile(), where a test can also plant or inspect raw text.
 */
#include "platform/impexp.h"
#include "platform/profile.h"
#include "platform/userdata.h"
#include "temphome_helpers.h"

#include <fstream>

namespace {
using ImpExpOptions = TempHome;
constexpr const char* kSec = "ImpExpOptions";

ImpExpOptionValues factory() {
  ImpExpOptionValues v;
  CImportExportOptions::GetDefaults(v);
  return v;
}
}  // namespace

TEST_F(ImpExpOptions, FirstRunDefaultsSaveAndLoadBackEqual) {
  CImportExportOptions& o = qv::impexp_options();
  o.Load();
  ImpExpOptionValues v = o.GetOptionValues();
  EXPECT_EQ(v.ClipboardTextIdx, 1);
  EXPECT_EQ(v.MathMLExpFormat, 2);
  EXPECT_EQ(v.CompactFormat, 1);
  EXPECT_EQ(v.EPSRGBColor, 0);
  EXPECT_EQ(v.EPSUseMinBoundingBox, 1);
  EXPECT_EQ(v.MathSpeechDashBetween, 1);
  EXPECT_EQ(v.SpeechDefaultLink, CImportExportOptions::kDefaultSpeechLink);
  EXPECT_EQ(o.GetUserDefineNameFormatSaveAs(), "{DOCNAME}");
  EXPECT_EQ(o.ConvertFileMacroFormat, "{DOCNAME}");
  EXPECT_EQ(o.UseDafaultNameFormatSaveAs, 1);
  EXPECT_EQ(o.NextValueInNameSaveAs, 1);
  EXPECT_EQ(o.ConvertFileNextNumber, 1);
  EXPECT_EQ(o.UseDefaultPathStyleSet, 0);
  // The folder keys default to the documents folder.
  EXPECT_EQ(o.GetDefaultPathSaveAs(), home_);
  EXPECT_EQ(o.GetDefaultPathStyleSet(), home_);

  // The factory values differ from a first run only in the clipboard text form.
  ImpExpOptionValues f = factory();
  EXPECT_EQ(f.ClipboardTextIdx, 2);
  f.ClipboardTextIdx = 1;
  EXPECT_EQ(f, v);
  EXPECT_EQ(CImportExportOptions().GetOptionValues(), v);  // before any Load

  o.Save();
  // Options still at their default are counted too, so a newly stored option changes this number.
  EXPECT_EQ(qv::profile().keys(kSec).size(), 61u);
  CImportExportOptions again;
  again.Load();
  EXPECT_EQ(again.GetOptionValues(), v);
  EXPECT_EQ(again.GetDefaultPathConvert(), home_);
  EXPECT_EQ(again.ConvertFileNextNumber, 1);
}

TEST_F(ImpExpOptions, ChangedValuesSurviveARestart) {
  CImportExportOptions o;
  o.Load();
  ImpExpOptionValues v = o.GetOptionValues();
  v.MathMLExpFormat = 1;
  v.MathMLExpEntity = 2;
  // 0x12345 is 74565 and needs more than 16 bits; a reader that kept only the low 16 would return
  // 0x2345, or 9029.
  v.LaTeXExpPackages = 0x12345;
  // The low 16 bits of -3 are 65533, so they have to be read back as signed.
  v.ClipboardTextIdx = -3;
  v.SpeechDefaultLink = "https://speech.example.net/?q=";
  v.CompactFormat = 0;
  o.SetOptionValues(v);
  o.SetDefaultPathStyleSet("/somewhere/sets");
  o.UseDefaultPathStyleSet = 1;
  o.NextValueInNameSaveAs = 42;
  o.Save();
  EXPECT_EQ(qv::profile().get_string(kSec, "ClipboardTextIdx"), "-3");

  CImportExportOptions again;
  again.Load();
  EXPECT_EQ(again.GetOptionValues(), v);
  EXPECT_EQ(again.GetDefaultPathStyleSet(), "/somewhere/sets");
  EXPECT_EQ(again.UseDefaultPathStyleSet, 1);
  EXPECT_EQ(again.NextValueInNameSaveAs, 42);
}

TEST_F(ImpExpOptions, StoredValuesAreReadByTheirKind) {
  qv::ProfileStore& p = qv::profile();
  struct { const char* key; const char* stored; } entries[] = {
      {"CompactFormat", "2"},          // a flag other than 1 is off
      {"EPSRGBColor", "-1"},
      {"ClipboardOLE", "1"},           // exactly 1 is on
      {"EPSByChar", "banana"},         // garbage gives the default (1)
      {"ClipboardWMF", ""},
      {"ClipboardTextIdx", "70000"},   // low 16 bits: 4464
      {"LaTeXExpPackages", "70000"},   // int32 kept whole
      {"MathMLExpFormat", "1e3"},      // not an integer: default 2
      {"MathSpeechAllEndClause", "0"},
      {"MathSpeechEndClause", "1"},    // forced to 0 by the line above
      {"NextValueInNameSaveAs", "9999999999999"},
  };
  for (auto& e : entries) p.write_string(kSec, e.key, e.stored);
  CImportExportOptions o;
  o.Load();
  ImpExpOptionValues v = o.GetOptionValues();
  EXPECT_EQ(v.CompactFormat, 0);
  EXPECT_EQ(v.EPSRGBColor, 0);
  EXPECT_EQ(v.ClipboardOLE, 1);
  // A number other than 1 turns a flag off, but text that is no number, the empty text included,
  // falls back to the default, which is on for this flag and the next.
  EXPECT_EQ(v.EPSByChar, 1);
  EXPECT_EQ(v.ClipboardWMF, 1);
  EXPECT_EQ(v.ClipboardTextIdx, 4464);
  EXPECT_EQ(v.LaTeXExpPackages, 70000);
  EXPECT_EQ(v.MathMLExpFormat, 2);
  EXPECT_EQ(v.MathSpeechEndClause, 0);
  // The stored number does not fit 32 bits; the result is the default 1, neither clamped to the
  // largest int nor cut to its low bits.
  EXPECT_EQ(o.NextValueInNameSaveAs, 1);

  // A flag member holding anything but 1 is written as 0.
  v.EPSIncludeMathML = 5;
  o.SetOptionValues(v);
  o.Save();
  EXPECT_EQ(p.get_string(kSec, "CompactFormat"), "0");
  EXPECT_EQ(p.get_string(kSec, "EPSIncludeMathML"), "0");
  EXPECT_EQ(p.get_string(kSec, "ClipboardOLE"), "1");

  p.write_int(kSec, "MathSpeechAllEndClause", 1);
  // Written again because the object just saved held 0 here, forced by the other flag; with that
  // flag at 1 the stored value counts.
  p.write_int(kSec, "MathSpeechEndClause", 1);
  o.Load();
  EXPECT_EQ(o.GetOptionValues().MathSpeechEndClause, 1);
}

TEST_F(ImpExpOptions, HandEditedFileWithGarbageLoadsDefaults) {
  std::string path = home_ + "/.config/quillvane/settings.ini";
  write_file(".config/quillvane/settings.ini",
             "[ImpExpOptions]\nCompactFormat=zero\nClipboardTextIdx=\x01\x02\nLaTeXExpNewLine = 2\n"
             "=novalue\nMathMLExpFormat\nSVGExportXMLHeader=0x\nEPSByChar=0\n\xFF\xFE=\xFF\n[broken\nEPSRGBColor=1\n");
  // The new store is set after the file is written and before Load, so that the options come from
  // the text above.
  qv::set_profile(std::make_unique<qv::IniProfileStore>(path));
  CImportExportOptions o;
  o.Load();
  ImpExpOptionValues v = o.GetOptionValues();
  EXPECT_EQ(v.CompactFormat, 1);
  EXPECT_EQ(v.ClipboardTextIdx, 1);
  EXPECT_EQ(v.LaTeXExpNewLine, 2);
  EXPECT_EQ(v.MathMLExpFormat, 2);
  EXPECT_EQ(v.SVGExportXMLHeader, 1);
  // This line follows several broken ones and 0 is not the default, so it shows that reading went
  // on past them.
  EXPECT_EQ(v.EPSByChar, 0);
  EXPECT_EQ(v.EPSRGBColor, 0);  // not in the section any more
}

TEST_F(ImpExpOptions, ConsumersWorkOnCopies) {
  CImportExportOptions& o = qv::impexp_options();
  o.Load();
  ImpExpOptionValues copy = o.GetOptionValues();
  copy.SpeechDefaultLink = "changed";
  copy.CompactFormat = 0;
  // The copy was not passed to SetOptionValues, so the shared object still returns what it loaded.
  EXPECT_EQ(o.GetOptionValues().CompactFormat, 1);
  EXPECT_EQ(o.GetOptionValues().SpeechDefaultLink, CImportExportOptions::kDefaultSpeechLink);
}
