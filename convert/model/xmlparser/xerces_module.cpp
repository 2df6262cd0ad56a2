// The XML parser module: drives Xerces-C over one text in memory and hands
// what it reads to the wrapper as events (see convert/model/mlxml_module.h).
// Nothing here decides what is read: the wrapper answers every external
// entity, and no network or file access happens here.
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/validators/DTD/DTDElementDecl.hpp>

#include <string>
#include <vector>

#include "convert/model/mlxml_module.h"

using namespace xercesc_3_2;

#define QV_MODULE_EXPORT __attribute__((visibility("default")))

namespace {

const char16_t* u16(const XMLCh* s) { return reinterpret_cast<const char16_t*>(s); }

std::size_t length_of(const XMLCh* s) { return s ? XMLString::stringLen(s) : 0; }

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

class Resolver : public XMLEntityResolver {
 public:
  const QvXmlEvents* events = nullptr;
  InputSource* resolveEntity(XMLResourceIdentifier* id) override {
    static const XMLCh kEmpty[] = {0};
    QvXmlEntityAnswer answer{"", 0, u""};
    const int external = id->getResourceIdentifierType() == XMLResourceIdentifier::ExternalEntity;
    if (!events->resolve_entity(events->context, u16(id->getPublicId()), u16(id->getSystemId()), external, &answer))
      return new MemBufInputSource(reinterpret_cast<const XMLByte*>(""), 0, kEmpty, false);
    return new MemBufInputSource(reinterpret_cast<const XMLByte*>(answer.bytes), answer.length,
                                 reinterpret_cast<const XMLCh*>(answer.system_id), false);
  }
};

class Errors : public ErrorHandler {
 public:
  const QvXmlEvents* events = nullptr;
  bool fatal = false;
  void warning(const SAXParseException&) override {}
  void error(const SAXParseException&) override {}  // validity errors do not stop a read
  // The first one is what the user is told.
  void fatalError(const SAXParseException& e) override {
    if (!fatal && events->fatal_error) {
      static const XMLCh kNone[] = {0};
      events->fatal_error(events->context, u16(e.getMessage() ? e.getMessage() : kNone),
                          static_cast<unsigned long>(e.getLineNumber()), static_cast<unsigned long>(e.getColumnNumber()));
    }
    fatal = true;
  }
  void resetErrors() override { fatal = false; }
};

// The parser's events go to the wrapper directly: the parser's own DOM is
// never built (it would cost time and memory twice, once for the DOM and
// once for the wrapper's tree). The document node and the DTD's nodes are
// still made by the parser, which needs them.
class EventParser : public XercesDOMParser {
 public:
  EventParser() : XercesDOMParser(nullptr, XMLPlatformUtils::fgMemoryManager, nullptr) {
    setValidationScheme(XercesDOMParser::Val_Never);
    setDoNamespaces(true);
    setCreateEntityReferenceNodes(false);
    setDoSchema(false);
    setLoadSchema(false);
    setIncludeIgnorableWhitespace(true);
    setDisableDefaultEntityResolution(true);
  }

  const QvXmlEvents* events = nullptr;

  void startElement(const XMLElementDecl& decl, const unsigned int, const XMLCh* const prefix,
                    const RefVectorOf<XMLAttr>& attributes, const XMLSize_t count, const bool empty,
                    const bool) override {
    name_.clear();
    if (getDoNamespaces() && prefix && *prefix) name_.append(u16(prefix)).push_back(u':');
    name_.append(u16(getDoNamespaces() ? decl.getBaseName() : decl.getFullName()));
    attributes_.clear();
    for (XMLSize_t i = 0; i < count; ++i) {
      const XMLAttr* a = attributes.elementAt(i);
      attributes_.push_back({u16(a->getQName()), length_of(a->getQName()), u16(a->getValue()),
                             length_of(a->getValue()), a->getSpecified() ? 1 : 0});
    }
    events->start_element(events->context, name_.data(), name_.size(), attributes_.data(), attributes_.size(),
                          empty ? 1 : 0);
  }

  void endElement(const XMLElementDecl&, const unsigned int, const bool, const XMLCh* const) override {
    events->end_element(events->context);
  }

  void docCharacters(const XMLCh* const chars, const XMLSize_t length, const bool cdata) override {
    events->characters(events->context, u16(chars), length, cdata ? 1 : 0);
  }

  void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length, const bool cdata) override {
    docCharacters(chars, length, cdata);
  }

  void docComment(const XMLCh* const comment) override { events->comment(events->context, u16(comment)); }

  void docPI(const XMLCh* const target, const XMLCh* const data) override {
    events->processing_instruction(events->context, u16(target), u16(data));
  }

  void startEntityReference(const XMLEntityDecl&) override {}
  void endEntityReference(const XMLEntityDecl&) override {}

  void doctypeDecl(const DTDElementDecl& decl, const XMLCh* const public_id, const XMLCh* const system_id,
                   const bool internal, const bool external) override {
    XercesDOMParser::doctypeDecl(decl, public_id, system_id, internal, external);
    events->document_type(events->context, u16(decl.getFullName()));
  }

 private:
  std::u16string name_;
  std::vector<QvXmlAttribute> attributes_;
};

}  // namespace

extern "C" QV_MODULE_EXPORT int qv_xml_module_version(void) { return QV_XML_MODULE_VERSION; }

extern "C" QV_MODULE_EXPORT int qv_xml_parse(const QvXmlParseRequest* request, const QvXmlEvents* events) {
  if (!init_platform()) return kQvXmlNoPlatform;
  try {
    Resolver resolver;
    resolver.events = events;
    Errors errors;
    errors.events = events;
    SecurityManager security;
    security.setEntityExpansionLimit(request->entity_expansion_limit);
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(request->text), request->length, u"memory_buffer",
                             false);
    // One parser per thread, set up once: making a parser costs as much as
    // parsing a small equation. Every parse sets its own handlers, and the
    // parser's documents are dropped after it.
    thread_local EventParser parser;
    struct Reset {
      EventParser& p;
      ~Reset() {
        p.setXMLEntityResolver(nullptr);
        p.setSecurityManager(nullptr);
        p.setErrorHandler(nullptr);
        p.resetDocumentPool();
        p.events = nullptr;
      }
    } reset{parser};
    parser.events = events;
    parser.setLoadExternalDTD(request->load_external_dtd != 0);
    parser.setXMLEntityResolver(&resolver);
    parser.setSecurityManager(&security);
    parser.setErrorHandler(&errors);
    parser.parse(source);
    return errors.fatal ? kQvXmlFatalError : kQvXmlParsed;
  } catch (const XMLException& e) {
    if (events->fatal_error && e.getMessage()) events->fatal_error(events->context, u16(e.getMessage()), 0, 0);
    return kQvXmlXmlException;
  } catch (const DOMException&) {
    return kQvXmlDomException;
  } catch (...) {
    return kQvXmlOtherFailure;
  }
}
