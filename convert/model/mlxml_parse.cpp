// The parse of outside XML: the one place where bytes from a file, the
// clipboard or the network reach the XML parser. Everything here is a
// security boundary: no network or file access, no external entity or DTD
// except the bundled MathML entity DTD served from memory, an
// entity-expansion limit, no schema loading, and every failure reported as
// error 2, never thrown past the wrapper. The parser itself is a module
// loaded at the first parse (mlxml_module.h): what it reads comes here as
// events and goes straight into the wrapper's own tree.
#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/model/mlxml.h"
#include "convert/model/mlxml_module.h"
#include "convert/model/mlxml_tree.h"
#include "platform/codepage.h"
#include "platform/dynlib.h"
#include "platform/resourcedir.h"
#include "platform/workmeter.h"

// A program that links the parser in (the fuzz targets, whose coverage must
// not depend on where a module is loaded) has these defined; any other
// program loads the module.
extern "C" __attribute__((weak)) int qv_xml_module_version(void);
extern "C" __attribute__((weak)) int qv_xml_parse(const QvXmlParseRequest* request, const QvXmlEvents* events);

namespace qv::mlxml {
namespace {

std::u16string_view xview(const char16_t* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

// Names of the bundled entity DTD as documents refer to it.
bool is_mathml_dtd(const char16_t* public_id, const char16_t* system_id) {
  std::string pub = public_id ? qv::utf16_to_utf8(xview(public_id)) : "";
  if (pub == "-//W3C//DTD MathML 2.0//EN" || pub == "-//W3C//DTD XHTML 1.1 plus MathML 2.0//EN" ||
      pub == "-//W3C//DTD XHTML 1.1 plus MathML 2.0 plus SVG 1.1//EN")
    return true;
  std::string sys = system_id ? qv::utf16_to_utf8(xview(system_id)) : "";
  size_t slash = sys.find_last_of("/\\");
  std::string base = slash == std::string::npos ? sys : sys.substr(slash + 1);
  for (char& c : base)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return base == "mathml.dtd" || base == "mathml2.dtd" || base == "xhtml-math11-f.dtd";
}

// Document types whose DTDs declare nothing the program's readers need: they
// are answered with an empty DTD instead of being fetched.
bool is_known_empty_dtd(const char16_t* public_id) {
  std::string pub = public_id ? qv::utf16_to_utf8(xview(public_id)) : "";
  return pub == "-//W3C//DTD SVG 1.0//EN" || pub == "-//W3C//DTD SVG 1.1//EN" ||
         pub == "-//W3C//DTD SVG 1.1 Basic//EN" || pub == "-//W3C//DTD SVG 1.1 Tiny//EN";
}

// Whether the resolver answers a DTD of these identifiers from memory.
bool IsServedDtd(const std::string& public_id, const std::string& system_id) {
  std::u16string pub = qv::utf8_to_utf16(public_id), sys = qv::utf8_to_utf16(system_id);
  const char16_t* p = public_id.empty() ? nullptr : pub.c_str();
  const char16_t* y = system_id.empty() ? nullptr : sys.c_str();
  return is_mathml_dtd(p, y) || is_known_empty_dtd(p);
}

// Builds the wrapper's tree from the parser's events, and answers the
// parser's questions for external entities.
class TreeBuilder {
 public:
  explicit TreeBuilder(CMlXMLTree* tree) : tree_(tree), parent_(tree->document) {}

  // Set when the text asked for an entity that is not served.
  bool refused = false;
  // The parser's first complaint that ended the parse, and where.
  bool failed = false;
  std::u16string failure;
  unsigned long failure_line = 0, failure_column = 0;

  QvXmlEvents Events() {
    QvXmlEvents e{};
    e.context = this;
    e.start_element = [](void* c, const char16_t* name, std::size_t length, const QvXmlAttribute* attributes,
                         std::size_t count, int empty) {
      static_cast<TreeBuilder*>(c)->StartElement({name, length}, attributes, count, empty != 0);
    };
    e.end_element = [](void* c) { static_cast<TreeBuilder*>(c)->EndElement(); };
    e.characters = [](void* c, const char16_t* text, std::size_t length, int cdata) {
      static_cast<TreeBuilder*>(c)->Characters({text, length}, cdata != 0);
    };
    e.comment = [](void* c, const char16_t* text) {
      auto* b = static_cast<TreeBuilder*>(c);
      b->Flush();
      b->Leaf(kMlXmlCommentNode, nullptr, xview(text));
    };
    e.processing_instruction = [](void* c, const char16_t* target, const char16_t* data) {
      auto* b = static_cast<TreeBuilder*>(c);
      b->Flush();
      b->Leaf(kMlXmlProcessingInstructionNode, target, xview(data));
    };
    e.document_type = [](void* c, const char16_t* name) { static_cast<TreeBuilder*>(c)->DocumentType(name); };
    e.resolve_entity = [](void* c, const char16_t* public_id, const char16_t* system_id, int external_entity,
                          QvXmlEntityAnswer* answer) {
      return static_cast<TreeBuilder*>(c)->Resolve(public_id, system_id, external_entity != 0, answer);
    };
    e.fatal_error = [](void* c, const char16_t* message, unsigned long line, unsigned long column) {
      auto* b = static_cast<TreeBuilder*>(c);
      if (b->failed) return;
      b->failed = true;
      b->failure.assign(xview(message));
      b->failure_line = line;
      b->failure_column = column;
    };
    return e;
  }

  // The text kept for the next node becomes a node (at the end of a parse).
  void Flush() {
    if (pending_.empty()) return;
    Leaf(kMlXmlTextNode, nullptr, pending_);
    pending_.clear();
  }

  bool HasRoot() const {
    for (const CMlXMLNodeData* c = tree_->document->first; c; c = c->next)
      if (c->type == kMlXmlElementNode) return true;
    return false;
  }

 private:
  void StartElement(std::u16string_view name, const QvXmlAttribute* attributes, std::size_t count, bool empty) {
    Flush();
    CMlXMLNodeData* n = tree_->NewNode(kMlXmlElementNode);
    n->name = tree_->Copy(name);
    // Attributes in the order of their names, as a DOM's attribute map
    // keeps them.
    order_.clear();
    for (std::size_t i = 0; i < count; ++i) order_.push_back(&attributes[i]);
    std::stable_sort(order_.begin(), order_.end(), [](const QvXmlAttribute* a, const QvXmlAttribute* b) {
      return std::u16string_view(a->qname, a->qname_length) < std::u16string_view(b->qname, b->qname_length);
    });
    qv::CountWork(1 + name.size());
    for (const QvXmlAttribute* a : order_) {
      qv::CountWork(a->qname_length + a->value_length);
      tree_->AddAttribute(n, tree_->Copy(std::u16string_view(a->qname, a->qname_length)),
                          tree_->Copy(std::u16string_view(a->value, a->value_length)),
                          a->specified != 0);
    }
    link_last(parent_, n);
    if (!empty) parent_ = n;
  }

  void EndElement() {
    Flush();
    if (parent_->parent) parent_ = parent_->parent;
  }

  void Characters(std::u16string_view text, bool cdata) {
    if (cdata) {
      Flush();
      Leaf(kMlXmlCDataNode, nullptr, text);
      return;
    }
    // Text arrives in pieces (around every entity reference): it is kept
    // until the next node, then made one text node, as a DOM merges it.
    if (pending_.empty() && parent_->last && parent_->last->type == kMlXmlTextNode) {
      pending_.assign(parent_->last->value.to_u16());
      qv::CountWork(pending_.size());
      unlink(parent_->last);
    }
    qv::CountWork(text.size());
    pending_.append(text);
  }

  void DocumentType(const char16_t* name) {
    Flush();
    CMlXMLNodeData* n = tree_->NewNode(kMlXmlDocumentTypeNode);
    n->name = tree_->Copy(xview(name));
    link_last(parent_, n);
  }

  int Resolve(const char16_t* public_id, const char16_t* system_id, bool external_entity, QvXmlEntityAnswer* answer) {
    if (is_mathml_dtd(public_id, system_id)) {
      *answer = {GetMathMLEntityDtd(), GetMathMLEntityDtdLength(), u"mathml.dtd"};
      return 1;
    }
    if (external_entity && is_known_empty_dtd(public_id)) {
      *answer = {"", 0, u""};
      return 1;
    }
    // Anything else (a file, a network address) is refused without being read.
    refused = true;
    return 0;
  }

  void Leaf(int type, const char16_t* name, std::u16string_view value) {
    CMlXMLNodeData* n = tree_->NewNode(type);
    if (name) n->name = tree_->Copy(xview(name));
    n->value = tree_->Copy(value);
    link_last(parent_, n);
  }

  CMlXMLTree* tree_;
  CMlXMLNodeData* parent_;
  std::u16string pending_;
  std::vector<const QvXmlAttribute*> order_;
};

// The parser's entry point: linked in, or from the module loaded at the
// first parse. Null, with the reason in `why`, when neither is there.
using ParseFn = int (*)(const QvXmlParseRequest*, const QvXmlEvents*);
ParseFn parser_entry(std::string* why) {
  static std::string error;
  static ParseFn entry = []() -> ParseFn {
    if (qv_xml_parse && qv_xml_module_version && qv_xml_module_version() == QV_XML_MODULE_VERSION)
      return qv_xml_parse;
    const std::string path = qv::program_module_path(QV_XML_MODULE_FILE);
    DynamicLibrary lib = DynamicLibrary::open(path.c_str());
    if (!lib.loaded()) {
      error = lib.open_error();
      return nullptr;
    }
    int (*version)(void) = nullptr;
    ParseFn parse = nullptr;
    lib.take(version, "qv_xml_module_version");
    lib.take(parse, "qv_xml_parse");
    if (!lib.complete() || version() != QV_XML_MODULE_VERSION) {
      error = path + (lib.complete() ? " is of another version" : " lacks " + lib.missing());
      lib.close();
      return nullptr;
    }
    return parse;
  }();
  if (!entry) *why = error;
  return entry;
}

constexpr const char* kCreatePlace = "CMlXMLDocument::CreateByXML";

// What a refusal of the pre-scan says, without its place in the text.
std::string RefusalReason(CMlXMLRefusal r, const CMlXMLLimits& limits) {
  switch (r) {
    case kMlXmlTooLarge:
      return "The XML text expands to more than " + std::to_string(limits.max_expanded_bytes) +
             " bytes, the most the program reads";
    case kMlXmlTooManyNodes:
      return "The XML text holds more than " + std::to_string(limits.max_nodes) +
             " elements, attributes and texts, the most the program reads";
    case kMlXmlTooDeep:
      return "The XML elements nest deeper than " + std::to_string(limits.max_depth) +
             " levels, the deepest the program reads";
    case kMlXmlTooManyAttributes:
      return "An XML element holds more than " + std::to_string(limits.max_attributes) +
             " attributes, the most the program reads";
    case kMlXmlUnsupportedEncoding: return "The XML text is in an encoding the program does not read";
    default: return "The text is not well-formed XML";
  }
}

// What the parser said when it gave up: its complaint, with its line and
// column, in the program's code page.
std::string ParserFailureReason(const TreeBuilder& b, int result, int lines_in_front) {
  if (!b.failed) {
    switch (result) {
      case kQvXmlNoPlatform: return "The XML parser could not be set up";
      case kQvXmlFatalError: return "The text is not well-formed XML";
      default: return "The XML parser failed on the text";
    }
  }
  std::string why = (result == kQvXmlFatalError ? "The text is not well-formed XML: " : "The XML parser failed: ") +
                    qv::utf8_to_narrow(qv::utf16_to_utf8(b.failure));
  const unsigned long in_front = static_cast<unsigned long>(std::max(lines_in_front, 0));
  if (b.failure_line > in_front)
    why += " (at line " + std::to_string(b.failure_line - in_front) + ", column " + std::to_string(b.failure_column) + ")";
  return why;
}

}  // namespace


CMlXMLTree* ParseOutsideXml(const std::string& text, const CMlXMLLimits& limits, CMlXMLRefusal* refusal,
                            std::size_t* refusal_offset) {
  // Nothing reaches the parser before the pre-scan has bounded what it
  // would build.
  CMlXMLPreScan scan = PreScanXML(text, limits);
  *refusal = scan.refusal;
  if (refusal_offset) *refusal_offset = scan.offset;
  if (scan.refusal != kMlXmlAccepted) {
    // A construct the parser would refuse as well is no XML; beyond a
    // limit the text is XML that is not read.
    const std::size_t front = scan.offset >= limits.bytes_in_front ? limits.bytes_in_front : 0;
    const std::string why = RefusalReason(scan.refusal, limits) + " (" +
                            XmlPlaceText(std::string_view(text).substr(front), scan.offset - front) + ")";
    if (scan.refusal == kMlXmlMalformed) SetErrorWithReason(kMlParseError, kCreatePlace, why);
    else SetRefusalWithReason(kMlParseError, kCreatePlace, why);
    return nullptr;
  }
  std::string why;
  const ParseFn parse = parser_entry(&why);
  if (!parse) {
    SetErrorWithReason(kMlParseError, kCreatePlace, "The XML parser could not be loaded: " + why);
    return nullptr;
  }
  CMlXMLTree* t = nullptr;
  int result = kQvXmlOtherFailure;
  bool refused = false;
  std::string failure = "The XML parser failed on the text";
  try {
    t = new CMlXMLTree();
    t->document = t->NewNode(kMlXmlDocumentNode);
    TreeBuilder builder(t);
    const QvXmlEvents events = builder.Events();
    // An external DTD that is served from memory but that no entity
    // reference needs is not read at all: the bundled entity DTD costs
    // milliseconds to parse, the text microseconds. Any other external DTD
    // is asked for, and so refused.
    const bool served = scan.doctype_system.empty() ? scan.doctype_public.empty()
                                                     : IsServedDtd(scan.doctype_public, scan.doctype_system);
    const QvXmlParseRequest request{text.data(), text.size(), scan.undeclared_entities || !served ? 1 : 0,
                                    static_cast<unsigned>(kXmlEntityExpansionLimit)};
    result = parse(&request, &events);
    refused = builder.refused;
    if (result == kQvXmlParsed && !refused) {
      builder.Flush();
      // An entity that neither the text nor the served entity DTD declares
      // reads as nothing: it is told, by its name, not dropped silently.
      const std::string_view dtd(GetMathMLEntityDtd(), GetMathMLEntityDtdLength());
      for (const std::string& name : scan.undeclared_names)
        if (!served || dtd.find("<!ENTITY " + name + " ") == std::string_view::npos)
          AddWarning("The Entity is not defined. Ignored.", "&" + name + ";");
      if (!builder.HasRoot()) {
        delete t;
        SetErrorWithReason(kMlParseError, kCreatePlace, "The XML text holds no element");
        return nullptr;
      }
      return t;
    }
    failure = ParserFailureReason(builder, result, limits.lines_in_front);
  } catch (...) {
    result = kQvXmlOtherFailure;
  }
  delete t;
  // An entity the text asks for outside itself is not fetched: the parse
  // ends there, whatever the parser said after it.
  if (refused && (result == kQvXmlParsed || result == kQvXmlFatalError))
    SetRefusalWithReason(kMlParseError, kCreatePlace,
                         "The XML text asks for a file or address outside itself, which the program does not read");
  else if (refused) SetRefusalWithReason(kMlParseError, kCreatePlace, failure);
  else SetErrorWithReason(kMlParseError, kCreatePlace, failure);
  return nullptr;
}

}  // namespace qv::mlxml

std::string XmlPlaceText(std::string_view text, std::size_t offset) {
  // A text of one byte a character up to there (no NUL, which UTF-16 and
  // UTF-32 texts hold) has its lines counted; the offset of a wider text is
  // one of its UTF-8 form.
  const std::string_view before = text.substr(0, std::min(offset, text.size()));
  if (offset > text.size() || before.find('\0') != std::string_view::npos)
    return "at byte " + std::to_string(offset) + " of the text in UTF-8";
  qv::CountWork(before.size());
  return "at line " + std::to_string(1 + std::count(before.begin(), before.end(), '\n')) + ", byte " +
         std::to_string(offset);
}
