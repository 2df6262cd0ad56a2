// The QVF reader for export: QVF text -> the converters' element tree.
//
// One reader serves every target (MathML, AsciiMath, LaTeX, speech); what
// differs between them is gathered in QvfTargetRules, one entry per target.
// The readers are CMlQvf (qvfmathml.h), CMlQvfAsciiMath (qvfasciimath.h),
// CMlQvfLtx (qvflatex.h) and CMlQvfMathSpeech (qvfspeech.h).
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/model/mlelement.h"
#include "convert/model/mlinfo.h"
#include "platform/limits.h"

struct QvfTargetRules {
  const char* class_name;        // place texts: class_name + "::" + operation
  bool sets_current_preference;  // store the settings model in CurrentPreference
  bool root_takes_size_unit;     // the root's size keeps the unit of size 0
  bool applies_level_size;       // give script levels their sizes after reading
  bool numbered_version_places;  // "ReadQvf 1/2/3" for the creator-line errors
  bool comments_for_unsupported; // a comment element where a command is ignored
  bool sets_latex_base_size;     // derive the LaTeX document size from size 0
  // The text targets predate templates 60-63: 60, 61 and 62 are read as 54,
  // 11 and 12, and 63 is an unknown template like any id beyond.
  bool maps_late_templates;
  bool reads_fraction_bar;       // type 6's bar token gives the variation (else -1)
  bool reads_nudges;             // attribute items 0 and 1, and a "\T" list's nudges
  // An explicit run of letters whose named style has no style bits gets bits
  // 1 (upright); an explicit Greek symbol without bits gets italic (4), or 1
  // in a Mac text.
  bool upright_and_greek_bits;
  const char* content_params_place;   // a "\T" without parameters met by ReadContent
  const char* template_params_place;  // ... met by ReadTemplate
  const char* matrix_size_place;      // a matrix template with fewer than 5 parameters
};

extern const QvfTargetRules kQvfMathMLRules;
extern const QvfTargetRules kQvfAsciiMathRules;
extern const QvfTargetRules kQvfLatexRules;
extern const QvfTargetRules kQvfSpeechRules;

// The parts of a command, as views into the text being read.
struct CMlQvfCommandView {
  std::string_view name;
  std::string_view square;
  std::string_view params;
  std::string_view body;
};

// A list that keeps its first N entries without a heap allocation.
template <class T, std::size_t N>
class CMlQvfSmallList {
 public:
  CMlQvfSmallList() {}  // the inline entries stay unset until pushed
  CMlQvfSmallList(const CMlQvfSmallList& o) : heap_(o.heap_), size_(o.size_) {
    for (std::size_t i = 0; i < size_ && i < N; ++i) inline_[i] = o.inline_[i];
  }
  CMlQvfSmallList& operator=(const CMlQvfSmallList& o) {
    heap_ = o.heap_;
    size_ = o.size_;
    for (std::size_t i = 0; i < size_ && i < N; ++i) inline_[i] = o.inline_[i];
    return *this;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](std::size_t i) const { return size_ <= N ? inline_[i] : heap_[i]; }
  const T& back() const { return (*this)[size_ - 1]; }
  // A new last entry to be filled in place: left unset in the inline room
  // (the caller sets every member), as T() makes it on the heap.
  __attribute__((always_inline)) T& emplace_back() {
    if (size_ < N) return inline_[size_++];
    Spill(T());
    return heap_.back();
  }
  __attribute__((always_inline)) void push_back(const T& v) {
    if (size_ < N) {
      inline_[size_++] = v;
      return;
    }
    Spill(v);
  }

 private:
  // Past N entries all of them live on the heap.
  void Spill(const T& v) {
    if (size_ == N) {
      heap_.reserve(8 * N);
      heap_.assign(inline_, inline_ + N);
    }
    heap_.push_back(v);
    ++size_;
  }

  union {
    T inline_[N];
  };
  std::vector<T> heap_;  // every entry, once there are more than N
  std::size_t size_ = 0;
};

// Pieces of a text (tokens, argument items) as views into it; an attribute
// list's eleven items fit.
using CMlQvfPieces = CMlQvfSmallList<std::string_view, 12>;

// A token with its command parts, as one scan of the text finds them.
struct CMlQvfToken {
  std::string_view text;
  CMlQvfCommandView command;
  // Read as its text wherever a token's text is asked for.
  operator std::string_view() const { return text; }
};
using CMlQvfTokens = CMlQvfSmallList<CMlQvfToken, 8>;

struct CMlMatrixLineRange {
  int key;
  int from;
  int to;
};

class CMlQvfReader {
 public:
  // The deepest nesting of boxes and templates a text may have: the
  // program's limit, counted as the contents a box or template holds
  // inside one another.
  static constexpr int kMaxDepth = qv::kMaxNestingDepth;

  // The settings keywords are read in both forms: the CompactFormat option
  // decides only what is written, so the reader does not take it.
  CMlQvfReader(const QvfTargetRules& rules, short warning_comment);
  virtual ~CMlQvfReader();
  CMlQvfReader(const CMlQvfReader&) = delete;
  CMlQvfReader& operator=(const CMlQvfReader&) = delete;

  bool ReadQvf(const std::string& text);

  // Whether every target's reader takes the same from the heads of two
  // texts (everything before their content: the creator line and the
  // settings block over the editor's defaults), so that one content read
  // after either head gives the same output. False when either head fails.
  static bool HeadsReadAlike(const std::string& head_a, const std::string& head_b);

  CMlTopEquation* GetRoot() const { return root_; }
  // Read-only: readers of the same head may share one model.
  const CMlPreference* GetPreference() const { return preference_; }
  const CMlInformation* GetInformation() const { return &information_; }
  short GetPlatform() const { return platform_; }
  short GetProductVersion() const { return product_version_; }
  const CMlAttribute& GetStyle(int i) const { return styles_[i]; }

  // Scanning (public for tests and the other readers). The view forms give
  // pieces of the text they are handed, which must outlive them.
  // With `most`, no more than most + 1 tokens are listed: a caller that
  // takes at most `most` knows by the one more that the text holds more.
  static CMlQvfPieces Tokenize(std::string_view text, size_t most = SIZE_MAX);
  // Tokens with what GetCommandInfo would find in each.
  static CMlQvfTokens TokenizeCommands(std::string_view text, size_t most = SIZE_MAX);
  bool GetCommandInfo(std::string_view token, CMlQvfCommandView* info);
  // The same for a listed token: its parts were found when it was listed.
  bool GetCommandInfo(const CMlQvfToken& token, CMlQvfCommandView* info) {
    *info = token.command;
    return true;
  }
  static CMlQvfPieces SplitArguments(std::string_view text);
  static std::string GetBracketArgument(int kind, const std::string& text, size_t* position);
  static std::string_view GetBracketView(int kind, std::string_view text, size_t* position);
  static void SkipBracketGroup(int kind, std::string_view text, size_t* position);
  static void SkipLetters(std::string_view text, size_t* position);
  static std::string ReadCommandName(const std::string& text, size_t* position);

  // atoi and atof of a piece (nothing after it is read).
  static int ParseInt(std::string_view text);
  static double ParseDouble(std::string_view text);

  bool ReadAttribute(std::string_view text, CMlAttribute* out);
  bool ReadTemplateAttribute(std::string_view token, CMlAttribute* out);

  bool SetMatrixLine(int kind, std::string_view params);
  void ClearMatrixLines();
  bool HasHorizontalLine(int cell, int group) const;
  bool HasVerticalLine(int cell, int group) const;

 protected:
  // Texts handed down are views into text_ (or into a caller's string that
  // outlives the call).
  bool ReadContent(CMlTemplate* container, std::string_view content);
  bool ReadBox(std::string_view body, CMlTemplate* container);
  bool ReadAlign(CMlTemplate* container);
  bool ReadMultiBox(std::string_view params, std::string_view body, CMlTemplate* container);
  bool ReadAccent(std::string_view attrs, std::string_view params, std::string_view body, CMlTemplate* container);
  bool ReadCharacter(std::string_view attrs, std::string_view params, int strut, CMlTemplate* container);
  bool ReadDoubleByteCharacter(std::string_view attrs, std::string_view params, int strut, CMlTemplate* container);
  bool ReadSymbol(std::string_view attrs, std::string_view params, int strut, CMlTemplate* container);
  bool ReadUnicode(std::string_view attrs, std::string_view params, int strut, CMlTemplate* container);
  bool ReadSpace(std::string_view params, CMlTemplate* container);

  // Templates ("\T"), in qvftemplates.cpp.
  // `square` is the "\\T" command's own attribute list: where the target
  // reads nudges, the template element takes them from it.
  bool ReadTemplate(std::string_view params, std::string_view square, std::string_view body, CMlTemplate* container);
  bool ReadMultiScript(std::string_view base, std::string_view pre, std::string_view post, CMlTemplate* container);
  bool ReadFence(int type, std::string_view body, CMlTemplate* container);
  bool ReadUpperLowerHorizontal(int type, std::string_view body, CMlTemplate* container);
  bool ReadMid(std::string_view body, CMlTemplate* container);
  bool ReadFraction(int type, std::string_view body, CMlTemplate* container);
  bool ReadRoot(int type, std::string_view body, CMlTemplate* container);
  bool ReadScript(int type, std::string_view body, CMlTemplate* container);
  bool ReadSum(int type, std::string_view body, CMlTemplate* container);
  bool ReadIntegral(int type, std::string_view body, CMlTemplate* container);
  bool ReadLongArrow(int type, std::string_view body, CMlTemplate* container);
  bool ReadUnderOver(int type, std::string_view body, CMlTemplate* container);
  bool ReadMatrix(std::string_view body, CMlTemplate* container, int rows, int columns, int row_align, int column_align);
  bool ReadAccent2(std::string_view body, CMlTemplate* container);
  bool ReadWide(std::string_view body, CMlTemplate* container);
  bool ReadNegate(std::string_view body, CMlTemplate* container);
  bool ReadTempBox(std::string_view body, CMlTemplate* container);
  bool ReadSlot(int type, std::string_view body, CMlTemplate* container);

  // The stages of ReadQvf: the text as one line in text_, the reader
  // made new, the creator line (platform and version), the settings items
  // into the preference, the content section (refused when cut short), the
  // styles' and the root's attributes, and the script sizes once the
  // content is read.
  void TakeTextAsOneLine(std::string_view text);
  // `with_preference`: false when a kept head's model is taken instead.
  void StartReading(bool with_preference = true);
  // The creator line; `group_end` gets where its group ends in text_ (the
  // text's size when there is no "\\CREATOR").
  bool ReadCreator(size_t* group_end);
  bool ReadSettings(std::string_view settings);
  // One settings item (0 style, 1 size, 2 spacing, 3 program font, 4 font,
  // 5 colour) into the preference, its fields filled out.
  bool AddSettingsItem(int which, const CMlQvfPieces& items);
  // `settings` is the settings block ReadSettings read (a view into text_).
  // `keyword_at` gets where the content's keyword stands in text_.
  bool FindContent(std::string_view settings, std::string_view* content, size_t* keyword_at);
  // The content group after the keyword at `keyword_at` of text_.
  bool ContentAt(size_t keyword_at, std::string_view* content);
  // A head read before (see ReadHeadFromKept): true when `text`'s head is
  // one, the reader then set as reading it gave and text_ holding the
  // content section alone.
  bool ReadKeptHead(const std::string& text, std::string_view* content);
  // After a whole text was read up to its content: keeps what the head gave
  // when the head alone decided it.
  void KeepHead(const std::string& text, size_t creator_end, size_t settings_at, size_t settings_end,
                size_t content_at);
  void ReleasePreference();
  struct GroupEndsKept;
  bool SetStyleAttributes();
  bool ApplyScriptSizes();

  // The tokens of a body, as many as the read may still take: a body with
  // more makes the read too large (the rest of it is not listed, and
  // ReadContent and ReadQvf refuse the text). Each comes with its parts.
  CMlQvfTokens Tokens(std::string_view body);

  std::string Place(const char* operation) const;
  bool Fail(int code, const char* operation);
  // The error of a text with more items than a read takes.
  bool TooManyItems();
  // A template element's attribute: the one ReadTemplateAttribute gives for
  // the body's last token, and, where the target reads nudges, the non-zero
  // nudges of the template's own attribute list.
  void ReadTemplateElementAttribute(const CMlQvfToken& last_token, CMlAttribute* out);
  // ReadTemplateAttribute of a token whose parts are known.
  bool ReadTemplateAttributeOf(const CMlQvfCommandView& info, CMlAttribute* out);

  const QvfTargetRules& rules_;
  short warning_comment_;
  std::list<CMlMatrixLineRange> hlines_;
  std::list<CMlMatrixLineRange> vlines_;
  // Reset by every reading; held in place (a reading per conversion made
  // and freed one).
  CMlInformation information_;
  CMlPreference* preference_ = nullptr;
  // Set when preference_ is a kept head's model, shared with other readers.
  std::shared_ptr<CMlPreference> shared_preference_;
  CMlTopEquation* root_ = nullptr;
  std::string text_;
  // The styles' attributes: own_styles_, or a kept head's (head_ holds it).
  // A read of a kept head (nearly every read) needs no table of its own: it
  // is made by the first read that works the styles out.
  static constexpr int kStyleCount = 11;
  std::unique_ptr<CMlAttribute[]> own_styles_;
  const CMlAttribute* styles_ = UnsetStyles();
  // The table of a reader that has worked out no styles: every entry as
  // CMlAttribute() makes it.
  static const CMlAttribute* UnsetStyles();
  std::shared_ptr<const struct ReadHead> head_;
  short platform_ = 0;
  short product_version_ = 0;
  int depth_ = 0;
  // Set once the text was refused for its nesting: that report stands, not
  // the failures of the reads it ends on the way out.
  bool too_deep_ = false;
  // A number in the content read as infinite or not a number: the model's
  // reader refuses such a file, so the conversion fails as well.
  bool bad_number_ = false;
  // The settings block read holds the word the content section starts with.
  bool settings_name_content_ = false;
  // The attribute list of the "\\T" command being read. Every template reader
  // takes its attribute before it reads any slot, so a nested template cannot
  // change it first; ReadMultiScript reads with an empty one.
  std::string_view template_attrs_;
};
