#include "convert/readers/mlreadframe.h"

#include "convert/model/mlerror.h"
#include "convert/model/mltables.h"
#include "convert/readers/mlfunctionnames.h"
#include "core/qvfreader.h"
#include "platform/codepage.h"
#include "platform/qvflimits.h"
#include "platform/threadcache.h"

namespace {
void SetTooManyElementsError(int code, const char* place) {
  SetRefusalWithReason(code, place, MlTooManyElementsReason());
}
}  // namespace

namespace {

// The set-up of the last start, kept for the next one of the same values.
thread_local qv::ThreadCache<std::shared_ptr<const CMlFrameSetUp>> t_setup;

// The set-up for the options, the stated size and the code page; null with
// the error recorded when the version is refused or the defaults lack the
// full size or colour 0.
std::shared_ptr<const CMlFrameSetUp> MakeSetUp(const CMlImportOptions& options, int stated_full_size, int code_page,
                                               const CMlPreference& defaults, const char* place) {
  auto made = std::make_shared<CMlFrameSetUp>();
  CMlFrameSetUp& s = *made;
  const short platform = options.platform;
  s.platform = platform;
  s.version = options.version;
  s.stated_full_size = stated_full_size;
  s.code_page = code_page;
  if (!s.information.SetVersion(platform, options.version)) {
    SetError(kMlQvfVersion, place);
    return nullptr;
  }
  std::string locale = MlCodePageLocaleName(code_page);
  s.cjk_font = platform == 0 ? GetDefaultCjkFontWin(locale) : GetDefaultCjkFontMac(locale);
  if (!defaults.GetFontSize(0, &s.full_size, &s.full_size_unit)) return nullptr;
  if (!defaults.GetColor(0, &s.base_color, platform)) return nullptr;
  for (int i = 0; i < kMlStyleCount; ++i) {
    CMlAttribute& a = s.styles[i];
    CMlStyleEntry e;
    // An entry the settings lack is not explicit.
    if (!defaults.GetStyle(i, &e)) continue;
    a.explicit_ = true;
    a.nudge_x = 0;
    a.nudge_y = 0;
    a.color = s.base_color;
    a.color_index = 0;
    a.size_unit = s.full_size_unit;
    a.size = s.full_size;
    // The settings' flag values 1 and 2 are the bold and italic bits.
    a.style_bits = e.flags == 1 ? 2 : (e.flags == 2 ? 4 : e.flags);
    a.font_family = e.font;
    a.font_id = -1;
    a.style_id = -1;
  }
  return made;
}

// Settings models of a read with `white_last` are the defaults and white
// alone: one such model the thread keeps for the next read of the same
// platform, version and stated size, with the block it writes, instead of
// making the defaults again for each read.
struct KeptSettingsSlot {
  short platform = 0, version = 0;
  int stated_full_size = 0;
  // Null while a frame reads with the model or when none is kept.
  std::unique_ptr<CMlPreference, CMlPreference::Recycle> model;
  int white_id = -1;
  std::string written;  // the "\SETTING" block of the model
};
thread_local qv::ThreadCache<KeptSettingsSlot> t_kept_settings;

}  // namespace

CMlReadFrame::CMlReadFrame(const CMlImportOptions& options) : options_(options) {
  // Before a start, as a frame read nothing: an empty style table.
  static const std::shared_ptr<const CMlFrameSetUp> kNone = std::make_shared<CMlFrameSetUp>();
  setup_ = kNone;
}

CMlReadFrame::~CMlReadFrame() {
  // A read that left the defaults and white alone gives its model to the
  // thread for the next read, unless another frame's is kept already.
  if (!white_last_ || !preference_ || settings_changed_ || !DefaultsAndWhite()) return;
  const CMlFrameSetUp& s = *setup_;
  KeptSettingsSlot& slot = t_kept_settings.get();
  if (slot.model) return;
  try {
    if (kept_) {
      slot.written.swap(kept_written_);
    } else {
      slot.written = preference_->WrittenQvf();
    }
  } catch (...) {
    return;  // no room to keep it: the next read makes the defaults again
  }
  slot.platform = s.platform;
  slot.version = s.version;
  slot.stated_full_size = s.stated_full_size;
  slot.white_id = white_id_;
  // The tree goes first: nothing of the read refers to the model after it.
  root_.reset();
  slot.model = std::move(preference_);
}

CMlPreference::Owned CMlReadFrame::DefaultSettings() const {
  CMlPreference::Owned p = CMlPreference::Make();
  p->SetDefaults(options_.platform, options_.version);
  if (setup_->stated_full_size > 0) p->StateFullSize(setup_->stated_full_size);
  return p;
}

bool CMlReadFrame::DefaultsAndWhite() const {
  // The defaults hold one colour (black) and no font; white comes next.
  return white_id_ >= 0 && preference_->Colors().size() == 2 && preference_->Fonts().empty();
}

int CMlReadFrame::AddColor(int rgb) {
  // White stands first after the defaults in the kept model, as white added
  // before any other colour would.
  if (kept_ && (rgb & 0xFFFFFF) == 0xFFFFFF) return white_id_;
  settings_changed_ = true;
  if (kept_) {
    // Another colour would take another id with white before it: the
    // defaults are made afresh, with what the read changed so far.
    kept_ = false;
    white_id_ = -1;
    CMlPreference::Owned fresh = DefaultSettings();
    for (const CMlFontEntry& f : preference_->Fonts()) fresh->AddFont(f);
    if (text_style_font_) fresh->SetTextStyleFont();
    preference_ = std::move(fresh);
    CurrentPreference = preference_.get();
  }
  return preference_->FindOrAddColor(rgb, true, options_.platform);
}

int CMlReadFrame::AddFont(const std::string& name) {
  settings_changed_ = true;
  return preference_->FindOrAddFont(name, true);
}

void CMlReadFrame::SetTextStyleFont() {
  settings_changed_ = true;
  text_style_font_ = true;
  preference_->SetTextStyleFont();
}

int CMlReadFrame::AddWhite() {
  if (kept_) return white_id_;
  white_id_ = preference_->FindOrAddColor(0xFFFFFF, true, options_.platform);
  return white_id_;
}

bool CMlReadFrame::Start(const char* place, int stated_full_size, bool white_last) {
  root_.reset();
  CMlBase::ResetMadeCount();
  kept_ = false;
  root_ = std::make_unique<CMlTopEquation>();
  white_last_ = white_last;
  settings_changed_ = false;
  text_style_font_ = false;
  white_id_ = -1;
  const short platform = options_.platform;
  const int code_page = qv::active_code_page();
  // The information block and the styles depend on these values alone.
  std::shared_ptr<const CMlFrameSetUp>& last = t_setup.get();
  const bool same = last && last->platform == platform && last->version == options_.version &&
                    last->stated_full_size == stated_full_size && last->code_page == code_page;
  KeptSettingsSlot& slot = t_kept_settings.get();
  if (same && white_last && slot.model && slot.platform == platform && slot.version == options_.version &&
      slot.stated_full_size == stated_full_size) {
    preference_ = std::move(slot.model);
    kept_ = true;
    kept_written_.swap(slot.written);
    white_id_ = slot.white_id;
  } else {
    preference_ = CMlPreference::Make();
    preference_->SetDefaults(platform, options_.version);
    // The LaTeX size commands are read at the full size of these settings,
    // stated or the defaults', as the writer names them from a document's.
    if (stated_full_size > 0) preference_->StateFullSize(stated_full_size);
    else preference_->SetLatexBaseSize();
  }
  if (same) {
    setup_ = last;
  } else {
    last.reset();
    std::shared_ptr<const CMlFrameSetUp> made = MakeSetUp(options_, stated_full_size, code_page, *preference_, place);
    if (!made) return false;
    setup_ = made;
    last = std::move(made);
  }
  CurrentWarningColor = 0xFF0000;
  CurrentPreference = preference_.get();
  CurrentFormatCode = setup_->information.GetFormatCode();
  return true;
}

bool CMlReadFrame::Output(std::string* qvf, int empty_code, const char* place, int deep_code) const {
  if (!preference_ || !root_) {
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
  // The model styles letters by itself: it must not find names the read
  // did not give, nor lose the ones it gave.
  MlKeepLettersAsRead(root_.get(), options_);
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
    // The ceiling counts the opening braces, at most one a byte.
    if (static_cast<int64_t>(content.size()) + 2 > kMlMaxReadDepth &&
        qvf_content_depth_ceiling(content) > kMlMaxReadDepth)
      depth = qvf_content_depth(content);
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
  // A kept model that still holds the defaults and white alone writes the
  // block kept with it.
  const std::string& settings = kept_ && DefaultsAndWhite() ? kept_written_ : preference_->WrittenQvf();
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
  const CMlInformation& information = setup_->information;
  const size_t information_room = 128 + information.GetVersionText().size();
  qvf->clear();
  qvf->reserve(information_room + settings.size() + fonts.size() + content.size());
  information.AppendQvf(*qvf);
  qvf->append(settings, 0, close);
  qvf->append(fonts);
  qvf->append(settings, close, std::string::npos);
  qvf->append(content);
  return true;
}

CMlAttribute CMlReadFrame::RootAndStartAttributes() const {
  CMlAttribute start = setup_->styles[kMlVariableStyle];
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
    CMlAttribute out = setup_->styles[kMlVariableStyle];
    out.style_id = a.style_id;
    out.font_id = -1;
    out.style_bits = 0;
    return out;
  }
  unsigned char c = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
  *entry = MlIsLetter(c) ? kMlVariableStyle : (c >= '0' && c <= '9' ? kMlNumberStyle : kMlDefaultStyle);
  return setup_->styles[*entry];
}

int CMlReadFrame::SymbolStyleIndex(int symbol_id) {
  if (IsUpperGreekSymbol(symbol_id)) return kMlUpperGreekStyle;
  if (IsLowerGreekSymbol(symbol_id)) return kMlLowerGreekStyle;
  return kMlDefaultStyle;
}

std::string MlNestingReason(int levels) {
  return "The equation nests deeper than " + std::to_string(levels) + " levels, the deepest the program reads";
}

std::string MlTooManyElementsReason() {
  return "The equation would hold more than " + std::to_string(qv::max_qvf_nodes()) +
         " elements, the most the program reads";
}

void SetNestingError(int code, const std::string& place) {
  SetRefusalWithReason(code, place, MlNestingReason(kMlMaxReadDepth));
}

void CMlReadDepth::Scope::Refuse(int code, const char* place) { SetNestingError(code, place); }

// The equation's own box is a node of the model too.
int64_t MlElementsLeft() { return qv::max_qvf_nodes() - 1 - CMlBase::MadeCount(); }

bool MlElementsFit(int64_t more, int code, const char* place) {
  if (more <= MlElementsLeft()) return true;
  SetTooManyElementsError(code, place);
  return false;
}

bool MlCheckMatrixSize(long rows, long columns, int code, const char* place) {
  if (rows <= kMlMaxMatrixRows && columns <= kMlMaxMatrixColumns) return true;
  auto counted = [](long n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
  SetRefusalWithReason(code, place,
                       "A matrix holds at most " + counted(kMlMaxMatrixRows, "row") + " and " +
                           counted(kMlMaxMatrixColumns, "column") + ", and this one has " + counted(rows, "row") +
                           " and " + counted(columns, "column"));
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


bool MlIsLetter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  if (c < 0x80 || qv::active_code_page() != 1252) return false;
  switch (c) {
    case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB5: case 0xBA: return true;
    default: return c >= 0xC0 && c != 0xD7 && c != 0xF7;
  }
}

bool MlIsDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  return qv::active_code_page() == 1252 && (c == 0xB2 || c == 0xB3 || c == 0xB9);
}

std::string MlTrimBlanksAndControls(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && MlIsBlankOrControl(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && MlIsBlankOrControl(static_cast<unsigned char>(text[e - 1]))) --e;
  qv::CountWork(text.size());
  return text.substr(b, e - b);
}
