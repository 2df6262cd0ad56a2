// A thin wrapper over the Xerces-C DOM: documents, nodes and lists in the
// program's narrow strings (the active code page), with failures reported to
// the conversion error collector (code 2) and never thrown past it.
//
// Parsing outside text is hardened: no network or file access, no external
// entity or DTD except the bundled MathML entity DTD served from memory, an
// entity-expansion limit, no schema loading.
#pragma once

#include <cstddef>
#include <string>

namespace xercesc_3_2 {
class DOMDocument;
class DOMNode;
class DOMNodeList;
}  // namespace xercesc_3_2

class CMlXMLNodeList;

class CMlXMLNode {
 public:
  CMlXMLNode() = default;
  explicit CMlXMLNode(xercesc_3_2::DOMNode* node) : node_(node) {}
  virtual ~CMlXMLNode() = default;

  bool IsNull() const { return node_ == nullptr; }
  xercesc_3_2::DOMNode* GetDomNode() const { return node_; }

  int GetNodeType() const;
  std::string GetNodeName() const;
  std::string GetNodeValue() const;
  bool HasNonAsciiValue() const;
  // Next character of the value at or after `position`, skipping units up to
  // 32. True (outputs untouched) at the end of the value.
  bool GetNextValueChar(bool* non_ascii, unsigned short* unit, std::string* text, int* position) const;
  bool HasAttribute(const std::string& name) const;
  std::string GetAttribute(const std::string& name) const;
  unsigned short GetAttributeChar(const std::string& name) const;
  CMlXMLNode AppendChild(const CMlXMLNode& child);
  CMlXMLNode InsertFirstChild(const CMlXMLNode& child);
  CMlXMLNode GetParentNode() const;
  CMlXMLNode GetPreviousSibling() const;
  CMlXMLNodeList GetChildNodes() const;

  // The process-wide prefix that GetNodeName strips ("" at start).
  static void SetNamePrefix(const std::string& prefix);
  static const std::string& GetNamePrefix();

 protected:
  xercesc_3_2::DOMNode* node_ = nullptr;
};

class CMlXMLElement : public CMlXMLNode {
 public:
  using CMlXMLNode::CMlXMLNode;
  CMlXMLElement() = default;
  void SetAttribute(const std::string& name, const std::string& value);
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

class CMlXMLNodeList {
 public:
  CMlXMLNodeList() = default;
  explicit CMlXMLNodeList(xercesc_3_2::DOMNodeList* list) : list_(list) {}
  virtual ~CMlXMLNodeList() = default;
  int GetLength() const;
  CMlXMLNode Item(int index) const;

 private:
  xercesc_3_2::DOMNodeList* list_ = nullptr;
};

class CMlXMLDocument {
 public:
  CMlXMLDocument();
  virtual ~CMlXMLDocument();
  CMlXMLDocument(const CMlXMLDocument&) = delete;
  CMlXMLDocument& operator=(const CMlXMLDocument&) = delete;

  bool CreateByRoot(const std::string& root_name, const std::string& namespace_uri);
  // Parses a whole XML text (bytes in the encoding its declaration names,
  // UTF-8 by default). False with error 2 on any failure.
  bool CreateByXML(const std::string& text);
  CMlXMLElement GetRootElement();
  CMlXMLElement CreateElement(const std::string& name);
  CMlXMLText CreateTextNode(const std::string& text);
  CMlXMLComment CreateComment(const std::string& text);
  CMlXMLEntityReference CreateEntityReference(const std::string& name);
  CMlXMLNode ImportNode(const CMlXMLNode& node, bool deep);
  // The document element serialised (no XML declaration). On failure error 2
  // is recorded and `ok` (when given) becomes false.
  std::string GetXML(bool pretty, bool* ok = nullptr);
  void SetPrefix(const std::string& prefix) { prefix_ = prefix + ":"; }
  bool HasDocument() const { return doc_ != nullptr; }

 private:
  xercesc_3_2::DOMDocument* doc_ = nullptr;
  std::string prefix_;
};

// The bundled MathML entity DTD (declarations of every entity name the
// converters read or write), as bytes.
const char* GetMathMLEntityDtd();
std::size_t GetMathMLEntityDtdLength();

// The most entity expansions one parse may make (guards against entity bombs).
constexpr unsigned kXmlEntityExpansionLimit = 100000;
