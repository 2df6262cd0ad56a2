#include "convert/readers/mltreedump.h"

#include "convert/model/mlaccent.h"
#include "convert/model/mlarrow.h"
#include "convert/model/mlcharacter.h"
#include "convert/model/mlfence.h"
#include "convert/model/mlfraction.h"
#include "convert/model/mlframe.h"
#include "convert/model/mlmultiline.h"
#include "convert/model/mlmultiscript.h"
#include "convert/model/mlroot.h"
#include "convert/model/mlscript.h"
#include "convert/model/mlsmall.h"
#include "convert/model/mlspace.h"
#include "convert/model/mlsum.h"
#include "convert/model/mlsymbol.h"
#include "convert/model/mlunderover.h"
#include "platform/numfmt.h"

namespace {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      out += qv::format("\\x%02X", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string strut(int kind) { return kind ? qv::format(" strut=%d", kind) : ""; }

// The element's name and parameters; the children are written by the caller.
std::string describe(const CMlBase& e) {
  using qv::format;
  if (auto* c = dynamic_cast<const CMlCharacter*>(&e))
    return "Character " + quoted(c->GetText()) + (c->IsWide() ? " wide" : "") + strut(c->GetStrutKind());
  if (auto* s = dynamic_cast<const CMlSymbol*>(&e)) return format("Symbol %d", s->GetSymbolId()) + strut(s->GetStrutKind());
  if (auto* u = dynamic_cast<const CMlUnicode*>(&e))
    return format("Unicode U+%04X", static_cast<unsigned>(u->GetCodePoint())) + strut(u->GetStrutKind());
  if (auto* s = dynamic_cast<const CMlSpace*>(&e)) return format("Space %d", s->GetSpaceKind());
  if (dynamic_cast<const CMlAlign*>(&e)) return "Align";
  if (auto* c = dynamic_cast<const CMlComment*>(&e)) return "Comment " + quoted(c->GetText());
  if (dynamic_cast<const CMlTopEquation*>(&e)) return "TopEquation";
  if (dynamic_cast<const CMlBox*>(&e)) return "Box";
  if (auto* p = dynamic_cast<const CMlPhantom*>(&e))
    return p->GetPhantomKind() == CMlPhantom::kVertical ? "Phantom vertical" : "Phantom";
  if (auto* f = dynamic_cast<const CMlFraction*>(&e))
    return format("Fraction %d bar=%d", f->GetTemplateType(), f->GetBarSymbol());
  if (auto* r = dynamic_cast<const CMlRoot*>(&e)) return format("Root %d", r->GetType());
  if (auto* m = dynamic_cast<const CMlMatrix*>(&e))
    return format("Matrix %dx%d valign=%d align=%d", m->GetRows(), m->GetColumns(), m->GetRowAlign(), m->GetColumnAlign());
  if (auto* f = dynamic_cast<const CMlFence*>(&e))
    return format("Fence %d open=%d close=%d", f->GetType(), f->GetOpenId(), f->GetCloseId());
  if (auto* m = dynamic_cast<const CMlMid*>(&e)) return format("Mid %d", m->GetBarId());
  if (auto* a = dynamic_cast<const CMlAccent*>(&e))
    return format("Accent %d kind=%d enclosing=%d", a->GetPosition(), a->GetAccentKind(), a->GetEnclosing());
  if (auto* w = dynamic_cast<const CMlWide*>(&e)) return format("Wide %d", w->GetSymbol());
  if (auto* l = dynamic_cast<const CMlLongArrow*>(&e)) return format("LongArrow %d arrow=%d", l->GetType(), l->GetArrow());
  if (auto* u = dynamic_cast<const CMlUnderOver*>(&e)) return format("UnderOver %d variant=%d", u->GetType(), u->GetVariant());
  if (auto* u = dynamic_cast<const CMlUpperLowerHorizontal*>(&e))
    return format("UpperLowerHorizontal %d variant=%d", u->GetType(), u->GetVariant());
  if (auto* s = dynamic_cast<const CMlScript*>(&e)) return format("Script %d", s->GetType());
  if (auto* m = dynamic_cast<const CMlMultiScript*>(&e)) {
    std::string s = format("MultiScript pre=%d post=%d", m->GetPreCount(), m->GetPostCount());
    for (int i = 0; i < m->GetPreCount(); ++i) s += format(" pre%d=%d", i, m->GetPreScriptType(i));
    for (int i = 0; i < m->GetPostCount(); ++i) s += format(" post%d=%d", i, m->GetPostScriptType(i));
    return s;
  }
  if (auto* s = dynamic_cast<const CMlSum*>(&e)) return format("Sum %d symbol=%d", s->GetType(), s->GetSymbolId());
  if (auto* i = dynamic_cast<const CMlIntegral*>(&e))
    return format("Integral %d glyph=%d first=%d second=%d", i->GetType(), i->IsGlyph() ? 1 : 0, i->GetFirst(), i->GetSecond());
  if (auto* t = dynamic_cast<const CMlTempBox*>(&e)) return format("TempBox %d", t->GetFrameStyle());
  if (auto* t = dynamic_cast<const CMlThrough*>(&e))
    return format("Through %d accent=%d", t->GetStrikeSymbol(), t->GetAccentKind());
  if (auto* s = dynamic_cast<const CMlSlot*>(&e)) return format("Slot %d", s->GetSlotType());
  if (auto* m = dynamic_cast<const CMlMultiLine*>(&e))
    return format("MultiLine %d %d lines=%d", m->GetFirstAlign(), m->GetSecondAlign(), m->GetLineCount());
  return format("Element kind=%d", e.GetKind());
}

void dump(const CMlBase& e, int depth, int flags, std::string& out);

void dump_children(const CMlTemplate& t, int depth, int flags, std::string& out) {
  for (int i = 0; i < t.GetChildCount(); ++i) dump(*t.GetChild(i), depth, flags, out);
}

void dump(const CMlBase& e, int depth, int flags, std::string& out) {
  std::string indent(2 * depth, ' ');
  out += indent + describe(e);
  if (flags & kMlDumpAttributes) {
    std::string a = DumpMlAttribute(e.Attribute());
    if (!a.empty()) out += " " + a;
  }
  out += '\n';
  if (auto* m = dynamic_cast<const CMlMatrix*>(&e)) {
    // Cells row by row (the element stores them column by column).
    for (int r = 0; r < m->GetRows(); ++r)
      for (int c = 0; c < m->GetColumns(); ++c) {
        const CMlCellFormat& f = m->GetCellFormat(r, c);
        out += indent + qv::format("  Cell %d,%d align=%d valign=%d", r, c, f.column_align, f.row_align) +
               (f.line_below ? " below" : "") + (f.line_right ? " after" : "") + "\n";
        dump_children(*m->GetCell(r, c), depth + 2, flags, out);
      }
    return;
  }
  if (auto* t = dynamic_cast<const CMlTemplate*>(&e)) dump_children(*t, depth + 1, flags, out);
}

}  // namespace

std::string DumpMlAttribute(const CMlAttribute& a) {
  using qv::format;
  const CMlAttribute d;
  std::string s;
  auto add = [&s](const std::string& part) { s += (s.empty() ? "" : " ") + part; };
  if (a.explicit_) add("explicit");
  if (a.nudge_x != d.nudge_x) add(format("dx=%d", a.nudge_x));
  if (a.nudge_y != d.nudge_y) add(format("dy=%d", a.nudge_y));
  if (a.color != d.color) add(format("color=%06X", a.color & 0xFFFFFF));
  if (a.color_index != d.color_index) add(format("cidx=%d", a.color_index));
  if (a.size != d.size) add(format("size=%g", a.size) + a.size_unit.str());
  if (a.style_bits != d.style_bits) add(format("bits=%d", a.style_bits));
  if (a.font_family != d.font_family) add("font=" + quoted(a.font_family));
  if (a.font_id != d.font_id) add(format("fid=%d", a.font_id));
  if (a.style_id != d.style_id) add(format("style=%d", a.style_id));
  return s.empty() ? s : "{" + s + "}";
}

std::string DumpMlTree(const CMlBase& node, int flags) {
  std::string out;
  dump(node, 0, flags, out);
  return out;
}
