// Sub- and superscripts before and after a base (templates 15-20).
#pragma once

#include <memory>

#include "convert/model/mlelement.h"

class CMlCharacter;

// The AsciiMath of a script's base as it is written before the script: in
// the invisible group where it ends in a fraction, whose denominator would
// take the script as its own ("a/b^2" is a over b squared; "{:a/b:}^2" the
// fraction squared).
std::string MlAsciiMathScriptBase(const CMlBase* base, std::string written);

class CMlMultiScript : public CMlTemplate {
 public:
  CMlMultiScript(int pre_count, int post_count);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  void AppendQvf(std::string& out, const CMlImportOptions* options) override;
  void ApplyLevelSize(int* level, double* s, std::string* su, double* ss, std::string* ssu) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  // The LaTeX with the base's children from `base_from` on (the ones
  // before it written by the caller).
  std::string GenerateLatexFrom(const CMlLatexExportOptions* options, int base_from);
  // How many prime symbols start the base when signs follow them there and
  // no script stands before the base: 0 otherwise.
  int LeadingBasePrimes() const;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  bool WantsWolframBracketAfter() override;
  bool IsLogWithBase(const CMlAsciiMathExportOptions* options);
  // The base's character when its MathML is several tokens, the scripts on
  // the last one and the others written before it: the script is then more
  // than one element of the row around it. Null otherwise.
  CMlCharacter* SplitBase() const;

  void SetPreScriptType(int index, int type);
  void SetPostScriptType(int index, int type);
  CMlBox* GetPreSubscript(int index) const { return index >= 0 && index < pre_count_ ? PreSub(index) : nullptr; }
  CMlBox* GetPreSuperscript(int index) const { return index >= 0 && index < pre_count_ ? PreSup(index) : nullptr; }
  CMlBox* GetPostSubscript(int index) const { return index >= 0 && index < post_count_ ? PostSub(index) : nullptr; }
  CMlBox* GetPostSuperscript(int index) const { return index >= 0 && index < post_count_ ? PostSup(index) : nullptr; }
  CMlBox* GetBase() const { return Base(); }
  int GetPreCount() const { return pre_count_; }
  int GetPostCount() const { return post_count_; }
  int GetPreScriptType(int index) const { return index >= 0 && index < pre_count_ ? Type(index) : 0; }
  int GetPostScriptType(int index) const { return index >= 0 && index < post_count_ ? Type(pre_count_ + index) : 0; }

 private:
  // The boxes are the children, made with the element and never changed: the
  // base, then a sub and a super box for each script before it, then for
  // each script after it. An equation may hold a script for every few bytes
  // of its text, so they keep no lists of their own.
  CMlBox* BoxAt(int child) const { return static_cast<CMlBox*>(children_[child]); }
  CMlBox* Base() const { return BoxAt(0); }
  CMlBox* PreSub(int i) const { return BoxAt(1 + 2 * i); }
  CMlBox* PreSup(int i) const { return BoxAt(2 + 2 * i); }
  CMlBox* PostSub(int i) const { return BoxAt(1 + 2 * (pre_count_ + i)); }
  CMlBox* PostSup(int i) const { return BoxAt(2 + 2 * (pre_count_ + i)); }
  // The template of script `i` (the pre-scripts' first): one held in place,
  // the common case, or a list.
  int& Type(int i) { return more_types_ ? more_types_[i] : one_type_; }
  int Type(int i) const { return more_types_ ? more_types_[i] : one_type_; }
  bool Simple() const { return pre_count_ == 0 && post_count_ == 1; }
  int pre_count_;
  int post_count_;
  int one_type_ = 0;
  std::unique_ptr<int[]> more_types_;
};

// A script's base read from a group of several atoms ("{A+B}^{3}", an mrow)
// made one box of its own: the editor hangs a script on the atom before it,
// which would otherwise be the group's last. A run of characters stays a
// run, whose script is the run's ("{ab}^{2}"); a single atom stays itself.
void MlKeepGroupBase(CMlBox* base);
