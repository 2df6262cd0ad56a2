// The XML writer: serialises an element of the pooled tree as an XML
// serialiser does, into a buffer kept per thread.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "convert/model/mlxml.h"
#include "convert/model/mlxml_tree.h"
#include "platform/threadcache.h"

namespace qv::mlxml {
namespace {

// The escape class of a unit (kEscapeClasses), 4 for anything beyond ASCII.
inline unsigned char escape_class(char16_t c) { return c >= 0x80 ? 4 : kEscapeClasses.of[c]; }

// Writes one element the way an XML serialiser does: names as they are, text
// and attribute values escaped, empty elements closed with "/>". Pretty
// printing puts each element that holds elements on lines of its own,
// indented by two blanks per level; an element holding only text stays on
// one line. Into a narrow string the writer takes ASCII only and gives up
// (wide_needed) at the first other unit; into UTF-16 it takes everything.
// With `kRawAmpersands` it writes what the escaping writer writes with every
// "&amp;" then replaced by "&": a "&" of a text or attribute value stands as
// it is, and what is written unescaped (comments, CDATA sections,
// instructions, entity references) has the replacement made.
template <class C, bool kPretty, bool kRawAmpersands = false>
class Writer {
 public:
  // Writes into this thread's buffer, which keeps its room from one document
  // to the next.
  // A text longer than that room is counted instead (Counted), in the same
  // room used again and again, and then written by a second writer into its
  // destination made as long as the count: a long text is never held twice
  // nor grown by copies (an SVG picture of 300,000 glyphs held its text
  // three times over at once while growing it).
  explicit Writer(WriteSeen* seen = nullptr) : seen_(seen), buf_(Buffer()) {
    if (buf_.size() < 4096) buf_.resize(4096);
    at_ = begin_ = buf_.data();
    end_ = begin_ + buf_.size();
  }
  // Writes into `out`, made `length` units long and `room` more: the most
  // the writer asks to have free at once (it asks for what a start tag or a
  // text could take escaped), so that it never grows.
  Writer(std::basic_string<C>* out, std::size_t length, std::size_t room) : buf_(*out), own_room_(false) {
    buf_.resize(length + room);
    at_ = begin_ = buf_.data();
    end_ = begin_ + buf_.size();
  }
  bool wide_needed = false;

  ~Writer() {
    if (own_room_ && buf_.size() > kKeepMax) std::basic_string<C>().swap(buf_);  // a rare large text keeps nothing
  }

  // Whether the text was too long to keep and was counted instead; its
  // length then in *length, and the most room asked for at once in *room.
  bool Counted(std::size_t* length, std::size_t* room) const {
    *length = counted_ + static_cast<std::size_t>(at_ - begin_);
    *room = most_room_;
    return counting_;
  }

  // Into `out`, whose room is reused (a writer into `out` ends it there).
  void Take(std::basic_string<C>* out) {
    if (!own_room_) {
      out->resize(static_cast<std::size_t>(at_ - begin_));
      return;
    }
    out->assign(begin_, at_);
  }

  // The children of `parent`, `depth` levels below the document element,
  // as Write writes them inside it when it holds elements; the text goes
  // on from what stands before it.
  void WriteChildren(const CMlXMLNodeData* parent, int depth) {
    continues_ = true;
    for (const CMlXMLNodeData* c = parent->first; c && !wide_needed; c = c->next) Write(c, depth + 1, true);
  }

  // `root` with its subtree, `depth` levels below the document element,
  // inside a parent whose children go on lines of their own when
  // `in_block` (pretty only).
  void Write(const CMlXMLNodeData* root, int depth = 0, bool in_block = false) {
    std::vector<char> block;  // per open element (pretty only): its children go on lines of their own
    if (kPretty && depth > 0) block.push_back(in_block);
    const CMlXMLNodeData* n = root;
    for (;;) {
      if (wide_needed) return;
      if (kPretty && depth > 0 && block.back() && n->type != kMlXmlElementNode && n->type != kMlXmlCommentNode)
        Indent(depth);
      if (n->type == kMlXmlElementNode) {
        if (seen_ && n->name.n == seen_->named_like.n && SameName(n->name, seen_->named_like)) ++seen_->named;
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
        if (seen_ && n->type != kMlXmlTextNode && n->type != kMlXmlEntityReferenceNode) seen_->unescaped_markup = true;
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
  // (Of the same length.) Names are short: a byte loop costs less than a call.
  static bool SameName(Text a, Text b) {
    if (a.wide || b.wide) return a.wide == b.wide && std::memcmp(a.p, b.p, a.n * sizeof(char16_t)) == 0;
    for (std::uint32_t i = 0; i < a.n; ++i)
      if (a.bytes()[i] != b.bytes()[i]) return false;
    return true;
  }
  WriteSeen* seen_ = nullptr;
  static constexpr bool kNarrow = sizeof(C) == 1;
  static constexpr std::size_t kKeepMax = 1 << 20;
  // Room only, up to kKeepMax units.
  static std::basic_string<C>& Buffer() {
    thread_local qv::ThreadCache<std::basic_string<C>> buffer;
    return buffer.get();
  }
  std::basic_string<C>& buf_;
  bool own_room_ = true;   // the thread's room, not a destination's
  bool counting_ = false;  // the text outgrew the room: counted, not kept
  bool continues_ = false;  // the text goes on from text written elsewhere
  std::size_t counted_ = 0;  // units counted and let go
  std::size_t most_room_ = 0;  // the most room asked for at once
  C* begin_ = nullptr;
  C* at_ = nullptr;
  C* end_ = nullptr;

  // Room for `n` more units at at_. (No pointer into the room is held
  // across a call: the text written since is let go when counting.)
  void Room(std::size_t n) {
    most_room_ = std::max(most_room_, n);
    if (static_cast<std::size_t>(end_ - at_) < n) Grow(n);
  }
  void Grow(std::size_t n) {
    std::size_t used = static_cast<std::size_t>(at_ - begin_);
    if (own_room_ && (counting_ || used + n > kKeepMax)) {
      counting_ = true;
      counted_ += used;
      used = 0;
    }
    buf_.resize(std::max(counting_ ? buf_.size() : buf_.size() * 2, used + n));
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
      CopyBytes(t.bytes(), t.n);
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
  // `n` bytes, at least one word W and at most two, as the first and the
  // last word (which overlap when fewer than two words).
  template <class W>
  void CopyOverlapping(const char* b, std::uint32_t n) {
    W x, y;
    std::memcpy(&x, b, sizeof x);
    std::memcpy(&y, b + n - sizeof y, sizeof y);
    std::memcpy(at_, &x, sizeof x);
    std::memcpy(at_ + n - sizeof y, &y, sizeof y);
  }
  // Bytes copied as they are (room already made): into a narrow text in
  // one move.
  void CopyBytes(const char* b, std::uint32_t n) {
    if constexpr (sizeof(C) == 1) {
      // Names and most texts are a few bytes: two overlapping words (or
      // halves) copy them without a call.
      if (n >= 8 && n <= 16) {
        CopyOverlapping<std::uint64_t>(b, n);
      } else if (n >= 4 && n < 8) {
        CopyOverlapping<std::uint32_t>(b, n);
      } else if (n >= 2 && n < 4) {
        CopyOverlapping<std::uint16_t>(b, n);
      } else if (n == 1) {
        *at_ = *b;
      } else if (n > 16) {
        std::memcpy(at_, b, n);
      }
    } else {
      for (std::uint32_t i = 0; i < n; ++i) at_[i] = static_cast<C>(b[i]);
    }
    at_ += n;
  }
  // Copies a text escaped (room for six units per unit already made); `own`
  // is the escape class that only this kind of text escapes.
  void Escape(Text t, unsigned char own) {
    if (!t.wide) {
      // ASCII: only the four escapes to look for, and most texts have none.
      const char* b = t.bytes();
      unsigned char any = t.escapes;  // found when the text was put in, where it was
      if (any == kEscapesUnknown) {
        any = 0;
        for (std::uint32_t i = 0; i < t.n; ++i) any |= kEscapeClasses.of[static_cast<unsigned char>(b[i])];
      }
      if ((kRawAmpersands ? any & ~8 : any) == 0) {
        CopyBytes(b, t.n);
        return;
      }
      for (std::uint32_t i = 0; i < t.n; ++i) {
        char c = b[i];
        unsigned char k = kEscapeClasses.of[static_cast<unsigned char>(c)];
        if (k == 0 || (k != 1 && k != own && (k != 8 || kRawAmpersands))) {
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
      if (k == 0 || (k != 1 && k != own && k != 4 && (k != 8 || kRawAmpersands))) {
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
  // A line break and the blanks of `depth`; the text's first line is not
  // indented (an element written alone starts with its start tag).
  void Indent(int depth) {
    if (!kPretty) return;
    if (at_ == begin_ && counted_ == 0 && !continues_) return;
    std::size_t n = static_cast<std::size_t>(depth) * 2;
    Room(n + 1);
    *at_++ = '\n';
    for (std::size_t i = 0; i < n; ++i) *at_++ = ' ';
  }
  // Every "&amp;" written since `from` becomes "&" (no match can reach out
  // of the unescaped piece: the markup around it holds no "&" and starts
  // with none of "amp;").
  void UnescapeAmpersands(C* from) {
    C* w = from;
    for (C* r = from; r < at_;) {
      if (*r == '&' && at_ - r >= 5 && r[1] == 'a' && r[2] == 'm' && r[3] == 'p' && r[4] == ';') {
        *w++ = '&';
        r += 5;
      } else {
        *w++ = *r++;
      }
    }
    at_ = w;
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
      case kMlXmlCDataNode: {
        Lit("<![CDATA[", 9);
        Room(n->value.n);
        C* from = at_;
        Copy(n->value);
        if (kRawAmpersands) UnescapeAmpersands(from);
        Lit("]]>", 3);
        break;
      }
      case kMlXmlCommentNode: {
        Indent(depth);
        Lit("<!--", 4);
        Room(n->value.n);
        C* from = at_;
        Copy(n->value);
        if (kRawAmpersands) UnescapeAmpersands(from);
        Lit("-->", 3);
        break;
      }
      case kMlXmlEntityReferenceNode: {
        Room(2 + n->name.n);
        C* from = at_;
        *at_++ = '&';
        Copy(n->name);
        *at_++ = ';';
        if (kRawAmpersands) UnescapeAmpersands(from);
        break;
      }
      case kMlXmlProcessingInstructionNode: {
        Lit("<?", 2);
        Room(1 + n->name.n + n->value.n);
        C* from = at_;
        Copy(n->name);
        *at_++ = ' ';
        Copy(n->value);
        if (kRawAmpersands) UnescapeAmpersands(from);
        Lit("?>", 2);
        break;
      }
      default: break;
    }
  }
};

// Writes `root` into `out`; true when a narrow writer met text beyond ASCII.
template <class C, bool kPretty, bool kRaw>
bool Write(const CMlXMLNodeData* root, std::basic_string<C>* out, WriteSeen* seen, int depth) {
  std::size_t length = 0, room = 0;
  {
    Writer<C, kPretty, kRaw> w(seen);
    w.Write(root, depth);
    if (w.wide_needed || !w.Counted(&length, &room)) {
      w.Take(out);
      return w.wide_needed;
    }
  }
  // Too long to keep: written again, into `out` made as long as it was
  // counted (what the first writer saw stays seen).
  Writer<C, kPretty, kRaw> w(out, length, room);
  w.Write(root, depth);
  w.Take(out);
  return w.wide_needed;
}

// The children of `parent` into `out`; true when a narrow writer met text
// beyond ASCII. (Through the thread's room: what one call writes is short.)
template <class C, bool kPretty>
bool WriteChildrenInto(const CMlXMLNodeData* parent, int depth, std::basic_string<C>* out) {
  std::size_t length = 0, room = 0;
  {
    Writer<C, kPretty> w;
    w.WriteChildren(parent, depth);
    if (w.wide_needed || !w.Counted(&length, &room)) {
      w.Take(out);
      return w.wide_needed;
    }
  }
  Writer<C, kPretty> w(out, length, room);
  w.WriteChildren(parent, depth);
  w.Take(out);
  return w.wide_needed;
}

template <class C>
bool WriteAs(const CMlXMLNodeData* root, bool pretty, bool raw_ampersands, std::basic_string<C>* out,
             WriteSeen* seen, int depth) {
  if (raw_ampersands)
    return pretty ? Write<C, true, true>(root, out, seen, depth) : Write<C, false, true>(root, out, seen, depth);
  return pretty ? Write<C, true, false>(root, out, seen, depth) : Write<C, false, false>(root, out, seen, depth);
}

}  // namespace

bool WriteTree(const CMlXMLNodeData* root, bool pretty, std::string* out, WriteSeen* seen, bool raw_ampersands,
               int depth) {
  return WriteAs(root, pretty, raw_ampersands, out, seen, depth);
}

void WriteTree(const CMlXMLNodeData* root, bool pretty, std::u16string* out, bool raw_ampersands, int depth) {
  WriteAs(root, pretty, raw_ampersands, out, nullptr, depth);
}

bool WriteChildren(const CMlXMLNodeData* parent, int depth, bool pretty, std::string* out) {
  return pretty ? WriteChildrenInto<char, true>(parent, depth, out) : WriteChildrenInto<char, false>(parent, depth, out);
}

void WriteChildren(const CMlXMLNodeData* parent, int depth, bool pretty, std::u16string* out) {
  if (pretty)
    WriteChildrenInto<char16_t, true>(parent, depth, out);
  else
    WriteChildrenInto<char16_t, false>(parent, depth, out);
}

}  // namespace qv::mlxml
