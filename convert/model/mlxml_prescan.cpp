// The pre-scan of outside XML: one walk over the text that works out what
// the parser would build (text after entity expansion, nodes, nesting,
// attributes per element, DTD-defaulted attributes included) without
// building it, so that a hostile text is refused before the parser spends
// time or memory on it. Part of the parse's security boundary.
//
// It follows the XML grammar as far as token boundaries go: markup, quoted
// literals, comments, CDATA sections, processing instructions, character and
// entity references, and the internal DTD subset with its entity and
// attribute-list declarations and the parameter entities between them.
// Well-formedness beyond that is the parser's business: a construct the
// scanner cannot place is one the parser refuses as well, and the parser
// stops at the first such error, so only the text before it matters.
//
// Entities are scanned once each (their figures are kept), so the walk is
// linear in the text and its declarations however often they are referenced.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/model/mlxml.h"
#include "platform/codepage.h"
#include "platform/workmeter.h"

namespace {

constexpr std::size_t kHuge = SIZE_MAX;

std::size_t SatAdd(std::size_t a, std::size_t b) { return a > kHuge - b ? kHuge : a + b; }

// What a piece of content builds: bytes and nodes after expansion, and the
// deepest nesting and the longest attribute list inside it.
struct Stats {
  std::size_t bytes = 0;
  std::size_t nodes = 0;
  int depth = 0;
  int attributes = 0;
};

// Entities referenced inside entities: each level is a frame of the scanner.
constexpr int kMaxEntityNesting = 64;

// A reference to an entity that the text does not declare: the bundled
// entity DTD's (one or two characters each), or an error of the parser's.
constexpr std::size_t kUndeclaredEntityBytes = 8;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes that end a name (XML names hold none of them).
bool EndsName(char c) {
  switch (c) {
    case ' ': case '\t': case '\n': case '\r': case '<': case '>': case '/': case '=': case '"': case '\'':
    case '&': case ';': case '%': case '[': case ']': case '(': case ')': case '|': case ',': case '?':
    case '*': case '+': case '!':
      return true;
    default: return false;
  }
}

bool StartsWith(std::string_view s, std::size_t i, std::string_view lit) {
  return s.size() - i >= lit.size() && std::memcmp(s.data() + i, lit.data(), lit.size()) == 0;
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

enum class Family { kBytes, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be, kEbcdic };

// The parser's own guess of the encoding from the first bytes.
Family DetectFamily(std::string_view t) {
  auto b = [&](std::size_t i) { return i < t.size() ? static_cast<unsigned char>(t[i]) : 0x100u; };
  if (b(0) == 0x00 && b(1) == 0x00 && ((b(2) == 0xFE && b(3) == 0xFF) || (b(2) == 0x00 && b(3) == 0x3C)))
    return Family::kUtf32Be;
  if (((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0x3C && b(1) == 0x00)) && b(2) == 0x00 && b(3) == 0x00)
    return Family::kUtf32Le;
  if ((b(0) == 0xFE && b(1) == 0xFF) || (b(0) == 0x00 && b(1) == 0x3C && b(2) == 0x00 && b(3) == 0x3F))
    return Family::kUtf16Be;
  if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0x3C && b(1) == 0x00 && b(2) == 0x3F && b(3) == 0x00))
    return Family::kUtf16Le;
  if (b(0) == 0x4C && b(1) == 0x6F && b(2) == 0xA7 && b(3) == 0x94) return Family::kEbcdic;
  return Family::kBytes;
}

// A text of 16- or 32-bit units as UTF-8, so that one scanner reads all.
std::string WideToUtf8(std::string_view t, Family f) {
  const bool wide32 = f == Family::kUtf32Le || f == Family::kUtf32Be;
  const bool big = f == Family::kUtf16Be || f == Family::kUtf32Be;
  const std::size_t w = wide32 ? 4 : 2;
  auto unit = [&](std::size_t i) {
    std::uint32_t u = 0;
    for (std::size_t k = 0; k < w; ++k) {
      std::uint32_t byte = static_cast<unsigned char>(t[i * w + (big ? k : w - 1 - k)]);
      u = (u << 8) | byte;
    }
    return u;
  };
  std::size_t n = t.size() / w;
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t c = unit(i);
    if (i == 0 && c == 0xFEFF) continue;
    if (!wide32 && c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
      std::uint32_t lo = unit(i + 1);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    qv::append_utf8(out, static_cast<char32_t>(c));
  }
  return out;
}

// Whether a declared encoding keeps markup in ASCII bytes, one byte per
// markup character and without shift states, as the scanner reads it. For
// texts of 16- or 32-bit units the declaration must name that family.
bool EncodingFits(std::string_view declared, Family f) {
  std::string e = Lower(declared);
  if (f == Family::kUtf16Le || f == Family::kUtf16Be)
    return e == "utf-16" || e == "utf-16le" || e == "utf-16be" || e == "ucs-2" || e == "iso-10646-ucs-2";
  if (f == Family::kUtf32Le || f == Family::kUtf32Be)
    return e == "utf-32" || e == "utf-32le" || e == "utf-32be" || e == "ucs-4" || e == "iso-10646-ucs-4";
  // A text of bytes that declares a wide family is read as bytes by the
  // parser too: such mislabelled files are common.
  static const char* const kFits[] = {
      "utf-8", "utf8", "us-ascii", "ascii", "utf-16", "utf-16le", "utf-16be", "ucs-2", "iso-10646-ucs-2",
      "ucs-4", "iso-10646-ucs-4", "shift_jis", "shift-jis", "sjis", "windows-31j", "cp932", "ms932",
      "euc-jp", "euc-kr", "euc-cn", "gb2312", "gbk", "gb18030", "cp936", "big5", "big5-hkscs", "cp950",
      "koi8-r", "koi8-u", "tis-620", "cp874", "windows-874", "latin1", "l1"};
  for (const char* k : kFits)
    if (e == k) return true;
  for (const char* prefix : {"iso-8859-", "iso8859-", "iso_8859-", "windows-125", "cp125", "x-cp125"})
    if (e.rfind(prefix, 0) == 0 && e.size() > std::strlen(prefix)) return true;
  return false;
}

class Scanner {
 public:
  explicit Scanner(const CMlXMLLimits& limits) : limits_(limits) {}

  CMlXMLPreScan Run(std::string_view text) {
    Family f = DetectFamily(text);
    if (f == Family::kEbcdic) {
      Refuse(kMlXmlUnsupportedEncoding);
      return Result();
    }
    std::string wide_form;
    if (f != Family::kBytes) {
      wide_form = WideToUtf8(text, f);
      text = wide_form;
    } else if (StartsWith(text, 0, "\xEF\xBB\xBF")) {
      text.remove_prefix(3);
    }
    if (!DeclarationFits(text, f)) return Result();
    Content(text, true, &doc_);
    return Result();
  }

 private:
  struct Entity {
    std::string text;  // replacement text, character references expanded
    bool external = false;
    int state = 0;     // 0 not scanned yet, 1 being scanned, 2 scanned
    Stats stats;
  };
  struct Defaults {
    int count = 0;
    std::size_t bytes = 0;
  };

  CMlXMLPreScan Result() const {
    CMlXMLPreScan r;
    r.refusal = refusal_;
    r.offset = offset_;
    r.undeclared_entities = undeclared_;
    r.undeclared_names = undeclared_names_;
    r.doctype_public = doctype_public_;
    r.doctype_system = doctype_system_;
    return r;
  }

  bool Refuse(CMlXMLRefusal r) {
    if (refusal_ == kMlXmlAccepted) {
      refusal_ = r;
      offset_ = at_;
    }
    return false;
  }

  bool Check(const Stats& s) {
    if (s.bytes > limits_.max_expanded_bytes) return Refuse(kMlXmlTooLarge);
    if (s.nodes > limits_.max_nodes) return Refuse(kMlXmlTooManyNodes);
    if (s.depth > limits_.max_depth) return Refuse(kMlXmlTooDeep);
    if (s.attributes > limits_.max_attributes) return Refuse(kMlXmlTooManyAttributes);
    return true;
  }

  // The encoding the XML declaration names must suit the scanner.
  bool DeclarationFits(std::string_view s, Family f) {
    if (!StartsWith(s, 0, "<?xml") || s.size() < 6 || !IsSpace(s[5])) return true;
    std::size_t end = s.find("?>");
    std::string_view decl = s.substr(0, end == std::string_view::npos ? s.size() : end);
    std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return true;
    std::size_t i = at + 8;
    while (i < decl.size() && (IsSpace(decl[i]) || decl[i] == '=')) ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return true;
    std::size_t close = decl.find(decl[i], i + 1);
    if (close == std::string_view::npos) return true;
    if (EncodingFits(decl.substr(i + 1, close - i - 1), f)) return true;
    at_ = at;
    return Refuse(kMlXmlUnsupportedEncoding);
  }

  static std::size_t SkipPast(std::string_view s, std::size_t i, std::string_view end) {
    std::size_t e = s.find(end, i);
    return e == std::string_view::npos ? s.size() : e + end.size();
  }

  // Past the '>' that ends a declaration or tag, skipping quoted literals.
  static std::size_t SkipMarkup(std::string_view s, std::size_t i) {
    while (i < s.size()) {
      char c = s[i];
      if (c == '"' || c == '\'') {
        i = SkipPast(s, i + 1, std::string_view(&c, 1));
      } else {
        ++i;
        if (c == '>') break;
      }
    }
    return i;
  }

  static std::string_view Name(std::string_view s, std::size_t* i) {
    std::size_t b = *i;
    while (*i < s.size() && !EndsName(s[*i])) ++*i;
    return s.substr(b, *i - b);
  }

  static void SkipSpace(std::string_view s, std::size_t* i) {
    while (*i < s.size() && IsSpace(s[*i])) ++*i;
  }

  // Content: the document (`top`), or an entity's replacement text, whose
  // figures relative to where it is referenced go to `st`.
  bool Content(std::string_view s, bool top, Stats* st) {
    std::size_t i = 0, n = s.size();
    int depth = 0;
    // Text at the start of an entity joins the text before its reference.
    bool in_text = !top;
    while (i < n) {
      // Every byte passed, text and markup, counts once.
      struct Passed {
        const std::size_t& at;
        const std::size_t from;
        ~Passed() { qv::CountWork(at - from + 1); }
      } passed{i, i};
      std::size_t j = i;
      while (j < n && s[j] != '<' && s[j] != '&') ++j;
      if (j > i) {
        st->bytes = SatAdd(st->bytes, j - i);
        if (!in_text) ++st->nodes;
        in_text = true;
        i = j;
        if (i == n) break;
      }
      if (top) at_ = i;
      if (s[i] == '&') {
        if (!in_text) ++st->nodes;  // an entity's text joins the text around it
        in_text = true;
        if (!Reference(s, &i, depth, st)) return false;
      } else {
        in_text = false;
        if (!Markup(s, &i, top, &depth, st)) return false;
      }
      if (!Check(*st)) return false;
    }
    return Check(*st);
  }

  bool Markup(std::string_view s, std::size_t* pi, bool top, int* depth, Stats* st) {
    std::size_t& i = *pi;
    std::size_t start = i;
    if (StartsWith(s, i, "<!--")) {
      i = SkipPast(s, i + 4, "-->");
      ++st->nodes;
    } else if (StartsWith(s, i, "<![CDATA[")) {
      i = SkipPast(s, i + 9, "]]>");
      ++st->nodes;
    } else if (StartsWith(s, i, "<?")) {
      i = SkipPast(s, i + 2, "?>");
      ++st->nodes;
    } else if (top && StartsWith(s, i, "<!DOCTYPE")) {
      return Doctype(s, &i);
    } else if (StartsWith(s, i, "</")) {
      i = SkipMarkup(s, i + 2);
      if (*depth > 0) --*depth;
    } else if (StartsWith(s, i, "<!")) {
      i = SkipMarkup(s, i + 2);  // nothing the parser accepts here
    } else {
      return StartTag(s, &i, depth, st);
    }
    st->bytes = SatAdd(st->bytes, i - start);
    return true;
  }

  bool StartTag(std::string_view s, std::size_t* pi, int* depth, Stats* st) {
    std::size_t& i = *pi;
    const std::size_t n = s.size();
    std::size_t start = i++;
    std::string_view name = Name(s, &i);
    int attributes = 0;
    std::size_t expansion = 0;  // what references in the values add
    bool open = false;
    while (i < n) {
      char c = s[i];
      if (IsSpace(c)) {
        ++i;
        continue;
      }
      if (c == '>') {
        ++i;
        open = true;
        break;
      }
      if (c == '/' && i + 1 < n && s[i + 1] == '>') {
        i += 2;
        break;
      }
      if (c == '<') break;  // the parser stops at this tag
      std::size_t a = i;
      while (i < n && !IsSpace(s[i]) && s[i] != '=' && s[i] != '>' && s[i] != '/' && s[i] != '<') ++i;
      if (i == a) {
        ++i;
        continue;
      }
      SkipSpace(s, &i);
      if (i < n && s[i] == '=') {
        ++i;
        SkipSpace(s, &i);
        if (i < n && (s[i] == '"' || s[i] == '\'')) {
          std::size_t close = s.find(s[i], i + 1);
          if (close == std::string_view::npos) close = n;
          std::string_view value = s.substr(i + 1, close - i - 1);
          std::size_t expanded = 0;
          if (!ValueBytes(value, &expanded)) return false;
          if (expanded > value.size()) expansion = SatAdd(expansion, expanded - value.size());
          i = close < n ? close + 1 : n;
        }
      }
      if (++attributes > limits_.max_attributes) return Refuse(kMlXmlTooManyAttributes);
    }
    std::size_t bytes = SatAdd(i - start, expansion);
    std::size_t nodes = 1 + static_cast<std::size_t>(attributes);
    if (!defaults_.empty()) {
      auto it = defaults_.find(std::string(name));
      if (it != defaults_.end()) {
        if (it->second.count > limits_.max_attributes - attributes) return Refuse(kMlXmlTooManyAttributes);
        attributes += it->second.count;
        nodes += static_cast<std::size_t>(it->second.count);
        bytes = SatAdd(bytes, it->second.bytes);
      }
    }
    st->bytes = SatAdd(st->bytes, bytes);
    st->nodes = SatAdd(st->nodes, nodes);
    if (attributes > st->attributes) st->attributes = attributes;
    // The element stands one level below the open ones, empty or not.
    if (*depth + 1 > st->depth) st->depth = *depth + 1;
    if (open) ++*depth;
    return true;
  }

  // A character or entity reference in content at depth `depth`.
  bool Reference(std::string_view s, std::size_t* pi, int depth, Stats* st) {
    std::size_t& i = *pi;
    ++i;
    if (i < s.size() && s[i] == '#') {
      i = SkipPast(s, i, ";");
      st->bytes = SatAdd(st->bytes, 4);  // one character, at most four bytes
      return true;
    }
    std::string_view name = Name(s, &i);
    if (i >= s.size() || s[i] != ';') {
      st->bytes = SatAdd(st->bytes, 1);  // a stray '&': the parser refuses it
      return true;
    }
    ++i;
    Stats e;
    if (!EntityStats(name, &e)) return false;
    st->bytes = SatAdd(st->bytes, e.bytes);
    st->nodes = SatAdd(st->nodes, e.nodes);
    if (e.depth > limits_.max_depth - depth) return Refuse(kMlXmlTooDeep);
    if (depth + e.depth > st->depth) st->depth = depth + e.depth;
    if (e.attributes > st->attributes) st->attributes = e.attributes;
    return true;
  }

  // The figures of a general entity's replacement text.
  bool EntityStats(std::string_view name, Stats* out) {
    if (name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot") {
      out->bytes = 1;
      return true;
    }
    auto it = general_.find(std::string(name));
    if (it == general_.end()) {
      undeclared_ = true;
      if (undeclared_names_.size() < CMlXMLPreScan::kUndeclaredNamesKept &&
          std::find(undeclared_names_.begin(), undeclared_names_.end(), name) == undeclared_names_.end())
        undeclared_names_.emplace_back(name);
      out->bytes = kUndeclaredEntityBytes;
      return true;
    }
    Entity& e = it->second;
    if (e.external) return true;  // refused by the resolver, never read
    if (e.state == 1) return Refuse(kMlXmlMalformed);  // an entity that holds itself
    if (e.state == 0) {
      if (nesting_ >= kMaxEntityNesting) return Refuse(kMlXmlTooDeep);
      e.state = 1;
      ++nesting_;
      bool ok = Content(e.text, false, &e.stats);
      --nesting_;
      e.state = 2;
      if (!ok) return false;
    }
    *out = e.stats;
    return true;
  }

  // The size of an attribute value with its references expanded.
  bool ValueBytes(std::string_view v, std::size_t* total) {
    std::size_t i = 0;
    while (i < v.size()) {
      std::size_t amp = v.find('&', i);
      if (amp == std::string_view::npos) {
        *total = SatAdd(*total, v.size() - i);
        break;
      }
      *total = SatAdd(*total, amp - i);
      i = amp + 1;
      if (i < v.size() && v[i] == '#') {
        i = SkipPast(v, i, ";");
        *total = SatAdd(*total, 4);
        continue;
      }
      std::string_view name = Name(v, &i);
      if (i >= v.size() || v[i] != ';') {
        *total = SatAdd(*total, 1);
        continue;
      }
      ++i;
      Stats e;
      if (!EntityStats(name, &e)) return false;
      *total = SatAdd(*total, e.bytes);
      if (*total > limits_.max_expanded_bytes) return Refuse(kMlXmlTooLarge);
    }
    return true;
  }

  bool Doctype(std::string_view s, std::size_t* pi) {
    std::size_t& i = *pi;
    std::size_t start = i;
    i += 9;
    ExternalId(s, i);
    while (i < s.size()) {
      char c = s[i];
      if (c == '"' || c == '\'') {
        i = SkipPast(s, i + 1, std::string_view(&c, 1));
      } else if (c == '[') {
        ++i;
        if (!Declarations(s, &i, true, 0)) return false;
      } else {
        ++i;
        if (c == '>') break;
      }
    }
    doc_.bytes = SatAdd(doc_.bytes, i - start);
    return Check(doc_);
  }

  // The public and system literals after the DOCTYPE's name, if any.
  void ExternalId(std::string_view s, std::size_t i) {
    SkipSpace(s, &i);
    Name(s, &i);
    SkipSpace(s, &i);
    auto literal = [&](std::string* out) {
      SkipSpace(s, &i);
      if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) return false;
      std::size_t close = s.find(s[i], i + 1);
      if (close == std::string_view::npos) return false;
      *out = std::string(s.substr(i + 1, close - i - 1));
      i = close + 1;
      return true;
    };
    if (StartsWith(s, i, "PUBLIC")) {
      i += 6;
      if (literal(&doctype_public_)) literal(&doctype_system_);
    } else if (StartsWith(s, i, "SYSTEM")) {
      i += 6;
      literal(&doctype_system_);
    }
  }

  // Markup declarations: the internal subset (`subset`, up to its ']') of
  // the document, or the replacement text of a parameter entity referenced
  // between declarations (`level` entities deep).
  bool Declarations(std::string_view s, std::size_t* pi, bool subset, int level) {
    std::size_t& i = *pi;
    const bool top = subset;
    while (i < s.size()) {
      char c = s[i];
      if (IsSpace(c)) {
        ++i;
        continue;
      }
      if (top) at_ = i;
      if (c == ']' && subset) {
        ++i;
        return true;
      }
      if (c == '%') {
        ++i;
        std::string_view name = Name(s, &i);
        if (i < s.size() && s[i] == ';') ++i;
        auto it = parameter_.find(std::string(name));
        if (it == parameter_.end() || it->second.external) continue;
        Entity& pe = it->second;
        if (pe.state == 1) return Refuse(kMlXmlMalformed);  // a parameter entity that holds itself
        if (level + 1 > kMaxEntityNesting) return Refuse(kMlXmlTooDeep);
        // Every expansion is read again: its bytes count each time, which
        // bounds the work.
        doc_.bytes = SatAdd(doc_.bytes, pe.text.size());
        if (!Check(doc_)) return false;
        pe.state = 1;
        std::size_t k = 0;
        bool ok = Declarations(pe.text, &k, false, level + 1);
        pe.state = 0;
        if (!ok) return false;
        continue;
      }
      if (StartsWith(s, i, "<!--")) {
        i = SkipPast(s, i + 4, "-->");
      } else if (StartsWith(s, i, "<?")) {
        i = SkipPast(s, i + 2, "?>");
      } else if (StartsWith(s, i, "<!ENTITY") && i + 8 < s.size() && IsSpace(s[i + 8])) {
        if (!EntityDeclaration(s, &i)) return false;
      } else if (StartsWith(s, i, "<!ATTLIST") && i + 9 < s.size() && IsSpace(s[i + 9])) {
        if (!AttributeListDeclaration(s, &i)) return false;
      } else if (c == '<') {
        i = SkipMarkup(s, i + 1);
      } else {
        ++i;  // stray text: the parser refuses it
      }
    }
    return true;
  }

  // A literal's replacement text: character references expanded, general
  // entity references kept for their use. A parameter-entity reference
  // inside a declaration is not allowed in the internal subset.
  bool ReplacementText(std::string_view lit, std::string* out) {
    out->reserve(lit.size());
    for (std::size_t i = 0; i < lit.size();) {
      char c = lit[i];
      if (c == '%') return Refuse(kMlXmlMalformed);
      if (c == '&' && i + 2 < lit.size() && lit[i + 1] == '#') {
        std::size_t semi = lit.find(';', i);
        if (semi != std::string_view::npos) {
          bool hex = lit[i + 2] == 'x';
          std::uint32_t cp = 0;
          bool ok = semi > i + (hex ? 3 : 2);
          for (std::size_t k = i + (hex ? 3 : 2); k < semi && ok; ++k) {
            char d = lit[k];
            int v = d >= '0' && d <= '9' ? d - '0'
                    : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                    : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                  : -1;
            if (v < 0) ok = false;
            else cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
            if (cp > 0x10FFFF) ok = false;
          }
          if (ok) {
            qv::append_utf8(*out, static_cast<char32_t>(cp));
            i = semi + 1;
            continue;
          }
        }
      }
      out->push_back(c);
      ++i;
    }
    return true;
  }

  bool EntityDeclaration(std::string_view s, std::size_t* pi) {
    std::size_t& i = *pi;
    i += 8;
    SkipSpace(s, &i);
    bool parameter = false;
    if (i < s.size() && s[i] == '%') {
      parameter = true;
      ++i;
      SkipSpace(s, &i);
    }
    std::string name(Name(s, &i));
    SkipSpace(s, &i);
    Entity e;
    if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
      std::size_t close = s.find(s[i], i + 1);
      if (close == std::string_view::npos) close = s.size();
      std::string_view lit = s.substr(i + 1, close - i - 1);
      if (!ReplacementText(lit, &e.text)) return false;
      i = close < s.size() ? close + 1 : close;
    } else {
      e.external = true;
    }
    i = SkipMarkup(s, i);
    // The first declaration of a name binds.
    (parameter ? parameter_ : general_).emplace(std::move(name), std::move(e));
    return Check(doc_);
  }

  bool AttributeListDeclaration(std::string_view s, std::size_t* pi) {
    std::size_t& i = *pi;
    i += 9;
    SkipSpace(s, &i);
    std::string element(Name(s, &i));
    while (i < s.size()) {
      SkipSpace(s, &i);
      if (i >= s.size()) break;
      if (s[i] == '>') {
        ++i;
        break;
      }
      std::string_view attribute = Name(s, &i);
      if (attribute.empty()) {
        i = SkipMarkup(s, i);  // the parser refuses the rest
        break;
      }
      SkipSpace(s, &i);
      if (i < s.size() && s[i] == '(') {
        i = SkipPast(s, i, ")");
      } else {
        std::string_view type = Name(s, &i);
        SkipSpace(s, &i);
        if (type == "NOTATION" && i < s.size() && s[i] == '(') i = SkipPast(s, i, ")");
      }
      SkipSpace(s, &i);
      if (i < s.size() && s[i] == '#') {
        ++i;
        std::string_view keyword = Name(s, &i);
        if (keyword != "FIXED") continue;
        SkipSpace(s, &i);
      }
      if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) continue;
      std::size_t close = s.find(s[i], i + 1);
      if (close == std::string_view::npos) close = s.size();
      std::size_t value = 0;
      if (!ValueBytes(s.substr(i + 1, close - i - 1), &value)) return false;
      i = close < s.size() ? close + 1 : close;
      // Every element of that name gets the attribute: `name="value"`.
      Defaults& d = defaults_[element];
      ++d.count;
      d.bytes = SatAdd(d.bytes, SatAdd(value, attribute.size() + 4));
    }
    return true;
  }

  const CMlXMLLimits& limits_;
  std::unordered_map<std::string, Entity> general_;
  std::unordered_map<std::string, Entity> parameter_;
  std::unordered_map<std::string, Defaults> defaults_;
  Stats doc_;
  int nesting_ = 0;
  std::size_t at_ = 0;  // where the current construct of the document starts
  CMlXMLRefusal refusal_ = kMlXmlAccepted;
  std::size_t offset_ = 0;
  bool undeclared_ = false;
  std::vector<std::string> undeclared_names_;
  std::string doctype_public_;
  std::string doctype_system_;
};

// Where the encoding's name stands in the XML declaration that starts the
// text (after blanks): false when there is none.
bool DeclaredEncoding(std::string_view s, std::size_t* from, std::size_t* to) {
  std::size_t at = 0;
  while (at < s.size() && IsSpace(s[at])) ++at;
  if (!StartsWith(s, at, "<?xml") || s.size() - at < 6 || !IsSpace(s[at + 5])) return false;
  const std::size_t end = s.find("?>", at);
  if (end == std::string_view::npos) return false;
  std::size_t i = s.substr(0, end).find("encoding", at);
  if (i == std::string_view::npos) return false;
  i += 8;
  while (i < end && (IsSpace(s[i]) || s[i] == '=')) ++i;
  if (i >= end || (s[i] != '"' && s[i] != '\'')) return false;
  const std::size_t close = s.find(s[i], i + 1);
  if (close == std::string_view::npos || close > end) return false;
  *from = i + 1;
  *to = close;
  return true;
}

}  // namespace

std::string XmlFileTextInUtf8(std::string text) {
  std::size_t from = 0, to = 0;
  if (DetectFamily(text) != Family::kBytes || !DeclaredEncoding(text, &from, &to)) return text;
  const std::string name = text.substr(from, to - from), lower = Lower(name);
  // Names the parser reads alike in any form, and the families of wider
  // units (such a declaration on a text of bytes is read as bytes), stay;
  // so does a name the scanner refuses.
  for (const char* same : {"utf-8", "utf8", "us-ascii", "ascii"})
    if (lower == same) return text;
  for (const char* wide : {"utf-16", "utf-32", "ucs-", "iso-10646-"})
    if (lower.rfind(wide, 0) == 0) return text;
  if (!EncodingFits(lower, Family::kBytes)) return text;
  // The converter's names: "x-cp1252" is its "cp1252".
  const std::string source = lower.rfind("x-", 0) == 0 ? name.substr(2) : name;
  // The declaration is ASCII in every encoding of the list: naming UTF-8
  // first, it converts to itself.
  std::string named = text;
  named.replace(from, to - from, "UTF-8");
  std::string out;
  if (!qv::named_encoding_to_utf8(named, source, &out)) return text;
  return out;
}

CMlXMLPreScan PreScanXML(std::string_view text, const CMlXMLLimits& limits) {
  try {
    return Scanner(limits).Run(text);
  } catch (const std::bad_alloc&) {
    CMlXMLPreScan r;
    r.refusal = kMlXmlTooLarge;
    return r;
  }
}
