// The parse of outside XML: the one place where bytes from a file, the
// clipboard or the network reach the XML parser. Everything here is a
// security boundary: no network or file access, no external entity or DTD
// except the bundled MathML entity DTD served from memory, an
// entity-expansion limit, no schema loading, and every failure reported as
// error 2, never thrown past the wrapper. The parser's DOM is copied into
// the wrapper's own tree and dropped.
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>

#include <string>
#include <string_view>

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

// One parsed node as a tree node (children apart); null for kinds a
// document's content never holds.
CMlXMLNodeData* from_parsed(CMlXMLTree* t, const DOMNode* x) {
  int type = x->getNodeType();
  switch (type) {
    case DOMNode::ELEMENT_NODE: {
      CMlXMLNodeData* n = t->NewNode(kMlXmlElementNode);
      n->name = t->Copy(xview(x->getNodeName()));
      if (const DOMNamedNodeMap* attrs = x->getAttributes()) {
        for (XMLSize_t i = 0; i < attrs->getLength(); ++i) {
          const DOMNode* a = attrs->item(i);
          t->AddAttribute(n, t->Copy(xview(a->getNodeName())), t->Copy(xview(a->getNodeValue())),
                          static_cast<const DOMAttr*>(a)->getSpecified());
        }
      }
      return n;
    }
    case DOMNode::TEXT_NODE:
    case DOMNode::CDATA_SECTION_NODE:
    case DOMNode::COMMENT_NODE:
    case DOMNode::PROCESSING_INSTRUCTION_NODE:
    case DOMNode::ENTITY_REFERENCE_NODE:
    case DOMNode::DOCUMENT_TYPE_NODE: {
      CMlXMLNodeData* n = t->NewNode(type);
      if (type == DOMNode::PROCESSING_INSTRUCTION_NODE || type == DOMNode::ENTITY_REFERENCE_NODE ||
          type == DOMNode::DOCUMENT_TYPE_NODE)
        n->name = t->Copy(xview(x->getNodeName()));
      if (type != DOMNode::ENTITY_REFERENCE_NODE && type != DOMNode::DOCUMENT_TYPE_NODE)
        n->value = t->Copy(xview(x->getNodeValue()));
      return n;
    }
    default: return nullptr;
  }
}

// Copies the parsed document into `t` (without recursion).
void copy_parsed(CMlXMLTree* t, const DOMDocument* xdoc) {
  t->document = t->NewNode(kMlXmlDocumentNode);
  const DOMNode* x = xdoc->getFirstChild();
  CMlXMLNodeData* parent = t->document;
  while (x) {
    CMlXMLNodeData* n = from_parsed(t, x);
    if (n) link_last(parent, n);
    if (n && x->getFirstChild() && x->getNodeType() != DOMNode::ENTITY_REFERENCE_NODE &&
        x->getNodeType() != DOMNode::DOCUMENT_TYPE_NODE) {
      x = x->getFirstChild();
      parent = n;
      continue;
    }
    while (x && !x->getNextSibling()) {
      x = x->getParentNode();
      if (x == xdoc) x = nullptr;
      else parent = parent->parent;
    }
    if (x) x = x->getNextSibling();
  }
}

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
    XercesDOMParser parser(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr);
    parser.setValidationScheme(XercesDOMParser::Val_Never);
    parser.setDoNamespaces(true);
    parser.setCreateEntityReferenceNodes(false);
    parser.setDoSchema(false);
    parser.setLoadSchema(false);
    parser.setIncludeIgnorableWhitespace(true);
    // An external DTD that is served from memory but that no entity
    // reference needs is not read at all: the bundled entity DTD costs
    // milliseconds to parse, the text microseconds. Any other external DTD
    // is asked for, and so refused.
    const bool served = scan.doctype_system.empty() ? scan.doctype_public.empty()
                                                     : IsServedDtd(scan.doctype_public, scan.doctype_system);
    parser.setLoadExternalDTD(scan.undeclared_entities || !served);
    parser.setXMLEntityResolver(&resolver);
    parser.setDisableDefaultEntityResolution(true);
    parser.setSecurityManager(&security);
    parser.setErrorHandler(&errors);
    parser.parse(source);
    if (errors.fatal || resolver.refused) {
      SetError(kMlParseError, resolver.refused ? "CMlXMLDocument::CreateByXML External Entity" : "CMlXMLDocument::CreateByXML Parse Error");
      return nullptr;
    }
    const DOMDocument* xdoc = parser.getDocument();
    if (!xdoc || !xdoc->getDocumentElement()) {
      SetError(kMlParseError, "CMlXMLDocument::CreateByXML DOM Element Error or Could not get DTD from the path.");
      return nullptr;
    }
    // The parser's DOM lives as long as the parser: the tree takes a copy.
    t = new CMlXMLTree();
    copy_parsed(t, xdoc);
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
