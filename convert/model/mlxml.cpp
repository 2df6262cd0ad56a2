/*
 * Builds, edits, reads and writes XML documents whose nodes, attributes and texts lie in the
 * memory pool of one CMlXMLTree. Node and element objects are thin pointers into that tree and die
 * with it. Text is held as plain ASCII bytes where possible and as UTF-16 otherwise, and the
 * writers follow the same split. Two fields of the tree tie the methods together: "failed", set by
 * a refused edit, makes later writing refuse, and "version", raised when nodes are linked or
 * dropped, tells child lists that a remembered position is stale.
 */
#include "convert/model/mlxml.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_set>

#include "convert/model/mlerror.h"
#include "convert/model/mlxml_tree.h"
#include "platform/codepage.h"
#include "platform/processstate.h"
#include "platform/threadcache.h"
#include "platform/workmeter.h"

using namespace qv::mlxml;

thread_local CMlXMLTree::Block* CMlXMLTree::spare_ = nullptr;
thread_local std::size_t CMlXMLTree::spare_size_ = 0;
thread_local std::uint64_t CMlXMLTree::spare_seen_ = 0;

// The result points into the string held by the set, so it is valid as long as the store lives.
// Once kMaxNames different names are held, a new one gets an empty text, while names already held
// are still found.
Text CMlXMLTree::NameStore::Keep(Text name) {
  std::string_view bytes(name.bytes(), name.n);
  auto it = names_.find(std::string(bytes));
  if (it == names_.end()) {
    if (names_.size() >= kMaxNames) return {};
    it = names_.insert(std::string(bytes)).first;
  }
  return Lit(*it);
}

namespace {
// The tree a thread's last document gave back (null when none is kept).
thread_local qv::ThreadCache<std::unique_ptr<CMlXMLTree>> t_kept_tree;
}  // namespace

// Ownership passes to the caller. Taking the kept tree leaves the slot empty, so a second document
// alive on the same thread gets a tree of its own.
CMlXMLTree* CMlXMLTree::Take() {
  if constexpr (kMlReuseMemory) {
    if (std::unique_ptr<CMlXMLTree>& kept = t_kept_tree.get()) return kept.release();
  }
  return new CMlXMLTree();
}

void CMlXMLTree::GiveBack(CMlXMLTree* t) {
  if (!t) return;
  if constexpr (kMlReuseMemory) {
    std::unique_ptr<CMlXMLTree>& kept = t_kept_tree.get();
    // One tree is kept for each thread. Of two documents alive together, the first to end leaves
    // its tree here, emptied, and the tree of the second is deleted.
    if (!kept) {
      t->Empty();
      kept.reset(t);
      return;
    }
  }
  delete t;
}

std::shared_ptr<CMlXMLTree::NameStore> CMlXMLTree::NameStore::OfThisThread() {
  thread_local std::shared_ptr<NameStore> store;
  thread_local std::uint64_t seen = 0;
  // A stale store is replaced, not cleared: whoever still shares the old one keeps it, and the
  // names pointing into it, alive.
  if (qv::ThreadCacheStale(seen) || !store) store = std::make_shared<NameStore>();
  return store;
}

namespace {

thread_local std::string g_name_prefix;  // of the thread's conversion

constexpr Text kTextName = Lit("#text");
constexpr Text kCommentName = Lit("#comment");
constexpr Text kCDataName = Lit("#cdata-section");
constexpr Text kDocumentName = Lit("#document");

// Looks at single UTF-16 units, so the halves of a surrogate pair pass and characters beyond
// U+FFFF survive to_utf16.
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
// Bytes kept as they stand: ASCII that XML can hold.
struct PlainBytes {
  bool of[256] = {};
  constexpr PlainBytes() {
    for (int c = 0x20; c < 0x80; ++c) of[c] = true;
    of[0x9] = of[0xA] = of[0xD] = true;
  }
};
constexpr PlainBytes kPlainBytes;

Text to_pool(CMlXMLTree* t, std::string_view narrow) {
  if (narrow.empty()) return {};
  // Copied and checked in one pass; the rare other text is made again as
  // UTF-16 (the bytes copied so far stay unused in the pool).
  // What the writer will escape in it is noted on the way.
  char* p = static_cast<char*>(t->Allocate(narrow.size(), 1));
  unsigned char escapes = 0;
  for (std::size_t i = 0; i < narrow.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(narrow[i]);
    // A control such as 0x01 is ASCII and yet not plain: it takes this way too and is stored wide
    // as U+FFFD.
    if (!kPlainBytes.of[c]) return t->Copy(to_utf16(narrow));
    p[i] = static_cast<char>(c);
    escapes |= kEscapeClasses.of[c];
  }
  return {p, static_cast<std::uint32_t>(narrow.size()), false, escapes};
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
  // The ASCII start is checked by table: "-a" fails, as "-" has only the bit for following
  // characters, while "a-" passes. A unit beyond ASCII ends the loop, and the whole name is then
  // checked again below by the full ranges.
  for (; k < s.size() && s[k] < 0x80; ++k)
    if (!(kAsciiName[s[k]] & (k == 0 ? 1 : 2))) return false;
  if (k == s.size()) return true;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 10000 + F400 + 200 = 1F600 (hex). A lone half
      // stays as it is and is refused, since no name range includes D800 to DFFF.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    if (!(i == 0 ? name_start_char(c) : name_char(c))) return false;
  }
  return true;
}

// Text that is not wide must be ASCII, as to_pool makes it: the table has 128 entries, and a
// larger byte would read past its end.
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

// Joins prefix and local part in the pool and checks the result as one name. An empty text means
// refused, or nothing given; callers test for length 0. The bytes of a refused name stay used in
// the pool.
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
  // Refuses ":a", "a:" and "a:b:c".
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
  // `wide` must be given whenever the narrow name is not ASCII, because the code below compares
  // byte with unit and that holds for ASCII only.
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

// The flag outlives the call: one refused edit is enough for GetXML, GetElementXML and
// SpillChildren to refuse the whole document, so a document that lacks a piece is not written as
// if complete.
void fail(CMlXMLTree* t, const char* place) {
  if (t) t->failed = true;
  SetError(kMlParseError, place);
}

// Whether `child` may be put under `parent`: both of one document, the
// parent an element, the child a node that can stand in content and not the
// parent itself or one of its ancestors.
bool can_hold(const CMlXMLNodeData* parent, const CMlXMLNodeData* child) {
  if (parent->tree != child->tree || parent->type != kMlXmlElementNode) return false;
  if (child->type == kMlXmlDocumentNode || child->type == kMlXmlDocumentTypeNode) return false;
  if (child == parent) return false;
  // Appending a leaf so costs no walk, however deep the parent lies.
  if (child->first)  // only a node with children can be an ancestor
    for (const CMlXMLNodeData* a = parent->parent; a; a = a->parent)
      if (a == child) return false;
  return true;
}

// A copy of one node (not its children) into tree `t`.
CMlXMLNodeData* copy_one(CMlXMLTree* t, const CMlXMLNodeData* src) {
  // Name and value are copied into the pool of `t`, so the copy does not depend on the source
  // document staying alive.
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
  // Throughout, `parent` is the copy of the parent of `s`, so both must go down and up together.
  // For a holding b (which holds c) and d: b is copied under a, the walk steps down to c, climbs
  // back to b as c has no next sibling, and goes on to d. After d the climb reaches `src` and the
  // loop ends; stopping there keeps the siblings of `src` itself out of the copy.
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
  // With the prefix "m:" both "m:mi" and "mi" read as "mi", so readers can compare local names
  // only.
  if (!g_name_prefix.empty() && name.size() >= g_name_prefix.size() && name.compare(0, g_name_prefix.size(), g_name_prefix) == 0)
    return name.substr(g_name_prefix.size());
  return name;
}

std::string CMlXMLNode::GetNodeValue() const {
  if (!node_) return "";
  qv::CountWork(node_->value.n);
  return from_text(node_->value);
}

bool CMlXMLNode::HasNonAsciiValue() const {
  if (!node_) return false;
  // 127 counts as beyond ASCII here, in line with the test for units above 126 in
  // GetNextValueChar.
  for (std::uint32_t i = 0; i < node_->value.n; ++i)
    if (node_->value[i] >= 127) return true;
  return false;
}

// Returns true at the end, false when a character was delivered. Units up to 32 are skipped. On "a
// b" from position 0 the calls give "a" with position 1, "b" with position 3, then true. At the
// end the outputs and the position are left as they were.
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
bool CMlXMLNode::HasAttributes() const { return node_ && node_->type == kMlXmlElementNode && node_->attr_count > 0; }

std::string CMlXMLNode::GetAttribute(const std::string& name) const {
  const CMlXMLAttrData* a = find_attribute(node_, name);
  if (!a) return "";
  qv::CountWork(a->value.n);
  return from_text(a->value);
}

unsigned short CMlXMLNode::GetAttributeChar(const std::string& name) const {
  const CMlXMLAttrData* a = find_attribute(node_, name);
  return a && a->value.n ? a->value[0] : 0;
}

CMlXMLNode CMlXMLNode::AppendChild(const CMlXMLNode& child) {
  if (!node_ || !child.node_) return CMlXMLNode();
  // Checked before the unlinking, so a refused child stays where it was. A null node on either
  // side only gives a null result and does not mark the document as failed.
  if (!can_hold(node_, child.node_)) {
    fail(node_->tree, "CMlXMLNode::AppendChild");
    return CMlXMLNode();
  }
  // A child that already has a place is moved, not copied; linked without this step it would stand
  // in two sibling chains.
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
// A walk along siblings is a step each: a reader that walked a row again
// at every element would show in the work counted.
CMlXMLNode CMlXMLNode::GetPreviousSibling() const {
  qv::CountWork(1);
  return CMlXMLNode(node_ ? node_->prev : nullptr);
}
CMlXMLNode CMlXMLNode::GetNextSibling() const {
  qv::CountWork(1);
  return CMlXMLNode(node_ ? node_->next : nullptr);
}
CMlXMLNode CMlXMLNode::GetFirstChild() const { return CMlXMLNode(node_ ? node_->first : nullptr); }

CMlXMLNodeList CMlXMLNode::GetChildNodes() const {
  // Only elements and documents hold children.
  bool holds = node_ && (node_->type == kMlXmlElementNode || node_->type == kMlXmlDocumentNode);
  return CMlXMLNodeList(holds ? node_ : nullptr);
}

// Affects only how names read on this thread. Names written by CreateElement take the prefix of
// their document.
void CMlXMLNode::SetNamePrefix(const std::string& prefix) { g_name_prefix = prefix; }
const std::string& CMlXMLNode::GetNamePrefix() { return g_name_prefix; }

void CMlXMLElement::SetAttribute(std::string_view name, std::string_view value) {
  if (!node_ || node_->type != kMlXmlElementNode) return;
  CMlXMLTree* t = node_->tree;
  // With no attributes yet there is nothing to compare with, so the look at the name is spared.
  bool ascii = node_->attr_count == 0 || is_ascii(name);
  std::u16string wide;
  if (!ascii) wide = to_utf16(name);
  for (std::uint32_t i = 0; i < node_->attr_count; ++i) {
    CMlXMLAttrData& a = node_->attrs[i];
    if (same_name(a.name, name, ascii ? nullptr : &wide)) {
      // The attribute gets a new text and the old bytes are left alone, since other attributes may
      // share them through recent_values.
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
  // Remembers the last value given for a name, so that repeating the same attribute on many
  // elements stores its value once. The slot comes from the address of the name, and a hit needs
  // the same address, length and bytes. A slot taken by another name, or one with a wide value, is
  // filled anew, which costs pool memory but does not change the result.
  CMlXMLTree::RecentValue& recent =
      t->recent_values[(reinterpret_cast<std::uintptr_t>(n.p) >> 3) % std::size(t->recent_values)];
  if (recent.name != n.p || recent.value.wide || recent.value.n != value.size() ||
      (value.size() && std::memcmp(recent.value.p, value.data(), value.size()) != 0))
    recent = {n.p, to_pool(t, value)};
  t->AddAttribute(node_, n, recent.value, true);
}

void CMlXMLElement::ReserveAttributes(unsigned count) {
  if (node_ && node_->type == kMlXmlElementNode) node_->tree->ReserveAttributes(node_, count);
}

// Counts the children afresh on each call, so a loop should not ask for it at every step.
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
  // Going upwards through a list costs one step for each item: after Item(4), Item(5) starts from
  // there. A smaller index, or a changed tree version, starts again from the first child. The
  // version test matters because the remembered node may since have been moved or its memory given
  // up.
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

// Nodes, elements and lists taken from this document must not be used after this, as the tree is
// emptied for reuse or deleted.
CMlXMLDocument::~CMlXMLDocument() { CMlXMLTree::GiveBack(tree_); }

bool CMlXMLDocument::HasDocument() const { return tree_ && tree_->document; }

bool CMlXMLDocument::CreateByRoot(const std::string& root_name, const std::string& namespace_uri) {
  CMlXMLTree::GiveBack(tree_);
  // The mark points into the memory of the old tree and must not outlive it.
  spill_marked_ = false;
  tree_ = nullptr;
  try {
    CMlXMLTree* t = CMlXMLTree::Take();
    Text name = to_pool(t, root_name);
    // An ASCII name without a colon (every name the writers give) is
    // checked as it stands in the pool, not as UTF-16.
    const bool plain = !name.wide && root_name.find(':') == std::string::npos && root_name != "xmlns";
    // A plain name needs no look at the namespace. "xmlns" has no colon either, but takes the full
    // check because it is allowed with its own namespace only.
    if (plain ? !valid_name(name) : !valid_root_name(name.to_u16(), namespace_uri)) {
      CMlXMLTree::GiveBack(t);
      SetError(kMlParseError, "CMlXMLDocument::CreateByRoot");
      return false;
    }
    t->document = t->NewNode(kMlXmlDocumentNode);
    CMlXMLNodeData* root = t->NewNode(kMlXmlElementNode);
    root->name = name;
    link_last(t->document, root);
    // Set last, so after a failure the document holds no tree and HasDocument is false.
    tree_ = t;
    return true;
  } catch (...) {
    SetError(kMlParseError, "CMlXMLDocument::CreateByRoot");
    return false;
  }
}


bool CMlXMLDocument::CreateByXML(const std::string& text, const CMlXMLLimits& limits) {
  CMlXMLTree::GiveBack(tree_);
  spill_marked_ = false;
  // A refused text gives a null tree, and the document is then empty: what it held before is
  // already given back.
  tree_ = ParseOutsideXml(text, limits, &refusal_, &refusal_offset_);
  return tree_ != nullptr;
}

CMlXMLElement CMlXMLDocument::GetRootElement() {
  CMlXMLNodeData* e = document_element(tree_);
  if (!e) SetError(kMlParseError, "CMlXMLDocument::GetRootElement");
  return CMlXMLElement(e);
}

// The element is not linked anywhere yet, and until it is appended it appears in no output. An
// invalid name marks the document as failed.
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
  // With a null parent the new element is still returned, unlinked; AppendText returns a null node
  // in the same case.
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
    // "a--b-" becomes "a- -b- ", the last blank coming from the test after the loop.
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
  // Takes no document prefix. Only real names pass: a numeric form such as "#x41" is refused,
  // since "#" cannot start a name.
  Text n = tree_->Name({}, name);
  if (n.n == 0) {
    fail(tree_, "CMlXMLDocument::CreateEntityReference");
    return CMlXMLEntityReference();
  }
  CMlXMLNodeData* e = tree_->NewNode(kMlXmlEntityReferenceNode);
  e->name = n;
  return CMlXMLEntityReference(e);
}

// The way to bring in a node of another document, which AppendChild refuses. The copy is unlinked
// and has to be appended; the source is left unchanged.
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
  bool only_one = false;
  std::string out;
  const bool written = GetXML(pretty, CMlXMLElement(), &only_one, &out);
  if (ok) *ok = written;
  return out;
}

bool CMlXMLDocument::GetXML(bool pretty, const CMlXMLElement& element, bool* only_one, std::string* out,
                            bool raw_ampersands) {
  *only_one = false;
  out->clear();
  const CMlXMLNodeData* root = document_element(tree_);
  if (!root || tree_->failed) {
    SetError(kMlParseError, "CMlXMLDocument::GetXML");
    return false;
  }
  try {
    const CMlXMLNodeData* e = element.GetData();
    WriteSeen seen;
    if (e && e->type == kMlXmlElementNode) seen.named_like = e->name;
    // Written as bytes first, which does for ASCII documents. A true result means some text needs
    // UTF-16: the output is then thrown away and the whole document written again. In that second
    // case only_one stays false, even if the element is the only one of its name.
    bool wide_needed = WriteTree(root, pretty, out, e ? &seen : nullptr, raw_ampersands);
    if (!wide_needed) {
      bool inside = false;  // the element is one of those written
      for (const CMlXMLNodeData* a = e; a && !inside; a = a->parent) inside = a == root;
      *only_one = inside && seen.named == 1 && !seen.unescaped_markup;
      return true;
    }
    // Text beyond ASCII goes through the code page as one whole.
    out->clear();
    std::u16string wide;
    WriteTree(root, pretty, &wide, raw_ampersands);
    if (!wide.empty() && wide[0] == 0x2062) return true;
    *out = qv::utf16_to_narrow(wide);
    return true;
  } catch (...) {
    out->clear();
    SetError(kMlParseError, "CMlXMLDocument::GetXML");
    return false;
  }
}

bool CMlXMLDocument::GetElementXML(bool pretty, const CMlXMLElement& element, std::string* out, bool* ascii,
                                   bool raw_ampersands) {
  *ascii = false;
  out->clear();
  const CMlXMLNodeData* root = document_element(tree_);
  const CMlXMLNodeData* e = element.GetData();
  int depth = 0;  // of the element below the document element
  bool inside = e && e->type == kMlXmlElementNode;
  if (inside) {
    const CMlXMLNodeData* a = e;
    // Counts levels up to the document element: its child gets 1, a grandchild 2. The writer is
    // given this depth along with the element. An element that is unlinked, or of another
    // document, ends at null and is refused.
    for (; a && a != root; a = a->parent) ++depth;
    inside = a && a == root;
  }
  if (!root || tree_->failed || !inside) {
    SetError(kMlParseError, "CMlXMLDocument::GetElementXML");
    return false;
  }
  try {
    if (!WriteTree(e, pretty, out, nullptr, raw_ampersands, depth)) {
      *ascii = true;
      return true;
    }
    // Text beyond ASCII goes through the code page as one whole.
    out->clear();
    std::u16string wide;
    WriteTree(e, pretty, &wide, raw_ampersands, depth);
    *out = qv::utf16_to_narrow(wide);
    return true;
  } catch (...) {
    out->clear();
    SetError(kMlParseError, "CMlXMLDocument::GetElementXML");
    return false;
  }
}

// Call it once the parent and its attributes are made and before the first child, because
// SpillChildren gives up all pool memory taken after this point. Without a tree nothing is marked,
// and SpillChildren then fails.
void CMlXMLDocument::MarkSpill() {
  if (!tree_) return;
  const CMlXMLTree::Mark m = tree_->GetMark();
  spill_block_ = m.block;
  spill_at_ = m.cur;
  spill_marked_ = true;
}

// Turns the children made so far into text and frees their memory, so a long document can be
// written in portions. The mark stays, so the parent can be filled and spilled again. Handles to
// the spilled children are dead afterwards, and an attribute set on the parent after the mark
// would lose its memory too.
bool CMlXMLDocument::SpillChildren(CMlXMLElement& parent, bool pretty, std::string* out) {
  out->clear();
  CMlXMLNodeData* p = parent.GetData();
  if (!tree_ || tree_->failed || !spill_marked_ || !p || p->tree != tree_ || p->type != kMlXmlElementNode) {
    SetError(kMlParseError, "CMlXMLDocument::SpillChildren");
    return false;
  }
  int depth = 0;  // of the parent below the document element
  for (const CMlXMLNodeData* a = p->parent; a && a->type == kMlXmlElementNode; a = a->parent) ++depth;
  try {
    if (WriteChildren(p, depth, pretty, out)) {
      // Text beyond ASCII goes through the code page, as GetXML takes it.
      std::u16string wide;
      WriteChildren(p, depth, pretty, &wide);
      *out = qv::utf16_to_narrow(wide);
    }
  } catch (...) {
    out->clear();
    SetError(kMlParseError, "CMlXMLDocument::SpillChildren");
    return false;
  }
  // The children and all they hold were made after the mark.
  p->first = p->last = nullptr;
  // Child lists may remember a node that is about to lose its memory; the new version makes them
  // start over.
  ++tree_->version;
  tree_->Rewind(CMlXMLTree::Mark{spill_block_, spill_at_});
  return true;
}

namespace {
// Clears the prefix of the thread on which the reset runs, as the prefix is held for each thread.
const qv::ProcessStateReset kReset(qv::StateLayer::Convert, "the XML name prefix of the converters", [] { CMlXMLNode::SetNamePrefix(""); });
}  // namespace
