// The converters' XML documents: documents, nodes and lists in the program's
// narrow strings (the active code page), with failures reported to the
// conversion error collector (code 2) and never thrown past it.
//
// Documents are a light tree of our own, held in one memory pool per
// document: building and writing MathML is the converters' hot path and needs
// no more than appending nodes and attributes. Node texts are kept as UTF-16,
// as an XML parser hands them over, so that readers see every character.
//
// Outside XML is parsed with Xerces-C and its DOM copied into the tree. The
// parse is hardened: no network or file access, no external entity or DTD
// except the bundled MathML entity DTD served from memory, an
// entity-expansion limit, no schema loading, and a linear pre-scan that
// refuses, before the parser builds anything, texts whose expansion, node
// count, nesting or attribute lists exceed the limits below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CMlXMLNodeData;
struct CMlXMLTree;
class CMlXMLNodeList;

// DOM node type numbers, as GetNodeType reports them.
enum : int {
  kMlXmlElementNode = 1,
  kMlXmlTextNode = 3,
  kMlXmlCDataNode = 4,
  kMlXmlEntityReferenceNode = 5,
  kMlXmlProcessingInstructionNode = 7,
  kMlXmlCommentNode = 8,
  kMlXmlDocumentNode = 9,
  kMlXmlDocumentTypeNode = 10,
};

// What a parse of outside XML may build. The parser's memory grows with the
// expanded text and the node count, and its time with the square of the
// nesting depth and of an element's attribute count, so each is bounded
// before the parser sees the text. Entity references count with their
// replacement texts and DTD-defaulted attributes with the elements that get
// them.
struct CMlXMLLimits {
  std::size_t max_expanded_bytes = std::size_t{32} << 20;  // text and markup after expansion
  std::size_t max_nodes = 500000;   // elements, attributes, texts, comments, instructions
  int max_depth = 10000;            // elements nested in each other
  int max_attributes = 256;         // attributes of one element
  // What a reader put in front of its user's text (a declaration of its
  // own): the places in messages are counted without it.
  std::size_t bytes_in_front = 0;
  int lines_in_front = 0;
};

// Why a pre-scan refused a text.
enum CMlXMLRefusal : int {
  kMlXmlAccepted = 0,
  kMlXmlTooLarge,             // expanded size beyond max_expanded_bytes
  kMlXmlTooManyNodes,         // beyond max_nodes
  kMlXmlTooDeep,              // nesting beyond max_depth (entities nested in entities too)
  kMlXmlTooManyAttributes,    // one element beyond max_attributes
  kMlXmlUnsupportedEncoding,  // an encoding whose markup bytes are not ASCII's
  kMlXmlMalformed,            // a construct the parser refuses as well
};

struct CMlXMLPreScan {
  CMlXMLRefusal refusal = kMlXmlAccepted;
  // Byte offset in the text (in its UTF-8 form for UTF-16 and UTF-32 texts)
  // of the construct that crossed the limit: the start tag, or the entity
  // reference whose expansion did.
  std::size_t offset = 0;
  // Whether the text refers to entities it does not declare itself (which
  // only an external DTD can give), and the external identifiers its
  // DOCTYPE names ("" for none): a parse may skip an external DTD that
  // nothing needs.
  bool undeclared_entities = false;
  // The first names of those entities, each once.
  static constexpr std::size_t kUndeclaredNamesKept = 8;
  std::vector<std::string> undeclared_names;
  std::string doctype_public;
  std::string doctype_system;
};

// The pre-scan alone, in time linear in the text and its entity
// declarations; it neither allocates per node nor recurses per element.
CMlXMLPreScan PreScanXML(std::string_view text, const CMlXMLLimits& limits);

// Where a byte offset of the pre-scan (CMlXMLPreScan::offset) stands in the
// text, for a message: "at line L, byte B" (the line counted where the text
// has one byte for each character up to there).
std::string XmlPlaceText(std::string_view text, std::size_t offset);

// A MathML file's text as the MathML reader takes it (File Open and
// qvtool's alike, after the byte-order mark is decoded). The reader puts its
// entity declaration in front of a text without one, which turns the XML
// declaration into a comment, and parses UTF-8: a file whose declaration
// names another encoding of bytes (ISO-8859-1, windows-1252, Shift_JIS ...)
// is converted from that encoding, and its declaration then names UTF-8.
// Any other text, or one that is not in the encoding it names, comes back as
// it is, for the parser to judge.
std::string XmlFileTextInUtf8(std::string text);

// A handle of a node: a pointer that the document owns, copied freely and
// (with no destructor of its own) passed and returned in a register, as the
// MathML writers make and hand on thousands of them.
class CMlXMLNode {
 public:
  CMlXMLNode() = default;
  explicit CMlXMLNode(CMlXMLNodeData* node) : node_(node) {}

  bool IsNull() const { return node_ == nullptr; }
  CMlXMLNodeData* GetData() const { return node_; }

  int GetNodeType() const;
  // "#text", "#comment", "#cdata-section" and "#document" for nodes without
  // a name of their own; names with the process-wide prefix stripped.
  std::string GetNodeName() const;
  std::string GetNodeValue() const;
  bool HasNonAsciiValue() const;
  // Next character of the value at or after `position`, skipping units up to
  // 32. True (outputs untouched) at the end of the value.
  bool GetNextValueChar(bool* non_ascii, unsigned short* unit, std::string* text, int* position) const;
  bool HasAttribute(const std::string& name) const;
  // Whether the element has any attribute (readers skip their look-ups).
  bool HasAttributes() const;
  std::string GetAttribute(const std::string& name) const;
  unsigned short GetAttributeChar(const std::string& name) const;
  // Appending a node that already has a parent moves it. A node of another
  // document, a parent that cannot hold children or a child that would hold
  // its own parent gives a null node, error 2, and a document whose GetXML
  // then fails.
  CMlXMLNode AppendChild(const CMlXMLNode& child);
  CMlXMLNode InsertFirstChild(const CMlXMLNode& child);
  CMlXMLNode GetParentNode() const;
  CMlXMLNode GetPreviousSibling() const;
  // Walks in document order without a list: a null node past the end.
  CMlXMLNode GetNextSibling() const;
  CMlXMLNode GetFirstChild() const;
  CMlXMLNodeList GetChildNodes() const;

  // The process-wide prefix that GetNodeName strips ("" at start).
  static void SetNamePrefix(const std::string& prefix);
  static const std::string& GetNamePrefix();

 protected:
  CMlXMLNodeData* node_ = nullptr;
};

class CMlXMLElement : public CMlXMLNode {
 public:
  using CMlXMLNode::CMlXMLNode;
  CMlXMLElement() = default;
  // Attributes are written in the order they were first set; setting one
  // again changes its value in place.
  void SetAttribute(std::string_view name, std::string_view value);
  // Room for `count` attributes at once, for an element a writer knows it
  // gives that many: the room otherwise grows by doubling, each step taking
  // new room in the document's pool (thousands of elements of six
  // attributes held room for fourteen each).
  void ReserveAttributes(unsigned count);
};

class CMlXMLText : public CMlXMLNode {
 public:
  using CMlXMLNode::CMlXMLNode;
};

class CMlXMLComment : public CMlXMLNode {
 public:
  using CMlXMLNode::CMlXMLNode;
};

class CMlXMLEntityReference : public CMlXMLNode {
 public:
  using CMlXMLNode::CMlXMLNode;
};

// The children of a node, live: changes to the tree show at once.
class CMlXMLNodeList {
 public:
  CMlXMLNodeList() = default;
  explicit CMlXMLNodeList(CMlXMLNodeData* parent) : parent_(parent) {}
  virtual ~CMlXMLNodeList() = default;
  int GetLength() const;
  CMlXMLNode Item(int index) const;

 private:
  CMlXMLNodeData* parent_ = nullptr;
  // Where the last Item call ended, so that a walk by index is linear.
  mutable CMlXMLNodeData* cached_ = nullptr;
  mutable int cached_index_ = -1;
  mutable std::uint64_t cached_version_ = 0;
};

class CMlXMLDocument {
 public:
  CMlXMLDocument();
  virtual ~CMlXMLDocument();
  CMlXMLDocument(const CMlXMLDocument&) = delete;
  CMlXMLDocument& operator=(const CMlXMLDocument&) = delete;

  // A new document holding one empty element. False with error 2 for a name
  // XML does not allow (or a prefixed name without a namespace).
  bool CreateByRoot(const std::string& root_name, const std::string& namespace_uri);
  // Parses a whole XML text (bytes in the encoding its declaration names,
  // UTF-8 by default). False with error 2 on any failure; a text the
  // pre-scan refuses is error 2 with the place
  // "CMlXMLDocument::CreateByXML <reason> at byte <offset>".
  bool CreateByXML(const std::string& text, const CMlXMLLimits& limits = CMlXMLLimits());
  // Why the last CreateByXML was refused by its pre-scan (kMlXmlAccepted
  // when it was not).
  CMlXMLRefusal GetRefusal() const { return refusal_; }
  // The byte of the text where the pre-scan found what it refused.
  std::size_t GetRefusalOffset() const { return refusal_offset_; }
  CMlXMLElement GetRootElement();
  // Nodes are created without a parent. A name XML does not allow gives a
  // null node, error 2 and a document whose GetXML fails.
  CMlXMLElement CreateElement(std::string_view name);
  // CreateElement and then parent.AppendChild of the new element, in one
  // step; the new element is returned even when the append fails.
  CMlXMLElement AppendElement(CMlXMLElement& parent, std::string_view name);
  // parent.AppendChild(CreateTextNode(text)) in one step.
  CMlXMLNode AppendText(CMlXMLElement& parent, std::string_view text);
  CMlXMLText CreateTextNode(std::string_view text);
  CMlXMLComment CreateComment(std::string_view text);
  CMlXMLEntityReference CreateEntityReference(std::string_view name);
  // A copy (with its subtree when `deep`) of a node of any document, without
  // a parent. Documents and document types are not copied (null, error 2).
  CMlXMLNode ImportNode(const CMlXMLNode& node, bool deep);
  // The document element serialised (no XML declaration). On failure error 2
  // is recorded and `ok` (when given) becomes false.
  std::string GetXML(bool pretty, bool* ok = nullptr);
  // The same; `only_one` tells whether `element` is the only element of its
  // name and no comment, CDATA section or processing instruction was
  // written: its end tag is then the only place of the text where "</",
  // its name and ">" stand together (false when unsure).
  // The text goes into `out` (its room reused); false when GetXML fails.
  // `raw_ampersands`: every "&amp;" of the text is then replaced by "&", in
  // the same pass (for a caller whose elements wrote character references
  // as text, which the escaping would spoil).
  bool GetXML(bool pretty, const CMlXMLElement& element, bool* only_one, std::string* out,
              bool raw_ampersands = false);
  // `element` of the document's tree alone, as GetXML writes it inside the
  // document, into `out` (its room reused), for a caller that wants only it:
  // no search for it in the whole text. `ascii`: the text is all ASCII (it
  // went through no code page). False when GetXML fails or `element` is
  // not in the tree.
  bool GetElementXML(bool pretty, const CMlXMLElement& element, std::string* out, bool* ascii,
                     bool raw_ampersands = false);
  void SetPrefix(const std::string& prefix) { prefix_ = prefix + ":"; }
  bool HasDocument() const;

  // Writing out as they are made the children of an element that gains
  // very many, each finished before the next is made (an SVG picture of a
  // long row), instead of holding them all: MarkSpill notes where the
  // document's memory stands; each SpillChildren then writes the children
  // of `parent` into `out` (its room reused), as GetXML writes them inside
  // a `parent` that holds elements (when pretty, each after a line break
  // and the indentation of its level), takes them out of the document and
  // gives the memory of everything made since the mark back for the next.
  // Between the mark and each SpillChildren the document may only gain
  // those children and their content: nothing made before the mark is
  // changed, and no node made since is kept. False, with error 2, for a
  // document that failed or a parent that is no element of it.
  void MarkSpill();
  bool SpillChildren(CMlXMLElement& parent, bool pretty, std::string* out);

 private:
  CMlXMLTree* tree_ = nullptr;
  const void* spill_block_ = nullptr;  // the mark of MarkSpill (a place in the pool)
  char* spill_at_ = nullptr;
  bool spill_marked_ = false;
  std::string prefix_;
  CMlXMLRefusal refusal_ = kMlXmlAccepted;
  std::size_t refusal_offset_ = 0;
};

// The bundled MathML entity DTD (declarations of every entity name the
// converters read or write), as bytes.
const char* GetMathMLEntityDtd();
std::size_t GetMathMLEntityDtdLength();

// The most entity expansions one parse may make (guards against entity bombs).
constexpr unsigned kXmlEntityExpansionLimit = 100000;
