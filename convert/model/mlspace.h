// Fixed spaces ("\SP(kind)") and the speech vocabulary of function names and
// punctuation.
#pragma once

#include "core/gaps.h"

#include "convert/model/mlelement.h"

// Holds only a kind and a width text, with no child boxes of its own; each output format has its
// own generator, and the free functions below turn a kind into a format's text or look a kind up
// from such text.
class CMlSpace : public CMlBase {
 public:
  explicit CMlSpace(int space_kind);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  int GetSpaceKind() const { return space_kind_; }

 private:
  // Given to the constructor and offered no setter, so callers that want another kind make a new
  // object.
  int space_kind_;
  std::string width_;
};

std::string GetSpaceWidth(int space_kind);
std::string GetSpaceLatex(int space_kind);
std::string GetSpaceMediaWiki(int space_kind);
int GetSpaceAsciiMathCount(int space_kind);
int LookupSpaceKindByWidth(const std::string& width, int platform, int version);
int LookupLatexSpaceCommand(const std::string& command, int platform, int version);
int LookupSpaceKindByLength(const std::string& value, const std::string& unit, int platform, int version);

std::string GetFunctionNameSpeech(const std::string& text);
// CMlUnicode::GenerateSpeech passes one code page byte as a string; an empty result tells it there
// are no words, and it then writes the character itself.
std::string GetCharSpeech(const std::string& text);
std::string LookupFunctionNameBySpeech(const std::string& text, int* position);
std::string LookupCharBySpeech(const std::string& text, int* position);
