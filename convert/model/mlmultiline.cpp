#include "convert/model/mlmultiline.h"

#include "platform/numfmt.h"

CMlMultiLine::CMlMultiLine(int a, int b, int line_count) : a_(a), b_(b), line_count_(line_count < 0 ? 0 : line_count) {
  kind_ = kMlKindMultiLine;
  for (int i = 0; i < line_count_; ++i) {
    CMlBox* box = new CMlBox();
    lines_.push_back(box);
    AddChild(box);
  }
}

CMlBox* CMlMultiLine::GetLine(int index) const {
  if (index < 0 || index >= static_cast<int>(lines_.size())) return nullptr;
  return lines_[index];
}

void CMlMultiLine::CollectChildren() {
  line_count_ = GetChildCount();
  lines_.clear();
  for (CMlBase* c : children_) lines_.push_back(static_cast<CMlBox*>(c));
}

bool CMlMultiLine::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                                  const CMlMathMLExportOptions* o) {
  CMlXMLElement container = AppendSemanticsWrapper(semantics, doc, parent);
  CMlXMLElement table = AppendElement(doc, container, "mtable");
  for (CMlBox* line : lines_) {
    CMlXMLElement tr = AppendElement(doc, table, "mtr");
    CMlXMLElement td = AppendElement(doc, tr, "mtd");
    if (a_ == 0) td.SetAttribute("columnalign", "left");
    else if (a_ == 2) td.SetAttribute("columnalign", "right");
    if (b_ == 1) td.SetAttribute("rowalign", "top");
    else if (b_ == 2) td.SetAttribute("rowalign", "bottom");
    if (has_align_point_) AppendElement(doc, td, "maligngroup");
    if (!line->GenerateMathML(doc, td, false, false, o)) return false;
    if (has_align_point_) AppendElement(doc, td, "maligngroup");
  }
  return true;
}

std::string CMlMultiLine::GenerateQvf(const CMlImportOptions* o) {
  std::string s = "\\M(";
  MlAppendQvfNumber(s, b_);
  s += ',';
  MlAppendQvfNumber(s, a_);
  s += "){";
  for (CMlBox* line : lines_) line->AppendQvf(s, o);
  s += '}';
  return s;
}

std::string CMlMultiLine::GenerateLatex(const CMlLatexExportOptions* o) {
  std::string e = o ? o->line_end : "\n";
  int flavour = o ? o->flavour : 0;
  std::string body;
  int columns = 1;
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string l = lines_[i]->GenerateLatex(o);
    if (has_align_point_) {
      int groups = 1;
      size_t start = 0;
      for (size_t p = 1; p < l.size(); ++p) {
        if (l[p] != '&' || l[p - 1] == '\\') continue;
        body += "{" + l.substr(start, p - start) + "} & ";
        start = p + 1;
        ++groups;
      }
      if (start < l.size()) body += "{" + l.substr(start) + "}";
      if (groups > columns) columns = groups;
    } else {
      if (flavour == 1 && a_ == 2) body += " \\hfill";
      if (flavour == 2 && a_ == 0) body += "& ";
      body += "{" + l + "}";
      if (flavour == 1 && a_ == 0) body += " \\hfill";
    }
    if (i + 1 < lines_.size()) body += "\\\\" + e;
  }
  if (flavour == 0) {
    char letter = a_ == 0 ? 'l' : (a_ == 2 ? 'r' : 'c');
    return "\\begin{array}{" + std::string(columns, letter) + "}" + e + body + e + "\\end{array}";
  }
  if (flavour == 1) {
    const char* env = has_align_point_ ? "aligned" : "gathered";
    return std::string("\\begin{") + env + "}" + e + body + e + "\\end{" + env + "}";
  }
  return "\\begin{align}" + e + body + e + "\\end{align}";
}

std::string CMlMultiLine::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  std::string s;
  const int delimiter = o ? o->delimiter : 0;
  // Each line an expression of its own where the document's delimiters can
  // part them; in one expression the lines stand in a column, as they do
  // inside a slot (one after the other they would read back as one line).
  if (parent_ && parent_->GetKind() == kMlKindRoot && (delimiter == 1 || delimiter == 2)) {
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (i > 0) {
        if (delimiter == 1) s += "`\n\n`";
        else if (delimiter == 2) s += "endamath\n\namath";
      }
      s += lines_[i]->GenerateAsciiMath(o);
    }
    return s;
  }
  s = "{:";
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) s += ",";
    s += "(" + lines_[i]->GenerateAsciiMath(o) + ")";
  }
  return s + ":}";
}

std::string CMlMultiLine::GenerateWolframAlpha(const CMlAsciiMathExportOptions* o) {
  std::string s;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) s += ",";
    s += lines_[i]->GenerateWolframAlpha(o);
  }
  return s;
}

std::string CMlMultiLine::GenerateSpeech(const CMlSpeechExportOptions* o) {
  std::string s;
  if (parent_ && parent_->GetKind() == kMlKindRoot) {
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (i > 0) s += PadSpeechWords("newline", o, 3) + "\n";
      s += lines_[i]->GenerateSpeech(o);
    }
    return s;
  }
  s = qv::format("%s %d %s 1", "table", line_count_, "by");
  for (size_t i = 0; i < lines_.size(); ++i)
    s += qv::format(" %s %d %s 1 ", "row", static_cast<int>(i + 1), "column") + lines_[i]->GenerateSpeech(o);
  s += o && o->all_end_clause == 1 ? PadSpeechWords("end table", o, 1) : ",";
  return s;
}
