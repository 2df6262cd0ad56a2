// The MathML reader's frame (text preparation, parsing, the choice of the
// block, output) and the element dispatch.
#include "convert/readers/mathml/mlmathml.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/model/mlsmall.h"
#include "platform/numfmt.h"

namespace {

constexpr const char* kReadPlace = "CMlMathML::ReadMathML";

bool IsMathName(const std::string& name) {
  return name == "math" || name == "mathml" || name == "m:math" || name == "mml:math";
}

}  // namespace

CMlMathML::CMlMathML(const CMlImportOptions& options) : frame_(options) {}

// ---- the text and the blocks ----

bool CMlMathML::PrepareText(std::string* text) const {
  const CMlImportOptions& o = frame_.Options();
  std::string path(o.dtd_path, strnlen(o.dtd_path, sizeof o.dtd_path));
  if (path.find("MATHML.DTD") == std::string::npos) {
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += "mathml.dtd";
  }
  const std::string declaration = "<!DOCTYPE math SYSTEM \"" + path + "\">\n";
  std::string& s = *text;
  if (o.ignore_dtd_path) {
    std::size_t p = s.find("<!DOCTYPE");
    if (p != std::string::npos) {
      std::size_t q = s.find('>', p);
      if (q == std::string::npos) {
        SetError(kMlIllegalMathML, kReadPlace);
        return false;
      }
      // An internal subset stays: its first ">" ends one of its own
      // declarations, and a replacement through it would leave the rest of
      // the subset outside the DOCTYPE (no XML at all). Only what stands
      // before the subset is replaced then.
      const std::size_t subset = s.find('[', p);
      if (subset < q) s.replace(p, subset - p, declaration.substr(0, declaration.size() - 2) + " ");
      else s.replace(p, q - p + 1, declaration);
    }
    p = s.find("<?xml-stylesheet");
    if (p != std::string::npos) {
      std::size_t q = s.find('>', p);
      if (q != std::string::npos) s.replace(p, q - p + 1, "<!-- xml-stylesheet removed  -->");
    }
  }
  if (s.find("<!DOCTYPE") == std::string::npos) s.insert(0, declaration);
  // Every "<?xml" after the DOCTYPE becomes a comment, in one pass (the text
  // before a replacement holds none, so the search goes on after it). One
  // without a ">" after it ends the rewriting; the parser reports the text.
  std::size_t from = s.find("<!DOCTYPE");
  std::size_t p = s.find("<?xml", from);
  if (p == std::string::npos) return true;
  std::string out(s, 0, p);
  out.reserve(s.size());
  while (p != std::string::npos) {
    std::size_t q = s.find('>', p);
    if (q == std::string::npos) break;
    out += "<!-- xml removed  -->";
    std::size_t next = s.find("<?xml", q + 1);
    out.append(s, q + 1, (next == std::string::npos ? s.size() : next) - (q + 1));
    p = next;
  }
  if (p != std::string::npos) out.append(s, p, std::string::npos);
  s.swap(out);
  return true;
}

bool CMlMathML::Parse(const std::string& text, CMlXMLDocument* doc, const char* place) const {
  std::string prepared = text;
  if (!PrepareText(&prepared)) return false;
  CMlXMLLimits limits;
  limits.max_depth = kMlMathMLMaxDepth;
  // The declaration put in front of a text without one (a line of its own)
  // is not the user's: messages count the text as given.
  if (text.find("<!DOCTYPE") == std::string::npos) {
    limits.bytes_in_front = prepared.find('\n') + 1;
    limits.lines_in_front = 1;
  }
  if (doc->CreateByXML(prepared, limits)) return true;
  // Too deep for the reader is the MathML's refusal, said with where it
  // passes the limit.
  if (doc->GetRefusal() == kMlXmlTooDeep) {
    std::string_view parsed = prepared;
    std::size_t offset = doc->GetRefusalOffset();
    if (limits.bytes_in_front <= offset) {
      parsed.remove_prefix(limits.bytes_in_front);
      offset -= limits.bytes_in_front;
    }
    SetRefusalWithReason(kMlIllegalMathML, place,
                         "The MathML elements nest deeper than " + std::to_string(kMlMathMLMaxDepth) +
                             " levels, the deepest the program reads (" + XmlPlaceText(parsed, offset) + ")");
  }
  return false;
}

bool CMlMathML::FindMathElement(const CMlXMLNode& node, CMlXMLNode* found, std::string* name, int n,
                                int* counter) const {
  // Depth first in document order, without recursion.
  std::vector<CMlXMLNode> stack{node};
  while (!stack.empty()) {
    CMlXMLNode at = stack.back();
    stack.pop_back();
    if (at.GetNodeType() != kMlXmlElementNode) continue;
    *name = at.GetNodeName();
    if (IsMathName(*name)) {
      // A math element inside a math element is part of its block.
      if (++*counter == n) {
        *found = at;
        return true;
      }
      continue;
    }
    std::size_t mark = stack.size();
    for (CMlXMLNode c = at.GetFirstChild(); !c.IsNull(); c = c.GetNextSibling()) stack.push_back(c);
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
  }
  return false;
}

void CMlMathML::WarnOfOtherBlocks(CMlXMLDocument& doc) const {
  if (frame_.Options().every_block_read) return;
  // The other blocks are no part of this equation: the caller reads one
  // block, and says so of the others rather than leave them out unsaid.
  CMlXMLNode any;
  std::string visited;
  int blocks = 0;
  FindMathElement(doc.GetRootElement(), &any, &visited, -1, &blocks);
  if (blocks <= 1) return;
  const int index = frame_.Options().block_index;
  AddWarning(index == 1 ? qv::format("The text holds %d formulas; only the first was read.", blocks)
                        : qv::format("The text holds %d formulas; only formula %d was read.", blocks, index),
             blocks == 2 ? std::string("1 formula left out") : qv::format("%d formulas left out", blocks - 1));
}

void CMlMathML::SetPrefixOf(const std::string& block_name) {
  if (block_name == "math" || block_name == "mathml") CMlXMLNode::SetNamePrefix("");
  else if (block_name == "mml:math") CMlXMLNode::SetNamePrefix("mml:");
  else CMlXMLNode::SetNamePrefix("m:");
}

bool CMlMathML::ReadMathML(const std::string& text) {
  CMlXMLNode::SetNamePrefix("");
  if (!frame_.Start(kReadPlace)) return false;
  CMlXMLDocument doc;
  if (!Parse(text, &doc, kReadPlace)) return false;
  CMlXMLNode block;
  std::string name;
  int counter = 0;
  if (!FindMathElement(doc.GetRootElement(), &block, &name, frame_.Options().block_index, &counter)) {
    // The text says how many blocks it holds where another was asked for.
    const int asked = frame_.Options().block_index;
    if (counter == 0)
      SetErrorWithReason(kMlIllegalMathML, kReadPlace, "The XML text holds no <math> element");
    else
      SetErrorWithReason(kMlIllegalMathML, kReadPlace,
                         "The text holds " + std::to_string(counter) + (counter == 1 ? " <math> block" : " <math> blocks") +
                             ", and block " + std::to_string(asked) + " was asked for");
    return false;
  }
  WarnOfOtherBlocks(doc);
  SetPrefixOf(block.GetNodeName());
  CMlAttribute start = frame_.Style(kMlVariableStyle);
  start.style_bits = -1;
  CMlTopEquation* root = frame_.Root();
  root->SetAttribute(start);
  depth_ = 0;
  if (!ReadNodeList(block.GetFirstChild(), start, root, false)) return false;
  // The model reads an equation without any box as no equation: an empty
  // block is one empty box.
  if (root->GetChildCount() == 0) root->AddChild(new CMlBox());
  DropInheritedStyles(root);
  root->NormalizeStyle();
  return true;
}

void CMlMathML::DropInheritedStyles(CMlTemplate* root) {
  // Every element takes a copy of the style in force; where that copy says
  // nothing the block around it does not, it is not the element's own style
  // (written out, it would wrap the element in a style of its own). Inside
  // a template it stays: QVF gives a template's size, colour and style to
  // none of its parts (a template's sign and its contents each state their
  // own, and a script's size is its level's unless stated), so the parts of
  // a template in a sized or coloured style keep it.
  std::vector<CMlTemplate*> stack{root};
  while (!stack.empty()) {
    CMlTemplate* t = stack.back();
    stack.pop_back();
    for (int i = 0; i < t->GetChildCount(); ++i) {
      CMlBase* c = t->GetChild(i);
      bool in_template = false;
      for (const CMlBase* p = c->GetParent(); p && !in_template; p = p->GetParent())
        in_template = p->GetKind() != kMlKindRoot && p->GetKind() != kMlKindBox && p->GetKind() != kMlKindMultiLine;
      if (!in_template && c->Attribute().explicit_ && c->Attribute() == c->GetInheritedAttribute())
        c->Attribute().explicit_ = false;
      if (CMlTemplate* ct = c->AsTemplate()) stack.push_back(ct);
    }
  }
}

bool CMlMathML::OutputQvf(std::string* qvf) {
  return frame_.Output(qvf, kMlNoError, "CMlMathML::OutputQvf", kMlIllegalMathML);
}

bool CMlMathML::GetQvfData(const std::string& text, std::string* comment, std::string* own_data, std::string* tex) {
  comment->clear();
  own_data->clear();
  tex->clear();
  CMlXMLDocument doc;
  if (!Parse(text, &doc, kReadPlace)) return false;
  CMlXMLNode block;
  std::string name;
  int counter = 0;
  if (!FindMathElement(doc.GetRootElement(), &block, &name, frame_.Options().block_index, &counter)) {
    SetError(kMlIllegalMathML, "CMlMathML::GetQvfData");
    return false;
  }
  // The annotations are taken as they stand: what the parse said of the
  // markup (an entity it does not know) is for a reader of the markup, and
  // the equation the own data carries comes back whole.
  CMlWarning::GetInstance()->Clear();
  WarnOfOtherBlocks(doc);
  SetPrefixOf(block.GetNodeName());
  CMlXMLNode before = block.GetPreviousSibling();
  if (before.GetNodeType() == kMlXmlCommentNode) *comment = before.GetNodeValue();
  MlFindAnnotation(block, "Quillvane", own_data);
  MlFindAnnotation(block, "TeX", tex);
  return true;
}

bool CMlMathML::CountMathBlocks(const std::string& text, int* count) {
  CMlXMLDocument doc;
  if (!Parse(text, &doc, kReadPlace)) return false;
  // One walk counts them all: the n-th search would find what the walk
  // passes n-th.
  CMlXMLNode found;
  std::string name;
  int counter = 0;
  FindMathElement(doc.GetRootElement(), &found, &name, -1, &counter);
  *count = counter;
  return true;
}

// ---- dispatch ----

namespace {

enum class Tag {
  kToken,        // mi, mn, mo: take the element after them
  kText,         // mtext, mglyph
  kSpace,
  kString,
  kRow,
  kFraction,
  kSqrt,
  kRoot,
  kStyle,
  kError,
  kChildren,     // read the children where the element stands
  kPadded,
  kPhantom,
  kFenced,
  kEnclose,
  kSub,
  kSup,
  kSubSup,
  kUnder,
  kOver,
  kUnderOver,
  kMultiScripts,
  kTable,
  kCn,
  kCi,
  kCsymbol,
  kApply,
  kFn,
  kInterval,
  kLambda,
  kPiecewise,
  kSet,
  kVector,
  kMatrix,
  kConstant,
  kDomainOfApplication,
  kFunction,
  kSemantics,
  kSilent,       // nothing read, no warning
  kAlignMark,
  kAction,       // the child it shows
  kGlyph,        // its alternative text
};

// The elements of a fixed number of arguments. One with more has no place
// for the others: refused with the counts, as one with fewer is, so that no
// argument is dropped without a word.
int ArgumentsOf(Tag tag) {
  switch (tag) {
    case Tag::kFraction: case Tag::kRoot: case Tag::kSub: case Tag::kSup: case Tag::kUnder: case Tag::kOver:
      return 2;
    case Tag::kSubSup: case Tag::kUnderOver:
      return 3;
    default:
      return -1;
  }
}

const std::unordered_map<std::string_view, Tag>& TagTable() {
  static const std::unordered_map<std::string_view, Tag> table = [] {
    std::unordered_map<std::string_view, Tag> m;
    for (const char* t : {"mi", "mn", "mo"}) m.emplace(t, Tag::kToken);
    m.emplace("mtext", Tag::kText);
    m.emplace("mglyph", Tag::kGlyph);
    m.emplace("maction", Tag::kAction);
    m.emplace("mspace", Tag::kSpace);
    m.emplace("ms", Tag::kString);
    m.emplace("mrow", Tag::kRow);
    m.emplace("mfrac", Tag::kFraction);
    m.emplace("msqrt", Tag::kSqrt);
    m.emplace("mroot", Tag::kRoot);
    m.emplace("mstyle", Tag::kStyle);
    m.emplace("merror", Tag::kError);
    m.emplace("mphantom", Tag::kPhantom);
    m.emplace("mfenced", Tag::kFenced);
    m.emplace("menclose", Tag::kEnclose);
    m.emplace("msub", Tag::kSub);
    m.emplace("msup", Tag::kSup);
    m.emplace("msubsup", Tag::kSubSup);
    m.emplace("munder", Tag::kUnder);
    m.emplace("mover", Tag::kOver);
    m.emplace("munderover", Tag::kUnderOver);
    m.emplace("mmultiscripts", Tag::kMultiScripts);
    m.emplace("mtable", Tag::kTable);
    m.emplace("cn", Tag::kCn);
    m.emplace("ci", Tag::kCi);
    m.emplace("csymbol", Tag::kCsymbol);
    for (const char* t : {"apply", "reln"}) m.emplace(t, Tag::kApply);
    m.emplace("fn", Tag::kFn);
    m.emplace("interval", Tag::kInterval);
    m.emplace("lambda", Tag::kLambda);
    m.emplace("piecewise", Tag::kPiecewise);
    for (const char* t : {"set", "list"}) m.emplace(t, Tag::kSet);
    m.emplace("vector", Tag::kVector);
    m.emplace("matrix", Tag::kMatrix);
    for (const char* t : {"ident", "integers", "reals", "rationals", "naturalnumbers", "complexes", "primes",
                          "exponentiale", "imaginaryi", "notanumber", "true", "false", "emptyset", "pi", "eulergamma",
                          "infinity"})
      m.emplace(t, Tag::kConstant);
    m.emplace("domainofapplication", Tag::kDomainOfApplication);
    for (const char* t : {"sin", "cos", "tan", "sec", "csc", "cot", "sinh", "cosh", "tanh", "sech", "csch", "coth",
                          "arcsin", "arccos", "arctan", "arccosh", "arccot", "arccoth", "arccsc", "arccsch", "arcsec",
                          "arcsech", "arcsinh", "arctanh"})
      m.emplace(t, Tag::kFunction);
    m.emplace("mpadded", Tag::kPadded);
    for (const char* t : {"condition", "mtd", "lowlimit", "uplimit", "degree", "logbase", "momentabout",
                          "bvar"})
      m.emplace(t, Tag::kChildren);
    m.emplace("semantics", Tag::kSemantics);
    // A line's alignment point is its mark; the groups around a line hold
    // nothing of their own.
    for (const char* t : {"annotation", "annotation-xml", "declare", "maligngroup"}) m.emplace(t, Tag::kSilent);
    m.emplace("malignmark", Tag::kAlignMark);
    return m;
  }();
  return table;
}

}  // namespace

bool CMlMathML::ReadNodeList(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t, bool rtl) {
  for (CMlXMLNode n = first; !n.IsNull(); n = n.GetNextSibling()) {
    if (n.GetNodeType() != kMlXmlElementNode) continue;
    CMlXMLNode next = n.GetNextSibling();
    while (!next.IsNull() && next.GetNodeType() != kMlXmlElementNode) next = next.GetNextSibling();
    if (next.IsNull()) return ReadElement(n, a, t, nullptr, nullptr, rtl);
    int consumed = 0;
    if (!ReadElement(n, a, t, &next, &consumed, rtl)) return false;
    if (consumed == 1) n = next;  // the element after it was read as its operand
  }
  return true;
}

bool CMlMathML::ReadChildren(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  return ReadNodeList(node.GetFirstChild(), a, t, false);
}

bool CMlMathML::ReadElement(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t, const CMlXMLNode* next,
                            int* consumed, bool rtl) {
  if (node.GetNodeType() != kMlXmlElementNode) return true;
  // Operators that take the element after them nest one call per operator
  // however flat the text is: the depth counts calls, not XML levels.
  struct Depth {
    int& d;
    explicit Depth(int& x) : d(x) { ++d; }
    ~Depth() { --d; }
  } depth(depth_);
  if (depth_ > kMlMathMLMaxDepth) {
    SetRefusalWithReason(kMlIllegalMathML, "CMlMathML::ReadElement", MlNestingReason(kMlMathMLMaxDepth));
    return false;
  }
  if (!MlElementsFit(0, kMlMemoryError, "CMlMathML::ReadElement")) return false;
  std::string tag = node.GetNodeName();
  struct Current {
    const CMlXMLNode*& slot;
    const CMlXMLNode* saved;
    Current(const CMlXMLNode*& s, const CMlXMLNode* now) : slot(s), saved(s) { slot = now; }
    ~Current() { slot = saved; }
  } current(element_, &node);
  auto it = TagTable().find(tag);
  if (it == TagTable().end()) {
    AddWarning("The Tag is not supported. Ignored.", tag);
    return true;
  }
  if (const int most = ArgumentsOf(it->second); most > 0) {
    const int held = MlCountElementNodes(node.GetFirstChild());
    if (held > most) {
      SetErrorWithReason(kMlIllegalMathML, "CMlMathML::ReadElement",
                         "The element <" + tag + "> holds too many child elements: " + std::to_string(held) +
                             ", and it takes " + std::to_string(most));
      return false;
    }
  }
  switch (it->second) {
    case Tag::kToken: return ReadTokenElement(node, a, t, next, consumed);
    case Tag::kText: return ReadTokenElement(node, a, t, nullptr, nullptr);
    case Tag::kGlyph: return ReadMGlyph(node, a, t);
    case Tag::kAction: return ReadMAction(node, a, t, rtl);
    case Tag::kSpace: return ReadMSpace(node, t);
    case Tag::kString: return ReadMS(node, a, t);
    case Tag::kRow: return ReadMRow(node, a, t);
    case Tag::kFraction: return ReadMFrac(node, a, t);
    case Tag::kSqrt: return ReadMRoot(node, a, t, true, rtl);
    case Tag::kRoot: return ReadMRoot(node, a, t, false, rtl);
    case Tag::kStyle: return ReadMStyle(node, a, t, false);
    case Tag::kError:
      // In red, with the colour in the settings: QVF text names colours by
      // their index.
      return ReadChildren(node, Colored(a, 0xFF0000), t);
    case Tag::kChildren: return ReadChildren(node, a, t);
    case Tag::kPadded: return ReadMPadded(node, a, t);
    case Tag::kPhantom: return ReadMStyle(node, a, t, true);
    case Tag::kFenced: return ReadMFenced(node, a, t);
    case Tag::kEnclose: return ReadMEnclose(node, a, t);
    case Tag::kSub: return ReadMScript(node, a, t, true, false, next, consumed);
    case Tag::kSup: return ReadMScript(node, a, t, false, true, nullptr, nullptr);
    case Tag::kSubSup: return ReadMScript(node, a, t, true, true, next, consumed);
    case Tag::kUnder: return ReadMUnderOver(node, a, t, true, false, next, consumed);
    case Tag::kOver: return ReadMUnderOver(node, a, t, false, true, nullptr, nullptr);
    case Tag::kUnderOver: return ReadMUnderOver(node, a, t, true, true, next, consumed);
    case Tag::kMultiScripts: return ReadMMultiScript(node, a, t);
    case Tag::kTable: return ReadMTable(node, a, t);
    case Tag::kCn: return ReadCN(node, a, t);
    case Tag::kCi: return ReadCI(node, a, t);
    case Tag::kCsymbol: {
      if (MlCountElementNodes(node.GetFirstChild()) != 0) return ReadChildren(node, a, t);
      int type = node.GetFirstChild().GetNodeType();
      if (type == kMlXmlTextNode || type == kMlXmlEntityReferenceNode) ReadTokenElement(node, a, t, nullptr, nullptr);
      return true;
    }
    case Tag::kApply: return ReadApply(node, a, t);
    case Tag::kFn: return ReadFn(node, a, t);
    case Tag::kInterval: return ReadInterval(node, a, t);
    case Tag::kLambda: return ReadLambda(node, a, t);
    case Tag::kPiecewise: return ReadPiecewise(node, a, t);
    case Tag::kSet: return ReadSet(node, tag, a, t);
    case Tag::kVector: return ReadVector(node, a, t);
    case Tag::kMatrix: return ReadMatrix(node, a, t);
    case Tag::kConstant: return ReadConstant(tag, a, t);
    case Tag::kDomainOfApplication: return ReadDomainOfApplication(node, a, t);
    case Tag::kFunction:
      // A function element on its own: the name, and its content as argument.
      if (node.GetFirstChild().IsNull()) return CreateCharacter(tag, a, t);
      return ReadFunction(tag, node.GetFirstChild(), a, t);
    case Tag::kSemantics: return ReadSemantics(node, a, t);
    case Tag::kSilent: return true;
    case Tag::kAlignMark: {
      t->AddChild(new CMlAlign());
      // The lines holding it align at their marks.
      for (CMlBase* e = t; e; e = e->GetParent()) {
        CMlTemplate* parent = e->GetParent();
        if (e->GetKind() == kMlKindBox && parent && parent->GetKind() == kMlKindMultiLine) {
          parent->SetHasAlignPoint(true);
          break;
        }
      }
      return true;
    }
  }
  return true;
}

bool CMlMathML::ReadSemantics(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  CMlXMLNode annotation;
  if (MlFindElementByName(node.GetFirstChild(), "annotation-xml", -1, &annotation) != -1 &&
      annotation.GetAttribute("encoding") == "MathML-Presentation")
    return ReadChildren(annotation, a, t);
  return ReadChildren(node, a, t);
}

bool CMlMathML::ReadMAction(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t, bool rtl) {
  // The equation holds no action (a toggle, a tooltip, a status line): the
  // child it shows stands for it, and the warning says the rest is gone.
  const std::vector<CMlXMLNode> children = MlElementNodes(node.GetFirstChild());
  AddWarning("The action is not supported. Only the child it shows was read.", "maction");
  if (children.empty()) return true;
  // "selection" counts the children from 1; one that names no child shows
  // the first, as it does without the attribute.
  std::size_t shown = 1;
  const std::string selection = node.GetAttribute("selection");
  if (!selection.empty() && selection.size() <= 9 &&
      selection.find_first_not_of("0123456789") == std::string::npos) {
    const std::size_t n = static_cast<std::size_t>(std::stoul(selection));
    if (n >= 1 && n <= children.size()) shown = n;
  }
  return ReadElement(children[shown - 1], a, t, nullptr, nullptr, rtl);
}
