/*
 * Writes the glyphs, colours and fonts of the EPS body. DrawEpsItems walks the items with an
 * EpsEmitter, whose begin_chain sets font and colour before one of the draw functions writes the
 * chain's texts. Whoever sets a font must keep the returned fake-bold answer, because end_show
 * picks the procedure by it and reads the shift that SetEpsFont left in the shared EPS context. A
 * stretched glyph or an integral's arrow changes the font in the middle of a chain, so the draw
 * functions set it again before the next ordinary glyph. Characters that do not go into a string
 * are shown by glyph name, found through the two tables here or in the font file.
 */
#include "export/eps.h"

#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/colors.h"
#include "core/spacings.h"
#include "core/styles.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "export/drawwalk.h"
#include "export/numtext.h"
#include "export/psnames.h"
#include "export/shapes.h"
#include "layout/elements.h"
#include "layout/layoututil.h"
#include "platform/codepage.h"
#include "platform/fontlibrary.h"
#include "platform/fontmetrics.h"
#include "platform/host.h"
#include "platform/measure.h"
#include "platform/numfmt.h"
#include "platform/uihelpers.h"

#include <algorithm>
#include <cstring>
#include <string>

using qv::vec::append_f3;
using qv::vec::pt;

namespace {

// The index is the Mac Roman code itself, so a name added or removed in the middle would shift the
// names of all codes after it. The names carry no leading slash; the caller writes it.
const char* const kMacRomanNames[256] = {
    ".null", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".null", "space",
    "nonmarkingreturn", ".notdef", ".notdef", "nonmarkingreturn", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef", ".notdef",
    ".notdef", ".notdef", ".null", ".notdef", ".notdef", "space", "exclam", "quotedbl", "numbersign",
    "dollar", "percent", "ampersand", "quotesingle", "parenleft", "parenright", "asterisk", "plus", "comma",
    "hyphen", "period", "slash", "zero", "one", "two", "three", "four", "five", "six", "seven", "eight",
    "nine", "colon", "semicolon", "less", "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F",
    "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "grave", "a", "b", "c", "d", "e",
    "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "braceleft", "bar", "braceright", "asciitilde", ".notdef", "Adieresis", "Aring", "Ccedilla", "Eacute",
    "Ntilde", "Odieresis", "Udieresis", "aacute", "agrave", "acircumflex", "adieresis", "atilde", "aring",
    "ccedilla", "eacute", "egrave", "ecircumflex", "edieresis", "iacute", "igrave", "icircumflex",
    "idieresis", "ntilde", "oacute", "ograve", "ocircumflex", "odieresis", "otilde", "uacute", "ugrave",
    "ucircumflex", "udieresis", "dagger", "degree", "cent", "sterling", "section", "bullet", "paragraph",
    "germandbls", "registered", "copyright", "trademark", "acute", "dieresis", "notequal", "AE", "Oslash",
    "infinity", "plusminus", "lessequal", "greaterequal", "yen", "mu", "partialdiff", "summation", "product",
    "pi", "integral", "ordfeminine", "ordmasculine", "Omega", "ae", "oslash", "questiondown", "exclamdown",
    "logicalnot", "radical", "florin", "approxequal", "Delta", "guillemotleft", "guillemotright", "ellipsis",
    "space", "Agrave", "Atilde", "Otilde", "OE", "oe", "endash", "emdash", "quotedblleft", "quotedblright",
    "quoteleft", "quoteright", "divide", "lozenge", "ydieresis", "Ydieresis", "fraction", "Euro",
    "guilsinglleft", "guilsinglright", "fi", "fl", "daggerdbl", "periodcentered", "quotesinglbase",
    "quotedblbase", "perthousand", "Acircumflex", "Ecircumflex", "Aacute", "Edieresis", "Egrave", "Iacute",
    "Icircumflex", "Idieresis", "Igrave", "Oacute", "Ocircumflex", "apple", "Ograve", "Uacute", "Ucircumflex",
    "Ugrave", "dotlessi", "circumflex", "tilde", "macron", "breve", "dotaccent", "ring", "cedilla",
    "hungarumlaut", "ogonek", "caron",
};

struct unicode_name {
  uint16_t code;
  const char* name;
};
// The array has this fixed size and the lookups run up to it. Change it together with the rows:
// too small a number does not compile, and too large a one leaves rows with a null name at the
// end.
constexpr int kUnicodeNameCount = 156;
const unicode_name kUnicodeNames[kUnicodeNameCount] = {
    {0x0027, "quotesingle"}, {0x0060, "grave"}, {0x00A0, "space"}, {0x00A1, "exclamdown"}, {0x00A2, "cent"},
    {0x00A3, "sterling"}, {0x00A4, "currency"}, {0x00A5, "yen"}, {0x00A6, "brokenbar"}, {0x00A7, "section"},
    {0x00A8, "dieresis"}, {0x00A9, "copyright"}, {0x00AA, "ordfeminine"}, {0x00AB, "guillemotleft"},
    {0x00AC, "logicalnot"}, {0x00AD, "hyphen"}, {0x00AE, "registered"}, {0x00AF, "macron"},
    {0x00B0, "degree"}, {0x00B1, "plusminus"}, {0x00B2, "twosuperior"}, {0x00B3, "threesuperior"},
    {0x00B4, "acute"}, {0x00B5, "mu"}, {0x00B6, "paragraph"}, {0x00B7, "periodcentered"}, {0x00B8, "cedilla"},
    {0x00B9, "onesuperior"}, {0x00BA, "ordmasculine"}, {0x00BB, "guillemotright"}, {0x00BC, "onequarter"},
    {0x00BD, "onehalf"}, {0x00BE, "threequarters"}, {0x00BF, "questiondown"}, {0x00C0, "Agrave"},
    {0x00C1, "Aacute"}, {0x00C2, "Acircumflex"}, {0x00C3, "Atilde"}, {0x00C4, "Adieresis"}, {0x00C5, "Aring"},
    {0x00C6, "AE"}, {0x00C7, "Ccedilla"}, {0x00C8, "Egrave"}, {0x00C9, "Eacute"}, {0x00CA, "Ecircumflex"},
    {0x00CB, "Edieresis"}, {0x00CC, "Igrave"}, {0x00CD, "Iacute"}, {0x00CE, "Icircumflex"},
    {0x00CF, "Idieresis"}, {0x00D0, "Eth"}, {0x00D1, "Ntilde"}, {0x00D2, "Ograve"}, {0x00D3, "Oacute"},
    {0x00D4, "Ocircumflex"}, {0x00D5, "Otilde"}, {0x00D6, "Odieresis"}, {0x00D7, "multiply"},
    {0x00D8, "Oslash"}, {0x00D9, "Ugrave"}, {0x00DA, "Uacute"}, {0x00DB, "Ucircumflex"},
    {0x00DC, "Udieresis"}, {0x00DD, "Yacute"}, {0x00DE, "Thorn"}, {0x00DF, "germandbls"}, {0x00E0, "agrave"},
    {0x00E1, "aacute"}, {0x00E2, "acircumflex"}, {0x00E3, "atilde"}, {0x00E4, "adieresis"}, {0x00E5, "aring"},
    {0x00E6, "ae"}, {0x00E7, "ccedilla"}, {0x00E8, "egrave"}, {0x00E9, "eacute"}, {0x00EA, "ecircumflex"},
    {0x00EB, "edieresis"}, {0x00EC, "igrave"}, {0x00ED, "iacute"}, {0x00EE, "icircumflex"},
    {0x00EF, "idieresis"}, {0x00F0, "eth"}, {0x00F1, "ntilde"}, {0x00F2, "ograve"}, {0x00F3, "oacute"},
    {0x00F4, "ocircumflex"}, {0x00F5, "otilde"}, {0x00F6, "odieresis"}, {0x00F7, "divide"},
    {0x00F8, "oslash"}, {0x00F9, "ugrave"}, {0x00FA, "uacute"}, {0x00FB, "ucircumflex"},
    {0x00FC, "udieresis"}, {0x00FD, "yacute"}, {0x00FE, "thorn"}, {0x00FF, "ydieresis"}, {0x0110, "Eth"},
    {0x0131, "dotlessi"}, {0x0141, "Lslash"}, {0x0142, "lslash"}, {0x0152, "OE"}, {0x0153, "oe"},
    {0x0160, "Scaron"}, {0x0161, "scaron"}, {0x0178, "Ydieresis"}, {0x017D, "Zcaron"}, {0x017E, "zcaron"},
    {0x0189, "Eth"}, {0x0192, "florin"}, {0x02C6, "circumflex"}, {0x02C7, "caron"}, {0x02C9, "macron"},
    {0x02D8, "breve"}, {0x02D9, "dotaccent"}, {0x02DA, "ring"}, {0x02DB, "ogonek"}, {0x02DC, "tilde"},
    {0x02DD, "hungarumlaut"}, {0x03BC, "mu"}, {0x2000, "space"}, {0x2001, "space"}, {0x2002, "space"},
    {0x2003, "space"}, {0x2004, "space"}, {0x2005, "space"}, {0x2006, "space"}, {0x2009, "space"},
    {0x200A, "space"}, {0x2010, "hyphen"}, {0x2011, "hyphen"}, {0x2012, "endash"}, {0x2013, "endash"},
    {0x2014, "emdash"}, {0x2015, "emdash"}, {0x2018, "quoteleft"}, {0x2019, "quoteright"},
    {0x201A, "quotesinglbase"}, {0x201C, "quotedblleft"}, {0x201D, "quotedblright"}, {0x201E, "quotedblbase"},
    {0x2020, "dagger"}, {0x2021, "daggerdbl"}, {0x2022, "bullet"}, {0x2026, "ellipsis"},
    {0x2030, "perthousand"}, {0x2039, "guilsinglleft"}, {0x203A, "guilsinglright"}, {0x2044, "fraction"},
    {0x2122, "trademark"}, {0x2212, "minus"}, {0x2215, "slash"}, {0x2219, "periodcentered"}, {0xFB01, "fi"},
    {0xFB02, "fl"},
};

// The four ranges are the ASCII marks between and around the digits and letters, so what remains
// of 32 to 126 is letters, digits and the blank.
bool is_punct(int c) { return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126); }

// A plain character that goes into a string: printable ASCII that is a
// letter, digit or blank, or one of the few marks every text font maps.
bool string_char(int32_t code) {
  if (code < 32 || code >= 127) return false;
  // For example '+' goes into a string, while '(' is shown by its glyph name when it starts a
  // text.
  return !is_punct(code) || std::strchr("+,-.=", code) != nullptr;
}

void append_octal(std::string& out, uint32_t code) {
  // Callers pass at most 16 bits, which is six octal digits; with the backslash that makes seven
  // characters, so eight are enough. A wider code would need a larger buffer.
  char buf[8];
  char* p = buf + sizeof buf;
  // Digits come out lowest first and are therefore stored from the end of the buffer backwards: 65
  // gives 1, 0, 1 and so \101. The test stands at the end so that code 0 still writes one digit.
  do {
    *--p = static_cast<char>('0' + (code & 7));
    code >>= 3;
  } while (code);
  *--p = '\\';
  out.append(p, static_cast<size_t>(buf + sizeof buf - p));
}

void append_string_char(std::string& out, int32_t code) {
  // Parentheses delimit a PostScript string and the backslash starts an escape, so each of them
  // needs a backslash in front to stand for itself. They can get here in the middle of a run,
  // although none of them can start one.
  if (code == '(' || code == ')' || code == '\\') {
    out += '\\';
    out += static_cast<char>(code);
  } else if (code >= 0 && code < 32) {
    append_octal(out, static_cast<uint32_t>(code));
  } else {
    out += static_cast<char>(code);
  }
}

// Takes layout units and writes points with a blank before each number, so it can follow a string
// or another position directly. An x of 48 units is written as 1.500.
void append_position(std::string& out, double x, double y) {
  out += ' ';
  append_f3(out, pt(x));
  out += ' ';
  append_f3(out, pt(y));
}

// Ends a shown text: once, or twice side by side in the fake-bold form.
void end_show(std::string& out, double x, double y, bool fake_bold) {
  // The caller has already written the string and its first position. The fake-bold form adds a
  // second position on the same line of text, so its procedure finds one string and two points.
  if (fake_bold) {
    append_position(out, x + eps_context().bold_shift, y);
    out += " ZUZ0bsh\r";
  } else {
    out += " ZUZ0sh\r";
  }
  // Both show procedures belong to one prolog block, so one flag covers either form.
  UseEpsProc(kProcShow);
}

bool has_accents(const ceq* n) {
  const cinfo_char* ci = char_info(n);
  return ci && ci->attached;
}

// The pen position of a node's glyph drawn in its item (layout units).
double char_x(const epsf_t* it) { return double(it->node->extent.left) + it->rect.left - it->node->glyph->left_bearing; }
// The extent is relative to the item's corner, so it is moved by the item's top before the glyph's
// own offset is added. With an extent bottom of 20, an item top of 100 and a box top of -5 the
// result is 116.
double char_y(const epsf_t* it) {
  return double(it->node->extent.bottom) + it->rect.top + it->node->glyph->box.top + 1;
}

// The name glyphshow finds a character by in the font its node is set in.
// A character beyond the code page has a name only in that font (one face
// calls a Cyrillic letter "afii10025", another "uni0417"): the font file's
// own name for the glyph it draws.
std::string text_glyph_name(ceqn* doc, const ceq* n) {
  const uint32_t code = static_cast<uint32_t>(n->code);
  // Characters of the code page are named from the tables and need no font file.
  if (!qv::is_unicode_char_code(code)) return EpsGlyphName(code);
  if (qv::FontLibrary* lib = qv::program_fonts()) {
    const char* face = doc->get_font_name(n);
    const int32_t bits = doc->get_style_bits(n);
    qv::LogFont lf;
    lf.face = face ? face : "";
    lf.weight = (bits & kBitsBold) ? 700 : 400;
    lf.italic = (bits & kBitsItalic) != 0;
    lf.height = -100;
    std::string name = lib->glyph_name(lf, code);
    if (!name.empty()) return name;
  }
  // Reached without a font library or when the font has no name for the glyph. The text is still
  // written, with a placeholder name in this character's place.
  qv::host().beep();
  return ".notdef";
}

// Neighbours in a chain share a font and colour but may stand far apart in the equation. A run is
// written with one position, so the next item may join only if its node directly follows in the
// tree. Accents are tested on the next node alone: an accented character starts a new text, but
// others may follow it there.
bool joins(const epsf_t* prev, const epsf_t* next) {
  return next && next->node && prev->node && next->node == prev->node->next && !has_accents(next->node);
}

// Writes the chain as runs, each with the position of its first character. A run is either a
// string or an array of glyph names, and its first character decides which. With EPSByChar set,
// every character becomes a text of its own.
void draw_text_chars(ceqn* doc, std::string& body, epsf_t* first, bool fake_bold) {
  const bool by_char = eps_context().options.EPSByChar != 0;
  for (epsf_t* it = first; it && it->node;) {
    const ceq* n = it->node;
    const int32_t code = n->code;
    const char* face = doc->get_font_name(n);
    // En and em dashes are stretched only in a face whose name starts with QV; in other faces they
    // are shown as ordinary characters. The three dash codes tested after them are stretched in
    // any face.
    const bool own_face = face && face[0] == 'Q' && face[1] == 'V';
    if (((code == kPlainEnDash || code == kPlainEmDash) && own_face) || code == kPlainFigureDash ||
        code == kPlainNDash || code == kPlainMDash) {
      // The program's dashes: its minus glyph stretched over the dash's ink.
      myrect r = n->extent;
      // The extent is relative to the item, so it is moved to the item's absolute position before
      // the glyph is fitted into it.
      r.offset(it->rect.left, it->rect.top);
      qv::vec::DrawEpsFittedGlyph(doc, body, r, face ? face : "", 0, static_cast<float>(qv::lay::trunc(doc->get_font_size(n))),
                                  '-');
      it = it->next;
      // The fitted glyph has set a scaled font, so the next character needs its own again. At the
      // end of the chain this is left out, because begin_chain sets the font of the next chain.
      if (it && it->node) fake_bold = SetEpsFont(doc, body, it->node);
      continue;
    }
    const double x = char_x(it), y = char_y(it);
    epsf_t* last = it;
    if (string_char(code)) {
      body += '(';
      append_string_char(body, code);
      // Once a string has begun, marks that could not have started one may join it: adjacent f, (,
      // x and ) become (f\(x\)). A code of 127 or more ends the run.
      while (!by_char && joins(last, last->next) && last->next->node->code < 127) {
        last = last->next;
        append_string_char(body, last->node->code);
      }
      body += ')';
      append_position(body, x, y);
      end_show(body, x, y, fake_bold);
    } else {
      std::string names = "[/" + text_glyph_name(doc, n);
      // A run of names takes in only codes above 127, so after a bracket shown by name a following
      // letter starts a new string.
      while (!by_char && joins(last, last->next) && last->next->node->code > 127) {
        last = last->next;
        names += "/" + text_glyph_name(doc, last->node);
      }
      names += ']';
      // Fake bold writes the whole array of names a second time, shifted to the right, where a
      // string would get a second position in the same call.
      for (int pass = 0; pass < (fake_bold ? 2 : 1); ++pass) {
        body += names;
        append_position(body, x + (pass ? eps_context().bold_shift : 0), y);
        body += " ZUZ0gsh\r";
      }
      UseEpsProc(kProcGlyphShow);
    }
    // Goes on after the last item that joined, so no character of a run is shown twice.
    it = last->next;
  }
}

// Each item gets its own text and position; symbol characters are not joined into runs.
void draw_symbol_chars(ceqn* doc, std::string& body, epsf_t* first, bool fake_bold) {
  for (epsf_t* it = first; it && it->node; it = it->next) {
    const ceq* n = it->node;
    const uint32_t code = static_cast<uint32_t>(celem_char::glyph_code(doc, n));
    const bool greek = (n->style == kStyleLcGreek || n->style == kStyleUcGreek) && !doc->is_greek_font(n);
    const double x = char_x(it), y = char_y(it);
    body += '(';
    append_octal(body, code & 0xFFFF);
    // Octal 40 is a blank. It is added only when the chain holds a single character in a Greek
    // style whose font is not the document's Greek font.
    if (greek && it == first && !it->next) body += "\\40";
    body += ')';
    append_position(body, x, y);
    end_show(body, x, y, fake_bold);
  }
}

void draw_double_byte_chars(ceqn*, std::string& body, epsf_t* first, bool fake_bold) {
  const bool by_char = eps_context().options.EPSByChar != 0;
  for (epsf_t* it = first; it && it->node;) {
    epsf_t* last = it;
    body += '(';
    // The lead byte goes first and each byte gets its own escape: 0x8140 becomes \201\100.
    auto add = [&](const ceq* n) {
      append_octal(body, (static_cast<uint32_t>(n->code) >> 8) & 0xFF);
      append_octal(body, static_cast<uint32_t>(n->code) & 0xFF);
    };
    add(it->node);
    // Accents are not tested here, unlike in joins; being the next node in the tree is enough.
    while (!by_char && last->next && last->next->node && last->next->node == last->node->next) {
      last = last->next;
      add(last->node);
    }
    body += ')';
    const double x = double(it->rect.left) - last->node->glyph->left_bearing;
    const double y = double(it->rect.bottom) - last->node->glyph->descent + 1;
    append_position(body, x, y);
    end_show(body, x, y, fake_bold);
    it = last->next;
  }
}

// A bar accent laid out wider than its glyph (over a box): its glyph is
// stretched across its box.
bool stretched_bar(const ceq* n, const myrect& r, int32_t type) {
  return type == kAccentTypeBar && r.width() > n->glyph->box.width();
}

// The single bars are filled over the item's whole rectangle and the double ones as two strips of
// it. Any other accent is a glyph, either stretched over the rectangle or shown at its own size.
void draw_accents(ceqn* doc, std::string& body, epsf_t* first, bool fake_bold) {
  bool refont = false;  // a stretched glyph set a scaled font
  for (epsf_t* it = first; it && it->node; it = it->next) {
    const ceq* n = it->node;
    const cinfo_accent* ai = node_info<cinfo_accent>(n);
    // An accent without info gets -1, which matches no bar type and so ends in the glyph case.
    const int32_t type = ai ? ai->accent_type : -1;
    const myrect& r = it->rect;
    // For the two double bars the node's code is the thickness of one bar; in the default case it
    // is the id of the accent's symbol.
    const int32_t t = n->code;
    switch (type) {
      case kAccentTypeMidbar:
      case kAccentTypeVerticalBar:
        qv::vec::eps_bar(body, r.left, r.top, r.right, r.bottom);
        break;
      // The bars lie along the inner edges of the rectangle: from 10 to 30 with a thickness of 4
      // they cover 10 to 14 and 26 to 30.
      case kAccentTypeDoubleBar:
        qv::vec::eps_bar(body, r.left, r.top, r.right, double(r.top) + t);
        qv::vec::eps_bar(body, r.left, double(r.bottom) - t, r.right, r.bottom);
        break;
      case kAccentTypeDoubleVerticalBar:
        qv::vec::eps_bar(body, r.left, r.top, double(r.left) + t, r.bottom);
        qv::vec::eps_bar(body, double(r.right) - t, r.top, r.right, r.bottom);
        break;
      default: {
        const uint32_t code = static_cast<uint32_t>(ceqn_table::get_symbol(n->code).glyph);
        if (stretched_bar(n, r, type)) {
          const char* face = doc->get_font_name(n);
          qv::vec::DrawEpsFittedGlyph(doc, body, r, face ? face : "", doc->get_style_bits(n), doc->get_font_size(n),
                                      code);
          refont = true;
          break;
        }
        // The font is set again only when an ordinary glyph follows, so several stretched accents
        // in a row cost no extra font changes. The fake-bold answer belongs to the font and is
        // renewed with it.
        if (refont) fake_bold = SetEpsFont(doc, body, n), refont = false;
        WriteEpsCharCode(body, char_x(it), char_y(it), code, fake_bold);
        break;
      }
    }
  }
}

// The signs of one operator stand one glyph advance apart. With a left edge of 100, an advance of
// 30 and a left bearing of 2 the first is placed at 98 and the second at 128.
void draw_large_ops(ceqn* doc, std::string& body, epsf_t* first, bool fake_bold) {
  for (epsf_t* it = first; it && it->node; it = it->next) {
    const ceq* n = it->node;
    const uint32_t code = qv::vec::large_op_glyph(doc, n);
    for (int32_t i = 0; i < qv::vec::drawn_sign_count(n); ++i)
      WriteEpsCharCode(body, double(it->rect.left) + double(i) * n->glyph->advance - n->glyph->left_bearing,
                       double(it->rect.bottom) + n->glyph->box.top + 1, code, fake_bold);
  }
}

void draw_wide_symbols(ceqn* doc, std::string& body, epsf_t* first, bool fake_bold) {
  bool refont = false;  // a stretched glyph set a scaled font
  for (epsf_t* it = first; it && it->node; it = it->next) {
    const ceq* n = it->node;
    // The symbol is looked up by the node's id here, whereas accents use the node's code.
    const uint32_t code = static_cast<uint32_t>(ceqn_table::get_symbol(n->id).glyph);
    // Widened to a base wider than the glyph: the glyph stretched across.
    if (it->rect.width() > n->glyph->box.width()) {
      const char* face = doc->get_font_name(n);
      qv::vec::DrawEpsFittedGlyph(doc, body, it->rect, face ? face : "", doc->get_style_bits(n),
                                  doc->get_font_size(n), code);
      refont = true;
      continue;
    }
    if (refont) fake_bold = SetEpsFont(doc, body, n), refont = false;
    WriteEpsCharCode(body, double(it->rect.left) - n->glyph->left_bearing, double(it->rect.bottom) + n->glyph->box.top + 1,
                     code, fake_bold);
  }
}

// Signs are spaced by integral_sign_step, the same step that integral_decoration_box measures
// with. A change to one spacing must reach the other, or circles and arrows no longer fit their
// signs.
void draw_integrals(ceqn* doc, std::string& body, epsf_t* first, bool fake_bold) {
  const uint32_t code = static_cast<uint32_t>(doc->get_integral_symbol(kSymInt).glyph);
  // The first item's id decides for the whole chain whether circles are drawn.
  if (first->node->id == kIntegralCircle) {
    for (epsf_t* it = first; it && it->node; it = it->next) {
      const ceq* n = it->node;
      const int32_t count = qv::vec::drawn_sign_count(n);
      const double lw = qv::vec::circle_line_width(doc, n);
      const myrect q = qv::vec::integral_decoration_box(doc, it, count);
      // The operands are half width, half height, centre x, centre y and line width, in points.
      // Dividing as floating point keeps half units: a width of 31 gives 15.5 units, not 15. The
      // ellipse is written before the signs, so they paint over it.
      const double v[5] = {pt(q.width() / 2.0), pt(q.height() / 2.0), pt((double(q.left) + q.right) / 2),
                           pt((double(q.top) + q.bottom) / 2), pt(lw)};
      qv::vec::append_f3_list(body, v, 5);
      body += " ZUZ0ellipse\r";
      UseEpsProc(kProcEllipse);
      for (int32_t i = 0; i < count; ++i)
        WriteEpsCharCode(body,
                         double(it->rect.left) + double(i) * qv::lay::integral_sign_step(*n->glyph) -
                             n->glyph->left_bearing,
                         double(it->rect.bottom) + n->glyph->box.top + 1, code, fake_bold);
    }
    return;
  }
  bool overlay = false;
  for (epsf_t* it = first; it && it->node; it = it->next) {
    const ceq* n = it->node;
    // The arrow of the previous integral has set another font. Without this the next signs would
    // be drawn in the arrow's face and size.
    if (overlay) fake_bold = SetEpsFont(doc, body, n);
    overlay = false;
    const int32_t count = qv::vec::drawn_sign_count(n);
    for (int32_t i = 0; i < count; ++i)
      WriteEpsCharCode(body,
                       double(it->rect.left) + double(i) * qv::lay::integral_sign_step(*n->glyph) -
                           n->glyph->left_bearing,
                       double(it->rect.bottom) + n->glyph->box.top, code, fake_bold);
    // The arrow comes after the signs and so paints over them.
    if (qv::vec::is_arrow_integral(n)) {
      const qv::vec::IntegralArrow a = qv::vec::integral_arrow(doc, it, count);
      qv::vec::DrawEpsFittedGlyph(doc, body, a.box, a.face, 0, a.size, a.code);
      overlay = true;
    }
  }
}

// The EPS text of the walked items. Each chain starts in its node's font
// (which says whether glyphs are shown twice for a fake bold) and colour; a
// box paints in its own colours.
class EpsEmitter final : public qv::vec::ItemEmitter {
 public:
  // The body is held by reference, so the string must outlive the emitter; all output is appended
  // to it.
  EpsEmitter(ceqn* doc, std::string& body) : doc_(doc), body_(body) {}

  void begin_chain(epsf_t* head) override {
    const ceq* n = head->node;
    // For boxes, templates and stretchy symbols this writes nothing and gives false. For glyph
    // kinds the answer is kept for the draw call that follows.
    fake_bold_ = SetEpsFont(doc_, body_, n);
    if (n->kind != kNodeBox && n->kind != kNodeMultibox) EpsColor(body_, doc_, n->color, 0);
  }
  void box(epsf_t* item) override { qv::vec::DrawEpsBox(doc_, body_, item); }
  void frame_background(epsf_t* item) override {
    UseEpsProc(kProcLine);
    qv::vec::DrawEpsFrameBackground(doc_, body_, item);
  }
  void text_chars(epsf_t* first) override { draw_text_chars(doc_, body_, first, fake_bold_); }
  void symbol_chars(epsf_t* first) override { draw_symbol_chars(doc_, body_, first, fake_bold_); }
  void double_byte_chars(epsf_t* first) override { draw_double_byte_chars(doc_, body_, first, fake_bold_); }
  void accents(epsf_t* first) override { draw_accents(doc_, body_, first, fake_bold_); }
  void shape(epsf_t* item, int32_t variable_id) override {
    if (EpsShapeFn f = EpsShape(variable_id)) f(doc_, body_, item);
  }
  void large_ops(epsf_t* first) override { draw_large_ops(doc_, body_, first, fake_bold_); }
  void wide_symbols(epsf_t* first) override { draw_wide_symbols(doc_, body_, first, fake_bold_); }
  void integrals(epsf_t* first) override { draw_integrals(doc_, body_, first, fake_bold_); }

 private:
  ceqn* doc_;
  std::string& body_;
  bool fake_bold_ = false;
};

}  // namespace

const char* MacRomanGlyphName(unsigned mac_code) { return mac_code < 256 ? kMacRomanNames[mac_code] : ".notdef"; }

// Searches from the start, so the rows need no order, and the first match would win if a code
// stood there twice. Several codes may share a name, as U+00D0 and U+0110 do.
int FindGlyphName(unsigned unicode) {
  for (int i = 0; i < kUnicodeNameCount; ++i)
    if (kUnicodeNames[i].code == unicode) return i;
  return -1;
}

const char* UnicodeTableGlyphName(int row) {
  return row >= 0 && row < kUnicodeNameCount ? kUnicodeNames[row].name : ".notdef";
}

// The Mac Roman table is asked first, and a code of 0 or above 255 counts as no match there. The
// Unicode table then covers characters such as U+00BD, which is named onehalf.
std::string EpsGlyphName(uint32_t code) {
  const unsigned u = Cp1252ToUnicode(code);
  const unsigned m = UnicodeToMacRoman(u);
  if (m >= 1 && m <= 255) return kMacRomanNames[m];
  const int row = FindGlyphName(u);
  if (row >= 0) return kUnicodeNames[row].name;
  qv::host().beep();
  return ".notdef";
}

void SetEpsBoldShift(ceqn* doc, float points) {
  // The shift is at least one layout unit, so the second copy stays apart from the first even at
  // small sizes. It stays in the shared context until the next fake-bold font replaces it.
  eps_context().bold_shift = std::max(1.0f, doc->length_to_view(doc->get_spacing(kBoundingFakeBoldFaceShift), points));
}

bool SetEpsFont(ceqn* doc, std::string& body, const ceq* node) {
  if (!doc || !node) return false;
  // Kinds without a font leave the body untouched, so begin_chain can call this for every chain.
  switch (node->kind) {
    case kNodeChar:
    case kNodeAccent:
    case kNodeLargeop:
    case kNodeWidesymbol:
    case kNodeIntegral:
      break;
    default:
      return false;
  }
  const float size = doc->get_font_size(node);
  append_f3(body, size);
  body += " /";
  const char* face = doc->get_font_name(node);
  const std::string family = face ? face : "";
  const int32_t bits = doc->get_style_bits(node);
  std::string name;
  bool fake_bold = false;
  if (GetPostScriptFontName(family, bits, name, &fake_bold)) {
    body += name;
  } else {
    // Without a known PostScript name the family name is used with its blanks removed, since a
    // blank would end the name: "My Font" becomes MyFont. That name does not say bold, so a bold
    // style is then imitated by the double showing.
    for (char c : family)
      if (c != ' ') body += c;
    fake_bold = (bits & kBitsBold) != 0;
  }
  body += " ZUZ0sf\r";
  UseEpsProc(kProcFont);
  // The shift depends on the font size and so has to follow each change of font.
  if (fake_bold) SetEpsBoldShift(doc, size);
  return fake_bold;
}

void EpsColor(std::string& body, ceqn* doc, int32_t color_id, int fallback) {
  color_unit_t c;
  if (!doc || !doc->find_color(color_id, &c)) {
    qv::append_format(body, "%d setgray\r", fallback);
    return;
  }
  int black = 0, white = 0;
  color_to_gray(c, &black, &white);
  std::string level;
  // Grey levels run from 0 for black to 1 for white, so the white percentage is the one used: 75
  // gives a level of 0.75.
  FormatDecimal(white / 100.0, 3, level);
  body += level;
  body += " setgray\r";
  const double limit = doc->get_spacing(kBoundingOverprintBlackLimit).value / 100.0;
  // With a limit of 0 or below no overprint operator is written at all.
  if (limit > 0) {
    constexpr int32_t kOverprintOff = 2, kOverprintOn = 3;
    constexpr uint16_t kSpotColor = 2;
    bool on;
    // The colour's own setting comes first, and "on" wins even for a spot colour. Otherwise the
    // black share decides: with a limit of 95, black 100 overprints and black 80 does not.
    if (c.extra == kOverprintOn) on = true;
    else if (c.extra == kOverprintOff || c.flag == kSpotColor) on = false;
    else on = black / 100.0 >= limit;
    // The setting lasts in the graphics state until it is changed, so "false" is written out too;
    // otherwise a colour would inherit it from the one before.
    body += on ? "true setoverprint\r" : "false setoverprint\r";
  }
}

void WriteEpsCharCode(std::string& body, double x, double y, uint32_t code, bool fake_bold) {
  body += '(';
  append_octal(body, code & 0xFFFF);
  body += ')';
  append_position(body, x, y);
  end_show(body, x, y, fake_bold);
}

void DrawEpsItems(ceqn* doc, const DrawItems& items, std::string& body) {
  // Without a document the body stays as it was.
  if (!doc) return;
  EpsEmitter emitter(doc, body);
  qv::vec::walk_items(items, emitter);
}
