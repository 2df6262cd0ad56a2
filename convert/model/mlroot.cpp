#include "convert/model/mlroot.h"

#include "core/kind_ids.h"
#include "platform/numfmt.h"

CMlRoot::CMlRoot(int type) : type_(type) {
  radicand_ = AddNewChild<CMlBox>();
  index_ = AddNewChild<CMlBox>();
}

bool CMlRoot::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                             const CMlMathMLExportOptions* o) {
  if (type_ != kTemplateSqrt && type_ != kTemplateRootOf && type_ != kTemplateRsqrt && type_ != kTemplateRrootOf)
    return true;
  if (o && o->content_markup) {
    CMlXMLElement apply = AppendElement(doc, parent, "apply");
    AppendElement(doc, apply, "root");
    if (HasIndex()) {
      CMlXMLElement degree = AppendElement(doc, apply, "degree");
      if (!index_->GenerateMathML(doc, degree, true, true, o)) return false;
    }
    return radicand_->GenerateMathML(doc, apply, true, true, o);
  }
  CMlXMLElement target = AppendStyleElement(semantics, doc, parent);
  if (type_ == kTemplateRsqrt || type_ == kTemplateRrootOf) {
    target = AppendElement(doc, target, "mrow");
    target.SetAttribute("dir", "rtl");
  }
  CMlXMLElement r = AppendElement(doc, target, HasIndex() ? "mroot" : "msqrt");
  if (!radicand_->GenerateMathML(doc, r, false, true, o)) return false;
  return !HasIndex() || index_->GenerateMathML(doc, r, false, true, o);
}

std::string CMlRoot::GenerateQvf(const CMlImportOptions* o) {
  int sign = type_ == kTemplateRsqrt || type_ == kTemplateRrootOf ? 62 : 0;
  std::string s = "\\T";
  AppendMacQvfAttributeText(s, o);
  s += '(';
  MlAppendQvfNumber(s, type_);
  s += ", 0){";
  radicand_->AppendQvf(s, o);
  if (HasIndex()) index_->AppendQvf(s, o);
  AppendQvfTemplateClosing(s, o, sign);
  return s;
}

std::string CMlRoot::GenerateLatex(const CMlLatexExportOptions* o) {
  const CMlSignFaceSetAside face(*this);
  std::string t;
  if (type_ == kTemplateSqrt || type_ == kTemplateRsqrt) {
    t = "\\sqrt" + WrapLatexArgument(radicand_->GenerateLatex(o), 1);
  } else if (HasIndex()) {
    std::string r = radicand_->GenerateLatex(o);
    std::string index = index_->GenerateLatex(o);
    // A bracket outside braces would end the index or open another level
    // of it ("\\right[" of a fence): in braces it is the index's own.
    int depth = 0;
    for (size_t i = 0; i < index.size(); ++i) {
      const char c = index[i];
      if (c == '\\') ++i;
      else if (c == '{') ++depth;
      else if (c == '}') --depth;
      else if ((c == '[' || c == ']') && depth == 0) {
        index = "{" + index + "}";
        break;
      }
    }
    t = "\\sqrt" + WrapLatexArgument(index, 2) + WrapLatexArgument(r, 1);
  }
  return (t.empty() ? "" : face.Say("root sign", o)) + ApplyLatexStyle(t, o);
}

std::string CMlRoot::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  if (type_ == kTemplateSqrt || type_ == kTemplateRsqrt)
    return "sqrt" + AsciiMathArgument(radicand_->GenerateAsciiMath(o));
  if (HasIndex()) {
    std::string r = radicand_->GenerateAsciiMath(o);
    return "root" + AsciiMathArgument(index_->GenerateAsciiMath(o)) + AsciiMathArgument(r);
  }
  return "";
}

std::string CMlRoot::GenerateWolframAlpha(const CMlAsciiMathExportOptions* o) {
  if (type_ == kTemplateSqrt || type_ == kTemplateRsqrt)
    return "sqrt" + ParenthesizeText(radicand_->GenerateWolframAlpha(o));
  if (HasIndex()) {
    std::string r = radicand_->GenerateWolframAlpha(o);
    return ParenthesizeText(r) + "^1/" + ParenthesizeText(index_->GenerateWolframAlpha(o));
  }
  return "";
}

std::string CMlRoot::GenerateSpeech(const CMlSpeechExportOptions* o) {
  std::string r;
  bool end = o && o->all_end_clause == 1;
  if (type_ == kTemplateSqrt || type_ == kTemplateRsqrt) {
    r = PadSpeechWords("squareroot", o, 2) + radicand_->GenerateSpeech(o);
    return r + (end ? PadSpeechWords("end squareroot", o, 1) : ",");
  }
  if (!HasIndex()) return "";
  std::string s = radicand_->GenerateSpeech(o);
  std::string n = index_->GenerateSpeech(o);
  if (n == "3") r = PadSpeechWords("cuberoot", o, 2) + s;
  else if (n == "4") r = PadSpeechWords("quadroot", o, 2) + s;
  else r = PadSpeechWords("root index", o, 2) + n + PadSpeechWords("root", o, 3) + s;
  return r + (end ? PadSpeechWords("end root", o, 1) : ",");
}

CMlMatrix::CMlMatrix(int rows, int columns, int row_align, int column_align)
    : rows_(rows < 0 ? 0 : rows), columns_(columns < 0 ? 0 : columns), row_align_(row_align), column_align_(column_align) {
  cells_.resize(columns_);
  formats_.resize(columns_);
  for (int j = 0; j < columns_; ++j) {
    cells_[j].resize(rows_);
    formats_[j].resize(rows_);
    for (int i = 0; i < rows_; ++i) {
      cells_[j][i] = new CMlBox();
      AddChild(cells_[j][i]);
      formats_[j][i] = {column_align, row_align, 0, 0};
    }
  }
}

CMlBox* CMlMatrix::GetCell(int row, int column) const {
  if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return nullptr;
  return cells_[column][row];
}

void CMlMatrix::SetCellFormat(int row, int column, int ca, int ra, unsigned char below, unsigned char right) {
  if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return;
  formats_[column][row] = {ca, ra, below, right};
}

bool CMlMatrix::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                               const CMlMathMLExportOptions* o) {
  std::string rowlines, columnlines;
  for (int c = 0; c == 0 || c < rows_ - 1; ++c) {
    bool solid = false;
    for (int j = 0; j < columns_ && c < rows_; ++j) solid = solid || formats_[j][c].line_below;
    if (c) rowlines += " ";
    rowlines += solid ? "solid" : "none";
  }
  for (int d = 0; d == 0 || d < columns_ - 1; ++d) {
    bool solid = false;
    for (int i = 0; i < rows_ && d < columns_; ++i) solid = solid || formats_[d][i].line_right;
    if (d) columnlines += " ";
    columnlines += solid ? "solid" : "none";
  }
  CMlXMLElement container = AppendSemanticsWrapper(semantics, doc, parent);
  CMlXMLElement table = AppendElement(doc, container, "mtable");
  table.SetAttribute("rowlines", rowlines);
  table.SetAttribute("columnlines", columnlines);
  if (columns_ == 0) return true;
  for (int i = 0; i < rows_; ++i) {
    CMlXMLElement tr = AppendElement(doc, table, "mtr");
    for (int j = 0; j < columns_; ++j) {
      CMlXMLElement td = AppendElement(doc, tr, "mtd");
      const CMlCellFormat& f = formats_[j][i];
      if (f.column_align == 0) td.SetAttribute("columnalign", "left");
      else if (f.column_align == 2) td.SetAttribute("columnalign", "right");
      if (f.row_align == 1) td.SetAttribute("rowalign", "top");
      else if (f.row_align == 2) td.SetAttribute("rowalign", "bottom");
      if (!cells_[j][i]->GenerateMathML(doc, td, false, true, o)) return false;
    }
  }
  return true;
}

std::string CMlMatrix::GenerateQvf(const CMlImportOptions* o) {
  std::string s = "\\T";
  AppendMacQvfAttributeText(s, o);
  s += "(47,";
  for (int v : {rows_, columns_, row_align_}) {
    MlAppendQvfNumber(s, v);
    s += ',';
  }
  MlAppendQvfNumber(s, column_align_);
  s += "){";
  // A matrix of one row or one column keeps the line below its row or right
  // of its column: its border, which the MathML line lists also carry.
  for (int i = 0; i + 1 < rows_ || (i == 0 && rows_ == 1); ++i) {
    int f = -1, l = -1;
    for (int j = 0; j < columns_; ++j) {
      if (formats_[j][i].line_below) {
        if (f < 0) f = j;
        l = j;
      } else if (f >= 0) {
        break;
      }
    }
    if (f >= 0) s += qv::format("\\HL(23,%d,%d,%d)", i, f, l);
  }
  for (int j = 0; j + 1 < columns_ || (j == 0 && columns_ == 1); ++j) {
    int r = j < rows_ - 1 ? j : rows_ - 1;
    if (r >= 0 && formats_[j][r].line_right) s += qv::format("\\VL(22,%d,0,%d)", j, rows_ - 1);
  }
  bool mac_order = o && o->platform == 1 && o->version >= 510;
  for (int j = 0; j < columns_; ++j) {
    const CMlCellFormat& top = formats_[j][0];
    s += "\\R(";
    MlAppendQvfNumber(s, mac_order ? top.column_align : top.row_align);
    s += ',';
    MlAppendQvfNumber(s, mac_order ? top.row_align : top.column_align);
    s += "){";
    for (int i = 0; i < rows_; ++i) cells_[j][i]->AppendQvf(s, o);
    s += '}';
  }
  s += '}';
  return s;
}

std::string CMlMatrix::GenerateLatex(const CMlLatexExportOptions* o) {
  if (columns_ == 0 || rows_ == 0) return "";
  std::string v = formats_[0][0].row_align == 1 ? "[t]" : (formats_[0][0].row_align == 2 ? "[b]" : "");
  std::string spec;
  for (int j = 0; j < columns_; ++j) {
    int a = formats_[j][0].column_align;
    spec += a == 0 ? "l" : (a == 2 ? "r" : "c");
    if (j + 1 < columns_ && formats_[j][0].line_right) spec += "|";
  }
  std::string t = "\\begin{array}" + v + "{" + spec + "}";
  for (int i = 0; i < rows_; ++i) {
    for (int j = 0; j < columns_; ++j) {
      if (j) t += "&";
      t += "{" + cells_[j][i]->GenerateLatex(o) + "}";
    }
    if (i + 1 < rows_) {
      t += "\\\\";
      if (formats_[0][i].line_below) t += "\\hline";
    }
  }
  t += "\\end{array}";
  return ApplyLatexStyle(t, o);
}

std::string CMlMatrix::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  std::string s = "{:";
  for (int i = 0; i < rows_; ++i) {
    if (i) s += ",";
    s += "(";
    for (int j = 0; j < columns_; ++j) {
      if (j) s += ",";
      s += cells_[j][i]->GenerateAsciiMath(o);
    }
    s += ")";
  }
  return s + ":}";
}

std::string CMlMatrix::GenerateWolframAlpha(const CMlAsciiMathExportOptions* o) {
  std::string s = "{";
  for (int i = 0; i < rows_; ++i) {
    if (i) s += ",";
    s += "{";
    for (int j = 0; j < columns_; ++j) {
      if (j) s += ",";
      s += cells_[j][i]->GenerateWolframAlpha(o);
    }
    s += "}";
  }
  return s + "}";
}

std::string CMlMatrix::GenerateSpeech(const CMlSpeechExportOptions* o) {
  std::string s = qv::format("%s %d %s %d", "table", rows_, "by", columns_);
  for (int i = 0; i < rows_; ++i) {
    s += qv::format(" %s %d", "row", i + 1);
    for (int j = 0; j < columns_; ++j) s += qv::format(" %s %d ", "column", j + 1) + cells_[j][i]->GenerateSpeech(o);
  }
  return s + (o && o->all_end_clause == 1 ? PadSpeechWords("end table", o, 1) : ",");
}
