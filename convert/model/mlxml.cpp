#include "convert/model/mlxml.h"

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

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/model/mlmemory.h"
#include "platform/codepage.h"

namespace {

// A text held in a document's pool (not terminated): ASCII as bytes, any
// other text as UTF-16 units. Both forms read alike, unit by unit.
struct Text {
  const void* p = nullptr;
  std::uint32_t n = 0;
  bool wide = false;

  const char* bytes() const { return static_cast<const char*>(p); }
  const char16_t* units() const { return static_cast<const char16_t*>(p); }
  char16_t operator[](std::size_t i) const { return wide ? units()[i] : static_cast<unsigned char>(bytes()[i]); }
  std::u16string_view view16() const { return {units(), n}; }  // wide texts only
  std::u16string to_u16() const {
    if (wide) return std::u16string(view16());
    std::u16string w(n, u'\0');
    for (std::uint32_t i = 0; i < n; ++i) w[i] = static_cast<unsigned char>(bytes()[i]);
    return w;
  }
};

constexpr Text Lit(std::string_view s) { return {s.data(), static_cast<std::uint32_t>(s.size()), false}; }

}  // namespace

struct CMlXMLAttrData {
  Text name;
  Text value;
  bool specified;  // false for a value the parser took from a DTD default
};

struct CMlXMLNodeData {
  CMlXMLTree* tree;
  CMlXMLNodeData* parent;
  CMlXMLNodeData* first;
  CMlXMLNodeData* last;
  CMlXMLNodeData* prev;
  CMlXMLNodeData* next;
  Text name;   // elements, entity references, processing instructions, document types
  Text value;  // texts, comments, CDATA sections, processing instructions
  CMlXMLAttrData* attrs;
  std::uint32_t attr_count;
  std::uint32_t attr_capacity;
  int type;
};

// One document: its node tree and the pool that holds every node, attribute
// and text of it. Nothing in the pool is freed before the document.
struct CMlXMLTree {
  CMlXMLNodeData* document = nullptr;
  bool failed = false;          // a build step failed: GetXML reports it
  std::uint64_t version = 1;    // changes with every change of a child list

  CMlXMLTree() = default;
  CMlXMLTree(const CMlXMLTree&) = delete;
  CMlXMLTree& operator=(const CMlXMLTree&) = delete;
  ~CMlXMLTree() {
    while (blocks_) {
      Block* b = blocks_;
      blocks_ = b->next;
      Release(b);
    }
  }

  void* Allocate(std::size_t size, std::size_t align) {
    std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(cur_) + align - 1) & ~(align - 1);
    if (cur_ && at + size <= reinterpret_cast<std::uintptr_t>(end_)) {
      cur_ = reinterpret_cast<char*>(at + size);
      return reinterpret_cast<void*>(at);
    }
    std::size_t want = size + align + sizeof(Block);
    std::size_t block_size = next_block_size_;
    if (want > block_size) block_size = want;
    else if (next_block_size_ < kMaxBlock) next_block_size_ *= 2;
    Block* b = nullptr;
    if (spare_ && spare_size_ >= block_size) {
      // The block a finished document of this thread left: still warm.
      b = spare_;
      block_size = spare_size_;
      spare_ = nullptr;
    } else {
      b = static_cast<Block*>(std::malloc(block_size));
      if (!b) throw std::bad_alloc();
    }
    b->size = block_size;
    b->next = blocks_;
    blocks_ = b;
    cur_ = reinterpret_cast<char*>(b + 1);
    end_ = reinterpret_cast<char*>(b) + block_size;
    at = (reinterpret_cast<std::uintptr_t>(cur_) + align - 1) & ~(align - 1);
    cur_ = reinterpret_cast<char*>(at + size);
    return reinterpret_cast<void*>(at);
  }

  char16_t* AllocateText(std::size_t n) { return static_cast<char16_t*>(Allocate(n * sizeof(char16_t), alignof(char16_t))); }

  Text Copy(std::u16string_view s) {
    if (s.empty()) return {};
    char16_t* p = AllocateText(s.size());
    std::memcpy(p, s.data(), s.size() * sizeof(char16_t));
    return {p, static_cast<std::uint32_t>(s.size()), true};
  }
  // ASCII bytes.
  Text CopyBytes(std::string_view s) {
    if (s.empty()) return {};
    char* p = static_cast<char*>(Allocate(s.size(), 1));
    if (s.size() <= 16) {
      for (std::size_t i = 0; i < s.size(); ++i) p[i] = s[i];
    } else {
      std::memcpy(p, s.data(), s.size());
    }
    return {p, static_cast<std::uint32_t>(s.size()), false};
  }
  Text Copy(Text t) { return t.wide ? Copy(t.view16()) : CopyBytes({t.bytes(), t.n}); }

  CMlXMLNodeData* NewNode(int type) {
    void* at = Allocate(sizeof(CMlXMLNodeData), alignof(CMlXMLNodeData));
    return new (at) CMlXMLNodeData{this, nullptr, nullptr, nullptr, nullptr, nullptr, {}, {}, nullptr, 0, 0, type};
  }

  // A name (prefix and local part) as a pooled text: a document uses few
  // names, many times, and each is copied and checked once. Empty when the
  // name is not valid.
  Text Name(std::string_view prefix, std::string_view local) {
    std::size_t len = prefix.size() + local.size();
    if (len == 0 || len > 255) return MakeName(prefix, local);
    unsigned char first = static_cast<unsigned char>(prefix.empty() ? local[0] : prefix[0]);
    unsigned char last = static_cast<unsigned char>(local.empty() ? prefix.back() : local.back());
    unsigned char mid = static_cast<unsigned char>(local.empty() ? prefix[0] : local[local.size() / 2]);
    Text& slot = names_[(len * 31 + first * 7 + mid * 5 + last) % kNameSlots];
    if (slot.n == len) {
      // Only valid ASCII names are kept: the same bytes are the same name.
      const char* b = slot.bytes();
      std::size_t i = 0;
      for (; i < prefix.size() && b[i] == prefix[i]; ++i) {
      }
      if (i == prefix.size()) {
        std::size_t j = 0;
        for (; j < local.size() && b[i + j] == local[j]; ++j) {
        }
        if (j == local.size()) return slot;
      }
    }
    Text made = MakeName(prefix, local);
    if (made.n && !made.wide) slot = made;
    return made;
  }

  void AddAttribute(CMlXMLNodeData* e, Text name, Text value, bool specified) {
    if (e->attr_count == e->attr_capacity) {
      std::uint32_t cap = e->attr_capacity ? e->attr_capacity * 2 : 2;
      auto* a = static_cast<CMlXMLAttrData*>(Allocate(cap * sizeof(CMlXMLAttrData), alignof(CMlXMLAttrData)));
      if (e->attr_count) std::memcpy(a, e->attrs, e->attr_count * sizeof(CMlXMLAttrData));
      e->attrs = a;
      e->attr_capacity = cap;
    }
    e->attrs[e->attr_count++] = CMlXMLAttrData{name, value, specified};
  }

 private:
  struct Block {
    Block* next;
    std::size_t size;
    std::max_align_t pad;  // keeps the data after the header aligned
  };

  // One block is kept per thread for the next document (the largest up to
  // kSpareMax), so that documents made one after another reuse it.
  static constexpr std::size_t kSpareMax = 256 * 1024;
  static thread_local Block* spare_;
  static thread_local std::size_t spare_size_;
  struct SpareKeeper {
    ~SpareKeeper() {
      std::free(spare_);
      spare_ = nullptr;
    }
  };
  static void Release(Block* b) {
    static thread_local SpareKeeper keeper;  // frees the spare at the thread's end
    (void)keeper;
    if (kMlReuseMemory && b->size <= kSpareMax && (!spare_ || spare_size_ < b->size)) {
      std::free(spare_);
      spare_ = b;
      spare_size_ = b->size;
    } else {
      std::free(b);
    }
  }
  // Prefix and local part as one name in the pool; empty when they do not
  // make a valid name.
  Text MakeName(std::string_view prefix, std::string_view local);

  static constexpr std::size_t kMaxBlock = 1 << 20;
  static constexpr std::size_t kNameSlots = 64;
  Text names_[kNameSlots];  // valid ASCII names made before
  Block* blocks_ = nullptr;
  char* cur_ = nullptr;
  char* end_ = nullptr;
  std::size_t next_block_size_ = 8192;
};

thread_local CMlXMLTree::Block* CMlXMLTree::spare_ = nullptr;
thread_local std::size_t CMlXMLTree::spare_size_ = 0;

using namespace xercesc_3_2;

namespace {

std::string g_name_prefix;

constexpr Text kTextName = Lit("#text");
constexpr Text kCommentName = Lit("#comment");
constexpr Text kCDataName = Lit("#cdata-section");
constexpr Text kDocumentName = Lit("#document");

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

bool xml_char_ok(char16_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  return c != 0xFFFE && c != 0xFFFF;
}

bool is_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Narrow text -> UTF-16. Characters XML 1.0 cannot hold become U+FFFD, so
// that no document we build serialises to ill-formed XML. ASCII reads the
// same in every code page the program knows.
std::u16string to_utf16(std::string_view narrow) {
  std::u16string w;
  if (is_ascii(narrow)) {
    w.resize(narrow.size());
    for (std::size_t i = 0; i < narrow.size(); ++i) w[i] = static_cast<unsigned char>(narrow[i]);
  } else {
    w = qv::narrow_to_utf16(narrow);
  }
  for (char16_t& c : w)
    if (!xml_char_ok(c)) c = 0xFFFD;
  return w;
}

// The same into the document's pool: ASCII that XML can hold as it stands,
// anything else as UTF-16.
Text to_pool(CMlXMLTree* t, std::string_view narrow) {
  if (narrow.empty()) return {};
  for (char ch : narrow) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x80 || (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)) return t->Copy(to_utf16(narrow));
  }
  return t->CopyBytes(narrow);
}

// UTF-16 -> narrow; text that starts with U+2062 (invisible times) reads as "".
std::string from_utf16(std::u16string_view s) {
  if (s.empty() || s[0] == 0x2062) return "";
  bool ascii = true;
  for (char16_t c : s)
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  if (!ascii) return qv::utf16_to_narrow(s);
  std::string r(s.size(), '\0');
  for (std::size_t i = 0; i < s.size(); ++i) r[i] = static_cast<char>(s[i]);
  return r;
}

// XML 1.0 name characters.
bool name_start_char(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool name_char(char32_t c) {
  if (name_start_char(c)) return true;
  return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 || (c >= 0x300 && c <= 0x36F) ||
         (c >= 0x203F && c <= 0x2040);
}

// ASCII name characters: 1 may start a name, 2 may follow.
constexpr unsigned char kAsciiName[128] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 0, 0, 0, 0, 0,
    0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 3,
    0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0};

bool valid_name(std::u16string_view s) {
  if (s.empty()) return false;
  std::size_t k = 0;
  for (; k < s.size() && s[k] < 0x80; ++k)
    if (!(kAsciiName[s[k]] & (k == 0 ? 1 : 2))) return false;
  if (k == s.size()) return true;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    if (!(i == 0 ? name_start_char(c) : name_char(c))) return false;
  }
  return true;
}

bool valid_name(Text t) {
  if (t.wide) return valid_name(t.view16());
  if (t.n == 0) return false;
  for (std::uint32_t i = 0; i < t.n; ++i)
    if (!(kAsciiName[static_cast<unsigned char>(t.bytes()[i])] & (i == 0 ? 1 : 2))) return false;
  return true;
}

// Narrow text of a pooled text.
std::string from_text(Text t) {
  if (t.wide) return from_utf16(t.view16());
  return std::string(t.bytes(), t.n);
}

}  // namespace

Text CMlXMLTree::MakeName(std::string_view prefix, std::string_view local) {
  std::size_t len = prefix.size() + local.size();
  if (len == 0) return {};
  Text t;
  if (is_ascii(prefix) && is_ascii(local)) {
    char* p = static_cast<char*>(Allocate(len, 1));
    if (!prefix.empty()) std::memcpy(p, prefix.data(), prefix.size());
    if (!local.empty()) std::memcpy(p + prefix.size(), local.data(), local.size());
    t = Text{p, static_cast<std::uint32_t>(len), false};
  } else {
    t = to_pool(this, std::string(prefix) + std::string(local));
  }
  return valid_name(t) ? t : Text{};
}

namespace {

// A name as a namespace-aware document element takes it: at most one colon,
// with something on both sides; a prefix needs a namespace, and the reserved
// prefixes their own.
bool valid_root_name(std::u16string_view name, const std::string& ns) {
  if (!valid_name(name)) return false;
  std::size_t colon = name.find(u':');
  if (colon == std::u16string_view::npos) return name != u"xmlns" || ns == "http://www.w3.org/2000/xmlns/";
  if (colon == 0 || colon + 1 == name.size() || name.find(u':', colon + 1) != std::u16string_view::npos) return false;
  if (ns.empty()) return false;
  std::u16string_view prefix = name.substr(0, colon);
  if (prefix == u"xml") return ns == "http://www.w3.org/XML/1998/namespace";
  if (prefix == u"xmlns") return ns == "http://www.w3.org/2000/xmlns/";
  return true;
}

// Compares a pooled name with a narrow one (`wide` its UTF-16 form when it
// is not ASCII) as the DOM would see it.
bool same_name(Text pooled, std::string_view narrow, const std::u16string* wide) {
  if (wide) {
    if (pooled.n != wide->size()) return false;
    for (std::size_t i = 0; i < wide->size(); ++i)
      if (pooled[i] != (*wide)[i]) return false;
    return true;
  }
  if (pooled.n != narrow.size()) return false;
  if (narrow.empty()) return true;
  if (!pooled.wide) return std::memcmp(pooled.bytes(), narrow.data(), narrow.size()) == 0;
  for (std::size_t i = 0; i < narrow.size(); ++i)
    if (pooled.units()[i] != static_cast<unsigned char>(narrow[i])) return false;
  return true;
}

const CMlXMLAttrData* find_attribute(const CMlXMLNodeData* n, const std::string& name) {
  if (!n || n->type != kMlXmlElementNode || n->attr_count == 0) return nullptr;
  std::u16string wide;
  bool ascii = is_ascii(name);
  if (!ascii) wide = to_utf16(name);
  for (std::uint32_t i = 0; i < n->attr_count; ++i)
    if (same_name(n->attrs[i].name, name, ascii ? nullptr : &wide)) return &n->attrs[i];
  return nullptr;
}

Text node_name(const CMlXMLNodeData* n) {
  switch (n->type) {
    case kMlXmlTextNode: return kTextName;
    case kMlXmlCommentNode: return kCommentName;
    case kMlXmlCDataNode: return kCDataName;
    case kMlXmlDocumentNode: return kDocumentName;
    default: return n->name;
  }
}

void fail(CMlXMLTree* t, const char* place) {
  if (t) t->failed = true;
  SetError(2, place);
}

// Whether `child` may be put under `parent`: both of one document, the
// parent an element, the child a node that can stand in content and not the
// parent itself or one of its ancestors.
bool can_hold(const CMlXMLNodeData* parent, const CMlXMLNodeData* child) {
  if (parent->tree != child->tree || parent->type != kMlXmlElementNode) return false;
  if (child->type == kMlXmlDocumentNode || child->type == kMlXmlDocumentTypeNode) return false;
  if (child == parent) return false;
  if (child->first)  // only a node with children can be an ancestor
    for (const CMlXMLNodeData* a = parent->parent; a; a = a->parent)
      if (a == child) return false;
  return true;
}

void unlink(CMlXMLNodeData* n) {
  CMlXMLNodeData* p = n->parent;
  if (!p) return;
  (n->prev ? n->prev->next : p->first) = n->next;
  (n->next ? n->next->prev : p->last) = n->prev;
  n->parent = n->prev = n->next = nullptr;
}

void link_last(CMlXMLNodeData* parent, CMlXMLNodeData* n) {
  n->parent = parent;
  n->prev = parent->last;
  n->next = nullptr;
  (parent->last ? parent->last->next : parent->first) = n;
  parent->last = n;
}

void link_first(CMlXMLNodeData* parent, CMlXMLNodeData* n) {
  n->parent = parent;
  n->prev = nullptr;
  n->next = parent->first;
  (parent->first ? parent->first->prev : parent->last) = n;
  parent->first = n;
}

// A copy of one node (not its children) into tree `t`.
CMlXMLNodeData* copy_one(CMlXMLTree* t, const CMlXMLNodeData* src) {
  CMlXMLNodeData* n = t->NewNode(src->type);
  n->name = t->Copy(src->name);
  n->value = t->Copy(src->value);
  // Attributes a DTD defaulted belong to that document, not to the copy.
  for (std::uint32_t i = 0; i < src->attr_count; ++i)
    if (src->attrs[i].specified)
      t->AddAttribute(n, t->Copy(src->attrs[i].name), t->Copy(src->attrs[i].value), true);
  return n;
}

// Copies `src` with its subtree into `t` (without recursion: parsed
// documents may nest deeply).
CMlXMLNodeData* copy_tree(CMlXMLTree* t, const CMlXMLNodeData* src) {
  CMlXMLNodeData* top = copy_one(t, src);
  const CMlXMLNodeData* s = src->first;
  CMlXMLNodeData* parent = top;
  while (s) {
    CMlXMLNodeData* c = copy_one(t, s);
    link_last(parent, c);
    if (s->first) {
      s = s->first;
      parent = c;
      continue;
    }
    while (s != src && !s->next) {
      s = s->parent;
      parent = parent->parent;
    }
    if (s == src) break;
    s = s->next;
  }
  return top;
}

// ---- parsing ----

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

// ---- writing ----

// Units that an escaping writer must look at: 1 in text and attribute values
// ("&", "<"), 2 only in text (">"), 3 only in attribute values ("\""); 4 for
// anything beyond ASCII.
struct EscapeClasses {
  unsigned char of[128] = {};
  constexpr EscapeClasses() {
    of[static_cast<int>('&')] = of[static_cast<int>('<')] = 1;
    of[static_cast<int>('>')] = 2;
    of[static_cast<int>('"')] = 3;
  }
};
constexpr EscapeClasses kEscapeClasses;
inline unsigned char escape_class(char16_t c) { return c >= 0x80 ? 4 : kEscapeClasses.of[c]; }

// Writes one element the way an XML serialiser does: names as they are, text
// and attribute values escaped, empty elements closed with "/>". Pretty
// printing puts each element that holds elements on lines of its own,
// indented by two blanks per level; an element holding only text stays on
// one line. Into a narrow string the writer takes ASCII only and gives up
// (wide_needed) at the first other unit; into UTF-16 it takes everything.
template <class C, bool kPretty>
class Writer {
 public:
  // Writes into this thread's buffer, which keeps its room from one document
  // to the next.
  Writer() : buf_(Buffer()) {
    if (buf_.size() < 4096) buf_.resize(4096);
    at_ = begin_ = buf_.data();
    end_ = begin_ + buf_.size();
  }
  bool wide_needed = false;

  ~Writer() {
    if (buf_.size() > kKeepMax) std::basic_string<C>().swap(buf_);  // a rare large text keeps nothing
  }

  std::basic_string<C> Take() const { return std::basic_string<C>(begin_, at_); }

  void Write(const CMlXMLNodeData* root) {
    std::vector<char> block;  // per open element (pretty only): its children go on lines of their own
    const CMlXMLNodeData* n = root;
    int depth = 0;
    for (;;) {
      if (wide_needed) return;
      if (kPretty && depth > 0 && block.back() && n->type != kMlXmlElementNode && n->type != kMlXmlCommentNode)
        Indent(depth);
      if (n->type == kMlXmlElementNode) {
        Indent(depth);
        // The whole start tag at its longest: '<', the name, each attribute
        // as ' ', its name, '="', its value escaped, '"', and "/>".
        std::size_t most = 3 + n->name.n;
        for (std::uint32_t i = 0; i < n->attr_count; ++i) most += 4 + n->attrs[i].name.n + 6 * n->attrs[i].value.n;
        Room(most);
        *at_++ = '<';
        Copy(n->name);
        for (std::uint32_t i = 0; i < n->attr_count; ++i) {
          *at_++ = ' ';
          Copy(n->attrs[i].name);
          *at_++ = '=';
          *at_++ = '"';
          Escape(n->attrs[i].value, 3);
          *at_++ = '"';
        }
        if (n->first) {
          *at_++ = '>';
          if (kPretty) block.push_back(HasElementChild(n));
          n = n->first;
          ++depth;
          continue;
        }
        *at_++ = '/';
        *at_++ = '>';
      } else {
        Leaf(n, depth);
      }
      while (n != root && !n->next) {
        n = n->parent;
        --depth;
        if (kPretty) {
          bool b = block.back();
          block.pop_back();
          if (b) Indent(depth);
        }
        Room(3 + n->name.n);
        *at_++ = '<';
        *at_++ = '/';
        Copy(n->name);
        *at_++ = '>';
      }
      if (n == root) return;
      n = n->next;
    }
  }

 private:
  static constexpr bool kNarrow = sizeof(C) == 1;
  static constexpr std::size_t kKeepMax = 1 << 20;
  static std::basic_string<C>& Buffer() {
    thread_local std::basic_string<C> buffer;
    return buffer;
  }
  std::basic_string<C>& buf_;
  C* begin_ = nullptr;
  C* at_ = nullptr;
  C* end_ = nullptr;

  // Room for `n` more units at at_.
  void Room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) Grow(n);
  }
  void Grow(std::size_t n) {
    std::size_t used = static_cast<std::size_t>(at_ - begin_);
    buf_.resize(std::max(buf_.size() * 2, used + n));
    begin_ = buf_.data();
    at_ = begin_ + used;
    end_ = begin_ + buf_.size();
  }
  void Lit(const char* s, std::size_t n) {
    Room(n);
    for (std::size_t i = 0; i < n; ++i) *at_++ = static_cast<C>(s[i]);
  }
  // Copies a text as it stands (room already made).
  void Copy(Text t) {
    if (!t.wide) {
      for (std::uint32_t i = 0; i < t.n; ++i) at_[i] = static_cast<C>(t.bytes()[i]);
      at_ += t.n;
      return;
    }
    for (std::uint32_t i = 0; i < t.n; ++i) {
      char16_t c = t.units()[i];
      if (kNarrow && c >= 0x80) {
        wide_needed = true;
        return;
      }
      *at_++ = static_cast<C>(c);
    }
  }
  // Copies a text escaped (room for six units per unit already made); `own`
  // is the escape class that only this kind of text escapes.
  void Escape(Text t, unsigned char own) {
    if (!t.wide) {
      // ASCII: only the four escapes to look for, and most texts have none.
      const char* b = t.bytes();
      unsigned char any = 0;
      for (std::uint32_t i = 0; i < t.n; ++i) any |= kEscapeClasses.of[static_cast<unsigned char>(b[i])];
      if (any == 0) {
        for (std::uint32_t i = 0; i < t.n; ++i) at_[i] = static_cast<C>(b[i]);
        at_ += t.n;
        return;
      }
      for (std::uint32_t i = 0; i < t.n; ++i) {
        char c = b[i];
        unsigned char k = kEscapeClasses.of[static_cast<unsigned char>(c)];
        if (k == 0 || (k != 1 && k != own)) {
          *at_++ = static_cast<C>(c);
        } else if (c == '&') {
          *at_++ = '&', *at_++ = 'a', *at_++ = 'm', *at_++ = 'p', *at_++ = ';';
        } else if (c == '<') {
          *at_++ = '&', *at_++ = 'l', *at_++ = 't', *at_++ = ';';
        } else if (c == '>') {
          *at_++ = '&', *at_++ = 'g', *at_++ = 't', *at_++ = ';';
        } else {
          *at_++ = '&', *at_++ = 'q', *at_++ = 'u', *at_++ = 'o', *at_++ = 't', *at_++ = ';';
        }
      }
      return;
    }
    for (std::uint32_t i = 0; i < t.n; ++i) {
      char16_t c = t[i];
      unsigned char k = escape_class(c);
      if (k == 0 || (k != 1 && k != own && k != 4)) {
        *at_++ = static_cast<C>(c);
        continue;
      }
      if (k == 4) {
        if (kNarrow) {
          wide_needed = true;
          return;
        }
        *at_++ = static_cast<C>(c);
      } else if (c == u'&') {
        *at_++ = '&', *at_++ = 'a', *at_++ = 'm', *at_++ = 'p', *at_++ = ';';
      } else if (c == u'<') {
        *at_++ = '&', *at_++ = 'l', *at_++ = 't', *at_++ = ';';
      } else if (c == u'>') {
        *at_++ = '&', *at_++ = 'g', *at_++ = 't', *at_++ = ';';
      } else {
        *at_++ = '&', *at_++ = 'q', *at_++ = 'u', *at_++ = 'o', *at_++ = 't', *at_++ = ';';
      }
    }
  }
  void Indent(int depth) {
    if (!kPretty) return;
    std::size_t n = static_cast<std::size_t>(depth) * 2;
    Room(n + 1);
    if (at_ != begin_) *at_++ = '\n';
    for (std::size_t i = 0; i < n; ++i) *at_++ = ' ';
  }
  static bool HasElementChild(const CMlXMLNodeData* n) {
    for (const CMlXMLNodeData* c = n->first; c; c = c->next)
      if (c->type == kMlXmlElementNode || c->type == kMlXmlCommentNode) return true;
    return false;
  }
  void Leaf(const CMlXMLNodeData* n, int depth) {
    switch (n->type) {
      case kMlXmlTextNode:
        Room(6 * static_cast<std::size_t>(n->value.n));
        Escape(n->value, 2);
        break;
      case kMlXmlCDataNode:
        Lit("<![CDATA[", 9);
        Room(n->value.n);
        Copy(n->value);
        Lit("]]>", 3);
        break;
      case kMlXmlCommentNode:
        Indent(depth);
        Lit("<!--", 4);
        Room(n->value.n);
        Copy(n->value);
        Lit("-->", 3);
        break;
      case kMlXmlEntityReferenceNode:
        Room(2 + n->name.n);
        *at_++ = '&';
        Copy(n->name);
        *at_++ = ';';
        break;
      case kMlXmlProcessingInstructionNode:
        Lit("<?", 2);
        Room(1 + n->name.n + n->value.n);
        Copy(n->name);
        *at_++ = ' ';
        Copy(n->value);
        Lit("?>", 2);
        break;
      default: break;
    }
  }
};

// Writes `root` into `out`; true when a narrow writer met text beyond ASCII.
template <class C, bool kPretty>
bool Write(const CMlXMLNodeData* root, std::basic_string<C>* out) {
  Writer<C, kPretty> w;
  w.Write(root);
  *out = w.Take();
  return w.wide_needed;
}

CMlXMLNodeData* document_element(const CMlXMLTree* t) {
  if (!t || !t->document) return nullptr;
  for (CMlXMLNodeData* c = t->document->first; c; c = c->next)
    if (c->type == kMlXmlElementNode) return c;
  return nullptr;
}

}  // namespace

// ---- CMlXMLNode ----

int CMlXMLNode::GetNodeType() const { return node_ ? node_->type : 0; }

std::string CMlXMLNode::GetNodeName() const {
  if (!node_) return "";
  std::string name = from_text(node_name(node_));
  if (!g_name_prefix.empty() && name.size() >= g_name_prefix.size() && name.compare(0, g_name_prefix.size(), g_name_prefix) == 0)
    return name.substr(g_name_prefix.size());
  return name;
}

std::string CMlXMLNode::GetNodeValue() const { return node_ ? from_text(node_->value) : ""; }

bool CMlXMLNode::HasNonAsciiValue() const {
  if (!node_) return false;
  for (std::uint32_t i = 0; i < node_->value.n; ++i)
    if (node_->value[i] >= 127) return true;
  return false;
}

bool CMlXMLNode::GetNextValueChar(bool* non_ascii, unsigned short* unit, std::string* text, int* position) const {
  if (!node_ || *position < 0) return true;
  Text v = node_->value;
  std::size_t i = static_cast<std::size_t>(*position);
  while (i < v.n && v[i] <= 32) ++i;
  if (i >= v.n) return true;
  char16_t c = v[i];
  *unit = c;
  *non_ascii = c > 126;
  *text = from_utf16(std::u16string_view(&c, 1));
  *position = static_cast<int>(i + 1);
  return false;
}

bool CMlXMLNode::HasAttribute(const std::string& name) const { return find_attribute(node_, name) != nullptr; }

std::string CMlXMLNode::GetAttribute(const std::string& name) const {
  const CMlXMLAttrData* a = find_attribute(node_, name);
  return a ? from_text(a->value) : "";
}

unsigned short CMlXMLNode::GetAttributeChar(const std::string& name) const {
  const CMlXMLAttrData* a = find_attribute(node_, name);
  return a && a->value.n ? a->value[0] : 0;
}

CMlXMLNode CMlXMLNode::AppendChild(const CMlXMLNode& child) {
  if (!node_ || !child.node_) return CMlXMLNode();
  if (!can_hold(node_, child.node_)) {
    fail(node_->tree, "CMlXMLNode::AppendChild");
    return CMlXMLNode();
  }
  unlink(child.node_);
  link_last(node_, child.node_);
  ++node_->tree->version;
  return child;
}

CMlXMLNode CMlXMLNode::InsertFirstChild(const CMlXMLNode& child) {
  if (!node_ || !child.node_) return CMlXMLNode();
  if (!can_hold(node_, child.node_)) {
    fail(node_->tree, "CMlXMLNode::InsertFirstChild");
    return CMlXMLNode();
  }
  unlink(child.node_);
  link_first(node_, child.node_);
  ++node_->tree->version;
  return child;
}

CMlXMLNode CMlXMLNode::GetParentNode() const { return CMlXMLNode(node_ ? node_->parent : nullptr); }
CMlXMLNode CMlXMLNode::GetPreviousSibling() const { return CMlXMLNode(node_ ? node_->prev : nullptr); }

CMlXMLNodeList CMlXMLNode::GetChildNodes() const {
  // Only elements and documents hold children.
  bool holds = node_ && (node_->type == kMlXmlElementNode || node_->type == kMlXmlDocumentNode);
  return CMlXMLNodeList(holds ? node_ : nullptr);
}

void CMlXMLNode::SetNamePrefix(const std::string& prefix) { g_name_prefix = prefix; }
const std::string& CMlXMLNode::GetNamePrefix() { return g_name_prefix; }

void CMlXMLElement::SetAttribute(std::string_view name, std::string_view value) {
  if (!node_ || node_->type != kMlXmlElementNode) return;
  CMlXMLTree* t = node_->tree;
  bool ascii = node_->attr_count == 0 || is_ascii(name);
  std::u16string wide;
  if (!ascii) wide = to_utf16(name);
  for (std::uint32_t i = 0; i < node_->attr_count; ++i) {
    CMlXMLAttrData& a = node_->attrs[i];
    if (same_name(a.name, name, ascii ? nullptr : &wide)) {
      a.value = to_pool(t, value);
      a.specified = true;
      return;
    }
  }
  Text n = t->Name({}, name);
  if (n.n == 0) {
    fail(t, "CMlXMLElement::SetAttribute");
    return;
  }
  t->AddAttribute(node_, n, to_pool(t, value), true);
}

int CMlXMLNodeList::GetLength() const {
  int n = 0;
  if (parent_)
    for (const CMlXMLNodeData* c = parent_->first; c; c = c->next) ++n;
  return n;
}

CMlXMLNode CMlXMLNodeList::Item(int index) const {
  if (!parent_ || index < 0) return CMlXMLNode();
  CMlXMLNodeData* c = parent_->first;
  int i = 0;
  if (cached_ && cached_version_ == parent_->tree->version && cached_index_ <= index) {
    c = cached_;
    i = cached_index_;
  }
  for (; c && i < index; ++i) c = c->next;
  if (!c) return CMlXMLNode();
  cached_ = c;
  cached_index_ = index;
  cached_version_ = parent_->tree->version;
  return CMlXMLNode(c);
}

// ---- CMlXMLDocument ----

CMlXMLDocument::CMlXMLDocument() = default;

CMlXMLDocument::~CMlXMLDocument() { delete tree_; }

bool CMlXMLDocument::HasDocument() const { return tree_ && tree_->document; }

bool CMlXMLDocument::CreateByRoot(const std::string& root_name, const std::string& namespace_uri) {
  delete tree_;
  tree_ = nullptr;
  try {
    auto* t = new CMlXMLTree();
    Text name = to_pool(t, root_name);
    if (!valid_root_name(name.to_u16(), namespace_uri)) {
      delete t;
      SetError(2, "CMlXMLDocument::CreateByRoot");
      return false;
    }
    t->document = t->NewNode(kMlXmlDocumentNode);
    CMlXMLNodeData* root = t->NewNode(kMlXmlElementNode);
    root->name = name;
    link_last(t->document, root);
    tree_ = t;
    return true;
  } catch (...) {
    SetError(2, "CMlXMLDocument::CreateByRoot");
    return false;
  }
}

bool CMlXMLDocument::CreateByXML(const std::string& text) {
  delete tree_;
  tree_ = nullptr;
  if (!init_platform()) {
    SetError(2, "CMlXMLDocument::CreateByXML XML Exception");
    return false;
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
    const DOMDocument* xdoc = parser.getDocument();
    if (!xdoc || !xdoc->getDocumentElement()) {
      SetError(2, "CMlXMLDocument::CreateByXML DOM Element Error or Could not get DTD from the path.");
      return false;
    }
    // The parser's DOM lives as long as the parser: the tree takes a copy.
    t = new CMlXMLTree();
    copy_parsed(t, xdoc);
  } catch (const XMLException&) {
    delete t;
    SetError(2, "CMlXMLDocument::CreateByXML XML Exception");
    return false;
  } catch (const DOMException&) {
    delete t;
    SetError(2, "CMlXMLDocument::CreateByXML DOM Exception");
    return false;
  } catch (...) {
    delete t;
    SetError(2, "CMlXMLDocument::CreateByXML Parse Error");
    return false;
  }
  tree_ = t;
  return true;
}

CMlXMLElement CMlXMLDocument::GetRootElement() {
  CMlXMLNodeData* e = document_element(tree_);
  if (!e) SetError(2, "CMlXMLDocument::GetRootElement");
  return CMlXMLElement(e);
}

CMlXMLElement CMlXMLDocument::CreateElement(std::string_view name) {
  if (!tree_) return CMlXMLElement();
  Text n = tree_->Name(prefix_, name);
  if (n.n == 0) {
    fail(tree_, "CMlXMLDocument::CreateElement");
    return CMlXMLElement();
  }
  CMlXMLNodeData* e = tree_->NewNode(kMlXmlElementNode);
  e->name = n;
  return CMlXMLElement(e);
}

CMlXMLElement CMlXMLDocument::AppendElement(CMlXMLElement& parent, std::string_view name) {
  CMlXMLElement e = CreateElement(name);
  CMlXMLNodeData* p = parent.GetData();
  if (e.IsNull() || !p) return e;
  // A new element has no parent and no children: only the parent needs a look.
  if (p->tree != tree_ || p->type != kMlXmlElementNode) {
    fail(p->tree, "CMlXMLNode::AppendChild");
    return e;
  }
  link_last(p, e.GetData());
  ++tree_->version;
  return e;
}

CMlXMLNode CMlXMLDocument::AppendText(CMlXMLElement& parent, std::string_view text) {
  CMlXMLText t = CreateTextNode(text);
  CMlXMLNodeData* p = parent.GetData();
  if (t.IsNull() || !p) return CMlXMLNode();
  if (p->tree != tree_ || p->type != kMlXmlElementNode) {
    fail(p->tree, "CMlXMLNode::AppendChild");
    return CMlXMLNode();
  }
  link_last(p, t.GetData());
  ++tree_->version;
  return t;
}

CMlXMLText CMlXMLDocument::CreateTextNode(std::string_view text) {
  if (!tree_) return CMlXMLText();
  CMlXMLNodeData* n = tree_->NewNode(kMlXmlTextNode);
  n->value = to_pool(tree_, text);
  return CMlXMLText(n);
}

CMlXMLComment CMlXMLDocument::CreateComment(std::string_view text) {
  if (!tree_) return CMlXMLComment();
  // "--" may not stand in a comment, nor "-" at its end.
  std::u16string w = to_utf16(text), safe;
  safe.reserve(w.size() + 1);
  for (char16_t c : w) {
    if (c == u'-' && !safe.empty() && safe.back() == u'-') safe += u' ';
    safe += c;
  }
  if (!safe.empty() && safe.back() == u'-') safe += u' ';
  CMlXMLNodeData* n = tree_->NewNode(kMlXmlCommentNode);
  n->value = tree_->Copy(safe);
  return CMlXMLComment(n);
}

CMlXMLEntityReference CMlXMLDocument::CreateEntityReference(std::string_view name) {
  if (!tree_) return CMlXMLEntityReference();
  Text n = tree_->Name({}, name);
  if (n.n == 0) {
    fail(tree_, "CMlXMLDocument::CreateEntityReference");
    return CMlXMLEntityReference();
  }
  CMlXMLNodeData* e = tree_->NewNode(kMlXmlEntityReferenceNode);
  e->name = n;
  return CMlXMLEntityReference(e);
}

CMlXMLNode CMlXMLDocument::ImportNode(const CMlXMLNode& node, bool deep) {
  if (!tree_ || node.IsNull()) return CMlXMLNode();
  const CMlXMLNodeData* src = node.GetData();
  if (src->type == kMlXmlDocumentNode || src->type == kMlXmlDocumentTypeNode) {
    fail(tree_, "CMlXMLDocument::ImportNode");
    return CMlXMLNode();
  }
  try {
    return CMlXMLNode(deep ? copy_tree(tree_, src) : copy_one(tree_, src));
  } catch (...) {
    fail(tree_, "CMlXMLDocument::ImportNode");
    return CMlXMLNode();
  }
}

std::string CMlXMLDocument::GetXML(bool pretty, bool* ok) {
  if (ok) *ok = true;
  const CMlXMLNodeData* root = document_element(tree_);
  if (!root || tree_->failed) {
    SetError(2, "CMlXMLDocument::GetXML");
    if (ok) *ok = false;
    return "";
  }
  try {
    std::string narrow;
    bool wide_needed = pretty ? Write<char, true>(root, &narrow) : Write<char, false>(root, &narrow);
    if (!wide_needed) return narrow;
    // Text beyond ASCII goes through the code page as one whole.
    std::u16string wide;
    if (pretty) Write<char16_t, true>(root, &wide);
    else Write<char16_t, false>(root, &wide);
    if (!wide.empty() && wide[0] == 0x2062) return "";
    return qv::utf16_to_narrow(wide);
  } catch (...) {
    SetError(2, "CMlXMLDocument::GetXML");
    if (ok) *ok = false;
    return "";
  }
}
