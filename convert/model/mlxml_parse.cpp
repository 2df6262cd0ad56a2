// The parse of outside XML: the one place where bytes from a file, the
// clipboard or the network reach the XML parser. Everything here is a
// security boundary: no network or file access, no external entity or DTD
// except the bundled MathML entity DTD served from memory, an
// entity-expansion limit, no schema loading, and every failure reported as
// error 2, never thrown past the wrapper. The parser's DOM is copied into
// the wrapper's own tree and dropped.
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/validators/DTD/DTDElementDecl.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/model/mlxml.h"
#include "convert/model/mlxml_tree.h"
#include "platform/codepage.h"

using namespace xercesc_3_2;

namespace qv::mlxml {
namespace {

// Keeps the XML platform initialised for the whole process: parsers come and
// go without setting it up each time.
struct PlatformKeeper {
  bool ok = false;
  PlatformKeeper() {
    try {
      XMLPlatformUtils::Initialize();
      ok = true;
    } catch (...) {
    }
  }
};

bool init_platform() {
  static PlatformKeeper keeper;
  return keeper.ok;
}

std::u16string_view xview(const XMLCh* s) {
  return s ? std::u16string_view(reinterpret_cast<const char16_t*>(s)) : std::u16string_view();
}

// Names of the bundled entity DTD as documents refer to it.
bool is_mathml_dtd(const XMLCh* public_id, const XMLCh* system_id) {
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
bool is_known_empty_dtd(const XMLCh* public_id) {
  std::string pub = public_id ? qv::utf16_to_utf8(xview(public_id)) : "";
  return pub == "-//W3C//DTD SVG 1.0//EN" || pub == "-//W3C//DTD SVG 1.1//EN" ||
         pub == "-//W3C//DTD SVG 1.1 Basic//EN" || pub == "-//W3C//DTD SVG 1.1 Tiny//EN";
}

// Whether the resolver answers a DTD of these identifiers from memory.
bool IsServedDtd(const std::string& public_id, const std::string& system_id) {
  std::u16string pub = qv::utf8_to_utf16(public_id), sys = qv::utf8_to_utf16(system_id);
  const XMLCh* p = public_id.empty() ? nullptr : reinterpret_cast<const XMLCh*>(pub.c_str());
  const XMLCh* y = system_id.empty() ? nullptr : reinterpret_cast<const XMLCh*>(sys.c_str());
  return is_mathml_dtd(p, y) || is_known_empty_dtd(p);
}

class Resolver : public XMLEntityResolver {
 public:
  bool refused = false;
  InputSource* resolveEntity(XMLResourceIdentifier* id) override {
    static const XMLCh kEmpty[] = {0};
    if (is_mathml_dtd(id->getPublicId(), id->getSystemId())) {
      return new MemBufInputSource(reinterpret_cast<const XMLByte*>(GetMathMLEntityDtd()), GetMathMLEntityDtdLength(),
                                   u"mathml.dtd", false);
    }
    if (id->getResourceIdentifierType() == XMLResourceIdentifier::ExternalEntity && is_known_empty_dtd(id->getPublicId())) {
      return new MemBufInputSource(reinterpret_cast<const XMLByte*>(""), 0, kEmpty, false);
    }
    // Anything else (a file, a network address) is refused without being read.
    refused = true;
    return new MemBufInputSource(reinterpret_cast<const XMLByte*>(""), 0, kEmpty, false);
  }
};

class Errors : public ErrorHandler {
 public:
  bool fatal = false;
  void warning(const SAXParseException&) override {}
  void error(const SAXParseException&) override {}  // validity errors do not stop a read
  void fatalError(const SAXParseException&) override { fatal = true; }
  void resetErrors() override { fatal = false; }
};

// The parser's events build the tree directly: the parser's own DOM is never
// built (it would cost time and memory twice, once for the DOM and once for
// the copy). The document node and the DTD's nodes are still made by the
// parser, which needs them; the element content goes to the tree.
class TreeBuilder : public XercesDOMParser {
 public:
  TreeBuilder() : XercesDOMParser(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr) {
    setValidationScheme(XercesDOMParser::Val_Never);
    setDoNamespaces(true);
    setCreateEntityReferenceNodes(false);
    setDoSchema(false);
    setLoadSchema(false);
    setIncludeIgnorableWhitespace(true);
    setDisableDefaultEntityResolution(true);
  }

  // The tree the next parse builds.
  void Begin(CMlXMLTree* tree) {
    tree_ = tree;
    parent_ = tree->document;
    pending_.clear();
  }

  void startElement(const XMLElementDecl& decl, const unsigned int, const XMLCh* const prefix,
                    const RefVectorOf<XMLAttr>& attributes, const XMLSize_t count, const bool empty,
                    const bool) override {
    Flush();
    CMlXMLNodeData* n = tree_->NewNode(kMlXmlElementNode);
    std::u16string name;
    if (getDoNamespaces() && prefix && *prefix) name = std::u16string(xview(prefix)) + u':';
    name += getDoNamespaces() ? xview(decl.getBaseName()) : xview(decl.getFullName());
    n->name = tree_->Copy(name);
    // Attributes in the order of their names, as a DOM's attribute map
    // keeps them.
    order_.clear();
    for (XMLSize_t i = 0; i < count; ++i) order_.push_back(attributes.elementAt(i));
    std::stable_sort(order_.begin(), order_.end(), [](const XMLAttr* a, const XMLAttr* b) {
      return xview(a->getQName()) < xview(b->getQName());
    });
    for (const XMLAttr* a : order_)
      tree_->AddAttribute(n, tree_->Copy(xview(a->getQName())), tree_->Copy(xview(a->getValue())), a->getSpecified());
    link_last(parent_, n);
    if (!empty) parent_ = n;
  }

  void endElement(const XMLElementDecl&, const unsigned int, const bool, const XMLCh* const) override {
    Flush();
    if (parent_->parent) parent_ = parent_->parent;
  }

  void docCharacters(const XMLCh* const chars, const XMLSize_t length, const bool cdata) override {
    if (cdata) {
      Flush();
      Leaf(kMlXmlCDataNode, nullptr, std::u16string_view(reinterpret_cast<const char16_t*>(chars), length));
      return;
    }
    // Text arrives in pieces (around every entity reference): it is kept
    // until the next node, then made one text node, as a DOM merges it.
    if (pending_.empty() && parent_->last && parent_->last->type == kMlXmlTextNode) {
      pending_.assign(parent_->last->value.to_u16());
      unlink(parent_->last);
    }
    pending_.append(reinterpret_cast<const char16_t*>(chars), length);
  }

  void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length, const bool cdata) override {
    docCharacters(chars, length, cdata);
  }

  void docComment(const XMLCh* const comment) override {
    Flush();
    Leaf(kMlXmlCommentNode, nullptr, xview(comment));
  }

  void docPI(const XMLCh* const target, const XMLCh* const data) override {
    Flush();
    Leaf(kMlXmlProcessingInstructionNode, target, xview(data));
  }

  void startEntityReference(const XMLEntityDecl&) override {}
  void endEntityReference(const XMLEntityDecl&) override {}

  void doctypeDecl(const DTDElementDecl& decl, const XMLCh* const public_id, const XMLCh* const system_id,
                   const bool internal, const bool external) override {
    XercesDOMParser::doctypeDecl(decl, public_id, system_id, internal, external);
    Flush();
    CMlXMLNodeData* n = tree_->NewNode(kMlXmlDocumentTypeNode);
    n->name = tree_->Copy(xview(decl.getFullName()));
    link_last(parent_, n);
  }

  void endDocument() override {
    Flush();
    XercesDOMParser::endDocument();
  }

  bool HasRoot() const {
    for (const CMlXMLNodeData* c = tree_->document->first; c; c = c->next)
      if (c->type == kMlXmlElementNode) return true;
    return false;
  }

 private:
  void Leaf(int type, const XMLCh* name, std::u16string_view value) {
    CMlXMLNodeData* n = tree_->NewNode(type);
    if (name) n->name = tree_->Copy(xview(name));
    n->value = tree_->Copy(value);
    link_last(parent_, n);
  }

  void Flush() {
    if (pending_.empty()) return;
    Leaf(kMlXmlTextNode, nullptr, pending_);
    pending_.clear();
  }

  CMlXMLTree* tree_ = nullptr;
  CMlXMLNodeData* parent_ = nullptr;
  std::u16string pending_;
  std::vector<const XMLAttr*> order_;
};

const char* RefusalText(CMlXMLRefusal r) {
  switch (r) {
    case kMlXmlTooLarge: return "Text Too Large";
    case kMlXmlTooManyNodes: return "Too Many Nodes";
    case kMlXmlTooDeep: return "Nesting Too Deep";
    case kMlXmlTooManyAttributes: return "Too Many Attributes";
    case kMlXmlUnsupportedEncoding: return "Unsupported Encoding";
    default: return "Parse Error";
  }
}

}  // namespace

CMlXMLTree* ParseOutsideXml(const std::string& text, const CMlXMLLimits& limits, CMlXMLRefusal* refusal) {
  // Nothing reaches the parser before the pre-scan has bounded what it
  // would build.
  CMlXMLPreScan scan = PreScanXML(text, limits);
  *refusal = scan.refusal;
  if (scan.refusal != kMlXmlAccepted) {
    SetError(kMlParseError, std::string("CMlXMLDocument::CreateByXML ") + RefusalText(scan.refusal) + " at byte " +
                    std::to_string(scan.offset));
    return nullptr;
  }
  if (!init_platform()) {
    SetError(kMlParseError, "CMlXMLDocument::CreateByXML XML Exception");
    return nullptr;
  }
  Resolver resolver;
  Errors errors;
  SecurityManager security;
  security.setEntityExpansionLimit(kXmlEntityExpansionLimit);
  CMlXMLTree* t = nullptr;
  try {
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), u"memory_buffer", false);
    t = new CMlXMLTree();
    t->document = t->NewNode(kMlXmlDocumentNode);
    // One parser per thread, set up once: making a parser costs as much as
    // parsing a small equation. Every parse sets its own handlers, and the
    // parser's documents are dropped after it.
    thread_local TreeBuilder parser;
    struct Reset {
      TreeBuilder& p;
      ~Reset() {
        p.setXMLEntityResolver(nullptr);
        p.setSecurityManager(nullptr);
        p.setErrorHandler(nullptr);
        p.resetDocumentPool();
      }
    } reset{parser};
    parser.Begin(t);
    // An external DTD that is served from memory but that no entity
    // reference needs is not read at all: the bundled entity DTD costs
    // milliseconds to parse, the text microseconds. Any other external DTD
    // is asked for, and so refused.
    const bool served = scan.doctype_system.empty() ? scan.doctype_public.empty()
                                                     : IsServedDtd(scan.doctype_public, scan.doctype_system);
    parser.setLoadExternalDTD(scan.undeclared_entities || !served);
    parser.setXMLEntityResolver(&resolver);
    parser.setSecurityManager(&security);
    parser.setErrorHandler(&errors);
    parser.parse(source);
    if (errors.fatal || resolver.refused) {
      delete t;
      SetError(kMlParseError, resolver.refused ? "CMlXMLDocument::CreateByXML External Entity" : "CMlXMLDocument::CreateByXML Parse Error");
      return nullptr;
    }
    if (!parser.HasRoot()) {
      delete t;
      SetError(kMlParseError, "CMlXMLDocument::CreateByXML DOM Element Error or Could not get DTD from the path.");
      return nullptr;
    }
  } catch (const XMLException&) {
    delete t;
    SetError(kMlParseError, "CMlXMLDocument::CreateByXML XML Exception");
    return nullptr;
  } catch (const DOMException&) {
    delete t;
    SetError(kMlParseError, "CMlXMLDocument::CreateByXML DOM Exception");
    return nullptr;
  } catch (...) {
    delete t;
    SetError(kMlParseError, "CMlXMLDocument::CreateByXML Parse Error");
    return nullptr;
  }
  return t;
}

}  // namespace qv::mlxml
