#include "convert/model/mlsmall.h"

#include "convert/model/mlerror.h"
#include "core/kind_ids.h"

bool CMlComment::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool, bool, const CMlMathMLExportOptions*) {
  parent.AppendChild(doc.CreateComment(text_));
  return true;
}

std::string CMlComment::GenerateLatex(const CMlLatexExportOptions* o) {
  return "%" + text_ + (o ? o->line_end : "\n");
}

bool CMlAlign::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                              const CMlMathMLExportOptions*) {
  CMlXMLElement target = AppendSemanticsWrapper(semantics, doc, parent);
  AppendElement(doc, target, "malignmark");
  return true;
}

std::string CMlAlign::GenerateQvf(const CMlImportOptions*) { return "&"; }

// LaTeX's lines carry no alignment mark: the mark is lost, which the user
// is told like any other construct the text cannot say.
std::string CMlAlign::GenerateLatex(const CMlLatexExportOptions* o) {
  AddWarning("The Equation was not converted", "align");
  if (o && o->warning_comment == 1) return MakeLatexComment("The Equation was not converted", "align", o->line_end);
  return "";
}

bool CMlPhantom::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                                const CMlMathMLExportOptions* o) {
  CMlXMLElement target = AppendStyleElement(semantics, doc, parent);
  // MathML's phantom takes its content's width too: the vertical one is a
  // phantom without width.
  if (kind_ == kVertical) {
    target = AppendElement(doc, target, "mpadded");
    target.SetAttribute("width", "0");
  }
  CMlXMLElement ph = AppendElement(doc, target, "mphantom");
  return GenerateChildrenMathML(doc, ph, semantics, row, o);
}

std::string CMlPhantom::GenerateQvf(const CMlImportOptions* o) {
  // The content as the one box the model's phantom holds.
  std::string s = kind_ == kVertical ? "\\VP{" : "\\HP{";
  const bool box = children_.size() == 1 && children_[0]->GetKind() == kMlKindBox;
  if (!box) s += "\\B{";
  for (CMlBase* c : children_) c->AppendQvf(s, o);
  if (!box) s += '}';
  return s + '}';
}

std::string CMlPhantom::GenerateLatex(const CMlLatexExportOptions* o) {
  return ApplyLatexStyle((kind_ == kVertical ? "\\vphantom" : "\\phantom") + WrapLatexArgument(ChildrenLatex(o), 1), o);
}

// AsciiMath has no phantom: a whole one is written as a space, the room it
// takes; a vertical one takes none.
std::string CMlPhantom::GenerateAsciiMath(const CMlAsciiMathExportOptions*) {
  return kind_ == kVertical || children_.empty() ? "" : "\\ ";
}

std::string CMlPhantom::GenerateWolframAlpha(const CMlAsciiMathExportOptions*) {
  return kind_ == kVertical || children_.empty() ? "" : " ";
}

// Nothing to say: a phantom shows nothing.
std::string CMlPhantom::GenerateSpeech(const CMlSpeechExportOptions*) { return ""; }

void CMlPhantom::SetColor(int color, int color_index, bool) {
  for (CMlBase* c : children_) c->SetColor(color, color_index, true);
}

CMlSlot::CMlSlot(int slot_type) : CMlTemplate(NotCounted{}), slot_type_(slot_type) { box_ = AddNewChild<CMlBox>(); }

bool CMlSlot::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                             const CMlMathMLExportOptions* o) {
  CMlXMLElement target = AppendSemanticsWrapper(semantics, doc, parent);
  CMlXMLElement style = AppendElement(doc, target, "mstyle");
  if (slot_type_ == kTemplateSlotSymbol) style.SetAttribute("mathsize", "145%");
  return box_->GenerateMathML(doc, style, false, false, o);
}

std::string CMlSlot::GenerateLatex(const CMlLatexExportOptions* o) {
  if (slot_type_ == kTemplateSlotSymbol) {
    CMlAttribute a = GetInheritedAttribute();
    a.size *= 1.4;
    box_->SetAttribute(a);
  }
  return box_->GenerateLatex(o);
}

std::string CMlSlot::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) { return box_->GenerateAsciiMath(o); }
std::string CMlSlot::GenerateWolframAlpha(const CMlAsciiMathExportOptions* o) { return box_->GenerateWolframAlpha(o); }
