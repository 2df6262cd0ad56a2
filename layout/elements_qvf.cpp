// QVF text of the element kinds: each kind's reader after its keyword and
// its writer.
#include "core/autostyle.h"
#include "core/ceqn.h"
#include "core/gaps.h"
#include "core/myvm.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "layout/elements.h"
#include "platform/qvflimits.h"
#include "platform/appsettings.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"

#include <initializer_list>
#include <string>

namespace {
[[noreturn]] void fail(unsigned code) { throw code; }
// Parse and number errors of a kind's reader surface as the parse error.
[[noreturn]] void rethrow_as_parse(unsigned code) { throw code == kQvErrNumber ? unsigned(kQvErrParse) : code; }
void put(mystring& out, const std::string& s) { out.append_bytes(s.data(), static_cast<uint32_t>(s.size())); }
// "(n1,n2,...)": the numbers as the formatter's %d writes them.
void put_numbers(mystring& out, std::initializer_list<int32_t> numbers) {
  char separator = '(';
  for (int32_t n : numbers) {
    out.append_char(separator);
    out.append_int(n);
    separator = ',';
  }
  out.append_char(')');
}
ceq* next_of(ceq* n) { return n ? n->next : nullptr; }
bool ascii_letter(int32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(int32_t c) { return c >= '0' && c <= '9'; }
bool special(int32_t c) {
  switch (c) {
    case '(': case ')': case ',': case '[': case '\\': case ']': case '{': case '}': return true;
    default: return false;
  }
}
int32_t clamp_count(int32_t n) { return n < 1 ? 1 : (n > cinfo_largeop::kMaxSigns ? cinfo_largeop::kMaxSigns : n); }
int32_t symbol_or_unknown(int32_t code) { return code >= 0 && code < kSymbolCount ? code : kSymbolUnknown; }

// The optional attributes of `mask` and the list "(...)" of at least
// `least` arguments, handed to `make`, which makes the node; a failure
// anywhere is a parse error.
template <class Make>
ceq* read_args_then(ceqn_import_mgr* r, uint32_t mask, int least, Make make) {
  try {
    ceq_attrib a;
    r->read_optional_attributes(a, mask);
    ceqn_fields f;
    if (r->read_fields('(', ')', f) < least) fail(kQvErrParse);
    return make(a, f);
  } catch (unsigned code) {
    rethrow_as_parse(code);
  }
}

// "KEYWORD", the node's attributes of `mask` and "(first,second)".
ceq* write_with_args(ceqn* doc, mystring& out, ceq* node, const char* keyword, uint32_t mask, int32_t first,
                     int32_t second) {
  out += keyword;
  ceqn_export_mgr::write_attributes(doc, out, node, mask);
  put_numbers(out, {first, second});
  return node->next;
}

// What "\M" and "\R" write before their children: the keyword, the
// attributes of `mask` and "(line align,extra){".
void write_aligned_holder(ceqn* doc, mystring& out, ceq* node, const char* keyword, uint32_t mask) {
  const cinfo_multibox* mi = node_info<cinfo_multibox>(node);
  write_with_args(doc, out, node, keyword, mask, mi ? mi->line_align : 0, mi ? mi->align_extra : 0);
  out += "{";
}

// A size level given in the file is kept as an explicit one; without one
// the node takes the level it is read at.
void take_level(ceq* n, const ceq_attrib& a, int32_t level) {
  if (a.present & kAttrSizeLevel) {
    n->flags |= kCeqExplicitLevel;
    n->size_level = a.size_level;
  } else {
    n->flags &= ~kCeqExplicitLevel;
    n->size_level = level;
  }
}

// A colour given in the file, marked as one the user chose.
void take_color(ceq* n, const ceq_attrib& a) {
  if (a.present & kAttrColor) {
    n->color = a.color;
    n->flags |= kCeqColor;
  }
}
}  // namespace

// ---------------------------------------------------------------- boxes

ceq* celem_box::read_box(ceqn_import_mgr* r, int32_t id, int32_t level) { return r->read_box(id, level); }

ceq* celem_box::write(ceqn* doc, mystring& out, ceq* node) {
  if (!node) return nullptr;
  out += "\\B";
  ceqn_export_mgr::write_attributes(doc, out, node, kAttrMaskBox);
  out += "{";
  if (const cinfo_box* bi = node_info<cinfo_box>(node)) {
    const cunit* ls[2] = {&bi->line_space_1, &bi->line_space_2};
    for (int i = 0; i < 2; ++i) {
      if (ls[i]->value == 0.0f) continue;
      put(out, qv::format("\\LS(%d,%d,", i + 1, ls[i]->unit));
      ceqn_export_mgr::append_value(out, ls[i]->value);
      out += ")";
    }
  }
  ceqn_export_mgr::write_children(doc, out, node);
  out += "}";
  return node->next;
}

ceq* celem_multibox::write(ceqn* doc, mystring& out, ceq* node) {
  if (!node) return nullptr;
  write_aligned_holder(doc, out, node, "\\M", kAttrMaskLevel);
  for (ceq* c = node->child; c; c = c->next) celem_box::instance().write(doc, out, c);
  out += "}";
  return node->next;
}

namespace {
// What "\M" and "\R" share: the attributes (those of `mask`), the list
// "(line align,extra)" whose unreadable numbers keep their defaults, the
// node made by `create` at the size level, and "{"; `read_body` then reads
// the children up to the closing brace. A failure anywhere deletes the
// node and is a parse error.
template <class Create, class Body>
ceq* read_aligned_holder(ceqn_import_mgr* r, int32_t level, uint32_t mask, int32_t default_extra, Create create,
                         Body read_body) {
  ceq_attrib a;
  r->read_optional_attributes(a, mask);
  ceqn_fields f;
  if (r->read_fields('(', ')', f) < 2) fail(kQvErrParse);
  int32_t v[2] = {0, default_extra};
  for (int i = 0; i < 2; ++i) {
    try {
      v[i] = f.int_at(i);
    } catch (unsigned code) {
      if (code != kQvErrNumber) throw;
    }
  }
  ceq* node = create(v[0], v[1]);
  try {
    node->nudge.set(a.x, a.y);
    take_level(node, a, level);
    // The colour the writer puts on every node that has one, and a
    // column's background: what the Color commands gave the lines or
    // columns comes back with them.
    take_color(node, a);
    if ((mask & kAttrBkcolor) && (a.present & kAttrBkcolor)) {
      node->bkcolor = a.bkcolor;
      node->flags |= kCeqBkcolor;
    }
    r->expect('{');
    read_body(node);
  } catch (unsigned code) {
    unlink_and_delete_node(node);
    rethrow_as_parse(code);
  }
  return node;
}
}  // namespace

ceq* celem_multibox::read(ceqn_import_mgr* r, int32_t level) {
  // Lines, each "\B{...}", up to the closing brace.
  return read_aligned_holder(r, level, kAttrMaskElement, 0, create, [&](ceq* node) {
    ceq* last = nullptr;
    for (;;) {
      mystring spare;
      if (r->read_keyword_view(spare) != "\\B") fail(kQvErrParse);
      ceq* line = celem_box::read_box(r, 0, level);
      if (last) append_run(last, line);
      else set_children(node, line);
      last = line;
      r->skip_blanks();
      if (r->peek_byte() == '}') {
        r->get_byte();
        break;
      }
    }
  });
}

ceq* celem_rowbox::write(ceqn* doc, mystring& out, ceq* node) {
  if (!node) return nullptr;
  write_aligned_holder(doc, out, node, "\\R", kAttrMaskVariable);
  ceqn_export_mgr::write_children(doc, out, node);
  out += "}";
  return node->next;
}

ceq* celem_rowbox::read(ceqn_import_mgr* r, int32_t level) {
  // Cells, any box children, up to the closing brace.
  return read_aligned_holder(r, level, kAttrMaskVariable, 1, create, [&](ceq* node) {
    ceq* last = nullptr;
    r->skip_blanks();
    while (r->peek_byte() != '}') {
      ceq* cell = r->read_box_child(0, level);
      if (last) append_run(last, cell);
      else set_children(node, cell);
      last = cell;
      r->skip_blanks();
    }
    r->expect('}');
  });
}

// ---------------------------------------------------------------- characters

namespace {
// A code of a plain character that "\C" can carry so that it reads back:
// a byte, or a lead byte 1-4 with a second byte. Others go as numbers.
bool c_writable(int32_t code) {
  if (code > 0 && code < 256) return true;
  return code >= 256 && code <= 1279 && (code & 0xFF) != 0;
}
// A double-byte code whose two bytes can stand in a "\W" item.
bool w_writable(int32_t code) { return (code & 0xFF00) != 0 && (code & 0xFF) != 0 && code >= 0 && code <= 0xFFFF; }

enum RunKind { kRunC, kRunU, kRunS, kRunW, kRunW1 };

// The style a symbol of a "\S" run reads back with (its attribute list
// cannot state one).
int32_t read_symbol_style(int32_t code) {
  if (is_upper_greek_code(code)) return kStyleUcGreek;
  if (is_lower_greek_code(code)) return kStyleLcGreek;
  if (code == kSymEqual || code == kSymMinus || code == kSymPlus) return kStyleOperator;
  return kStyleMath;
}

RunKind run_kind(const ceq* n) {
  switch (n->id) {
    case kCharSymbol: return kRunS;
    case kCharDouble: return w_writable(n->code) ? kRunW : kRunU;
    case kCharSingle: return kRunW1;
    default:
      if ((n->code >= 128 && n->code <= 255) || !c_writable(n->code)) return kRunU;
      return kRunC;
  }
}

// The style a character of a run reads back with when its attribute list
// states none: the reader gives it again from the code, so a style the
// editor left otherwise is not carried and must not cut a run (the next
// save would join what this one split). A letter's function style is
// kept apart: where a run ends decides which names the reader finds.
int32_t unstated_style(const ceq* n, RunKind kind) {
  const qv::AppSettings& s = qv::app_settings();
  switch (kind) {
    case kRunS: return read_symbol_style(n->code);
    case kRunU: return kStyleText;
    case kRunW: {
      const int32_t lo = n->code & 0xFF;
      if (ascii_digit(lo) && s.autostyle_number) return kStyleNumber;
      if (ascii_letter(lo) && s.autostyle_variable) return kStyleVariable;
      return kStyleText;
    }
    default: break;
  }
  const int32_t c = n->code;
  if (ascii_letter(c)) return n->style == kStyleFunction ? kStyleFunction : kStyleVariable;
  if (ascii_digit(c)) return s.autostyle_number ? kStyleNumber : kStyleMath;
  if (c == '<' || c == '>' || c == '+' || c == '=') return kStyleOperator;
  if (c == '-' || c == kPlainEnDash || c == kPlainEmDash || c == kPlainFigureDash || c == kPlainNDash ||
      c == kPlainMDash)
    return kStyleText;
  return kStyleMath;
}

// `first_style` keeps the run's first unstated style once it is worked out
// (-1 until then): a run asks it of each node it meets.
bool joins(const ceq* first, RunKind kind, const ceq* n, int32_t& first_style) {
  if (!n || n->kind != kNodeChar) return false;
  switch (kind) {
    case kRunC: if (n->id != kCharPlain || !c_writable(n->code)) return false; break;
    case kRunU:
      if (n->id != kCharPlain || ((n->code < 128 || n->code > 255) && !qv::is_unicode_char_code(n->code))) return false;
      break;
    case kRunS:
      if (n->id != kCharSymbol) return false;
      // "\S" states no style: each symbol reads back with its own, so
      // symbols that would read back apart are not written as one run.
      if (read_symbol_style(n->code) != read_symbol_style(first->code)) return false;
      break;
    case kRunW: if (n->id != kCharDouble || !w_writable(n->code)) return false; break;
    case kRunW1: if (n->id != kCharPlain) return false; break;
  }
  // The colour goes by its value alone: an id of 0 is never written, so
  // its flag does not come back and must not cut a run either.
  // Only the flags the run's attribute list writes count.
  const uint32_t run_flags = (kind == kRunS ? kAttrMaskSymbol : kAttrMaskChar) & ~kCeqColor;
  if ((n->flags & run_flags) != (first->flags & run_flags)) return false;
  if (n->nudge != first->nudge) return false;
  if (n->size_level != first->effective_size_level()) return false;
  if (n->color != first->color) return false;
  if ((first->flags & kCeqExplicitClass) && n->spacing_class != first->spacing_class) return false;
  if (first->flags & run_flags & kCeqExplicitStyle) {
    if (n->style != first->style) return false;
  } else {
    if (first_style < 0) first_style = unstated_style(first, kind);
    if (unstated_style(n, kind) != first_style) return false;
  }
  // The face, style bits and point size the run's attribute list carries,
  // compared where it carries them: elsewhere the layout's own (a symbol's
  // face follows its font slot) must not cut a run, or the text written
  // would depend on whether the equation was laid out.
  const uint32_t carried = first->flags;
  if ((carried & kCeqExplicitFace) && (!n->glyph.read().face.empty() || !first->glyph.read().face.empty()) &&
      n->glyph.read().face != first->glyph.read().face)
    return false;
  if ((carried & kCeqExplicitBits) && n->glyph.read().style != first->glyph.read().style) return false;
  if ((carried & kCeqExplicitSize) && n->glyph.read().size != first->glyph.read().size) return false;
  const cinfo_char* ci = char_info(n);
  return !(ci && ci->attached);
}
}  // namespace

ceq* celem_char::write(ceqn*, mystring&, ceq* node) { return next_of(node); }

ceq* celem_char::write_run(ceqn* doc, mystring& out, ceq* node, ceq* stop) {
  if (!node) return nullptr;
  // Every accent, the one attached last outermost.
  std::vector<ceq*> accents;
  if (const cinfo_char* ci = char_info(node))
    for (ceq* a = ci->attached; a; a = a->next_attached) accents.push_back(a);
  for (size_t i = accents.size(); i-- > 0;) {
    celem_accent::instance().write(doc, out, accents[i]);
    out += "{";
  }
  const RunKind kind = run_kind(node);
  const ceq* after_stop = stop ? stop->next : nullptr;
  // The run is node .. last, walked again below (no list of it is made).
  ceq* last = node;
  int32_t first_style = -1;
  for (ceq* n = node->next; n && !(stop && n == after_stop); n = n->next) {
    if (!joins(node, kind, n, first_style)) break;
    last = n;
  }
  // Every keyword is a backslash and one letter.
  static constexpr char kKeywordLetters[] = {'C', 'u', 'S', 'W', 'W'};
  out.append_char('\\');
  out.append_char(kKeywordLetters[kind]);
  ceqn_export_mgr::write_attributes(doc, out, node, kind == kRunS ? kAttrMaskSymbol : kAttrMaskChar);
  out += "(";
  size_t i = 0;
  for (const ceq* at = node;; at = at->next, ++i) {
    const int32_t c = at->code;
    switch (kind) {
      case kRunC:
        if (c >= 256) {
          out.append_char(static_cast<char>(c >> 8));
          if (special(c & 0xFF)) out.append_char('\\');
          out.append_char(static_cast<char>(c & 0xFF));
        } else {
          if (special(c)) out.append_char('\\');
          out.append_char(static_cast<char>(c));
        }
        break;
      case kRunU:
        if (i) out += ",";
        if (c == kPlainEnDash || c == kPlainEmDash) {
          out.append_int(c);
        } else {
          // The five unassigned bytes of the code page (0x81, 0x8D, 0x8F,
          // 0x90, 0x9D) have no character; written as themselves they read
          // back as the same byte instead of as a NUL.
          const unsigned u = qv::is_unicode_char_code(c) ? qv::unicode_of_char_code(c) : Cp1252ToUnicode(static_cast<unsigned>(c));
          out.append_int(u == 0 && c != 0 ? c : static_cast<int>(u));
        }
        break;
      case kRunS:
        if (i) out += ",";
        out.append_int(symbol_or_unknown(c));
        break;
      case kRunW:
        for (int32_t byte : {(c >> 8) & 0xFF, c & 0xFF}) {
          if (special(byte)) out.append_char('\\');
          out.append_char(static_cast<char>(byte));
        }
        break;
      case kRunW1:
        if (special(c & 0xFF)) out.append_char('\\');
        out.append_char(static_cast<char>(c & 0xFF));
        break;
    }
    if (at == last) break;
  }
  out += ")";
  for (size_t k = 0; k < accents.size(); ++k) out += "}";
  ceq* after = last->next;
  if (stop && after == after_stop) return nullptr;
  return after;
}

ceq* celem_char::read_char(ceqn_import_mgr* r, int32_t variant, int32_t level) {
  const uint32_t mask = variant == kCharSymbol ? kAttrMaskSymbol : kAttrMaskChar;
  ceq_attrib a;
  r->read_optional_attributes(a, mask);
  ceqn_fields f;
  r->read_fields('(', ')', f);
  if (variant == kCharSingle) return nullptr;
  // A run makes a node of every character: refuse one that cannot fit the
  // read's node budget before building it (its bytes bound its characters).
  int64_t upper = f.count();
  if (variant == kCharPlain || variant == kCharDouble) {
    upper = 0;
    for (int i = 0; i < f.count(); ++i) upper += static_cast<int64_t>(f[i].size());
  }
  // The item itself was counted when the reader met it.
  if (upper > 1 && qv::qvf_nodes_read() + upper - 1 > qv::max_qvf_nodes()) throw static_cast<unsigned>(kQvErrTooLarge);
  if (variant != kCharPlain && variant != kCharSymbol && variant != kCharDouble && variant != kCharUnicode)
    return nullptr;
  const qv::AppSettings& s = qv::app_settings();
  ceq* first = nullptr;
  ceq* last = nullptr;
  // Most items state no attribute: their characters take only their style
  // and the level (a new node's nudge is zero already).
  const bool bare = a.present == 0 && a.x == 0 && a.y == 0;
  auto add = [&](int32_t v, int32_t code, int32_t style) {
    ceq* n = create(v, code);
    // Into the run first: the glyph fields below may run out of memory, and
    // a failed read frees the whole run.
    if (last) {
      last->next = n;
      n->prev = last;
    } else {
      first = n;
    }
    last = n;
    n->style = style;
    if (bare) {
      n->size_level = level;
      return n;
    }
    n->nudge.set(a.x, a.y);
    n->size_level = (a.present & kAttrSizeLevel) ? a.size_level : level;
    if (a.present & kAttrSpacingClass) n->spacing_class = a.spacing_class;
    if (a.present & kAttrFont) {
      r->font_face(a.font_id, n->glyph->face);
      n->style = 0;
    }
    if (a.present & kAttrStyleBits) n->glyph->style = a.style_bits;
    if ((a.present & kAttrPointSize) && a.point_size > 0) n->glyph->size = a.point_size;
    if (a.present & kAttrColor) n->color = a.color;
    if (a.present & kAttrStyle) n->style = a.style;
    n->flags |= a.present;
    return n;
  };
  try {
    if (variant == kCharPlain) {
      const bool detect = (a.style_bits & kAttrMaskChar) == 0;
      for (int i = 0; i < f.count(); ++i) {
        const std::string_view item = f[i];
        const char* t = item.data();
        const int32_t len = static_cast<int32_t>(item.size());
        int32_t name_left = 0;
        int32_t name_index = -1;
        for (int32_t p = 0; p < len;) {
          if (detect && name_left == 0) {
            function_match m = match_function_prefix(t + p, len - p);
            if (m.found) name_left = m.length, name_index = m.index;
          }
          int32_t code = static_cast<unsigned char>(t[p++]);
          if (code <= 4 && p < len) code = code * 256 + static_cast<unsigned char>(t[p++]);
          int32_t style;
          int32_t variant_out = kCharPlain;
          int32_t fid = -1;
          if (code == '+' || code == '=') {
            variant_out = kCharSymbol;
            code = code == '+' ? kSymPlus : kSymEqual;
            style = kStyleOperator;
          } else if (name_left > 0 && s.autostyle_function) {
            style = kStyleFunction;
            fid = name_index;
          } else if (ascii_digit(code)) {
            style = s.autostyle_number ? kStyleNumber : kStyleMath;
          } else if (code == '<' || code == '>') {
            style = kStyleOperator;
          } else if (code == '-' || code == kPlainEnDash || code == kPlainEmDash || code == kPlainFigureDash ||
                     code == kPlainNDash || code == kPlainMDash) {
            style = kStyleText;
          } else if (ascii_letter(code)) {
            style = s.autostyle_variable ? kStyleVariable : kStyleMath;
          } else {
            style = kStyleMath;
          }
          if (name_left > 0) --name_left;
          ceq* n = add(variant_out, code, style);
          // A new character has no record and so reads as no name already.
          if (fid >= 0) set_char_function(n, fid);
        }
      }
    } else if (variant == kCharUnicode) {
      for (int i = 0; i < f.count(); ++i) {
        // Any character is kept: one the code page lacks by its code point.
        const int32_t point = f.int_at(i);
        int32_t code = qv::char_code_of_unicode(point);
        if (code == 0) {
          r->warn(qv::format("A character code that is no character (%d) is shown as \"?\".", point));
          code = '?';
        }
        add(kCharPlain, code, kStyleText);
      }
    } else if (variant == kCharSymbol) {
      for (int i = 0; i < f.count(); ++i) {
        const int32_t code = f.int_at(i);
        if (code < 0 || code >= kSymbolCount) {
          r->warn(qv::format("A symbol this version does not know (number %d) is shown as \"?\".", code));
          add(kCharPlain, '?', kStyleMath);
          continue;
        }
        add(kCharSymbol, code, read_symbol_style(code));
      }
    } else {
      for (int i = 0; i < f.count(); ++i) {
        const std::string_view item = f[i];
        for (size_t p = 0; p + 1 < item.size(); p += 2) {
          const int32_t hi = static_cast<unsigned char>(item[p]);
          const int32_t lo = static_cast<unsigned char>(item[p + 1]);
          int32_t style = kStyleText;
          if (ascii_digit(lo) && s.autostyle_number) style = kStyleNumber;
          else if (ascii_letter(lo) && s.autostyle_variable) style = kStyleVariable;
          add(kCharDouble, hi * 256 + lo, style);
        }
      }
    }
  } catch (unsigned code) {
    for (ceq* n = first; n;) {
      ceq* next = n->next;
      n->next = n->prev = nullptr;
      delete_node_tree(n);
      n = next;
    }
    rethrow_as_parse(code);
  }
  return first;
}

// ---------------------------------------------------------------- accents

ceq* celem_accent::write(ceqn* doc, mystring& out, ceq* node) {
  if (!node) return nullptr;
  const cinfo_accent* ai = node_info<cinfo_accent>(node);
  return write_with_args(doc, out, node, "\\A", kAttrMaskElement, node->id, ai ? ai->accent_type : 0);
}

ceq* celem_accent::read(ceqn_import_mgr* r, int32_t level) {
  return read_args_then(r, kAttrMaskElement, 2, [level](const ceq_attrib& a, ceqn_fields& f) {
    const int32_t pos = f.int_at(0);
    const int32_t type = f.int_at(1);
    ceq* n = create(pos, type);
    n->nudge.set(a.x, a.y);
    n->size_level = (a.present & kAttrSizeLevel) ? a.size_level : level;
    try {
      // The glyph record is made on its first write.
      if (a.present & kAttrStyleBits) n->glyph->style = a.style_bits;
      if ((a.present & kAttrPointSize) && a.point_size > 0) n->glyph->size = a.point_size;
    } catch (unsigned) {
      delete_node_tree(n);
      throw;
    }
    if (a.present & kAttrColor) n->color = a.color;
    n->flags |= a.present;
    return n;
  });
}

// ---------------------------------------------------------------- glyph operators

ceq* celem_largeop::write(ceqn* doc, mystring& out, ceq* node) {
  if (!node) return nullptr;
  const cinfo_largeop* li = node_info<cinfo_largeop>(node);
  return write_with_args(doc, out, node, "\\L", kAttrMaskElement, symbol_or_unknown(li ? li->op_symbol : 0),
                         li ? li->op_value : 0);
}

namespace {
// "\L" and "\I": two numbers and the attributes. The size level is taken
// too, so that a file opened and saved again is the same file; a point
// size and style bits are not (the converters state them for the sign's
// look at the place it was read from, which its level gives here).
template <class Make>
ceq* read_glyph_operator(ceqn_import_mgr* r, int32_t level, bool color_flag, Make make) {
  return read_args_then(r, kAttrMaskElement, 2, [&](const ceq_attrib& a, ceqn_fields& f) {
    ceq* n = make(f.int_at(0), clamp_count(f.int_at(1)));
    n->size_level = (a.present & kAttrSizeLevel) ? a.size_level : level;
    n->flags |= a.present & kAttrSizeLevel;
    if (color_flag)
      take_color(n, a);
    else if (a.present & kAttrColor)
      n->color = a.color;
    n->nudge.set(a.x, a.y);
    return n;
  });
}
}  // namespace

ceq* celem_largeop::read(ceqn_import_mgr* r, int32_t level) {
  return read_glyph_operator(r, level, true, [](int32_t code, int32_t count) { return create(symbol_or_unknown(code), count); });
}

ceq* celem_integral::write(ceqn* doc, mystring& out, ceq* node) {
  if (!node) return nullptr;
  const cinfo_largeop* li = node_info<cinfo_largeop>(node);
  // An integral sign is drawn at its level's size and reads back without a
  // point size or style bits: writing them would make a file that changes
  // when it is opened and saved again.
  return write_with_args(doc, out, node, "\\I", kAttrMaskElement & ~(kAttrPointSize | kAttrStyleBits), node->id,
                         li ? li->op_value : 0);
}

ceq* celem_integral::read(ceqn_import_mgr* r, int32_t level) {
  return read_glyph_operator(r, level, false, [](int32_t decoration, int32_t count) { return create(decoration, count); });
}

ceq* celem_widesymbol::write(ceqn* doc, mystring& out, ceq* node) {
  if (!node) return nullptr;
  out += "\\VS";
  // Colour and nudge go along, so that they survive a save.
  ceqn_export_mgr::write_attributes(doc, out, node, kAttrColor);
  put_numbers(out, {node->id});
  return node->next;
}

ceq* celem_widesymbol::read(ceqn_import_mgr* r, int32_t level) {
  return read_args_then(r, kAttrMaskElement, 1, [level](const ceq_attrib& a, ceqn_fields& f) {
    if (f.blank(0)) fail(kQvErrParse);
    ceq* n = create(symbol_or_unknown(f.int_at(0)));
    n->size_level = level;
    take_color(n, a);
    n->nudge.set(a.x, a.y);
    return n;
  });
}

// ---------------------------------------------------------------- struts and small kinds

namespace {
// The kinds below carry nothing but their keyword.
ceq* write_keyword(mystring& out, ceq* node, const char* keyword) {
  if (!node) return nullptr;
  out += keyword;
  return node->next;
}
ceq* at_level(ceq* n, int32_t level) {
  n->size_level = level;
  return n;
}
}  // namespace

ceq* celem_mathstrut::write(ceqn*, mystring& out, ceq* node) { return write_keyword(out, node, "\\MS"); }
ceq* celem_mathstrut::read(ceqn_import_mgr*, int32_t level) { return at_level(create(), level); }
ceq* celem_mathstrut_ascent::write(ceqn*, mystring& out, ceq* node) { return write_keyword(out, node, "\\MSA"); }
ceq* celem_mathstrut_ascent::read(ceqn_import_mgr*, int32_t level) { return at_level(create(), level); }
ceq* celem_mathstrut_descent::write(ceqn*, mystring& out, ceq* node) { return write_keyword(out, node, "\\MSD"); }
ceq* celem_mathstrut_descent::read(ceqn_import_mgr*, int32_t level) { return at_level(create(), level); }

ceq* celem_mathstrut_h::write(ceqn*, mystring& out, ceq* node) {
  if (!node) return nullptr;
  out += "\\MSH";
  put_numbers(out, {node->code});
  return node->next;
}
ceq* celem_mathstrut_h::read(ceqn_import_mgr* r, int32_t level) {
  return read_args_then(r, kAttrMaskLevel, 1, [level](const ceq_attrib&, ceqn_fields& f) {
    const int32_t n = f.int_at(0);
    if (n < kStrutCenter || n > kStrutRight) fail(kQvErrParse);
    return at_level(create(n), level);
  });
}

ceq* celem_linespace::write(ceqn*, mystring&, ceq* node) { return next_of(node); }
ceq* celem_linespace::read(ceqn_import_mgr* r, int32_t level) {
  return read_args_then(r, kAttrMaskLevel, 3, [level](const ceq_attrib&, ceqn_fields& f) {
    const int32_t selector = f.int_at(0);
    if (selector > 3) fail(kQvErrParse);
    const int32_t unit = f.int_at(1);
    float amount = 0.0f;
    mystring num;
    try {
      ceqn_import_mgr::parse_number(mystring(f[2]), num);
      amount = static_cast<float>(qv::parse_double(num.c_str()));
    } catch (unsigned) {
    }
    ceq* n = create(selector);
    n->size_level = level;
    n->spacing_class = unit;
    n->amount = amount;
    return n;
  });
}

ceq* celem_space::write(ceqn*, mystring& out, ceq* node) {
  if (!node) return nullptr;
  out += "\\SP";
  put_numbers(out, {node->id});
  return node->next;
}
ceq* celem_space::read(ceqn_import_mgr* r, int32_t level) {
  return read_args_then(r, kAttrMaskLevel, 1, [level](const ceq_attrib& a, ceqn_fields& f) -> ceq* {
    if (f.blank(0)) fail(kQvErrParse);
    const int32_t k = f.int_at(0);
    if (k < 0 || k >= kSpaceKinds) return nullptr;
    ceq* n = create(k);
    n->nudge.set(a.x, a.y);
    take_level(n, a, level);
    return n;
  });
}

ceq* celem_hfill::write(ceqn*, mystring& out, ceq* node) { return write_keyword(out, node, "\\HF"); }
ceq* celem_hfill::read(ceqn_import_mgr*, int32_t level) { return at_level(create(), level); }

ceq* celem_align::write(ceqn*, mystring& out, ceq* node) { return write_keyword(out, node, "&"); }
ceq* celem_align::read(ceqn_import_mgr*, int32_t level) { return at_level(create(), level); }

ceq* celem_tab::write(ceqn*, mystring& out, ceq* node) { return write_keyword(out, node, "#"); }
ceq* celem_tab::read(ceqn_import_mgr*, int32_t) { return nullptr; }

// Phantoms are written with their content, "\VP{\B...}", so that they
// survive a save; a phantom keyword without a group reads as nothing.
namespace {
ceq* write_phantom(ceqn* doc, mystring& out, ceq* node, const char* key) {
  if (!node) return nullptr;
  out += key;
  out += "{";
  if (const cinfo_phantom* ph = node_info<cinfo_phantom>(node))
    if (ph->content) ceqn_export_mgr::write_node(doc, out, ph->content, nullptr);
  out += "}";
  return node->next;
}

template <class Make>
ceq* read_phantom(ceqn_import_mgr* r, int32_t level, Make make) {
  if (r->stream->available() == 0) return nullptr;
  r->skip_blanks();
  if (r->peek_byte() != '{') return nullptr;
  r->get_byte();
  ceq* content = nullptr;
  try {
    r->skip_blanks();
    if (r->peek_byte() != '}') content = r->read_box_child(0, level);
    r->expect('}');
  } catch (unsigned code) {
    delete_node_tree(content);
    rethrow_as_parse(code);
  }
  ceq* n;
  try {
    n = make(content);
  } catch (unsigned) {
    delete_node_tree(content);
    throw;
  }
  n->size_level = level;
  return n;
}
}  // namespace

ceq* celem_vphantom::write(ceqn* doc, mystring& out, ceq* node) { return write_phantom(doc, out, node, "\\VP"); }
ceq* celem_vphantom::read(ceqn_import_mgr* r, int32_t level) { return read_phantom(r, level, &celem_vphantom::create); }
ceq* celem_hphantom::write(ceqn* doc, mystring& out, ceq* node) { return write_phantom(doc, out, node, "\\HP"); }
ceq* celem_hphantom::read(ceqn_import_mgr* r, int32_t level) { return read_phantom(r, level, &celem_hphantom::create); }
