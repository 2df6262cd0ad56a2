// The line between the XML wrapper and the XML parser module.
//
// The parser and everything it links (its network accessor and that one's
// TLS stack) is a module of its own, loaded at the first parse of outside
// XML: the program's start, and every run that reads no XML, goes without
// it. The module only drives the parser: it reports what it reads as events
// and asks the wrapper about every external entity; the limits, the choice
// of what is served and the tree stay with the wrapper (mlxml_parse.cpp).
//
// A plain C interface, so that the module and the program need not agree on
// anything but these declarations, and a version that changes with them.
#pragma once

#include <cstddef>

extern "C" {

// Raised with every change to the declarations below.
#define QV_XML_MODULE_VERSION 2

// The module's file, in the program's module folder.
#define QV_XML_MODULE_FILE "quillvane-xml.so"

// Texts are UTF-16 units with their length (not terminated unless said).
struct QvXmlAttribute {
  const char16_t* qname;
  std::size_t qname_length;
  const char16_t* value;
  std::size_t value_length;
  int specified;  // 0 for a value the parser took from a DTD default
};

// What an external entity is answered with.
struct QvXmlEntityAnswer {
  const char* bytes;         // the entity's text (may be empty, never null)
  std::size_t length;
  const char16_t* system_id; // terminated; the answer's own name
};

struct QvXmlEvents {
  void* context;
  // `name` is the qualified name (prefix:local) of the element.
  void (*start_element)(void* context, const char16_t* name, std::size_t name_length,
                        const QvXmlAttribute* attributes, std::size_t count, int empty);
  void (*end_element)(void* context);
  // Text arrives in pieces; `cdata` marks a CDATA section, which comes whole.
  void (*characters)(void* context, const char16_t* text, std::size_t length, int cdata);
  void (*comment)(void* context, const char16_t* text);                           // terminated
  void (*processing_instruction)(void* context, const char16_t* target, const char16_t* data);  // terminated
  void (*document_type)(void* context, const char16_t* name);                     // terminated
  // An external entity or DTD the text refers to (identifiers terminated,
  // null when absent; `external_entity` is 1 when the parser asks for it as
  // an external entity, the external DTD included, 0 for a grammar or an
  // unknown kind). Returns 0 to refuse it (the parse then reads nothing for
  // it and goes on) or 1 with `answer` filled in.
  int (*resolve_entity)(void* context, const char16_t* public_id, const char16_t* system_id, int external_entity,
                        QvXmlEntityAnswer* answer);
  // The first error that ends the parse, as the parser words it
  // (terminated), with its line and column in the text (from 1; 0 when the
  // parser gave none).
  void (*fatal_error)(void* context, const char16_t* message, unsigned long line, unsigned long column);
};

struct QvXmlParseRequest {
  const char* text;
  std::size_t length;
  int load_external_dtd;
  unsigned entity_expansion_limit;
};

enum QvXmlParseResult {
  kQvXmlParsed = 0,
  kQvXmlFatalError = 1,     // the text is not well-formed XML
  kQvXmlNoPlatform = 2,     // the parser could not be set up
  kQvXmlXmlException = 3,
  kQvXmlDomException = 4,
  kQvXmlOtherFailure = 5,
};

// The module's entry points (looked up by these names).
int qv_xml_module_version(void);
int qv_xml_parse(const QvXmlParseRequest* request, const QvXmlEvents* events);

}  // extern "C"
