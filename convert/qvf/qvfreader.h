// The QVF reader for export: QVF text -> the converters' element tree.
//
// One reader serves every target (MathML, AsciiMath, LaTeX, speech); what
// differs between them is gathered in QvfTargetRules. The MathML reader is
// CMlQvf (qvfmathml.h).
#pragma once

#include <list>
#include <string>
#include <vector>

#include "convert/model/mlelement.h"
#include "convert/model/mlinfo.h"

struct QvfTargetRules {
  const char* class_name;        // place texts: class_name + "::" + operation
  bool sets_current_preference;  // store the settings model in CurrentPreference
  bool root_takes_size_unit;     // the root's size keeps the unit of size 0
  bool applies_level_size;       // give script levels their sizes after reading
  bool numbered_version_places;  // "ReadQvf 1/2/3" for the creator-line errors
  bool comments_for_unsupported; // a comment element where a command is ignored
  bool sets_latex_base_size;     // derive the LaTeX document size from size 0
};

extern const QvfTargetRules kQvfMathMLRules;

struct CMlQvfCommandInfo {
  std::string name;
  std::string square;
  std::string params;
  std::string body;
};

struct CMlMatrixLineRange {
  int key;
  int from;
  int to;
};

class CMlQvfReader {
 public:
  // The deepest nesting of boxes and templates a text may have.
  static constexpr int kMaxDepth = 100;

  CMlQvfReader(const QvfTargetRules& rules, short compact, short warning_comment);
  virtual ~CMlQvfReader();
  CMlQvfReader(const CMlQvfReader&) = delete;
  CMlQvfReader& operator=(const CMlQvfReader&) = delete;

  bool ReadQvf(std::string text);

  CMlTopEquation* GetRoot() const { return root_; }
  CMlPreference* GetPreference() const { return preference_; }
  CMlInformation* GetInformation() const { return information_; }
  short GetPlatform() const { return platform_; }
  short GetProductVersion() const { return product_version_; }
  const CMlAttribute& GetStyle(int i) const { return styles_[i]; }

  // Scanning (public for tests and the other readers).
  static std::vector<std::string> Tokenize(const std::string& text);
  bool GetCommandInfo(const std::string& token, CMlQvfCommandInfo* info);
  static std::vector<std::string> SplitArguments(const std::string& text);
  static std::string GetBracketArgument(int kind, const std::string& text, size_t* position);
  static void SkipBracketGroup(int kind, const std::string& text, size_t* position);
  static void SkipLetters(const std::string& text, size_t* position);
  static std::string ReadCommandName(const std::string& text, size_t* position);

  bool ReadAttribute(const std::string& text, CMlAttribute* out);
  bool ReadTemplateAttribute(const std::string& token, CMlAttribute* out);

  bool SetMatrixLine(int kind, const std::string& params);
  void ClearMatrixLines();
  bool HasHorizontalLine(int cell, int group) const;
  bool HasVerticalLine(int cell, int group) const;

 protected:
  bool ReadContent(CMlTemplate* container, const std::string& content);
  bool ReadBox(const std::string& body, CMlTemplate* container);
  bool ReadAlign(CMlTemplate* container);
  bool ReadMultiBox(const std::string& params, const std::string& body, CMlTemplate* container);
  bool ReadAccent(const std::string& attrs, const std::string& params, const std::string& body, CMlTemplate* container);
  bool ReadCharacter(const std::string& attrs, const std::string& params, int strut, CMlTemplate* container);
  bool ReadDoubleByteCharacter(const std::string& attrs, const std::string& params, int strut, CMlTemplate* container);
  bool ReadSymbol(const std::string& attrs, const std::string& params, int strut, CMlTemplate* container);
  bool ReadUnicode(const std::string& attrs, const std::string& params, int strut, CMlTemplate* container);
  bool ReadSpace(const std::string& params, CMlTemplate* container);

  // Templates ("\T"), in qvftemplates.cpp.
  bool ReadTemplate(const std::string& params, const std::string& body, CMlTemplate* container);
  bool ReadMultiScript(const std::string& base, const std::string& pre, const std::string& post, CMlTemplate* container);
  bool ReadFence(int type, const std::string& body, CMlTemplate* container);
  bool ReadUpperLowerHorizontal(int type, const std::string& body, CMlTemplate* container);
  bool ReadMid(const std::string& body, CMlTemplate* container);
  bool ReadFraction(int type, const std::string& body, CMlTemplate* container);
  bool ReadRoot(int type, const std::string& body, CMlTemplate* container);
  bool ReadScript(int type, const std::string& body, CMlTemplate* container);
  bool ReadSum(int type, const std::string& body, CMlTemplate* container);
  bool ReadIntegral(int type, const std::string& body, CMlTemplate* container);
  bool ReadLongArrow(int type, const std::string& body, CMlTemplate* container);
  bool ReadUnderOver(int type, const std::string& body, CMlTemplate* container);
  bool ReadMatrix(const std::string& body, CMlTemplate* container, int rows, int columns, int row_align, int column_align);
  bool ReadAccent2(const std::string& body, CMlTemplate* container);
  bool ReadWide(const std::string& body, CMlTemplate* container);
  bool ReadNegate(const std::string& body, CMlTemplate* container);
  bool ReadTempBox(const std::string& body, CMlTemplate* container);
  bool ReadSlot(int type, const std::string& body, CMlTemplate* container);

  std::string Place(const char* operation) const;
  bool Fail(int code, const char* operation);

  const QvfTargetRules& rules_;
  short compact_;
  short warning_comment_;
  std::list<CMlMatrixLineRange> hlines_;
  std::list<CMlMatrixLineRange> vlines_;
  CMlInformation* information_ = nullptr;
  CMlPreference* preference_ = nullptr;
  CMlTopEquation* root_ = nullptr;
  std::string text_;
  CMlAttribute styles_[11];
  short platform_ = 0;
  short product_version_ = 0;
  int depth_ = 0;
};
