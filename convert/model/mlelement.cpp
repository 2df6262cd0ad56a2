#include "convert/model/mlelement.h"

#include "convert/model/mlasciimathwords.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>

#include "convert/model/mlaccent.h"
#include "convert/model/mlcharacter.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlinfo.h"
#include "convert/model/mlmemory.h"
#include "convert/model/mlmultiscript.h"
#include "convert/model/mlsymbol.h"
#include "convert/model/mltables.h"
#include "core/blockpool.h"
#include "core/ceqinfo.h"
#include "platform/threadcache.h"
#include "core/styles.h"
#include "platform/alloc_countdown.h"
#include "platform/numfmt.h"
#include "platform/processstate.h"
#include "platform/workmeter.h"

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "%g": what a stream writes for a double (six significant digits, no
// trailing zeros).
std::string stream_double(double v) {
  // Whole numbers (point sizes, mostly) print as their digits: the general
  // "%g" path costs a full decimal expansion per number.
  if (v > -1e6 && v < 1e6 && v == static_cast<double>(static_cast<int>(v)) && !(v == 0 && std::signbit(v)))
    return std::to_string(static_cast<int>(v));
  // The other numbers are few (a formula's script sizes, mostly) and come
  // again and again: the last ones written are kept by their exact bits.
  struct Kept {
    uint64_t bits;
    std::string text;
  };
  constexpr size_t kKept = 8;
  struct Recent {
    Kept kept[kKept];
    size_t used = 0, next = 0;
  };
  thread_local qv::ThreadCache<Recent> recent;
  auto& [kept, used, next] = recent.get();
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (size_t i = 0; i < used; ++i)
    if (kept[i].bits == bits) return kept[i].text;
  std::string text = qv::format("%g", v);
  kept[next] = Kept{bits, text};
  next = (next + 1) % kKept;
  if (used < kKept) ++used;
  return text;
}

// A point size as QVF text holds it: the model reads a float in plain
// decimals, without an exponent. A size beyond the float range stands for
// its end, a tiny one takes the decimals it needs, and one that is no number
// is left out (the size is then not set).
std::string qvf_size(double v) {
  if (std::isnan(v)) return "";
  if (v > FLT_MAX) v = FLT_MAX;
  if (v < -FLT_MAX) v = -FLT_MAX;
  std::string s = stream_double(v);
  if (s.find_first_of("eE") == std::string::npos) return s;
  const float f = static_cast<float>(v);
  for (int digits = 0; digits <= 60; ++digits) {
    s = qv::format("%.*f", digits, static_cast<double>(f));
    if (static_cast<float>(qv::parse_double(s.c_str())) == f) return s;
  }
  return s;
}

const CMlPreference& latex_preference() {
  if (CurrentPreference) return *CurrentPreference;
  static CMlPreference fallback;  // base size 11 when no reader set the context
  return fallback;
}

}  // namespace

// ---- element memory ----

namespace {

void* global_new(std::size_t n) { return ::operator new(n); }
void global_delete(void* p) { ::operator delete(p); }

// Elements of a converter's tree: steps of 16 bytes up to 512, 4096 blocks of
// each.
thread_local qv::BlockPool<32, 4096, global_new, global_delete> g_element_pool;

thread_local int64_t t_nodes_made = 0;

}  // namespace

int64_t CMlBase::MadeCount() { return t_nodes_made; }
void CMlBase::ResetMadeCount() { t_nodes_made = 0; }
void CMlBase::CountMade() { ++t_nodes_made; }

void* CMlBase::operator new(std::size_t size) {
#if defined(QV_ALLOC_COUNTDOWN)
  // Test builds: a test may make this element's allocation fail.
  if (qv::alloc_countdown::tick()) throw std::bad_alloc();
#endif
  if (!kMlReuseMemory) return ::operator new(size);
  return g_element_pool.take(size);
}

void CMlBase::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!kMlReuseMemory) {
    ::operator delete(p);
    return;
  }
  g_element_pool.give(p, size);
}

void* MlTakeBlock(std::size_t n) {
  if (!kMlReuseMemory) return ::operator new(n);
  return g_element_pool.take(n);
}

void MlGiveBlock(void* p, std::size_t n) noexcept {
  if (!p) return;
  if (!kMlReuseMemory) {
    ::operator delete(p);
    return;
  }
  g_element_pool.give(p, n);
}

// ---- CMlStyleText ----

const std::string& CMlStyleText::Empty() {
  static const std::string empty;
  return empty;
}

namespace {
// The few texts a thread assigned last, each holding one reference of its
// own. A conversion assigns the same font names and units to element after
// element: sharing a kept text spares an allocation (two for a long name)
// and its release for each.
class RecentStyleTexts {
 public:
  template <class Shared>
  Shared* Find(std::string_view text) {
    for (void* p : kept_) {
      Shared* s = static_cast<Shared*>(p);
      if (s && s->text == text) return s;
    }
    return nullptr;
  }
  // Keeps `s` (whose reference the caller gave) in place of the oldest kept
  // text, which is handed back for the caller to release.
  void* Keep(void* s) {
    void* old = kept_[next_];
    kept_[next_] = s;
    next_ = (next_ + 1) % kKept;
    return old;
  }
  template <class Release>
  void ReleaseAll(Release release) {
    for (void*& p : kept_) release(std::exchange(p, nullptr));
  }

 private:
  static constexpr size_t kKept = 8;
  void* kept_[kKept] = {};
  size_t next_ = 0;
};
}  // namespace

void CMlStyleText::Assign(std::string_view text) {
  // The text may be a view of this one's own: find or copy it before
  // letting go.
  Shared* made = nullptr;
  if (!text.empty()) {
    struct Holder {
      RecentStyleTexts recent;
      ~Holder() { EmptyKept(); }
      void EmptyKept() {
        recent.ReleaseAll([](void* p) {
          Shared* s = static_cast<Shared*>(p);
          if (s && s->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete s;
        });
      }
    };
    thread_local qv::ThreadCache<Holder> holder_cache;
    Holder& holder = holder_cache.get();
    made = holder.recent.Find<Shared>(text);
    if (made) {
      made->refs.fetch_add(1, std::memory_order_relaxed);
    } else {
      // One reference for this text, one for the kept list.
      made = new Shared{{2}, std::string(text)};
      Shared* old = static_cast<Shared*>(holder.recent.Keep(made));
      if (old && old->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete old;
    }
  }
  Release();
  shared_ = made;
}

// ---- CMlAttribute ----

bool CMlAttribute::operator==(const CMlAttribute& o) const {
  if (style_id != o.style_id || color != o.color || color_index != o.color_index || size_unit != o.size_unit ||
      size != o.size)
    return false;
  if ((style_bits == o.style_bits || style_bits == -1 || o.style_bits == -1) && font_family == o.font_family &&
      font_id == o.font_id)
    return true;
  return style_bits == 4 && o.style_bits == 0 && o.font_family == font_family.str() + " Italic" && font_id == o.font_id;
}

bool CMlAttribute::MatchesStyle(const CMlAttribute& o) const {
  // A letter in an alphabet of its own (double-struck, script, Fraktur,
  // sans-serif, monospace) is never a style's plain letter, whatever its
  // weight and slant.
  return color == o.color && (size == o.size || size == -1) && (style_bits == o.style_bits || style_bits == -1) &&
         !(style_id >= 33 && style_id <= 37);
}

// ---- CMlBase ----

bool CMlBase::GenerateMathML(CMlXMLDocument&, CMlXMLElement&, bool, bool, const CMlMathMLExportOptions*) { return true; }
std::string CMlBase::GenerateQvf(const CMlImportOptions*) { return ""; }
std::string CMlBase::GenerateLatex(const CMlLatexExportOptions*) { return ""; }
std::string CMlBase::GenerateAsciiMath(const CMlAsciiMathExportOptions*) { return ""; }
std::string CMlBase::GenerateWolframAlpha(const CMlAsciiMathExportOptions*) { return ""; }
std::string CMlBase::GenerateSpeech(const CMlSpeechExportOptions*) { return ""; }
bool CMlBase::IsWolframLimit(std::string*) { return false; }
bool CMlBase::WantsWolframBracketAfter() { return false; }

void CMlBase::ApplyLevelSize(int* level, double* script_size, std::string* script_unit, double* ss_size,
                             std::string* ss_unit) {
  level_ = *level;
  if (*level == 1 || !attribute_.explicit_) return;
  if (attribute_.size != -1) {
    // A size stated in points that is the level's own is the level's size
    // to a reader, which states none then: written as the level's.
    const double& value = *level == 2 ? *script_size : *ss_size;
    const std::string& unit = *level == 2 ? *script_unit : *ss_unit;
    const CMlBase* top = this;
    while (top->parent_) top = top->parent_;
    const CMlAttribute& full = top->attribute_;
    auto points = [](const std::string& u) { return u.empty() || u == "pt"; };
    const double level_points = unit == "%" && points(full.size_unit) ? full.size * value / 100 : points(unit) ? value : -1;
    if (points(attribute_.size_unit) && level_points > 0 && std::fabs(attribute_.size - level_points) < 0.05) {
      attribute_.size = value;
      attribute_.size_unit = unit;
    }
    return;
  }
  if (*level == 2) {
    attribute_.size = *script_size;
    attribute_.size_unit = *script_unit;
  } else {
    attribute_.size = *ss_size;
    attribute_.size_unit = *ss_unit;
  }
}

void CMlBase::SetColor(int color, int color_index, bool apply) {
  if (!apply) return;
  attribute_.explicit_ = true;
  attribute_.color = color;
  attribute_.color_index = color_index;
}

void CMlBase::NormalizeStyle() {
  if (attribute_.style_bits == -1) attribute_.style_bits = 0;
}

const CMlAttribute& CMlBase::GetInheritedAttribute() const {
  for (const CMlBase* p = parent_; p; p = p->parent_)
    if (p->attribute_.explicit_) return p->attribute_;
  static const CMlAttribute none;
  return none;
}

bool CMlBase::ParentHasChildOfKind(int kind) const { return parent_ && parent_->HasChildOfKind(kind); }

void CMlBase::GetStyleChanges(bool* color_changed, bool* size_changed, bool* style_changed, bool compare_style_id) const {
  *color_changed = *size_changed = *style_changed = false;
  if (!attribute_.explicit_) return;
  const CMlAttribute& in = GetInheritedAttribute();
  *color_changed = in.color != attribute_.color;
  if (attribute_.size != -1)
    *size_changed = in.size != attribute_.size || in.size_unit != attribute_.size_unit || ScaledInScript();
  *style_changed = in.style_bits != attribute_.style_bits || (compare_style_id && in.style_id != attribute_.style_id);
}

std::string CMlBase::GetMathColorText() const {
  // "#%06x" of a 24-bit value: always six lower-case digits.
  unsigned v = static_cast<unsigned>(attribute_.color) & 0xFFFFFF;
  std::string s(7, '#');
  for (int i = 6; i >= 1; --i, v >>= 4) s[i] = "0123456789abcdef"[v & 0xF];
  return s;
}

namespace {
// "%.1f" of `v`. When the tenfold of a value below 1e14 comes out whole, that
// whole number is the value rounded to tenths (the product is off by far
// less than a half): its digits are written directly.
std::string one_decimal(double v) {
  if (!std::signbit(v) && v < 1e14) {
    double tenths = v * 10;
    if (tenths == std::floor(tenths)) {
      auto n = static_cast<unsigned long long>(tenths);
      char buf[24];
      char* end = buf + sizeof buf;
      char* p = end;
      *--p = static_cast<char>('0' + n % 10);
      *--p = '.';
      n /= 10;
      do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
      } while (n);
      return std::string(p, end);
    }
  }
  return qv::format("%.1f", v);
}
}  // namespace

std::string CMlBase::GetMathSizeText() const {
  std::string s = one_decimal(attribute_.size);
  s += attribute_.size_unit.empty() ? std::string_view("pt") : std::string_view(attribute_.size_unit);
  return s;
}

const char* CMlBase::MathVariantName(int bits) {
  if (bits == -1) return "";
  bool bold = bits & 2, italic = bits & 4;
  if (bold && italic) return "bold-italic";
  if (bold) return "bold";
  if (italic) return "italic";
  return "";
}

std::string CMlBase::MathVariantOf(int bits) { return MathVariantName(bits); }

std::string CMlBase::GetMathVariantText() const { return MathVariantOf(attribute_.style_bits); }

CMlXMLElement CMlBase::AppendElement(CMlXMLDocument& doc, CMlXMLElement& parent, std::string_view name) {
  qv::CountWork(1);
  return doc.AppendElement(parent, name);
}

CMlXMLElement CMlBase::AppendSemanticsWrapper(bool semantics, CMlXMLDocument& doc, CMlXMLElement& parent) {
  if (!semantics) return parent;
  CMlXMLElement sem = AppendElement(doc, parent, "semantics");
  AppendElement(doc, sem, "apply");
  CMlXMLElement ax = AppendElement(doc, sem, "annotation-xml");
  ax.SetAttribute("encoding", "MathML-Presentation");
  return ax;
}

bool CMlBase::ScaledInScript() const {
  for (const CMlBase* p = parent_; p; p = p->parent_)
    if (p->attribute_.explicit_ && p->attribute_.size != -1) return std::min(p->level_, 3) != std::min(level_, 3);
  return false;
}

bool CMlBase::SizeAsInherited() const {
  // A size without a unit is in points.
  auto unit = [](const std::string& u) { return u.empty() ? std::string("pt") : u; };
  // The size in force is the nearest one stated: a group around the element
  // that states a colour alone (a template coloured by its sign) leaves it.
  const CMlAttribute* in = &GetInheritedAttribute();
  for (const CMlBase* p = parent_; p; p = p->parent_)
    if (p->attribute_.explicit_ && p->attribute_.size != -1) {
      in = &p->attribute_;
      break;
    }
  if (ScaledInScript()) return false;
  return in->size == attribute_.size && unit(in->size_unit) == unit(attribute_.size_unit);
}

int CMlBase::WrittenStyleBitsAround() const {
  for (const CMlBase* p = parent_; p; p = p->parent_) {
    if (!p->attribute_.explicit_) continue;
    if (!p->parent_) return p->attribute_.style_bits;
    bool cc, sc, st;
    p->GetStyleChanges(&cc, &sc, &st, false);
    if (sc && p->SizeAsInherited()) sc = false;
    if (cc || sc) return p->attribute_.style_bits;
  }
  return -1;
}

CMlXMLElement CMlBase::AppendStyleElement(bool semantics, CMlXMLDocument& doc, CMlXMLElement& parent) {
  CMlXMLElement target = AppendSemanticsWrapper(semantics, doc, parent);
  bool cc, sc, st;
  GetStyleChanges(&cc, &sc, &st, false);
  // The size in force stated again says nothing more, and no reader can
  // tell the two apart.
  if (sc && SizeAsInherited()) sc = false;
  if (!cc && !sc) return target;
  CMlXMLElement style = AppendElement(doc, target, "mstyle");
  if (cc && attribute_.color != 0) style.SetAttribute("mathcolor", GetMathColorText());
  if (sc && attribute_.size > 0 && attribute_.size_unit != "%") style.SetAttribute("mathsize", GetMathSizeText());
  if (st && attribute_.style_bits != 0) {
    std::string v = GetMathVariantText();
    if (!v.empty()) style.SetAttribute("mathvariant", v);
  }
  return style;
}

namespace {
// The character of a numeric reference ("#x3c") that is "<", ">", "&" or
// "*" (a sign a typed character writes as an operator); 0 for any other text.
int markup_character(const std::string& text) {
  if (text.size() < 3 || text[0] != '#' || text[1] != 'x' || text.size() > 10) return 0;
  unsigned code = 0;
  for (size_t i = 2; i < text.size(); ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return 0;
    code = code * 16 + static_cast<unsigned>(digit);
  }
  return code == '<' || code == '>' || code == '&' || code == '*' ? static_cast<int>(code) : 0;
}
}  // namespace

void CMlBase::AppendEntityText(const std::string& text, CMlXMLDocument& doc, CMlXMLElement& parent) {
  if (text.empty() || (text.size() == 1 && text[0] == '?')) {
    doc.AppendText(parent, "?");
  } else if (const int markup = markup_character(text)) {
    // Written as the character, as a typed one is (the document writer
    // escapes "<", ">" and "&" by name): the page reads both back alike,
    // which must write the same text again.
    doc.AppendText(parent, markup == '&' ? "&amp;" : std::string(1, static_cast<char>(markup)));
  } else if (text.size() >= 2 && text[0] == '#' && text[1] == 'x') {
    // Written as text; the document writer turns "&amp;#x" back into "&#x".
    if (text.find('#', 1) != std::string::npos) {
      // A character and the mark after it ("#x2266#x338"): one reference
      // each, in one text.
      std::string refs;
      for (size_t at = 0; at < text.size();) {
        size_t next = text.find('#', at + 1);
        if (next == std::string::npos) next = text.size();
        refs += '&';
        refs.append(text, at, next - at);
        refs += ';';
        at = next;
      }
      doc.AppendText(parent, refs);
      return;
    }
    char buf[32];
    if (text.size() + 2 <= sizeof buf) {
      buf[0] = '&';
      std::memcpy(buf + 1, text.data(), text.size());
      buf[text.size() + 1] = ';';
      doc.AppendText(parent, std::string_view(buf, text.size() + 2));
    } else {
      doc.AppendText(parent, "&" + text + ";");
    }
  } else {
    parent.AppendChild(doc.CreateEntityReference(text));
  }
}

void CMlBase::AppendWarningComment(const std::string& text, int number, CMlXMLDocument& doc, CMlXMLElement& parent) {
  parent.AppendChild(doc.CreateComment(text + " : " + std::to_string(number)));
}

namespace {

// The attribute list of an item: "[nudge x,nudge y,,style,,,font,size,bits,
// colour,mac]" in forms 0 and 1, the colour alone after the style in the
// others. Empty for an attribute with nothing explicit. `every_field`
// writes size, bits and colour even where they hold "none" or the default
// (a fence side's own attribute); otherwise they are left out then.
// A short text put together on the stack and added to its QVF text at once,
// instead of with one append for every comma.
class QvfPieces {
 public:
  explicit QvfPieces(std::string& out) : out_(out) {}
  ~QvfPieces() { Flush(); }
  QvfPieces(const QvfPieces&) = delete;
  QvfPieces& operator=(const QvfPieces&) = delete;

  void Put(char c) {
    if (used_ == sizeof buf_) Flush();
    buf_[used_++] = c;
  }
  void Put(std::string_view text) {
    if (text.size() > sizeof buf_ - used_) {
      Flush();
      if (text.size() > sizeof buf_) {
        out_.append(text);
        return;
      }
    }
    std::memcpy(buf_ + used_, text.data(), text.size());
    used_ += text.size();
  }
  void Number(long long value) {
    if (value >= 0 && value < 10) {
      Put(static_cast<char>('0' + value));
      return;
    }
    char digits[24];
    char* const end = digits + sizeof digits;
    const unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    char* p = qv::write_decimal(magnitude, end);
    if (value < 0) *--p = '-';
    Put(std::string_view(p, static_cast<size_t>(end - p)));
  }

 private:
  void Flush() {
    out_.append(buf_, used_);
    used_ = 0;
  }
  std::string& out_;
  char buf_[96];
  size_t used_ = 0;
};

void append_qvf_attribute_text(std::string& out, const CMlImportOptions* o, const CMlAttribute& a, int form,
                               bool with_size, bool every_field) {
  bool mac = o && o->platform == 1;
  int version = o ? o->version : 832;
  // A nudge is the element's own, also where its style is the one in force.
  if (!a.explicit_ && (a.nudge_x != 0 || a.nudge_y != 0) && (mac ? version >= 570 : version >= 370) &&
      (form == 0 || form == 2)) {
    QvfPieces s(out);
    s.Put('[');
    if (a.nudge_x != 0) s.Number(a.nudge_x);
    s.Put(',');
    if (a.nudge_y != 0) s.Number(a.nudge_y);
    s.Put(mac ? ",,,,,,,,1]" : ",,,,,,,,]");
    return;
  }
  if (!a.explicit_) {
    if (mac && version < 570) out += "[,,,,,,,,,1]";
    return;
  }
  // Upright bits alone need no list; a size stated with them does (an
  // upright capital Greek letter in \mbox{\Huge $...$} kept its face and
  // lost its size).
  if (a.style_bits == 1 && a.color_index == 0 && a.font_id == -1 && a.nudge_x == 0 && a.nudge_y == 0 &&
      a.style_id == -1 && !(with_size && a.size != -1))
    return;
  bool nudges = (form == 0 || form == 2) && (mac ? version >= 570 : version >= 370);
  QvfPieces s(out);
  s.Put('[');
  if (nudges && a.nudge_x != 0) s.Number(a.nudge_x);
  s.Put(',');
  if (nudges && a.nudge_y != 0) s.Number(a.nudge_y);
  s.Put(",,");
  if (a.style_id != -1) s.Number(a.style_id);
  s.Put(",,");
  if (form != 0 && form != 1) {
    s.Put(",,,");
    s.Number(a.color_index);
    s.Put(',');
  } else {
    if (a.font_id != -1 && (a.style_id == -1 || !(a.style_id & 32))) s.Number(a.font_id);
    s.Put(',');
    if (with_size && (every_field || a.size != -1)) s.Put(qvf_size(a.size));
    s.Put(',');
    if (every_field || a.style_bits != -1) s.Number(a.style_bits);
    s.Put(',');
    // The colour goes out whenever it is not the default one: an upright
    // coloured character keeps its colour.
    if (every_field || a.style_bits != 0 || a.color_index != 0) s.Number(a.color_index);
    s.Put(',');
    if (mac) s.Put('1');
  }
  s.Put(']');
}

}  // namespace

void MlAppendQvfNumber(std::string& out, long long value) {
  if (value >= 0 && value < 10) {
    out += static_cast<char>('0' + value);
    return;
  }
  char buf[24];
  char* const end = buf + sizeof buf;
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  char* p = qv::write_decimal(magnitude, end);
  if (value < 0) *--p = '-';
  out.append(p, static_cast<size_t>(end - p));
}

std::string CMlBase::GetQvfAttributeText(const CMlImportOptions* o, int form, bool with_size) const {
  std::string s;
  append_qvf_attribute_text(s, o, attribute_, form, with_size, false);
  return s;
}

std::string CMlBase::GetQvfAttributeTextOf(const CMlImportOptions* o, const CMlAttribute& a, int form,
                                           bool with_size) const {
  std::string s;
  append_qvf_attribute_text(s, o, a, form, with_size, true);
  return s;
}

std::string CMlBase::GetMacQvfAttributeText(const CMlImportOptions* o) const {
  return o && o->platform == 1 ? GetQvfAttributeText(o, 2, true) : "";
}

void CMlBase::AppendQvfAttributeText(std::string& out, const CMlImportOptions* o, int form, bool with_size) const {
  append_qvf_attribute_text(out, o, attribute_, form, with_size, false);
}

void CMlBase::AppendQvfAttributeTextOf(std::string& out, const CMlImportOptions* o, const CMlAttribute& a, int form,
                                       bool with_size) const {
  append_qvf_attribute_text(out, o, a, form, with_size, true);
}

void CMlBase::AppendMacQvfAttributeText(std::string& out, const CMlImportOptions* o) const {
  if (o && o->platform == 1) append_qvf_attribute_text(out, o, attribute_, 2, true, false);
}

std::string CMlBase::QvfTemplateOpening(const CMlImportOptions* o, long long type) const {
  std::string s = "\\T";
  AppendMacQvfAttributeText(s, o);
  s += '(';
  MlAppendQvfNumber(s, type);
  s += "){";
  return s;
}

void CMlBase::AppendQvfTemplateClosing(std::string& out, const CMlImportOptions* o, long long variation) const {
  out += "\\V";
  AppendQvfAttributeText(out, o, 1, true);
  out += '(';
  MlAppendQvfNumber(out, variation);
  out += ")}";
}

std::string CMlBase::ApplyLatexStyle(const std::string& text, const CMlLatexExportOptions* o) const {
  std::string r = text;
  if (!attribute_.explicit_) return r;
  bool cc, sc, st;
  GetStyleChanges(&cc, &sc, &st, true);
  const CMlAttribute& a = attribute_;
  int mask = o ? o->package_mask : 0;
  bool latex = o && (o->flavour == 0 || o->flavour == 1);
  // A character in text mode ("\\text{\\ae}") takes the text faces: a
  // math face around it would not reach it, and the face would be lost.
  constexpr std::string_view kTextMode[] = {"\\text{", "\\mbox{", "\\textrm{"};
  const bool plain_alphabet = a.style_id == -1 || !(a.style_id & 32);
  const bool text_faces = latex || (o && o->flavour == 2);  // the wiki's TeX has them too
  if (st && text_faces && plain_alphabet && a.style_bits > 0 && (a.style_bits & 6)) {
    for (std::string_view mode : kTextMode) {
      if (text.compare(0, mode.size(), mode) != 0 || text.back() != '}') continue;
      const std::string inner = text.substr(mode.size(), text.size() - mode.size() - 1);
      const bool bold = a.style_bits & 2, italic = a.style_bits & 4;
      r = bold && italic ? "\\textbf{\\textit{" + inner + "}}"
          : bold         ? "\\textbf{" + inner + "}"
                         : "\\textit{" + inner + "}";
      st = false;
      break;
    }
  }
  if (cc && (mask & 0x2)) {
    std::string rgb = stream_double(((a.color >> 16) & 0xFF) / 255.0) + "," + stream_double(((a.color >> 8) & 0xFF) / 255.0) +
                      "," + stream_double((a.color & 0xFF) / 255.0);
    r = "{\\color[rgb]{" + rgb + "}{" + r + "}}";
  }
  // A letter alphabet means nothing to a sign ("-", "("): TeX's alphabet
  // commands set letters and digits, and a sign in one is the sign alone.
  const bool sign_only = !text.empty() && text[0] != '\\' &&
                         std::none_of(text.begin(), text.end(), [](char c) { return is_letter(c) || (c >= '0' && c <= '9'); });
  if (st) {
    if (a.style_id != -1 && (a.style_id & 32)) {
      auto unsupported = [&]() {
        r = "\\mathrm{" + r + "}";
        int hint_mask = 0x31;
        std::string detail = "The style is not supported" + GetLatexPackageHint(&hint_mask);
        if (o && o->warning_comment == 1) r += MakeLatexComment("For better output", detail, o->line_end);
        AddWarning("For better output", detail);
      };
      switch (sign_only ? -1 : a.style_id) {
        case kStyleDoubleStruck:
          if (!latex || (mask & 0x31)) r = "\\mathbb{" + r + "}";
          else unsupported();
          break;
        case kStyleScript: r = "\\mathcal{" + r + "}"; break;
        case kStyleFraktur:
          if (!latex || (mask & 0x31)) r = "\\mathfrak{" + r + "}";
          else unsupported();
          break;
        case kStyleSans: r = "\\mathsf{" + r + "}"; break;
        case kStyleMono: r = "\\mathtt{" + r + "}"; break;
        default: break;
      }
      // LaTeX's alphabet commands set one weight and slant: a bold script
      // letter is the script letter, and says so.
      if (!sign_only && a.style_bits > 1 && (a.style_bits & 6)) AddWarning("The Equation was not converted", kMlAlphabetFaceNotWritten);
    } else {
      bool bold = a.style_bits != -1 && (a.style_bits & 2), italic = a.style_bits != -1 && (a.style_bits & 4);
      if (bold && italic) {
        r = latex ? "\\mbox{\\boldmath $" + r + "$}" : "\\mathit{" + r + "}";
      } else if (bold) {
        r = "\\mathbf{" + r + "}";
      } else if (italic) {
        if (!text.empty() && text[0] == '\\') r = "\\mathit{" + r + "}";
      } else if (!text.empty() && is_letter(text[0]) &&
                 ((a.style_id != -1 && (a.style_id & 2)) || (a.style_id == -1 && a.style_bits == 1))) {
        // Bits 1 without a style are a letter set upright on its own (as
        // \mathrm reads): without the command it would come back italic.
        r = "\\mathrm{" + r + "}";
      }
    }
  }
  // A size around nothing sizes nothing ("\\mbox{\\LARGE $$}" would read
  // back as no element at all).
  if (sc && !r.empty()) {
    if (latex) {
      // A size that LaTeX names as it names the size around it (36 and 42
      // points are both \Huge) is no change to LaTeX: the reader takes the
      // box as the size around it, and the text written again leaves it out.
      // The equation's own size is LaTeX's base size, whatever it is in
      // points: the document class states 10, 11 or 12, and the reader takes
      // that for the equation's size. A size set at \normalsize there is the
      // equation's own (12 points in an equation of 18).
      const std::string command = latex_preference().GetLatexSizeCommandStating(a.size);
      const CMlAttribute& around = GetInheritedAttribute();
      const CMlBase* top = this;
      while (top->GetParent()) top = top->GetParent();
      const std::string around_command = &around == &top->Attribute()
                                             ? std::string("\\normalsize")
                                             : latex_preference().GetLatexSizeCommandStating(around.size);
      const bool same = around.size > 0 && around.size_unit == a.size_unit && around_command == command;
      if (!same) r = "\\mbox{" + command + " $" + r + "$}";
    } else {
      std::string cmd = latex_preference().GetLatexMathStyleCommand(a.size);
      if (!cmd.empty()) r = "{" + cmd + " " + r + "}";
    }
  }
  if (latex && a.nudge_y != 0) {
    double v = a.nudge_y / 220.0;
    if (v > 0) r = "\\lower" + qv::format("%.1f", v) + "ex\\hbox{$" + r + "$}";
    else r = "\\raise" + qv::format("%.1f", -v) + "ex\\hbox{$" + r + "$}";
  }
  if (latex && a.nudge_x != 0) r = "\\kern" + qv::format("%.1f", a.nudge_x / 220.0) + "em" + r;
  return r;
}

CMlSignFaceSetAside::CMlSignFaceSetAside(CMlBase& e)
    : e_(e), bits_(e.Attribute().style_bits), id_(e.Attribute().style_id) {
  CMlAttribute& a = e.Attribute();
  if (!a.explicit_) return;
  const CMlAttribute& around = e.GetInheritedAttribute();
  if (a.style_bits == around.style_bits && a.style_id == around.style_id) return;
  a.style_bits = around.style_bits;
  a.style_id = around.style_id;
  set_aside_ = true;
}

CMlSignFaceSetAside::~CMlSignFaceSetAside() {
  e_.Attribute().style_bits = bits_;
  e_.Attribute().style_id = id_;
}

std::string CMlSignFaceSetAside::Say(const std::string& sign, const CMlLatexExportOptions* o) const {
  if (!set_aside_) return "";
  const bool bold = bits_ != -1 && (bits_ & 2), italic = bits_ != -1 && (bits_ & 4);
  const std::string face = bold && italic ? "bold italic" : bold ? "bold" : italic ? "italic" : "styled";
  const std::string detail = "The " + face + " " + sign + " is written in the plain face";
  AddWarning("For better output", detail);
  return o && o->warning_comment == 1 ? CMlBase::MakeLatexComment("For better output", detail, o->line_end) : "";
}

std::string CMlBase::WrapLatexArgument(const std::string& text, int mode) {
  if (mode == 1) return "{" + text + "}";
  if (mode == 2) return "[" + text + "]";
  return "";
}

std::string CMlBase::GetLatexPackageHint(const int* mask) {
  if (!mask || *mask == 0) return "";
  static const struct {
    int bit;
    const char* name;
  } kNames[] = {{0x1, "AMS-Latex"}, {0x4, "latexsym"}, {0x8, "mathabx"},    {0x10, "txfonts"},
                {0x20, "pxfonts"},  {0x40, "wasysym"}, {0x80, "MnSymbol"},  {0x100, "mathdesign"},
                {0x200, "eurosym"}, {0x400, "textcomp"}, {0x800, "fontenc"}};
  std::string names;
  for (const auto& n : kNames)
    if (*mask & n.bit) {
      if (!names.empty()) names += ",";
      names += n.name;
    }
  return "  Please use " + names + ".";
}

std::string CMlBase::MakeLatexComment(const std::string& a, const std::string& b, const std::string& c) {
  return "%" + a + ":" + b + c;
}

std::string CMlBase::ParenthesizeText(const std::string& text) {
  // An empty argument is written "()": left out, the reader would take what
  // follows as the argument.
  return text.size() >= 2 || text.empty() ? "(" + text + ")" : text;
}

namespace {
// Whether the reader would read the digits at the end of `before` and the
// start of `after` as one number ("1" and "0", "1" and ".5", "1." and "5").
bool DigitsAcross(std::string_view before, std::string_view after) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (before.empty() || after.empty()) return false;
  if (before.size() > 1 && before.back() == '.' && digit(before[before.size() - 2])) return digit(after[0]);
  return digit(before.back()) && (digit(after[0]) || (after.size() > 1 && after[0] == '.' && digit(after[1])));
}
// Whether the number that ends `text` (its digits and decimal point)
// begins before `from`.
bool NumberStartsBefore(std::string_view text, size_t from) {
  size_t b = text.size();
  while (b > 0 && ((text[b - 1] >= '0' && text[b - 1] <= '9') || text[b - 1] == '.')) --b;
  return b < from;
}
}  // namespace

std::string CMlBase::AsciiMathArgument(const std::string& text) {
  // A minus sign after "^", "_" or "/" takes what follows it ("x^-1"), and
  // f and g take a bracket after them ("f(x)"), as standard AsciiMath
  // reads them: alone, they stand in parentheses.
  const std::string bare = TrimBlanks(text);
  if (bare == "-" || bare == "f" || bare == "g") return "(" + text + ")";
  return ParenthesizeText(text);
}

std::string CMlBase::TrimBlanks(const std::string& text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  size_t e = text.find_last_not_of(' ');
  return text.substr(b, e - b + 1);
}

std::string CMlBase::StripOuterParentheses(const std::string& text) {
  std::string t = text;
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')') t = t.substr(1, t.size() - 2);
  return TrimBlanks(t);
}

std::string CMlBase::GetSpeechSeparator(const CMlSpeechExportOptions* o) {
  return o && o->dash_between == 1 ? "-" : " ";
}

std::string CMlBase::PadSpeechWords(std::string words, const CMlSpeechExportOptions* o, int mode) {
  if (o && o->dash_between == 1)
    for (char& c : words)
      if (c == ' ') c = '-';
  switch (mode) {
    case 1: return " " + words;
    case 2: return words + " ";
    case 3: return " " + words + " ";
    default: return words;
  }
}

// ---- CMlTemplate ----

CMlTemplate::~CMlTemplate() {
  for (CMlBase* c : children_) delete c;
}

int CMlTemplate::CountedSlot(int kind) {
  switch (kind) {
    case kMlKindSymbol: return 0;
    case kMlKindSpace: return 1;
    case kMlKindFence: return 2;
    default: return -1;
  }
}

void CMlTemplate::AddChild(CMlBase* child) {
  // The smallest block the allocator hands out holds three children: a
  // row starts with that room instead of growing through one and two.
  if (children_.capacity() == 0) children_.reserve(3);
  children_.push_back(child);
  if (const int slot = CountedSlot(child->GetKind()); slot >= 0) ++counted_[slot];
  child->SetParent(this);
}

CMlBase* CMlTemplate::GetChild(int index) const {
  qv::CountWork(1);
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return children_[index];
}

bool CMlTemplate::HasChildOfKind(int kind) const {
  if (const int slot = CountedSlot(kind); slot >= 0) return counted_[slot] > 0;
  size_t looked = 0;
  for (const CMlBase* c : children_) {
    ++looked;
    if (c->GetKind() == kind) {
      qv::CountWork(looked);
      return true;
    }
  }
  qv::CountWork(looked);
  return false;
}

void CMlTemplate::RemoveLastChild() {
  if (children_.empty()) return;
  if (const int slot = CountedSlot(children_.back()->GetKind()); slot >= 0) --counted_[slot];
  children_.pop_back();
}

std::string MlNudgeLength(int nudge) {
  // A nudge is in 32nds of a point: five decimals give it exactly.
  const unsigned magnitude = nudge < 0 ? 0u - static_cast<unsigned>(nudge) : static_cast<unsigned>(nudge);
  std::string s = (nudge < 0 ? "-" : "") + std::to_string(magnitude / 32);
  if (unsigned fraction = magnitude % 32 * 3125) {
    std::string digits = std::to_string(fraction);
    digits.insert(0, 5 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    s += "." + digits;
  }
  return s + "pt";
}

namespace {
// Where an element with a nudge is written. A nudge moves the element alone:
// MathML 2 pads a token on its left without widening it, which the reader
// takes back as the nudge. MathML 2 has no vertical offset, and padding
// around a template would not read back onto it: those nudges are lost,
// with a warning.
CMlXMLElement nudge_container(CMlBase& c, bool semantics, CMlXMLDocument& doc, CMlXMLElement& parent) {
  const CMlAttribute& a = c.Attribute();
  if (a.nudge_x == 0 && a.nudge_y == 0) return parent;
  const bool token =
      c.GetKind() == kMlKindCharacter || c.GetKind() == kMlKindSymbol || dynamic_cast<CMlUnicode*>(&c) != nullptr;
  if (!token || semantics || a.nudge_y != 0) AddWarning("The Equation was not converted", "nudge");
  if (!token || semantics || a.nudge_x == 0) return parent;
  CMlXMLElement pad = CMlBase::AppendElement(doc, parent, "mpadded");
  pad.SetAttribute("lspace", MlNudgeLength(a.nudge_x));
  return pad;
}
}  // namespace

bool CMlTemplate::GenerateChildrenMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                                         const CMlMathMLExportOptions* o) {
  if (children_.empty()) {
    CMlXMLElement target = AppendSemanticsWrapper(semantics, doc, parent);
    AppendElement(doc, target, "mspace");
    return true;
  }
  // Characters that make one token are counted first: a slot whose
  // characters all go into one token holds no row, as it reads back.
  // A row's counts fit the room here; a long row's go on to the heap.
  size_t room[32];
  std::unique_ptr<size_t[]> long_row;
  size_t* runs = room;
  if (children_.size() > std::size(room)) {
    long_row = std::make_unique<size_t[]>(children_.size());
    runs = long_row.get();
  }
  size_t tokens = 0;
  for (size_t i = 0; i < children_.size(); ++tokens) {
    // Only a character starts a run: the others are not asked.
    size_t n = 0;
    if (children_[i]->GetKind() == kMlKindCharacter) {
      n = MlMathMLTextRunLength(children_, i, semantics);
      if (n == 0) n = MlMathMLUprightRunLength(children_, i, semantics);
      if (n == 0) n = MlMathMLSameTokenRunLength(children_, i, semantics, doc, o);
    }
    // Every count is set: the characters inside a run start none.
    runs[i] = n;
    for (size_t k = 1; k < n && i + k < children_.size(); ++k) runs[i + k] = 0;
    i += n == 0 ? 1 : n;
  }
  CMlXMLElement target = parent;
  // A script whose base's letters are a token each writes them before it.
  const bool several = tokens >= 2 ||
                       (children_[0]->GetKind() == kMlKindCharacter && runs[0] == 0 &&
                        (static_cast<const CMlCharacter*>(children_[0])->WritesSeveralTokens() ||
                         (!semantics && static_cast<const CMlCharacter*>(children_[0])->SplitsAtBlanks()))) ||
                       (children_[0]->GetKind() == kMlKindMultiScript &&
                        static_cast<const CMlMultiScript*>(children_[0])->SplitBase() != nullptr);
  if (row && several) target = AppendElement(doc, parent, semantics ? "apply" : "mrow");
  for (size_t i = 0; i < children_.size();) {
    bool ok = true;
    // A run is at least two characters; anything else is written on its own.
    size_t n = runs[i] >= 2 ? MlMathMLTokenRun(children_, i, runs[i], doc, target, row, o, &ok) : 0;
    if (n == 0) {
      CMlXMLElement into = nudge_container(*children_[i], semantics, doc, target);
      ok = children_[i]->GenerateMathML(doc, into, semantics, row, o);
      n = 1;
    }
    if (!ok) return false;
    i += n;
  }
  return true;
}

bool CMlTemplate::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                                 const CMlMathMLExportOptions* o) {
  return GenerateChildrenMathML(doc, parent, semantics, row, o);
}

std::string CMlTemplate::ChildrenQvf(const CMlImportOptions* o) {
  std::string s;
  for (CMlBase* c : children_) c->AppendQvf(s, o);
  return s;
}

std::string CMlTemplate::GenerateQvf(const CMlImportOptions* o) {
  const bool bare = children_.size() == 1 && children_[0]->GetKind() == kMlKindBox;
  std::string s;
  if (!bare) s += "\\B{";
  for (CMlBase* c : children_) c->AppendQvf(s, o);
  if (!bare) s += '}';
  return s;
}

void CMlTemplate::ApplyLevelSize(int* level, double* s, std::string* su, double* ss, std::string* ssu) {
  level_ = *level;
  for (CMlBase* c : children_) c->ApplyLevelSize(level, s, su, ss, ssu);
}

void CMlBase::AppendLatex(std::string& text, const std::string& next) {
  // A command's name is one piece of a writer's and no longer than this;
  // letters put after a command get a blank first (below). So the letters
  // at the end of the text are a command's only when they are this few,
  // and a long run of letters is not walked back at every append (a row of
  // a million letters would take minutes).
  constexpr size_t kLongestCommandName = 64;
  qv::CountWork(next.size());
  if (!text.empty() && !next.empty() && is_letter(text.back())) {
    size_t k = text.size();
    while (k > 0 && is_letter(text[k - 1]) && text.size() - k < kLongestCommandName) --k;
    qv::CountWork(text.size() - k);
    const bool command_length = k == 0 || !is_letter(text[k - 1]);
    size_t slashes = 0;
    while (command_length && k - slashes > 0 && text[k - 1 - slashes] == '\\') ++slashes;
    if (slashes % 2 == 1) {
      // The reader takes the token after a large operator or an integral
      // sign as its operand: an empty one keeps what follows beside it.
      const std::string command = text.substr(k - 1);
      CMlBigOperatorEntry op;
      CMlIntegralEntry integral;
      if (FindBigOperatorByLatex(command, 0, INT_MAX, &op) || FindIntegralByLatex(command, 0, INT_MAX, &integral))
        text += "{}";
      // A command name runs on through the letters after it: "\\sin" then
      // "x" would read as "\\sinx". A blank ends the name.
      else if (is_letter(next[0]))
        text += ' ';
    }
  }
  text += next;
}

namespace {
// A prime after its base is TeX's "'", a small raised stroke as the editor
// draws it; "\prime" alone is a full-size stroke on the baseline. At the
// start of a row (a superscript "x^{\prime}") "\prime" is what TeX raises.
// After a superscript "'" would be a second superscript on the same base,
// so it goes on an empty base there.
std::string latex_prime(const std::string& written, int strokes, const std::string& before) {
  std::string plain;
  for (int k = 0; k < strokes; ++k) plain += "\\prime";
  if (written != plain || before.empty()) return written;
  const std::string primes(static_cast<size_t>(strokes), '\'');
  return before.find('^') == std::string::npos ? primes : "{}" + primes;
}
}  // namespace

namespace {
// The strokes of a bare prime accent after its base (0: another accent).
int prime_accent_strokes(const CMlAccent& accent) {
  if (accent.GetPosition() != kAccentRight || accent.GetEnclosing() != -1) return 0;
  switch (accent.GetAccentKind()) {
    case kAccentTypePrime: return 1;
    case kAccentTypeDoublePrime: return 2;
    case kAccentTypeTriplePrime: return 3;
    default: return 0;
  }
}

// 1: letters only, 2: digits only, 0: anything else. The reader reads a
// number and a name as two runs.
int letters_or_digits(const std::string& text) {
  int kind = 0;
  for (char c : text) {
    const int k = is_letter(c) ? 1 : c >= '0' && c <= '9' ? 2 : 0;
    if (k == 0 || (kind != 0 && k != kind)) return 0;
    kind = k;
  }
  return kind;
}

// Whether `run`, letters or digits, and the prime accent `next` on one more
// of the same kind are set alike in LaTeX, so that the reader takes them
// back as one run with a prime after it.
bool joins_primed_letter(CMlBase* run, CMlBase* next, const CMlLatexExportOptions* o) {
  if (run->GetKind() != kMlKindCharacter || next->GetKind() != kMlKindAccent) return false;
  auto* accent = static_cast<CMlAccent*>(next);
  const int strokes = prime_accent_strokes(*accent);
  if (!strokes || accent->GetBase()->GetChildCount() != 1 ||
      accent->GetBase()->GetChild(0)->GetKind() != kMlKindCharacter)
    return false;
  auto* first = static_cast<CMlCharacter*>(run);
  auto* letter = static_cast<CMlCharacter*>(accent->GetBase()->GetChild(0));
  if (first->IsWide() || letter->IsWide() || first->IsLatexText() || letter->IsLatexText() ||
      letters_or_digits(first->GetText()) == 0 ||
      letters_or_digits(first->GetText()) != letters_or_digits(letter->GetText()) ||
      IsFunctionName(first->GetText() + letter->GetText()) || IsFunctionName(first->GetText()))
    return false;
  if (first->ApplyLatexStyle("x", o) != letter->ApplyLatexStyle("x", o)) return false;
  // The accent itself writes nothing around its letter.
  const std::string base = accent->GetBase()->GenerateLatex(o);
  return base == letter->GenerateLatex(o) &&
         accent->GenerateLatex(o) == CMlBase::WrapLatexArgument(base, 1) + std::string(static_cast<size_t>(strokes), '\'');
}
}  // namespace

std::string CMlTemplate::ChildrenLatex(const CMlLatexExportOptions* o, size_t from) {
  std::string s;
  std::string before;  // what the child before wrote
  const CMlBase* before_child = nullptr;
  // A prime symbol written after what the child before wrote.
  auto append_prime = [&](CMlSymbol& prime) {
    std::string t = latex_prime(prime.GenerateLatex(o), MlPrimeStrokes(prime.GetSymbolId()), before);
    // A reversed prime raised before its base is a superscript on an empty
    // group: the prime after it goes on the whole, as a prime accent on
    // that base is written, not on a second empty group.
    if (t.rfind("{}'", 0) == 0 && before_child && before_child->GetKind() == kMlKindAccent) {
      const auto* accent = static_cast<const CMlAccent*>(before_child);
      if (accent->GetPosition() == kAccentLeft && accent->GetAccentKind() == kAccentTypeBackPrime &&
          s.size() >= before.size()) {
        s.resize(s.size() - before.size());
        t = "{" + before + "}" + t.substr(2);
      }
    }
    AppendLatex(s, t);
    before = std::move(t);
    before_child = &prime;
  };
  for (size_t i = from; i < children_.size();) {
    std::string t;
    size_t n = MlLatexTextRun(children_, i, o, &t);
    if (n == 0 && i + 1 < children_.size() && joins_primed_letter(children_[i], children_[i + 1], o)) {
      // The letters and the primed one after them in the same style are
      // one run with primes after it, as the reader takes "pq{r}'": apart,
      // a style written around each would read back around the run.
      auto* run = static_cast<CMlCharacter*>(children_[i]);
      auto* accent = static_cast<CMlAccent*>(children_[i + 1]);
      const size_t own = run->GetText().size();
      run->AppendText(static_cast<const CMlCharacter*>(accent->GetBase()->GetChild(0))->GetText());
      t = run->GenerateLatex(o);
      run->TruncateText(own);
      AppendLatex(s, t);
      before = std::move(t);
      before_child = run;
      const int strokes = prime_accent_strokes(*accent);
      std::string plain;
      for (int k = 0; k < strokes; ++k) plain += "\\prime";
      t = latex_prime(plain, strokes, before);
      AppendLatex(s, t);
      before = std::move(t);
      before_child = accent;
      i += 2;
      continue;
    }
    if (n == 0) {
      CMlBase* c = children_[i];
      if (c->GetKind() == kMlKindSymbol && MlPrimeStrokes(static_cast<const CMlSymbol*>(c)->GetSymbolId())) {
        append_prime(*static_cast<CMlSymbol*>(c));
        ++i;
        continue;
      }
      // Primes that start the base of scripts belong to what stands before
      // them (the editor keeps them in one run with the base's signs): a
      // prime in the base would be TeX's full-size stroke on the baseline,
      // and written after the atom before they read back as they were.
      int primes = 0;
      if (c->GetKind() == kMlKindMultiScript && !before.empty())
        primes = static_cast<CMlMultiScript*>(c)->LeadingBasePrimes();
      for (int k = 0; k < primes; ++k)
        append_prime(*static_cast<CMlSymbol*>(static_cast<CMlMultiScript*>(c)->GetBase()->GetChild(k)));
      t = primes ? static_cast<CMlMultiScript*>(c)->GenerateLatexFrom(o, primes) : c->GenerateLatex(o);
      n = 1;
    }
    AppendLatex(s, t);
    before = std::move(t);
    before_child = children_[i];
    i += n;
  }
  return s;
}

std::string CMlTemplate::GenerateLatex(const CMlLatexExportOptions* o) { return ChildrenLatex(o); }

std::string CMlTemplate::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  std::string s, last;
  // Where the plain characters at the end of `s` begin.
  size_t characters_from = 0;
  bool last_characters = false;
  for (size_t i = 0; i < children_.size();) {
    std::string t;
    const size_t n = MlAsciiMathTextRun(children_, i, &t);
    if (!n) t = children_[i]->GenerateAsciiMath(o);
    const bool characters = n || children_[i]->GetKind() == kMlKindCharacter;
    // Two pieces that would spell a word of standard AsciiMath together
    // ("|" and "><|"), or one number that reaches into a template on
    // either side ("x^1" and "0", "1" and "0/2"), are kept apart; a
    // fraction after a function name stands apart from it in an empty
    // group, where the name would take the fraction's numerator as its
    // argument ("sin" and "a/b"). Digits of plain characters alone ("12."
    // and "5") read back as the same characters when they are joined.
    if (AsciiMathWordAcross(s, t) ||
        (DigitsAcross(s, t) && (!characters || NumberStartsBefore(s, characters_from)))) {
      s += ' ';
    } else if (children_[i]->GetKind() == kMlKindFraction && AsciiMathAppliesAcross(last, t)) {
      s += "{::}";
    }
    const size_t start = s.size();
    s += t;
    if (!characters) {
      characters_from = s.size();
    } else if (!last_characters) {
      characters_from = start;
    }
    last_characters = characters;
    last = std::move(t);
    i += n ? n : 1;
  }
  return s;
}

std::string CMlTemplate::GenerateWolframAlpha(const CMlAsciiMathExportOptions* o) {
  std::string s;
  for (CMlBase* c : children_) s += c->GenerateWolframAlpha(o);
  return s;
}

std::string CMlTemplate::ChildrenSpeech(const CMlSpeechExportOptions* o) {
  std::string out;
  int remembered = 0;
  bool any = false;
  for (CMlBase* c : children_) {
    if (c->GetKind() == kMlKindCharacter) {
      int cls = 0;
      std::string t = static_cast<CMlCharacter*>(c)->GenerateCharacterSpeech(o, &cls);
      if (t.empty()) continue;
      bool join = any && ((o && o->read_by_word == 1 && remembered == 2 && cls == 2) ||
                          (o && o->read_by_whole_number == 1 && remembered == 1 && cls == 1));
      if (any && !join) out += " ";
      out += t;
      any = true;
      remembered = cls;
    } else {
      std::string t = c->GenerateSpeech(o);
      remembered = 0;
      if (t.empty()) continue;
      if (any) out += " ";
      out += t;
      any = true;
    }
  }
  return out;
}

std::string CMlTemplate::GenerateSpeech(const CMlSpeechExportOptions* o) { return ChildrenSpeech(o); }

std::string CMlTemplate::BoxesLatex(const CMlLatexExportOptions* o) {
  std::string s;
  for (CMlBase* c : children_) {
    if (!c->AsTemplate()) continue;
    AppendLatex(s, c->GenerateLatex(o));
  }
  return s;
}

std::string CMlTemplate::BoxesAsciiMath(const CMlAsciiMathExportOptions* o) {
  std::string s;
  for (CMlBase* c : children_) {
    if (!c->AsTemplate()) continue;
    const std::string t = c->GenerateAsciiMath(o);
    if (t.find_first_not_of(' ') == std::string::npos) continue;
    if (!s.empty()) s += ' ';
    s += t;
  }
  return s;
}

std::string CMlTemplate::BoxesSpeech(const CMlSpeechExportOptions* o) {
  std::string s;
  for (CMlBase* c : children_) {
    if (!c->AsTemplate()) continue;
    const std::string t = c->GenerateSpeech(o);
    if (t.find_first_not_of(' ') == std::string::npos) continue;
    if (!s.empty()) s += ' ';
    s += t;
  }
  return s;
}

void CMlTemplate::SetColor(int color, int color_index, bool apply) {
  // A template's own colour is its sign's (a fraction bar, a root sign, a
  // fence): in a phantom it takes the colour as its parts do. A box and a
  // block of lines have no sign of their own.
  if (apply && kind_ != kMlKindBox && kind_ != kMlKindMultiLine && kind_ != kMlKindRoot)
    CMlBase::SetColor(color, color_index, true);
  for (CMlBase* c : children_) c->SetColor(color, color_index, apply);
}

void CMlTemplate::NormalizeStyle() {
  for (CMlBase* c : children_) c->NormalizeStyle();
}

// ---- CMlBox ----

// What CMlTemplate::GenerateQvf gives, written into the row's text.
void CMlBox::AppendQvf(std::string& out, const CMlImportOptions* o) {
  const bool bare = children_.size() == 1 && children_[0]->GetKind() == kMlKindBox;
  if (!bare) out += "\\B{";
  for (CMlBase* c : children_) c->AppendQvf(out, o);
  if (!bare) out += '}';
}

std::string CMlBox::GenerateLatex(const CMlLatexExportOptions* o) { return ApplyLatexStyle(ChildrenLatex(o), o); }

bool CMlBox::IsSingleCharacterOrSymbol() const {
  return children_.size() == 1 && (children_[0]->GetKind() == kMlKindCharacter || children_[0]->GetKind() == kMlKindSymbol);
}

std::string CMlBox::GenerateWolframAlpha(const CMlAsciiMathExportOptions* o) {
  std::string body, limit_body, condition;
  bool in_limit = false, derivative = false, bracket_next = false;
  for (CMlBase* c : children_) {
    std::string text;
    if (c->GetKind() == kMlKindScript) {
      std::string cond;
      if (c->IsWolframLimit(&cond)) {
        in_limit = true;
        condition = cond;
      } else {
        in_limit = false;
        text = c->GenerateWolframAlpha(o);
      }
    } else {
      text = c->GenerateWolframAlpha(o);
    }
    if (bracket_next) {
      if (text.empty() || text[0] != '(') text = "(" + text + ")";
      bracket_next = false;
    }
    (in_limit ? limit_body : body) += text;
    if (c->GetKind() == kMlKindMultiScript) bracket_next = c->WantsWolframBracketAfter();
    else if (c->GetKind() == kMlKindFraction && text == "D") {
      derivative = true;
      body += "[";
    } else if (c->GetKind() == kMlKindCharacter && text == " log ") {
      bracket_next = true;
    }
  }
  if (in_limit) return body + "limit " + limit_body + " as " + condition;
  if (derivative) return body + "]";
  return body;
}

// ---- CMlTopEquation ----

bool CMlTopEquation::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool, bool,
                                    const CMlMathMLExportOptions* o) {
  CMlXMLElement style = AppendElement(doc, parent, "mstyle");
  bool minimize = o && o->minimize_attributes != 0;
  if (attribute_.style_bits != 0 && !minimize) {
    const std::string_view v = MathVariantName(attribute_.style_bits);
    if (!v.empty()) style.SetAttribute("mathvariant", v);
  }
  if (!minimize) style.SetAttribute("mathsize", GetMathSizeText());
  if (attribute_.color != 0) style.SetAttribute("mathcolor", GetMathColorText());
  return GenerateChildrenMathML(doc, style, false, false, o);
}

std::string CMlTopEquation::GenerateQvf(const CMlImportOptions* o) {
  std::string out;
  AppendQvf(out, o);
  return out;
}

void CMlTopEquation::AppendQvf(std::string& out, const CMlImportOptions* o) {
  bool bare = children_.empty() || children_[0]->GetKind() == kMlKindMultiLine ||
              (children_.size() == 1 && children_[0]->GetKind() == kMlKindBox);
  out += "\\CONTENT\n{\n";
  if (!bare) out += "\\B{";
  for (CMlBase* c : children_) c->AppendQvf(out, o);
  if (!bare) out += '}';
  out += "\n}\n";
}

std::string CMlTopEquation::GenerateSpeech(const CMlSpeechExportOptions* o) {
  std::string out;
  for (CMlBase* c : children_) {
    std::string t = c->GenerateSpeech(o);
    if (t.empty()) continue;
    if (!out.empty()) out += " ";
    out += t;
  }
  if (!o || o->all_end_clause == 0) {
    while (!out.empty() && out.back() == ',') out.pop_back();
  } else if (o->end_clause == 0) {
    // The final end clause ("end fraction") goes. Its words are joined by
    // the separator, so with the blank separator the words after "end" are
    // looked at, not the blank that joins them to it.
    std::string sep = GetSpeechSeparator(o);
    size_t p = out.rfind("end");
    if (p != std::string::npos && p >= 2 && out[p - 1] == ' ' && out.compare(p + 3, sep.size(), sep) == 0 &&
        p + 3 + sep.size() < out.size()) {
      const std::string rest = out.substr(p + 3 + sep.size());
      if (rest.find(' ') == std::string::npos || rest == "vertical division") out = out.substr(0, p - 1);
    }
  }
  return out;
}

namespace {
const qv::ProcessStateReset kReset(qv::StateLayer::Convert, "the count of conversion nodes made", CMlBase::ResetMadeCount);
}  // namespace
