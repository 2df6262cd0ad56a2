/*
 * Turns a long arrow with a label box below and one above into MathML, Qvf, LaTeX, AsciiMath,
 * Wolfram Alpha and speech. The template type decides which labels are written and the variant
 * decides which arrow is drawn, so each format first asks whether it has a form for that
 * combination. Where it has none, a warning is recorded; LaTeX, AsciiMath and speech then return
 * what the shared Boxes helpers make of the labels.
 */
#include "convert/model/mlarrow.h"

#include "convert/model/mlerror.h"
#include "convert/model/mlinfo.h"
#include "convert/model/mltables.h"
#include "core/kind_ids.h"
#include "platform/numfmt.h"

// Both boxes are made whatever the type, so the generators pick one by type without a null check.
// Lower comes before upper, the order GenerateQvf writes them in.
CMlLongArrow::CMlLongArrow(int type, int variant) : type_(type), variant_(variant) {
  lower_ = AddNewChild<CMlBox>();
  upper_ = AddNewChild<CMlBox>();
}

bool CMlLongArrow::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                                  const CMlMathMLExportOptions* o) {
  int mode = o ? o->entity_mode : 0;
  std::string e = GetStretchyEntityText(variant_, mode);
  // "?" stands for a variant without an entity. The test comes before any element is appended, and
  // the result is still true, so an unknown arrow is no failure. The paired variants below must
  // pass it too, although their text is not used.
  if (e == "?") {
    if (o && o->warning_comment == 1) AppendWarningComment("The Variable is not supported. Ignored.", variant_, doc, parent);
    AddWarningNumber("The Variable is not supported. Ignored.", variant_);
    return true;
  }
  if (type_ < kTemplateArrowUnderOverBox || type_ > kTemplateArrowOverBox) return true;
  CMlXMLElement c = AppendStyleElement(semantics, doc, parent);
  CMlXMLElement g = AppendElement(
      doc, c,
      type_ == kTemplateArrowUnderOverBox ? "munderover" : (type_ == kTemplateArrowUnderBox ? "munder" : "mover"));
  struct Pair {
    int variant, upper_cp;
    const char* upper_level;
    int lower_cp;
    const char* lower_level;
  };
  // Arrows drawn as two signs, one under the other. A signed scriptlevel is relative: "+1" shrinks
  // and "-1" enlarges, so 45 is a small right arrow over a larger left one, and 46 the reverse.
  static const Pair kPairs[] = {{45, 0x2192, "+1", 0x2190, "-1"}, {46, 0x2192, "-1", 0x2190, "+1"},
                                {48, 0x21C0, "+1", 0x21BD, "-1"}, {49, 0x21C0, "-1", 0x21BD, "+1"}};
  const Pair* pair = nullptr;
  for (const Pair& p : kPairs)
    if (p.variant == variant_) pair = &p;
  if (pair) {
    // The pair is wrapped in a munder of its own so that it counts as one child of the outer
    // element, its base.
    CMlXMLElement u = AppendElement(doc, g, "munder");
    CMlXMLElement s1 = AppendElement(doc, u, "mstyle");
    s1.SetAttribute("scriptlevel", pair->upper_level);
    CMlXMLElement mo1 = AppendElement(doc, s1, "mo");
    AppendEntityText(GetOperatorCodeEntityText(pair->upper_cp, mode), doc, mo1);
    CMlXMLElement s2 = AppendElement(doc, u, "mstyle");
    s2.SetAttribute("scriptlevel", pair->lower_level);
    CMlXMLElement mo2 = AppendElement(doc, s2, "mo");
    AppendEntityText(GetOperatorCodeEntityText(pair->lower_cp, mode), doc, mo2);
  } else {
    CMlXMLElement mo = AppendElement(doc, g, "mo");
    AppendEntityText(e, doc, mo);
  }
  // Appends one label to the outer element at half size. MathML tells base, under and over apart
  // by position, so this may run only after the arrow is in place.
  auto half = [&](CMlBox* b) {
    CMlXMLElement s = AppendElement(doc, g, "mstyle");
    s.SetAttribute("mathsize", "50%");
    return b->GenerateMathML(doc, s, false, true, o);
  };
  // munderover takes the under label before the over label. If the lower box fails, the upper one
  // is not written and false is returned.
  if (type_ == kTemplateArrowUnderOverBox) return half(lower_) && half(upper_);
  return half(type_ == kTemplateArrowUnderBox ? lower_ : upper_);
}

std::string CMlLongArrow::GenerateQvf(const CMlImportOptions* o) {
  std::string s = QvfTemplateOpening(o, type_);
  if (type_ == kTemplateArrowUnderOverBox || type_ == kTemplateArrowUnderBox) lower_->AppendQvf(s, o);
  if (type_ == kTemplateArrowUnderOverBox || type_ == kTemplateArrowOverBox) upper_->AppendQvf(s, o);
  AppendQvfTemplateClosing(s, o, variant_);
  return s;
}

std::string CMlLongArrow::GenerateLatex(const CMlLatexExportOptions* o) {
  int flavour = o ? o->flavour : 0;
  bool ams = o && (o->package_mask & 0x1);
  // Records the warning in every case, but puts it into the output only when comments are asked
  // for. The hint names the package and is wanted only where that package would make the arrow
  // possible.
  auto fail = [&](bool hint) {
    int mask = 0x1;
    std::string d = "long arrow" + (hint ? GetLatexPackageHint(&mask) : std::string());
    AddWarning("The Equation was not converted", d);
    return (o && o->warning_comment == 1 ? MakeLatexComment("The Equation was not converted", d, o->line_end)
                                        : std::string()) +
           BoxesLatex(o);
  };
  std::string arrow;
  if (variant_ == kVariableLeftarrow) arrow = "\\longleftarrow";
  else if (variant_ == kVariableRightarrow) arrow = "\\longrightarrow";
  else if (variant_ == kVariableLeftrightarrow) arrow = "\\longleftrightarrow";
  bool latex = flavour == 0 || flavour == 1;
  if (latex && !ams) {
    if (type_ == kTemplateArrowOverBox && !arrow.empty()) {
      // The label is set at half the arrow's size. What the label holds
      // states its sizes against the arrow's own size, as the reader takes
      // them back: against the half, every piece that states a size (a
      // root's sign, a fence) was written sized again.
      std::string above = upper_->GenerateLatex(o);
      const double size = GetInheritedAttribute().size;
      if (size > 0) {
        static const CMlPreference fallback;  // base size 11 when no reader set the context
        const CMlPreference& p = CurrentPreference ? *CurrentPreference : fallback;
        // \mbox leaves math mode, where size commands are not valid, and the dollars enter it
        // again for the label. An arrow of 12 LaTeX points asks for a 6 point label.
        above = "\\mbox{" + p.GetLatexSizeCommand(p.InLatexPoints(size) * 0.5) + " $" + above + "$}";
      }
      return ApplyLatexStyle("{\\stackrel" + WrapLatexArgument(above, 1) + arrow + "}", o);
    }
    return fail(!arrow.empty() || variant_ == kVariableSrightLleftArrows || variant_ == kVariableLrightSleftArrows ||
                variant_ == kVariableLrightLleftArrows);
  }
  if (latex && ams) {
    if (variant_ == kVariableSrightLleftArrows)
      arrow =
          "{\\leavevmode\\vtop{\\baselineskip0ex \\lineskip.01ex "
          "\\ialign{#\\crcr{\\,\\,$\\rightarrow$}\\crcr{$\\longleftarrow$}\\crcr}}}";
    if (variant_ == kVariableLrightSleftArrows)
      arrow =
          "{\\leavevmode\\vtop{\\baselineskip0ex \\lineskip.01ex "
          "\\ialign{#\\crcr{$\\longrightarrow$}\\crcr{\\,\\,$\\leftarrow$}\\crcr}}}";
    if (variant_ == kVariableLrightLleftArrows)
      arrow =
          "{\\leavevmode\\vtop{\\baselineskip0ex \\lineskip.01ex "
          "\\ialign{#\\crcr{$\\longrightarrow$}\\crcr{$\\longleftarrow$}\\crcr}}}";
  }
  if (arrow.empty()) return fail(false);
  std::string t;
  if (type_ == kTemplateArrowUnderOverBox) {
    // With a below, b above and a right arrow, the overset arrow becomes the base of the underset,
    // so a is set beneath both.
    std::string above = WrapLatexArgument(upper_->GenerateLatex(o), 1);
    t = "{\\underset" + WrapLatexArgument(lower_->GenerateLatex(o), 1) + "{\\overset" + above + arrow + "}}";
  } else if (type_ == kTemplateArrowUnderBox) {
    t = "{\\underset" + WrapLatexArgument(lower_->GenerateLatex(o), 1) + arrow + "}";
  } else if (type_ == kTemplateArrowOverBox) {
    t = "{\\overset" + WrapLatexArgument(upper_->GenerateLatex(o), 1) + arrow + "}";
  } else {
    return fail(false);
  }
  return ApplyLatexStyle(t, o);
}

std::string CMlLongArrow::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  // stackrel takes the label first and the sign second. Other types and variants fall through to
  // the warning.
  if (type_ == kTemplateArrowOverBox) {
    std::string above = upper_->GenerateAsciiMath(o);
    if (variant_ == kVariableLeftarrow) return "stackrel" + AsciiMathArgument(above) + "(larr)";
    if (variant_ == kVariableRightarrow) return "stackrel" + AsciiMathArgument(above) + "(rarr)";
    if (variant_ == kVariableLeftrightarrow) return "stackrel" + AsciiMathArgument(above) + "(harr)";
  }
  AddWarning("The Equation was not converted", "long arrow");
  return BoxesAsciiMath(o);
}

// Unlike the other fallbacks, this returns nothing, so the labels are dropped as well.
std::string CMlLongArrow::GenerateWolframAlpha(const CMlAsciiMathExportOptions*) {
  AddWarning("The Equation was not converted", "long arrow");
  return "";
}

std::string CMlLongArrow::GenerateSpeech(const CMlSpeechExportOptions* o) {
  AddWarning("The Equation was not converted", "long arrow");
  return BoxesSpeech(o);
}
