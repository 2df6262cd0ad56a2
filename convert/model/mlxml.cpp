#include "convert/model/mlxml.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "convert/model/mlerror.h"
#include "platform/codepage.h"

using namespace xercesc_3_2;

namespace {

std::string g_name_prefix;

// Keeps the XML platform initialised for the whole process, so that creating
// and dropping documents one after another does not set it up every time.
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
  if (!keeper.ok) return false;
  try {
    XMLPlatformUtils::Initialize();
    return true;
  } catch (...) {
    return false;
  }
}

const XMLCh* xc(const std::u16string& s) { return reinterpret_cast<const XMLCh*>(s.c_str()); }

bool xml_char_ok(char16_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  return c != 0xFFFE && c != 0xFFFF;
}

// Narrow text -> UTF-16 for the DOM. Characters XML 1.0 cannot hold become
// U+FFFD, so that no document we build serialises to ill-formed XML.
std::u16string to_dom(const std::string& narrow) {
  std::u16string w = qv::narrow_to_utf16(narrow);
  for (char16_t& c : w)
    if (!xml_char_ok(c)) c = 0xFFFD;
  return w;
}

// DOM text -> narrow; text that starts with U+2062 (invisible times) reads as "".
std::string from_dom(const XMLCh* s) {
  if (!s || s[0] == 0x2062) return "";
  return qv::utf16_to_narrow(std::u16string_view(reinterpret_cast<const char16_t*>(s)));
}

// Names of the bundled entity DTD as documents refer to it.
bool is_mathml_dtd(const XMLCh* public_id, const XMLCh* system_id) {
  std::string pub = public_id ? qv::utf16_to_utf8(reinterpret_cast<const char16_t*>(public_id)) : "";
  if (pub == "-//W3C//DTD MathML 2.0//EN" || pub == "-//W3C//DTD XHTML 1.1 plus MathML 2.0//EN" ||
      pub == "-//W3C//DTD XHTML 1.1 plus MathML 2.0 plus SVG 1.1//EN")
    return true;
  std::string sys = system_id ? qv::utf16_to_utf8(reinterpret_cast<const char16_t*>(system_id)) : "";
  size_t slash = sys.find_last_of("/\\");
  std::string base = slash == std::string::npos ? sys : sys.substr(slash + 1);
  for (char& c : base)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return base == "mathml.dtd" || base == "mathml2.dtd" || base == "xhtml-math11-f.dtd";
}

// Document types whose DTDs declare nothing the program's readers need: they
// are answered with an empty DTD instead of being fetched.
bool is_known_empty_dtd(const XMLCh* public_id) {
  std::string pub = public_id ? qv::utf16_to_utf8(reinterpret_cast<const char16_t*>(public_id)) : "";
  return pub == "-//W3C//DTD SVG 1.0//EN" || pub == "-//W3C//DTD SVG 1.1//EN" ||
         pub == "-//W3C//DTD SVG 1.1 Basic//EN" || pub == "-//W3C//DTD SVG 1.1 Tiny//EN";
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

}  // namespace

// ---- CMlXMLNode ----

int CMlXMLNode::GetNodeType() const {
  if (!node_) return 0;
  int t = node_->getNodeType();
  return t >= 1 && t <= 12 ? t : 0;
}

std::string CMlXMLNode::GetNodeName() const {
  if (!node_) return "";
  std::string name = from_dom(node_->getNodeName());
  if (!g_name_prefix.empty() && name.size() >= g_name_prefix.size() && name.compare(0, g_name_prefix.size(), g_name_prefix) == 0)
    return name.substr(g_name_prefix.size());
  return name;
}

std::string CMlXMLNode::GetNodeValue() const { return node_ ? from_dom(node_->getNodeValue()) : ""; }

bool CMlXMLNode::HasNonAsciiValue() const {
  const XMLCh* v = node_ ? node_->getNodeValue() : nullptr;
  if (!v) return false;
  for (; *v; ++v)
    if (*v >= 127) return true;
  return false;
}

bool CMlXMLNode::GetNextValueChar(bool* non_ascii, unsigned short* unit, std::string* text, int* position) const {
  const XMLCh* v = node_ ? node_->getNodeValue() : nullptr;
  if (!v || *position < 0) return true;
  XMLSize_t len = XMLString::stringLen(v);
  XMLSize_t i = static_cast<XMLSize_t>(*position);
  while (i < len && v[i] <= 32) ++i;
  if (i >= len) return true;
  *unit = v[i];
  *non_ascii = v[i] > 126;
  XMLCh one[2] = {v[i], 0};
  *text = from_dom(one);
  *position = static_cast<int>(i + 1);
  return false;
}

bool CMlXMLNode::HasAttribute(const std::string& name) const {
  if (!node_ || !node_->getAttributes()) return false;
  return node_->getAttributes()->getNamedItem(xc(to_dom(name))) != nullptr;
}

std::string CMlXMLNode::GetAttribute(const std::string& name) const {
  if (!node_ || !node_->getAttributes()) return "";
  DOMNode* a = node_->getAttributes()->getNamedItem(xc(to_dom(name)));
  return a ? from_dom(a->getNodeValue()) : "";
}

unsigned short CMlXMLNode::GetAttributeChar(const std::string& name) const {
  if (!node_ || !node_->getAttributes()) return 0;
  DOMNode* a = node_->getAttributes()->getNamedItem(xc(to_dom(name)));
  const XMLCh* v = a ? a->getNodeValue() : nullptr;
  return v ? v[0] : 0;
}

CMlXMLNode CMlXMLNode::AppendChild(const CMlXMLNode& child) {
  if (!node_ || !child.node_) return CMlXMLNode();
  return CMlXMLNode(node_->appendChild(child.node_));
}

CMlXMLNode CMlXMLNode::InsertFirstChild(const CMlXMLNode& child) {
  if (!node_ || !child.node_) return CMlXMLNode();
  return CMlXMLNode(node_->insertBefore(child.node_, node_->getFirstChild()));
}

CMlXMLNode CMlXMLNode::GetParentNode() const { return CMlXMLNode(node_ ? node_->getParentNode() : nullptr); }
CMlXMLNode CMlXMLNode::GetPreviousSibling() const { return CMlXMLNode(node_ ? node_->getPreviousSibling() : nullptr); }
CMlXMLNodeList CMlXMLNode::GetChildNodes() const { return CMlXMLNodeList(node_ ? node_->getChildNodes() : nullptr); }

void CMlXMLNode::SetNamePrefix(const std::string& prefix) { g_name_prefix = prefix; }
const std::string& CMlXMLNode::GetNamePrefix() { return g_name_prefix; }

namespace {
// Attributes are written in the order they were set; the DOM's own map keeps
// them sorted by name, so each new attribute is numbered.
const XMLCh kAttributeOrderKey[] = u"qv-attribute-order";
uintptr_t g_attribute_counter = 0;
}  // namespace

void CMlXMLElement::SetAttribute(const std::string& name, const std::string& value) {
  if (!node_ || node_->getNodeType() != DOMNode::ELEMENT_NODE) return;
  DOMElement* e = static_cast<DOMElement*>(node_);
  std::u16string n = to_dom(name);
  e->setAttribute(xc(n), xc(to_dom(value)));
  // Only an element with two or more attributes needs numbering; the first
  // attribute, set alone before, is numbered when the second arrives.
  DOMNamedNodeMap* attrs = e->getAttributes();
  if (!attrs || attrs->getLength() < 2) return;
  DOMAttr* added = e->getAttributeNode(xc(n));
  for (XMLSize_t i = 0; i < attrs->getLength(); ++i) {
    DOMNode* a = attrs->item(i);
    if (a != added && !a->getUserData(kAttributeOrderKey))
      a->setUserData(kAttributeOrderKey, reinterpret_cast<void*>(++g_attribute_counter), nullptr);
  }
  if (added && !added->getUserData(kAttributeOrderKey))
    added->setUserData(kAttributeOrderKey, reinterpret_cast<void*>(++g_attribute_counter), nullptr);
}

int CMlXMLNodeList::GetLength() const { return list_ ? static_cast<int>(list_->getLength()) : 0; }

CMlXMLNode CMlXMLNodeList::Item(int index) const {
  if (!list_ || index < 0) return CMlXMLNode();
  return CMlXMLNode(list_->item(static_cast<XMLSize_t>(index)));
}

// ---- CMlXMLDocument ----

CMlXMLDocument::CMlXMLDocument() {
  if (!init_platform()) SetError(2, "CMlXMLDocument::CMlXMLDocument");
}

CMlXMLDocument::~CMlXMLDocument() {
  if (doc_) doc_->release();
  try {
    XMLPlatformUtils::Terminate();
  } catch (...) {
  }
}

bool CMlXMLDocument::CreateByRoot(const std::string& root_name, const std::string& namespace_uri) {
  try {
    DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(u"LS");
    if (!impl) return true;
    if (doc_) {
      doc_->release();
      doc_ = nullptr;
    }
    std::u16string ns = to_dom(namespace_uri);
    doc_ = impl->createDocument(namespace_uri.empty() ? nullptr : xc(ns), xc(to_dom(root_name)), nullptr,
                                XMLPlatformUtils::fgMemoryManager);
    return true;
  } catch (...) {
    SetError(2, "CMlXMLDocument::CreateByRoot");
    return false;
  }
}

bool CMlXMLDocument::CreateByXML(const std::string& text) {
  if (doc_) {
    doc_->release();
    doc_ = nullptr;
  }
  Resolver resolver;
  Errors errors;
  SecurityManager security;
  security.setEntityExpansionLimit(kXmlEntityExpansionLimit);
  try {
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), u"memory_buffer", false);
    XercesDOMParser parser(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr);
    parser.setValidationScheme(XercesDOMParser::Val_Never);
    parser.setDoNamespaces(true);
    parser.setCreateEntityReferenceNodes(false);
    parser.setDoSchema(false);
    parser.setLoadSchema(false);
    parser.setIncludeIgnorableWhitespace(true);
    parser.setLoadExternalDTD(true);
    parser.setXMLEntityResolver(&resolver);
    parser.setDisableDefaultEntityResolution(true);
    parser.setSecurityManager(&security);
    parser.setErrorHandler(&errors);
    parser.parse(source);
    if (errors.fatal || resolver.refused) {
      SetError(2, resolver.refused ? "CMlXMLDocument::CreateByXML External Entity" : "CMlXMLDocument::CreateByXML Parse Error");
      return false;
    }
    doc_ = parser.adoptDocument();
  } catch (const XMLException&) {
    SetError(2, "CMlXMLDocument::CreateByXML XML Exception");
    return false;
  } catch (const DOMException&) {
    SetError(2, "CMlXMLDocument::CreateByXML DOM Exception");
    return false;
  } catch (...) {
    SetError(2, "CMlXMLDocument::CreateByXML Parse Error");
    return false;
  }
  if (!doc_ || !doc_->getDocumentElement()) {
    SetError(2, "CMlXMLDocument::CreateByXML DOM Element Error or Could not get DTD from the path.");
    return false;
  }
  return true;
}

CMlXMLElement CMlXMLDocument::GetRootElement() {
  DOMElement* e = doc_ ? doc_->getDocumentElement() : nullptr;
  if (!e) SetError(2, "CMlXMLDocument::GetRootElement");
  return CMlXMLElement(e);
}

CMlXMLElement CMlXMLDocument::CreateElement(const std::string& name) {
  if (!doc_) return CMlXMLElement();
  return CMlXMLElement(doc_->createElement(xc(to_dom(prefix_ + name))));
}

CMlXMLText CMlXMLDocument::CreateTextNode(const std::string& text) {
  if (!doc_) return CMlXMLText();
  return CMlXMLText(doc_->createTextNode(xc(to_dom(text))));
}

CMlXMLComment CMlXMLDocument::CreateComment(const std::string& text) {
  if (!doc_) return CMlXMLComment();
  // "--" may not stand in a comment, nor "-" at its end.
  std::u16string w = to_dom(text), safe;
  for (char16_t c : w) {
    if (c == u'-' && !safe.empty() && safe.back() == u'-') safe += u' ';
    safe += c;
  }
  if (!safe.empty() && safe.back() == u'-') safe += u' ';
  return CMlXMLComment(doc_->createComment(xc(safe)));
}

CMlXMLEntityReference CMlXMLDocument::CreateEntityReference(const std::string& name) {
  if (!doc_) return CMlXMLEntityReference();
  return CMlXMLEntityReference(doc_->createEntityReference(xc(to_dom(name))));
}

CMlXMLNode CMlXMLDocument::ImportNode(const CMlXMLNode& node, bool deep) {
  if (!doc_ || node.IsNull()) return CMlXMLNode();
  return CMlXMLNode(doc_->importNode(node.GetDomNode(), deep));
}

namespace {

// Writes one node the way an XML serialiser does: names as they are, text and
// attribute values escaped, empty elements closed with "/>". Pretty printing
// puts each element that holds elements on lines of its own, indented by two
// blanks per level; an element holding only text stays on one line.
class Writer {
 public:
  explicit Writer(bool pretty) : pretty_(pretty) {}
  std::u16string out;

  void Node(const DOMNode* n, int depth) {
    switch (n->getNodeType()) {
      case DOMNode::ELEMENT_NODE: Element(n, depth); break;
      case DOMNode::TEXT_NODE: Escaped(n->getNodeValue(), false); break;
      case DOMNode::CDATA_SECTION_NODE:
        out += u"<![CDATA[";
        Append(n->getNodeValue());
        out += u"]]>";
        break;
      case DOMNode::COMMENT_NODE:
        Indent(depth);
        out += u"<!--";
        Append(n->getNodeValue());
        out += u"-->";
        break;
      case DOMNode::ENTITY_REFERENCE_NODE:
        out += u'&';
        Append(n->getNodeName());
        out += u';';
        break;
      case DOMNode::PROCESSING_INSTRUCTION_NODE:
        out += u"<?";
        Append(n->getNodeName());
        out += u' ';
        Append(n->getNodeValue());
        out += u"?>";
        break;
      default: break;
    }
  }

 private:
  bool pretty_;

  void Append(const XMLCh* s) {
    if (s) out += reinterpret_cast<const char16_t*>(s);
  }
  void Escaped(const XMLCh* s, bool attribute) {
    if (!s) return;
    for (; *s; ++s) {
      char16_t c = *s;
      if (c == u'&') out += u"&amp;";
      else if (c == u'<') out += u"&lt;";
      else if (c == u'>' && !attribute) out += u"&gt;";
      else if (c == u'"' && attribute) out += u"&quot;";
      else out += c;
    }
  }
  void Indent(int depth) {
    if (!pretty_) return;
    if (!out.empty()) out += u'\n';
    out.append(static_cast<size_t>(depth) * 2, u' ');
  }
  static bool HasElementChild(const DOMNode* n) {
    for (const DOMNode* c = n->getFirstChild(); c; c = c->getNextSibling())
      if (c->getNodeType() == DOMNode::ELEMENT_NODE || c->getNodeType() == DOMNode::COMMENT_NODE) return true;
    return false;
  }
  void Element(const DOMNode* n, int depth) {
    Indent(depth);
    out += u'<';
    Append(n->getNodeName());
    if (const DOMNamedNodeMap* attrs = n->getAttributes()) {
      std::vector<const DOMNode*> ordered;
      for (XMLSize_t i = 0; i < attrs->getLength(); ++i) ordered.push_back(attrs->item(i));
      if (ordered.size() >= 2)
        std::stable_sort(ordered.begin(), ordered.end(), [](const DOMNode* x, const DOMNode* y) {
          return reinterpret_cast<uintptr_t>(x->getUserData(kAttributeOrderKey)) <
                 reinterpret_cast<uintptr_t>(y->getUserData(kAttributeOrderKey));
        });
      for (const DOMNode* a : ordered) {
        out += u' ';
        Append(a->getNodeName());
        out += u"=\"";
        Escaped(a->getNodeValue(), true);
        out += u'"';
      }
    }
    const DOMNode* child = n->getFirstChild();
    if (!child) {
      out += u"/>";
      return;
    }
    out += u'>';
    bool block = pretty_ && HasElementChild(n);
    for (; child; child = child->getNextSibling()) {
      if (block && child->getNodeType() != DOMNode::ELEMENT_NODE && child->getNodeType() != DOMNode::COMMENT_NODE)
        Indent(depth + 1);
      Node(child, depth + 1);
    }
    if (block) Indent(depth);
    out += u"</";
    Append(n->getNodeName());
    out += u'>';
  }
};

}  // namespace

std::string CMlXMLDocument::GetXML(bool pretty, bool* ok) {
  if (ok) *ok = true;
  if (!doc_ || !doc_->getDocumentElement()) {
    SetError(2, "CMlXMLDocument::GetXML");
    if (ok) *ok = false;
    return "";
  }
  Writer w(pretty);
  try {
    w.Node(doc_->getDocumentElement(), 0);
  } catch (...) {
    SetError(2, "CMlXMLDocument::GetXML");
    if (ok) *ok = false;
    return "";
  }
  if (!w.out.empty() && w.out[0] == 0x2062) return "";
  return qv::utf16_to_narrow(w.out);
}
