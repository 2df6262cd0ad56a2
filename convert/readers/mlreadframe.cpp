#include "convert/readers/mlreadframe.h"

#include "convert/model/mlerror.h"
#include "convert/model/mltables.h"
#include "core/qvfreader.h"
#include "platform/codepage.h"
#include "platform/qvflimits.h"
#include "platform/threadcache.h"

namespace {
void SetTooManyElementsError(int code, const char* place) {
  SetRefusal(code, std::string(place) + " (the equation would hold more than " + std::to_string(qv::max_qvf_nodes()) +
                     " elements)");
}
}  // namespace

bool CMlReadFrame::Start(const char* place, int stated_full_size) {
  root_.reset();
  CMlBase::ResetMadeCount();
  information_ = std::make_unique<CMlInformation>();
  preference_ = CMlPreference::Make();
  root_ = std::make_unique<CMlTopEquation>();
  short platform = options_.platform;
  if (!information_->SetVersion(platform, options_.version)) {
    SetError(kMlQvfVersion, place);
    return false;
  }
  preference_->SetDefaults(platform, options_.version);
  if (stated_full_size > 0) preference_->StateFullSize(stated_full_size);
  // What follows depends on the default settings alone: the thread keeps
  // the last start's values for the next read of the same platform,
  // version, stated size and code page.
  struct Started {
    bool valid = false;
    short platform = 0, version = 0;
    int stated_full_size = 0, code_page = 0;
    std::string cjk_font;
    double full_size = 0;
    std::string full_size_unit;
    int base_color = 0;
    CMlAttribute styles[kMlStyleCount];
  };
  thread_local qv::ThreadCache<Started> started;
  Started& kept = started.get();
  const int code_page = qv::active_code_page();
  if (kept.valid && kept.platform == platform && kept.version == options_.version &&
      kept.stated_full_size == stated_full_size && kept.code_page == code_page) {
    cjk_font_ = kept.cjk_font;
    full_size_ = kept.full_size;
    full_size_unit_ = kept.full_size_unit;
    base_color_ = kept.base_color;
    // An entry the settings lack only stops being explicit, as below.
    for (int i = 0; i < kMlStyleCount; ++i) {
      if (kept.styles[i].explicit_) {
        styles_[i] = kept.styles[i];
      } else {
        styles_[i].explicit_ = false;
      }
    }
  } else {
    kept.valid = false;
    std::string locale = MlCodePageLocaleName(code_page);
    cjk_font_ = platform == 0 ? GetDefaultCjkFontWin(locale) : GetDefaultCjkFontMac(locale);
    if (!preference_->GetFontSize(0, &full_size_, &full_size_unit_)) return false;
    if (!preference_->GetColor(0, &base_color_, platform)) return false;
    for (int i = 0; i < kMlStyleCount; ++i) {
      CMlAttribute& a = styles_[i];
      CMlStyleEntry e;
      if (!preference_->GetStyle(i, &e)) {
        a.explicit_ = false;
        continue;
      }
      a.explicit_ = true;
      a.nudge_x = 0;
      a.nudge_y = 0;
      a.color = base_color_;
      a.color_index = 0;
      a.size_unit = full_size_unit_;
      a.size = full_size_;
      // The settings' flag values 1 and 2 are the bold and italic bits.
      a.style_bits = e.flags == 1 ? 2 : (e.flags == 2 ? 4 : e.flags);
      a.font_family = e.font;
      a.font_id = -1;
      a.style_id = -1;
    }
    kept.platform = platform;
    kept.version = options_.version;
    kept.stated_full_size = stated_full_size;
    kept.code_page = code_page;
    kept.cjk_font = cjk_font_;
    kept.full_size = full_size_;
    kept.full_size_unit = full_size_unit_;
    kept.base_color = base_color_;
    for (int i = 0; i < kMlStyleCount; ++i) kept.styles[i] = styles_[i];
    kept.valid = true;
  }
  CurrentWarningColor = 0xFF0000;
  CurrentPreference = preference_.get();
  CurrentFormatCode = information_->GetFormatCode();
  return true;
}

bool CMlReadFrame::Output(std::string* qvf, int empty_code, const char* place, int deep_code) const {
  if (!information_ || !preference_ || !root_) {
    if (empty_code) SetError(empty_code, place);
    return false;
  }
  // The content is written first (writing it may add colours to the
  // settings), into room the thread keeps for the next conversion; a
  // large one's room is let go.
  thread_local qv::ThreadCache<std::string> room;
  std::string& content = room.get();
  constexpr size_t kKeptContent = 1 << 16;
  const qv::TrimRoomAtEnd let_go(content, kKeptContent);
  content.clear();
  root_->AppendQvf(content, &options_);
  if (content.empty()) {
    if (empty_code) SetError(empty_code, place);
    return false;
  }
  // The reader's own bound counts its own groups and elements, which
  // become one level or several of the model's: what the model counts
  // decides.
  // The model's counting walks allocate from the core, whose failure is a
  // code, not an exception the converters' callers expect: memory running
  // out there is the conversion's memory error. They walk only a text that
  // could pass a bound: one that opens fewer groups than the model's
  // levels cannot nest too deep, and one of fewer bytes than the node
  // limit cannot hold too many (no byte counts more than one node).
  int64_t depth = 0;
  int64_t floor = 0;
  const int64_t limit = qv::max_qvf_nodes();
  try {
    if (qvf_content_depth_ceiling(content) > kMlMaxReadDepth) depth = qvf_content_depth(content);
    if (depth <= kMlMaxReadDepth && static_cast<int64_t>(content.size()) > limit)
      floor = qvf_content_node_floor(reinterpret_cast<const unsigned char*>(content.data()), content.size(), limit);
  } catch (unsigned) {
    SetError(kMlMemoryError, place);
    return false;
  }
  if (depth > kMlMaxReadDepth) {
    SetNestingError(deep_code ? deep_code : empty_code, place);
    return false;
  }
  // An element may stand for several nodes of the model (a word read as
  // one character element is a run of characters there): the model's
  // count of the text decides too.
  if (floor > limit) {
    SetTooManyElementsError(kMlMemoryError, place);
    return false;
  }
  const std::string& settings = preference_->WrittenQvf();
  // The elements name the fonts the read added by their ids: the settings
  // carry those fonts too (before the block's closing brace), or the faces
  // would be lost with the text.
  std::string fonts;
  for (const CMlFontEntry& f : preference_->Fonts()) fonts += "\\FONT(" + std::to_string(f.id) + "," + f.name + ")\n";
  size_t close = fonts.empty() ? std::string::npos : settings.rfind('}');
  if (close == std::string::npos) {
    fonts.clear();
    close = settings.size();
  }
  // One buffer of the whole size: the text is written once, not copied
  // from one concatenation into the next.
  const size_t information_room = 128 + information_->GetVersionText().size();
  qvf->clear();
  qvf->reserve(information_room + settings.size() + fonts.size() + content.size());
  information_->AppendQvf(*qvf);
  qvf->append(settings, 0, close);
  qvf->append(fonts);
  qvf->append(settings, close, std::string::npos);
  qvf->append(content);
  return true;
}

CMlAttribute CMlReadFrame::RootAndStartAttributes() const {
  CMlAttribute start = styles_[kMlVariableStyle];
  start.explicit_ = true;
  root_->SetAttribute(start);
  start.explicit_ = false;
  start.style_bits = -1;
  start.style_id = -1;
  return start;
}

void CMlReadFrame::GiveEmptyRootABox() const {
  if (root_->GetChildCount() == 0) root_->AddChild(new CMlBox());
}

CMlAttribute CMlReadFrame::CharacterStyle(const std::string& text, const CMlAttribute& a, int* entry) const {
  constexpr int kFirstAlphabetStyle = 33, kLastAlphabetStyle = 37;  // double-struck ... typewriter
  if (a.explicit_ && a.style_id >= kFirstAlphabetStyle && a.style_id <= kLastAlphabetStyle) {
    *entry = kMlVariableStyle;
    CMlAttribute out = styles_[kMlVariableStyle];
    out.style_id = a.style_id;
    out.font_id = -1;
    out.style_bits = 0;
    return out;
  }
  unsigned char c = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
  *entry = MlIsLetter(c) ? kMlVariableStyle : (c >= '0' && c <= '9' ? kMlNumberStyle : kMlDefaultStyle);
  return styles_[*entry];
}

int CMlReadFrame::SymbolStyleIndex(int symbol_id) {
  if (IsUpperGreekSymbol(symbol_id)) return kMlUpperGreekStyle;
  if (IsLowerGreekSymbol(symbol_id)) return kMlLowerGreekStyle;
  return kMlDefaultStyle;
}

void SetNestingError(int code, const std::string& place) {
  SetRefusal(code, place + " (nesting deeper than " + std::to_string(kMlMaxReadDepth) + ")");
}

CMlReadDepth::Scope::Scope(CMlReadDepth& depth, int code, const char* place) : depth_(depth) {
  ok_ = ++depth_.level_ <= kMlMaxReadDepth;
  if (!ok_) SetNestingError(code, place);
}

// The equation's own box is a node of the model too.
int64_t MlElementsLeft() { return qv::max_qvf_nodes() - 1 - CMlBase::MadeCount(); }

bool MlElementsFit(int64_t more, int code, const char* place) {
  if (more <= MlElementsLeft()) return true;
  SetTooManyElementsError(code, place);
  return false;
}

bool MlCheckMatrixSize(long rows, long columns, int code, const char* place) {
  if (rows <= kMlMaxMatrixRows && columns <= kMlMaxMatrixColumns) return true;
  SetRefusal(code, std::string(place) + " (a matrix holds at most 32 rows and 32 columns)");
  return false;
}

std::string MlCodePageLocaleName(int code_page) {
  switch (code_page) {
    case 932: return "Japanese_Japan.932";
    case 936: return "Chinese (Simplified)_China.936";
    case 949: return "Korean_Korea.949";
    case 950: return "Chinese (Traditional)_Taiwan.950";
    default: return "English_United States." + std::to_string(code_page);
  }
}

int MlCharLength(const std::string& text, size_t pos) {
  if (pos >= text.size()) return 0;
  if (!qv::is_lead_byte(static_cast<unsigned char>(text[pos]))) return 1;
  return pos + 1 < text.size() ? 2 : 0;
}

bool MlIsLetter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  if (c < 0x80 || qv::active_code_page() != 1252) return false;
  switch (c) {
    case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB5: case 0xBA: return true;
    default: return c >= 0xC0 && c != 0xD7 && c != 0xF7;
  }
}

std::string MlTrimBlanksAndControls(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && MlIsBlankOrControl(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && MlIsBlankOrControl(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}
