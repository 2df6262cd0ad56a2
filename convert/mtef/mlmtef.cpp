#include "convert/mtef/mlmtef.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/model/mlinfo.h"
#include "convert/model/mlmultiline.h"
#include "convert/model/mlroot.h"
#include "convert/mtef/mtefsource.h"

namespace {

// The three layouts the first MTEF byte (the version) can announce.
enum : int {
  kMtefVersion3First = 1,
  kMtefVersion3Last = 4,
  kMtefVersion3Alt = 101,
  kMtefVersion5 = 5,
  kMtefVersion5Alt = 6,
};

const char* const kListEndsEarly = "a template whose list ends before all of its slots and characters";

// What a matrix record holds against what its header says, in the words of
// every reader that refuses such a matrix.
std::string matrix_cells_text(int cells, int rows, int columns) {
  auto count = [](int n, const char* one, const char* more) { return std::to_string(n) + " " + (n == 1 ? one : more); };
  return "the matrix holds " + count(cells, "cell", "cells") + " where its header gives " + count(rows, "row", "rows") +
         " and " + count(columns, "column", "columns");
}

}  // namespace

std::string MtefCtypeLocaleName() {
  const char* name = nullptr;
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      name = v;
      break;
    }
  }
  std::string s = name ? name : "C";
  // The default CJK fonts are known by the locale names of the ANSI code
  // pages that carry double-byte text.
  if (s.rfind("ja", 0) == 0) return "Japanese_Japan.932";
  if (s.rfind("ko", 0) == 0) return "Korean_Korea.949";
  return s;
}

CMlMtef::CMlMtef(const CMlImportOptions& options) : options_(options), frame_(options) {}

CMlMtef::~CMlMtef() {
  // The element tree's writers read the run's settings through the shared
  // context: it must not outlive them.
  if (CurrentPreference == frame_.Preference()) CurrentPreference = nullptr;
}

int CMlMtef::Fail(const char* place, const std::string& what, int at) {
  // The reader's place for the developer, then what a user can act on:
  // what was wrong and where in the data.
  std::string why = what;
  if (why.empty()) why = in_.Overrun() ? "the data ends inside a record" : "a record that cannot stand here";
  const int byte = std::min(at >= 0 ? at : in_.GetPosition(), in_.GetSize());
  SetErrorWithReason(kMlIllegalMtef, place,
                     MlSentence(why) + " (at byte " + std::to_string(byte) + " of the equation's data)");
  return -1;
}

bool CMlMtef::ReadMtef(const void* data, int size) {
  try {
    if (!ExtractMTEF(data, size)) return false;
    return Read_mt(std::move(mtef_));
  } catch (const std::bad_alloc&) {
    SetError(kMlMemoryError, "CMlMtef::ReadMtef");
    return false;
  }
}

bool CMlMtef::ExtractMTEF(const void* data, int size) {
  return ExtractMtef(static_cast<const uint8_t*>(data), size, &mtef_, &source_kind_);
}

bool CMlMtef::Read_mt(std::vector<uint8_t> mtef) {
  mtef_ = std::move(mtef);
  in_.Reset(mtef_.data(), static_cast<int>(mtef_.size()));
  depth_ = 0;
  struct Release {  // the bytes and the lists live for the run only
    CMlMtef* m;
    ~Release() {
      m->mtef_.clear();
      m->mtef_.shrink_to_fit();
      m->in_.Reset(nullptr, 0);
      m->depth_ = 0;
      m->color_list_.clear();
      m->font_list_.clear();
    }
  } release{this};

  if (!frame_.Start("CMlMtef::Read_mt SetVersionNumber")) return false;
  const std::string locale = MtefCtypeLocaleName();
  cjk_font_ = options_.platform == 0 ? GetDefaultCjkFontWin(locale) : GetDefaultCjkFontMac(locale);
  CMlAttribute root_attr = frame_.Style(kMlVariableStyle);
  root_attr.style_bits = 0;
  frame_.Root()->SetAttribute(root_attr);

  const int version = mtef_.empty() ? 0 : static_cast<int8_t>(mtef_[0]);
  if ((version >= kMtefVersion3First && version <= kMtefVersion3Last) || version == kMtefVersion3Alt) return Read_v3();
  if (version == kMtefVersion5 || version == kMtefVersion5Alt) return Read_v5();
  SetErrorWithReason(kMlMtefVersion, "CMlMtef::Read_mt",
                     "The equation's data is of MTEF version " + std::to_string(version) +
                         ", which the program does not read (at byte 0 of the equation's data)");
  return false;
}

bool CMlMtef::Read_v5() {
  in_.SkipV5Header();
  if (in_.Overrun()) return Fail("CMlMtef::Read_v5_header", "the data ends inside its header") == 1;
  CMlAttribute attr = frame_.Root()->Attribute();
  return Read_v5_objectList(0, attr, frame_.Root(), true) == 1 && CheckTopLevel("CMlMtef::Read_v5");
}

bool CMlMtef::Read_v3() {
  in_.SkipV3Header();
  if (in_.Overrun()) return Fail("CMlMtef::Read_v3_header", "the data ends inside its header") == 1;
  CMlAttribute attr = frame_.Root()->Attribute();
  return Read_v3_objectList(0, attr, frame_.Root(), true) == 1 && CheckTopLevel("CMlMtef::Read_v3");
}

bool CMlMtef::CheckTopLevel(const char* place) {
  // A pile at the top stands for the whole equation: the root writes it
  // bare, so nothing may follow it there.
  const CMlTopEquation* root = frame_.Root();
  if (root->GetChildCount() > 1 && root->GetChild(0)->GetKind() == kMlKindMultiLine)
    return Fail(place, "a pile that stands for the whole equation has more after it") == 1;
  return true;
}

bool CMlMtef::OutputQvf(std::string& out) {
  // The root always writes its frame: a run that built nothing leaves the
  // frame without a body.
  std::string content = frame_.Root() ? frame_.Root()->GenerateQvf(&options_) : std::string();
  if (content.empty() || content == "\\CONTENT\n{\n\n}\n") {
    SetErrorWithReason(kMlIllegalMtef, "CMlMtef::OutputQvf", "The equation's data holds nothing that can be shown");
    return false;
  }
  out = frame_.Information()->WriteQvf() + frame_.Preference()->WriteQvf() + content;
  return true;
}

// ---- Record walking ----

bool CMlMtef::EnterList(const char* place) {
  if (depth_ >= kMtefMaxDepth) {
    // A limit of the reader, not a fault of the data: said as such, with
    // the record where it was reached.
    SetRefusalWithReason(kMlIllegalMtef, place,
                         "The equation's records nest deeper than " + std::to_string(kMtefMaxDepth) +
                             " levels, the deepest the program reads (at byte " + std::to_string(in_.GetPosition()) +
                             " of the equation's data)");
    return false;
  }
  ++depth_;
  return true;
}

int CMlMtef::SkipFutureRecord(const char* place) {
  int length = in_.ReadEscapedWord();
  in_.Skip(length);
  return in_.Overrun() ? Fail(place) : 1;
}

int CMlMtef::Read_v5_element(CMlAttribute& attr, CMlTemplate* parent, bool build) {
  const char* place = "CMlMtef::Read_v5_element";
  // Each record builds an element or a few: the text is refused where it
  // passes the model's size, before the rest of it is built.
  if (build && !MlElementsFit(0, kMlMemoryError, place)) return -1;
  CMlAttribute copy = attr;
  if (Read_v5_attributes(copy, build) < 0) return -1;
  if (in_.Overrun()) return Fail(place);
  if (in_.AtEnd()) return 0;
  const int tag = in_.ReadByte();
  int r;
  switch (tag) {
    case kMtefEnd: r = 0; break;
    case kMtefLine: r = Read_v5_line(copy, parent, build); break;
    case kMtefChar: r = Read_v5_char(copy, parent, build); break;
    case kMtefTmpl: r = Read_v5_tmpl(copy, parent, build); break;
    case kMtefPile: r = Read_v5_pile(copy, parent, build); break;
    case kMtefMatrix: r = Read_v5_matrix(copy, parent, build); break;
    case kMtefEmbell: r = Read_v5_embell(copy, parent, build, true); break;
    default:
      if (tag < kMtefFutureFirst || tag > kMtefFutureLast)
        return Fail(place, "an unknown record tag " + std::to_string(tag), in_.GetPosition() - 1);
      r = SkipFutureRecord(place);
  }
  // Attribute records govern the following siblings too, except across the
  // lines of a pile.
  if (!(tag == kMtefLine && parent && parent->GetKind() == kMlKindMultiLine)) attr = copy;
  return r;
}

int CMlMtef::Read_v3_element(CMlAttribute& attr, CMlTemplate* parent, bool build) {
  const char* place = "CMlMtef::Read_v3_element";
  if (build && !MlElementsFit(0, kMlMemoryError, place)) return -1;
  CMlAttribute copy = attr;
  if (Read_v3_attributes(copy, build) < 0) return -1;
  if (in_.Overrun()) return Fail(place);
  if (in_.AtEnd()) return 0;
  const int tag = in_.ReadByte();
  const int type = tag & 0x0F, options = tag >> 4;
  int r;
  switch (type) {
    case kMtefEnd: r = 0; break;
    case kMtefLine: r = Read_v3_line(copy, parent, options, build); break;
    case kMtefChar: r = Read_v3_char(copy, parent, options, build); break;
    case kMtefTmpl: r = Read_v3_tmpl(copy, parent, options, build); break;
    case kMtefPile: r = Read_v3_pile(copy, parent, options, build); break;
    case kMtefMatrix: r = Read_v3_matrix(copy, parent, options, build); break;
    case kMtefEmbell: r = Read_v3_embell(copy, parent, options, build, true); break;
    default: return Fail(place, "a record of type 15, which MTEF 3 does not have", in_.GetPosition() - 1);
  }
  if (!(type == kMtefLine && parent && parent->GetKind() == kMlKindMultiLine)) attr = copy;
  return r;
}

int CMlMtef::Read_v5_objectList(int depth, const CMlAttribute& attr, CMlTemplate* parent, bool build) {
  CMlAttribute running = attr;
  int r;
  while ((r = Read_v5_element(running, parent, build)) == 1) {
  }
  if (r < 0) return -1;
  return depth_ == depth ? 1 : Fail("CMlMtef::Read_v5_objectList", "a list that ends at another depth than it began");
}

int CMlMtef::Read_v3_objectList(int depth, const CMlAttribute& attr, CMlTemplate* parent, bool build) {
  CMlAttribute running = attr;
  int r;
  while ((r = Read_v3_element(running, parent, build)) == 1) {
  }
  if (r < 0) return -1;
  return depth_ == depth ? 1 : Fail("CMlMtef::Read_v3_objectList", "a list that ends at another depth than it began");
}

int CMlMtef::Skip_v5_elements(int count) {
  for (int i = 0; i < count; ++i) {
    CMlAttribute a;
    int r = Read_v5_element(a, nullptr, false);
    if (r < 0) return -1;
    if (r == 0) return Fail("CMlMtef::Skip_v5_elements", kListEndsEarly);
  }
  return 1;
}

int CMlMtef::Skip_v3_elements(int count) {
  for (int i = 0; i < count; ++i) {
    CMlAttribute a;
    int r = Read_v3_element(a, nullptr, false);
    if (r < 0) return -1;
    if (r == 0) return Fail("CMlMtef::Skip_v3_elements", kListEndsEarly);
  }
  return 1;
}

int CMlMtef::Read_v5_attributeOfElement(CMlAttribute& attr, CMlBase* element, bool build, bool copy_back) {
  const char* place = "CMlMtef::Read_v5_attributeOfElement";
  CMlAttribute copy = attr;
  int r = Read_v5_attributes(copy, build);
  if (r < 0) return -1;
  if (r != 1) return Fail(place, kListEndsEarly);  // the character the element stands for is missing
  if (build && element) element->SetAttribute(copy);
  if (copy_back) attr = copy;
  const int tag = in_.ReadByte();
  CMlAttribute a = copy;
  switch (tag) {
    case kMtefEnd: return 0;
    case kMtefLine: return Read_v5_line(a, nullptr, false);
    case kMtefChar: return Read_v5_char(a, nullptr, false);
    case kMtefTmpl: return Read_v5_tmpl(a, nullptr, false);
    case kMtefPile: return Read_v5_pile(a, nullptr, false);
    case kMtefMatrix: return Read_v5_matrix(a, nullptr, false);
    case kMtefEmbell: return Read_v5_embell(a, nullptr, false, true);
    default:
      if (tag < kMtefFutureFirst || tag > kMtefFutureLast)
        return Fail(place, "an unknown record tag " + std::to_string(tag), in_.GetPosition() - 1);
      return SkipFutureRecord(place);
  }
}

int CMlMtef::Read_v3_attributeOfElement(CMlAttribute& attr, CMlBase* element, bool build) {
  const char* place = "CMlMtef::Read_v3_attributeOfElement";
  CMlAttribute copy = attr;
  if (Read_v3_attributes(copy, build) < 0) return -1;
  if (build && element) element->SetAttribute(copy);
  if (in_.Overrun()) return Fail(place);
  if (in_.AtEnd()) return 0;
  const int tag = in_.ReadByte();
  const int options = tag >> 4;
  switch (tag & 0x0F) {
    case kMtefEnd: return 0;
    case kMtefLine: return Read_v3_line(copy, nullptr, options, false);
    case kMtefChar: return Read_v3_char(copy, nullptr, options, false);
    case kMtefTmpl: return Read_v3_tmpl(copy, nullptr, options, false);
    case kMtefPile: return Read_v3_pile(copy, nullptr, options, false);
    case kMtefMatrix: return Read_v3_matrix(copy, nullptr, options, false);
    case kMtefEmbell: return Read_v3_embell(copy, nullptr, options, false, true);
    default: return Fail(place, "a record of type 15, which MTEF 3 does not have", in_.GetPosition() - 1);
  }
}

// ---- Attribute records ----

double CMlMtef::ConvertSize(int size_id, double base) const {
  CMlSizeEntry e;
  if (!frame_.Preference() || !frame_.Preference()->GetSizeEntry(size_id, &e)) return frame_.FullSize();
  switch (e.unit) {
    case 1: return e.value * base / 100;  // per cent of the base
    case 2: return e.value;               // points
    case 3: return e.value * 0.708661;    // q
    case 4: return e.value * 2.83465;     // millimetres
    case 5: return e.value * 72;          // inches
    case 6: return e.value * 12;          // picas
    default: return 0;
  }
}

int CMlMtef::Read_v5_attribute(CMlAttribute& attr, bool build) {
  const char* place = "CMlMtef::Read_v5_attribute";
  (void)build;  // attribute records create nothing
  if (in_.Overrun()) return Fail(place);
  if (in_.AtEnd()) return 0;
  const int tag = in_.PeekByte();
  if (tag < kMtefRuler || tag > kMtefEncodingDef) return 1;
  in_.ReadByte();
  int r = 2;
  switch (tag) {
    case kMtefRuler: in_.SkipRuler(); break;
    case kMtefFontStyleDef: r = Read_v5_font_style_def(attr); break;
    case kMtefSize: r = Read_size(attr); break;
    case kMtefFull:
    case kMtefSub:
    case kMtefSub2:
    case kMtefSym:
    case kMtefSubSym: attr.size = ConvertSize(tag - kMtefFull, frame_.FullSize()); break;
    case kMtefColor: r = Read_v5_color(attr); break;
    case kMtefColorDef: r = Read_v5_color_def(); break;
    case kMtefFontDef: r = Read_v5_font_def(); break;
    case kMtefEqnPrefs: r = Read_v5_eqn_prefs(); break;
    case kMtefEncodingDef: r = Read_v5_encoding_def(); break;
  }
  if (r < 0) return -1;
  return in_.Overrun() ? Fail(place) : 2;
}

int CMlMtef::Read_v5_attributes(CMlAttribute& attr, bool build) {
  int r;
  while ((r = Read_v5_attribute(attr, build)) == 2) {
  }
  return r;
}

int CMlMtef::Read_v3_attribute(CMlAttribute& attr, bool build) {
  const char* place = "CMlMtef::Read_v5_attribute";
  (void)build;
  if (in_.Overrun()) return Fail(place);
  if (in_.AtEnd()) return 0;
  const int type = in_.PeekByte() & 0x0F;
  if (type < kMtefRuler || type > kMtefSubSym) return 1;
  in_.ReadByte();
  int r = 2;
  switch (type) {
    case kMtefRuler: in_.SkipRuler(); break;
    case kMtefFontStyleDef: r = Read_v3_font_def(); break;
    case kMtefSize: r = Read_size(attr); break;
    default: attr.size = ConvertSize(type - kMtefFull, frame_.FullSize());
  }
  if (r < 0) return -1;
  return in_.Overrun() ? Fail(place) : 2;
}

int CMlMtef::Read_v3_attributes(CMlAttribute& attr, bool build) {
  int r;
  while ((r = Read_v3_attribute(attr, build)) == 2) {
  }
  return r;
}

int CMlMtef::Read_v5_font_style_def(CMlAttribute& attr) {
  const int index = in_.ReadEscapedWord();
  const int style = in_.ReadByte();
  if (index >= 1 && index <= static_cast<int>(font_list_.size()))
    attr.font_id = frame_.Preference()->FindOrAddFont(font_list_[index - 1], true);
  // MTEF style bits 0x01 bold, 0x02 italic, ... move up one place.
  attr.style_bits = style == 0 ? 1 : (style & 0x1F) << 1;
  return 1;
}

int CMlMtef::Read_v5_color(CMlAttribute& attr) {
  const int index = in_.ReadByte();
  int color;
  if (index != 0) {
    if (index > static_cast<int>(color_list_.size())) return 1;  // no such definition: nothing changes
    color = color_list_[index - 1];
  } else if (!frame_.Preference()->GetColor(0, &color, options_.platform)) {
    return Fail("CMlMtef::Read_v5_color", "the default colour the record asks for is not in the settings");
  }
  attr.color = color;
  attr.color_index = frame_.Preference()->FindOrAddColor(color, true, options_.platform);
  return 1;
}

int CMlMtef::Read_v5_color_def() {
  const int options = in_.ReadByte();
  int rgb[3];
  if (options & 0x01) {
    // CMYK on the 0-1000 scale: each channel is what the ink and black leave.
    int c = in_.ReadWord(), m = in_.ReadWord(), y = in_.ReadWord(), k = in_.ReadWord();
    const int cmy[3] = {c, m, y};
    for (int i = 0; i < 3; ++i) rgb[i] = 1000 - std::min(1000, cmy[i] + k);
  } else {
    for (int& v : rgb) v = std::min(1000, static_cast<int>(in_.ReadWord()));
  }
  if (options & 0x04) in_.ReadText();
  if (in_.Overrun()) return Fail("CMlMtef::Read_v5_color_def");
  int color = 0;
  for (int v : rgb) color = color << 8 | static_cast<int>(v * 0.255);  // 0-1000 to 0-255, truncated
  color_list_.push_back(color);
  return 1;
}

int CMlMtef::Read_v5_font_def() {
  in_.ReadEscapedWord();  // encoding index, not kept
  std::string name = in_.ReadText();
  if (in_.Overrun()) return Fail("CMlMtef::Read_v5_font_def");
  font_list_.push_back(std::move(name));
  return 1;
}

int CMlMtef::Read_v3_font_def() {
  in_.Skip(2);  // typeface and style
  std::string name;
  while (name.size() < 250 && !in_.AtEnd() && in_.PeekByte() != 0) name += static_cast<char>(in_.ReadByte());
  in_.Skip(1);  // the zero byte (or the 251st byte of a longer name)
  if (in_.Overrun()) return Fail("CMlMtef::Read_v3_font_def");
  font_list_.push_back(std::move(name));
  return 1;
}

int CMlMtef::Read_size(CMlAttribute& attr) {
  const CMlMtefSize s = in_.ReadSize();
  if (in_.Overrun()) return Fail("CMlMtef::Read_v5_attribute");
  if (s.kind == kMtefSizePoints) {
    attr.size = s.value / 32;  // whole points
  } else if (s.kind == kMtefSizeDelta) {
    attr.size = ConvertSize(s.id, frame_.FullSize()) + s.value / 32;
  } else {
    attr.size = ConvertSize(s.id, frame_.FullSize());
  }
  return 1;
}

int CMlMtef::Read_v5_eqn_prefs() {
  in_.ReadByte();  // options
  in_.ClearNibbles();
  std::string value;
  for (int list = 0; list < 2; ++list) {  // sizes, then spacing values
    const int count = in_.ReadByte();
    for (int i = 0; i < count; ++i)
      if (!in_.ReadDimension(&value)) return Fail("CMlMtef::Read_v5_attribute");
  }
  const int styles = in_.ReadByte();
  for (int i = 0; i < styles && !in_.Overrun(); ++i)
    if (in_.ReadByte() != 0) in_.ReadByte();
  return in_.Overrun() ? Fail("CMlMtef::Read_v5_attribute") : 1;
}

int CMlMtef::Read_v5_encoding_def() {
  in_.ReadText();
  return in_.Overrun() ? Fail("CMlMtef::Read_v5_attribute") : 1;
}

// ---- Lines, piles and matrices ----

namespace {

int pile_horizontal(int h) {
  switch (h) {
    case 1: return 0;  // left
    case 2: return 1;  // centre
    case 3: return 2;  // right
    case 4: return 3;  // relational
    case 5: return 5;  // decimal
    default: return 0;
  }
}

int matrix_horizontal(int h) {
  switch (h) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 5;
    default: return 0;  // 5 (decimal) too
  }
}

// Vertical alignment: 0 top baseline, 2 bottom baseline; the same codes for
// piles and matrices.
int vertical_code(int v) { return v == 0 ? 1 : (v == 2 ? 2 : 0); }

}  // namespace

int CMlMtef::Read_v5_line(CMlAttribute& attr, CMlTemplate* parent, bool build) {
  return ReadLine(attr, parent, in_.ReadByte(), build, true);
}
int CMlMtef::Read_v3_line(CMlAttribute& attr, CMlTemplate* parent, int options, bool build) {
  return ReadLine(attr, parent, options, build, false);
}

int CMlMtef::ReadLine(CMlAttribute& attr, CMlTemplate* parent, int options, bool build, bool v5) {
  const char* place = v5 ? "CMlMtef::Read_v5_line" : "CMlMtef::Read_v3_line";
  if (options == 1) return 1;  // a null line
  if (!EnterList(place)) return -1;
  CMlAttribute copy = attr;
  if (options & 0x08) in_.ReadNudge(&copy.nudge_x, &copy.nudge_y);
  if (options & 0x02) in_.SkipRuler();
  if (in_.Overrun()) return Fail(place);
  CMlBox* box = nullptr;
  if (build) {
    box = new CMlBox();
    parent->AddChild(box);
    box->SetAttribute(copy);
  }
  const bool empty = !in_.AtEnd() && (v5 ? in_.PeekByte() == kMtefEnd : (in_.PeekByte() & 0x0F) == kMtefEnd);
  if (empty) {
    in_.ReadByte();
  } else {
    int r = v5 ? Read_v5_objectList(depth_, copy, box, build) : Read_v3_objectList(depth_, copy, box, build);
    if (r < 0) return -1;
  }
  --depth_;
  return 1;
}

int CMlMtef::Read_v5_pile(CMlAttribute& attr, CMlTemplate* parent, bool build) {
  return ReadPile(attr, parent, in_.ReadByte(), build, true);
}
int CMlMtef::Read_v3_pile(CMlAttribute& attr, CMlTemplate* parent, int options, bool build) {
  return ReadPile(attr, parent, options, build, false);
}

int CMlMtef::ReadPile(CMlAttribute& attr, CMlTemplate* parent, int options, bool build, bool v5) {
  const char* place = v5 ? "CMlMtef::Read_v5_pile" : "CMlMtef::Read_v3_pile";
  CMlAttribute copy = attr;
  if (!EnterList(place)) return -1;
  if (options & 0x08) in_.ReadNudge(&copy.nudge_x, &copy.nudge_y);
  const int h = in_.ReadByte(), v = in_.ReadByte();
  if (options & 0x02) in_.SkipRuler();
  if (in_.Overrun()) return Fail(place);
  CMlMultiLine* pile = nullptr;
  if (build) {
    pile = new CMlMultiLine(pile_horizontal(h), vertical_code(v), 0);
    parent->AddChild(pile);
    pile->SetAttribute(copy);
  }
  int r = v5 ? Read_v5_objectList(depth_, copy, pile, build) : Read_v3_objectList(depth_, copy, pile, build);
  if (r < 0) return -1;
  if (pile) {
    // A pile holds lines; anything else in its list has no place in it. A
    // pile without lines shows nothing and is left out, since no equation
    // can hold it.
    for (int i = 0; i < pile->GetChildCount(); ++i)
      if (pile->GetChild(i)->GetKind() != kMlKindBox) return Fail(place, "a pile that holds more than lines");
    if (pile->GetChildCount() == 0) {
      parent->RemoveLastChild();
      delete pile;
    } else {
      pile->CollectChildren();
    }
  }
  --depth_;
  return 1;
}

int CMlMtef::Read_v5_matrix(CMlAttribute& attr, CMlTemplate* parent, bool build) {
  return ReadMatrix(attr, parent, in_.ReadByte(), build, true);
}
int CMlMtef::Read_v3_matrix(CMlAttribute& attr, CMlTemplate* parent, int options, bool build) {
  return ReadMatrix(attr, parent, options, build, false);
}

int CMlMtef::ReadMatrix(CMlAttribute& attr, CMlTemplate* parent, int options, bool build, bool v5) {
  const char* place = v5 ? "CMlMtef::Read_v5_matrix" : "CMlMtef::Read_v3_matrix";
  CMlAttribute copy = attr;
  if (!EnterList(place)) return -1;
  if (options & 0x08) in_.ReadNudge(&copy.nudge_x, &copy.nudge_y);
  in_.ReadByte();  // vertical alignment of the whole matrix
  const int h_just = in_.ReadByte(), v_just = in_.ReadByte();
  const int rows = in_.ReadByte(), columns = in_.ReadByte();
  in_.Skip((rows + 4) / 4);     // row partitions, four 2-bit entries a byte
  in_.Skip((columns + 4) / 4);  // column partitions
  if (in_.Overrun()) return Fail(place);
  // Every cell is at least one byte: a claim beyond the bytes left fails
  // before the cells are made.
  if (rows * columns > in_.Remaining())
    return Fail(place, "a matrix of " + std::to_string(rows) + " rows and " + std::to_string(columns) +
                           " columns in fewer bytes than it has cells");
  int cells = 0;
  auto cell_record = [&](CMlTemplate* cell) {
    CMlAttribute a = copy;
    int r = v5 ? Read_v5_element(a, cell, cell != nullptr) : Read_v3_element(a, cell, cell != nullptr);
    if (r == 1) ++cells;
    return r == 1 ? 1 : (r < 0 ? -1 : Fail(place, matrix_cells_text(cells, rows, columns)));
  };
  CMlMatrix* matrix = nullptr;
  // A matrix without rows or columns has no cell to show: it is left out.
  if (build && rows > 0 && columns > 0) {
    if (!MlCheckMatrixSize(rows, columns, kMlIllegalMtef, place)) return -1;
    matrix = new CMlMatrix(rows, columns, vertical_code(v_just), matrix_horizontal(h_just));
    parent->AddChild(matrix);
    matrix->SetAttribute(copy);
  }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (cell_record(matrix ? matrix->GetCell(r, c) : nullptr) < 0) return -1;
  // The END of the matrix's list. A cell beyond those the header gives has
  // no place in the matrix: rather than leave it out, the matrix is
  // refused with both counts and the place of that cell.
  const int beyond = in_.GetPosition();
  for (int r;;) {
    CMlAttribute a = copy;
    r = v5 ? Read_v5_element(a, nullptr, false) : Read_v3_element(a, nullptr, false);
    if (r < 0) return -1;
    if (r == 0) break;
    ++cells;
  }
  if (cells > rows * columns) return Fail(place, matrix_cells_text(cells, rows, columns), beyond);
  --depth_;
  return 1;
}
