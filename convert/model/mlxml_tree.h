// The pooled node tree behind the XML wrapper, shared by its three parts:
// the wrapper's operations (mlxml.cpp), the parse of outside XML
// (mlxml_parse.cpp, the only code that sees the XML parser) and the writer
// (mlxml_write.cpp). Not for use outside convert/model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>

#include "convert/model/mlmemory.h"
#include "convert/model/mlxml.h"
#include "platform/threadcache.h"

namespace qv::mlxml {

// The ASCII units that an escaping writer must look at: 1 in text and
// attribute values ("<"), 2 only in text (">"), 3 only in attribute values
// ("\""); 8 for "&", which a writer that leaves ampersands as they stand
// passes.
struct EscapeClasses {
  unsigned char of[128] = {};
  constexpr EscapeClasses() {
    of[static_cast<int>('&')] = 8;
    of[static_cast<int>('<')] = 1;
    of[static_cast<int>('>')] = 2;
    of[static_cast<int>('"')] = 3;
  }
};
inline constexpr EscapeClasses kEscapeClasses;
// A text's escape classes not looked at yet.
inline constexpr unsigned char kEscapesUnknown = 0xFF;

// A text held in a document's pool (not terminated): ASCII as bytes, any
// other text as UTF-16 units. Both forms read alike, unit by unit.
struct Text {
  const void* p = nullptr;
  std::uint32_t n = 0;
  bool wide = false;
  // Of ASCII bytes put in by the document's builders: the escape classes
  // of its bytes joined by "or" (0 for a text with nothing to escape), as
  // found while they were copied; kEscapesUnknown else.
  unsigned char escapes = kEscapesUnknown;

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

}  // namespace qv::mlxml

using qv::mlxml::Text;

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
  // The value last given to an attribute of a few names (by the name's
  // text, names being kept once): a writer that gives thousands of elements
  // the same font, size or colour keeps one copy of it (texts in the pool
  // never change).
  struct RecentValue {
    const void* name = nullptr;
    Text value;
  };
  RecentValue recent_values[8];

  CMlXMLTree() = default;
  CMlXMLTree(const CMlXMLTree&) = delete;
  CMlXMLTree& operator=(const CMlXMLTree&) = delete;
  ~CMlXMLTree() { ReleaseBlocks(); }

  // A tree for a new document: the one the thread's last document gave
  // back, or a new one. Documents come one after another (one for each
  // conversion), and making and freeing the tree cost more than emptying it.
  static CMlXMLTree* Take();
  // The tree of a document that ends: emptied (its room given back as a
  // freed tree's is) and kept for the thread's next document, the name
  // store with it; freed when the thread keeps one already.
  static void GiveBack(CMlXMLTree* t);

  // A place in the pool: Rewind gives back everything allocated after it
  // (whose room later allocations then reuse). Nothing allocated after the
  // mark may be used after the rewind, and the values shared between
  // attributes are forgotten (they may lie beyond the mark).
  struct Mark {
    const void* block = nullptr;
    char* cur = nullptr;
  };
  Mark GetMark() const { return {blocks_, cur_}; }
  void Rewind(const Mark& m) {
    while (blocks_ && blocks_ != m.block) {
      Block* b = blocks_;
      blocks_ = b->next;
      b->next = rewound_;
      rewound_ = b;
    }
    cur_ = m.cur;
    end_ = blocks_ ? reinterpret_cast<char*>(blocks_) + blocks_->size : nullptr;
    for (RecentValue& r : recent_values) r = RecentValue{};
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
    DropStaleSpare();
    if (rewound_ && rewound_->size >= block_size) {
      // A block a rewind gave back: the same room, used again.
      b = rewound_;
      rewound_ = b->next;
      block_size = b->size;
    } else if (spare_ && spare_size_ >= block_size) {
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

  // A name (prefix and local part) as a text: documents use few names,
  // many times, and each is copied and checked once per thread (it is kept
  // in the thread's name store then, which the document holds on to; see
  // NameStore). Empty when the name is not valid.
  __attribute__((always_inline)) Text Name(std::string_view prefix, std::string_view local) {
    if (prefix.empty() && local.size() - 1 < 255 && names_) {
      // Most names come without a prefix, and were used before: the same
      // look-up in fewer steps, in the caller (the rest is a call of its own).
      const std::size_t len = local.size();
      const unsigned char first = static_cast<unsigned char>(local[0]);
      const unsigned char mid = static_cast<unsigned char>(local[len / 2]);
      const unsigned char last = static_cast<unsigned char>(local[len - 1]);
      const Text& slot = names_->memo[(len * 31 + first * 7 + mid * 5 + last) % kNameSlots];
      if (slot.n == len && SameBytes(slot.bytes(), local.data(), len)) return slot;
    }
    return NameLookedUp(prefix, local);
  }
  __attribute__((noinline)) Text NameLookedUp(std::string_view prefix, std::string_view local) {
    std::size_t len = prefix.size() + local.size();
    if (len == 0 || len > 255) return MakeName(prefix, local);
    unsigned char first = static_cast<unsigned char>(prefix.empty() ? local[0] : prefix[0]);
    unsigned char last = static_cast<unsigned char>(local.empty() ? prefix.back() : local.back());
    unsigned char mid = static_cast<unsigned char>(local.empty() ? prefix[0] : local[local.size() / 2]);
    if (!names_) names_ = NameStore::OfThisThread();
    Text& slot = names_->memo[(len * 31 + first * 7 + mid * 5 + last) % kNameSlots];
    if (slot.n == len) {
      // Only valid ASCII names are kept: the same bytes are the same name.
      const char* b = slot.bytes();
      if (SameBytes(b, prefix.data(), prefix.size()) && SameBytes(b + prefix.size(), local.data(), local.size()))
        return slot;
    }
    Text made = MakeName(prefix, local);
    if (made.n && !made.wide) {
      Text kept = names_->Keep(made);
      if (kept.n) slot = kept;
    }
    return made;
  }

  // Whether the `n` bytes at `a` and `b` are the same, a word at a time:
  // names are short, and a call or a byte loop cost more than the look-up.
  // Only the `n` bytes of each are read (the last word overlaps the one
  // before it).
  static bool SameBytes(const char* a, const char* b, std::size_t n) {
    if (n >= 8) {
      std::uint64_t x, y;
      for (std::size_t i = 0; i + 8 < n; i += 8) {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return false;
      }
      std::memcpy(&x, a + n - 8, 8);
      std::memcpy(&y, b + n - 8, 8);
      return x == y;
    }
    if (n >= 4) {
      std::uint32_t x0, y0, x1, y1;
      std::memcpy(&x0, a, 4);
      std::memcpy(&y0, b, 4);
      std::memcpy(&x1, a + n - 4, 4);
      std::memcpy(&y1, b + n - 4, 4);
      return x0 == y0 && x1 == y1;
    }
    for (std::size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  void AddAttribute(CMlXMLNodeData* e, Text name, Text value, bool specified) {
    if (e->attr_count == e->attr_capacity) ReserveAttributes(e, e->attr_capacity ? e->attr_capacity * 2 : 2);
    e->attrs[e->attr_count++] = CMlXMLAttrData{name, value, specified};
  }
  // Room for at least `cap` attributes of `e`.
  void ReserveAttributes(CMlXMLNodeData* e, std::uint32_t cap) {
    if (cap <= e->attr_capacity) return;
    auto* a = static_cast<CMlXMLAttrData*>(Allocate(cap * sizeof(CMlXMLAttrData), alignof(CMlXMLAttrData)));
    if (e->attr_count) std::memcpy(a, e->attrs, e->attr_count * sizeof(CMlXMLAttrData));
    e->attrs = a;
    e->attr_capacity = cap;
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
  static thread_local std::uint64_t spare_seen_;  // a process-state reset frees the spare
  struct SpareKeeper {
    ~SpareKeeper() {
      std::free(spare_);
      spare_ = nullptr;
    }
  };
  static void DropStaleSpare() {
    if (qv::ThreadCacheStale(spare_seen_)) [[unlikely]] {
      std::free(spare_);
      spare_ = nullptr;
      spare_size_ = 0;
    }
  }
  static void Release(Block* b) {
    static thread_local SpareKeeper keeper;  // frees the spare at the thread's end
    (void)keeper;
    DropStaleSpare();
    if (kMlReuseMemory && b->size <= kSpareMax && (!spare_ || spare_size_ < b->size)) {
      std::free(spare_);
      spare_ = b;
      spare_size_ = b->size;
    } else {
      std::free(b);
    }
  }
  void ReleaseBlocks() {
    for (Block* list : {blocks_, rewound_}) {
      while (list) {
        Block* b = list;
        list = b->next;
        Release(b);
      }
    }
    blocks_ = rewound_ = nullptr;
    cur_ = end_ = nullptr;
  }
  // As a new tree, but for the name store and the version, which goes on
  // counting (a node list's memo of a child list is never taken as current).
  void Empty() {
    ReleaseBlocks();
    next_block_size_ = kFirstBlock;
    document = nullptr;
    failed = false;
    ++version;
    for (RecentValue& r : recent_values) r = RecentValue{};
  }
  // Prefix and local part as one name in the pool; empty when they do not
  // make a valid name.
  Text MakeName(std::string_view prefix, std::string_view local);
  static constexpr std::size_t kMaxBlock = 1 << 20;
  static constexpr std::size_t kNameSlots = 256;

  // The valid ASCII names a thread's documents used, each copied once, and
  // a memo of the names used lately (the same bytes are the same name). A
  // document holds on to the store it took its names from, so that its
  // names stay valid after a process-state reset gives the thread a new
  // store or the thread ends.
  struct NameStore {
    // A few thousand names: hostile texts cannot grow a store without bound.
    static constexpr std::size_t kMaxNames = 4096;
    Text memo[kNameSlots];
    // The name kept in the store; empty once the store is full.
    Text Keep(Text name);
    // The thread's store, a new one after a process-state reset.
    static std::shared_ptr<NameStore> OfThisThread();

   private:
    std::unordered_set<std::string> names_;
  };
  std::shared_ptr<NameStore> names_;
  Block* blocks_ = nullptr;
  Block* rewound_ = nullptr;  // blocks given back by Rewind, for the next allocations
  char* cur_ = nullptr;
  char* end_ = nullptr;
  static constexpr std::size_t kFirstBlock = 8192;
  std::size_t next_block_size_ = kFirstBlock;
};

namespace qv::mlxml {

// Child-list links; the callers check that the move is allowed.

inline void unlink(CMlXMLNodeData* n) {
  CMlXMLNodeData* p = n->parent;
  if (!p) return;
  (n->prev ? n->prev->next : p->first) = n->next;
  (n->next ? n->next->prev : p->last) = n->prev;
  n->parent = n->prev = n->next = nullptr;
}

inline void link_last(CMlXMLNodeData* parent, CMlXMLNodeData* n) {
  n->parent = parent;
  n->prev = parent->last;
  n->next = nullptr;
  (parent->last ? parent->last->next : parent->first) = n;
  parent->last = n;
}

inline void link_first(CMlXMLNodeData* parent, CMlXMLNodeData* n) {
  n->parent = parent;
  n->prev = nullptr;
  n->next = parent->first;
  (parent->first ? parent->first->prev : parent->last) = n;
  parent->first = n;
}

// Parses outside XML text into a new tree, hardened against hostile input.
// Null after error 2 with its place on any failure; `refusal` tells whether
// the pre-scan refused the text and why, `refusal_offset` (when given) the
// byte where it found the fault.
CMlXMLTree* ParseOutsideXml(const std::string& text, const CMlXMLLimits& limits, CMlXMLRefusal* refusal,
                            std::size_t* refusal_offset = nullptr);

// Writes the element `root` with its subtree into `out`. The narrow form
// takes ASCII only and returns true (output incomplete) at the first other
// unit; the UTF-16 form takes everything.
// What a narrow write saw beside the text, when asked: how many elements
// have the name of `named_like` and whether any comment, CDATA section or
// processing instruction (whose text is not escaped) was written.
struct WriteSeen {
  Text named_like;
  int named = 0;
  bool unescaped_markup = false;
};
// `raw_ampersands`: the text as written with every "&amp;" then replaced by
// "&" (see CMlXMLDocument::GetXML). `depth`: the levels `root` stands below
// the document element, which pretty printing indents the lines after
// the first by.
bool WriteTree(const CMlXMLNodeData* root, bool pretty, std::string* out, WriteSeen* seen = nullptr,
               bool raw_ampersands = false, int depth = 0);
void WriteTree(const CMlXMLNodeData* root, bool pretty, std::u16string* out, bool raw_ampersands = false,
               int depth = 0);
// The children of `parent`, standing `depth` levels below the document
// element, as WriteTree writes them inside it when it holds elements: when
// pretty, each begins with a line break and the indentation of its level
// (the text goes on from what stands before it).
bool WriteChildren(const CMlXMLNodeData* parent, int depth, bool pretty, std::string* out);
void WriteChildren(const CMlXMLNodeData* parent, int depth, bool pretty, std::u16string* out);

}  // namespace qv::mlxml
