// Radicals (templates 11, 12 and the right-to-left 61, 62) and matrices (47).
#pragma once

#include <vector>

#include "convert/model/mlelement.h"
#include "core/kind_ids.h"

class CMlRoot : public CMlTemplate {
 public:
  explicit CMlRoot(int type);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  CMlBox* GetRadicand() const { return radicand_; }
  CMlBox* GetIndex() const { return index_; }
  int GetType() const { return type_; }

 private:
  bool HasIndex() const { return type_ == kTemplateRootOf || type_ == kTemplateRrootOf; }
  int type_;
  CMlBox* radicand_;
  CMlBox* index_;
};

struct CMlCellFormat {
  int column_align;  // 0 left, 2 right, else centred
  int row_align;     // 1 top, 2 bottom, else default
  unsigned char line_below;
  unsigned char line_right;
};

class CMlMatrix : public CMlTemplate {
 public:
  CMlMatrix(int rows, int columns, int row_align, int column_align);
  bool GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                      const CMlMathMLExportOptions* options) override;
  std::string GenerateQvf(const CMlImportOptions* options) override;
  std::string GenerateLatex(const CMlLatexExportOptions* options) override;
  std::string GenerateAsciiMath(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateWolframAlpha(const CMlAsciiMathExportOptions* options) override;
  std::string GenerateSpeech(const CMlSpeechExportOptions* options) override;
  CMlBox* GetCell(int row, int column) const;
  void SetCellFormat(int row, int column, int column_align, int row_align, unsigned char line_below,
                     unsigned char line_right);
  const CMlCellFormat& GetCellFormat(int row, int column) const { return formats_[column][row]; }
  int GetRows() const { return rows_; }
  int GetColumns() const { return columns_; }
  int GetRowAlign() const { return row_align_; }
  int GetColumnAlign() const { return column_align_; }

 private:
  int rows_, columns_, row_align_, column_align_;
  std::vector<std::vector<CMlBox*>> cells_;
  std::vector<std::vector<CMlCellFormat>> formats_;
};
