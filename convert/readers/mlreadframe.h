// The start and the end that every text reader (LaTeX, AsciiMath, MathML,
// speech text) shares: the reader's own header, settings and root models,
// the version check, the default settings of the target, the style table
// that leaf elements are reduced against, and the process-wide context the
// element tree reads while it writes QVF text. Also the bounds every text
// reader enforces on outside input (nesting depth, matrix size) and the
// code-page helpers that stand in for the C library's locale functions.
//
// How a reader uses it:
//
//   class CMlFoo {
//     CMlReadFrame frame_;   // built from the caller's CMlImportOptions
//   };
//   bool CMlFoo::ReadFoo(const std::string& text) {
//     if (!frame_.Start("CMlFoo::ReadFoo")) return false;  // error recorded
//     CMlAttribute start = frame_.Style(kMlVariableStyle);
//     ... read `text` into frame_.Root() ...
//   }
//   bool CMlFoo::OutputQvf(std::string* qvf) {
//     return frame_.Output(qvf, kMlIllegalLatex, "CMlFoo::OutputQvf");
//   }
//
// Recursive reading operations take a CMlReadDepth::Scope before they
// descend and give false when it reports the limit; matrix builders call
// MlCheckMatrixSize before they allocate.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "convert/model/mlelement.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlinfo.h"
#include "convert/model/mloptions.h"
#include "core/ceqinfo.h"
#include "platform/codepage.h"
#include "platform/limits.h"
#include "platform/workmeter.h"

// Entries of the style table (QVF style indexes).
enum {
  kMlDefaultStyle = 0,    // symbols and other characters
  kMlFunctionStyle = 1,   // function names
  kMlVariableStyle = 2,   // letters
  kMlLowerGreekStyle = 3,
  kMlUpperGreekStyle = 4,
  kMlNumberStyle = 6,     // digits
  kMlTextStyle = 7,       // text and upright letters
  kMlStyleCount = 11,
};

// What a start works out from the options, the code page and a stated full
// size alone (the information block, the CJK font, the full size, the base
// colour and the style table): made once per thread for those values and
// shared by the frames that start with them, read-only.
struct CMlFrameSetUp {
  short platform = 0, version = 0;
  int stated_full_size = 0, code_page = 0;
  CMlInformation information;
  std::string cjk_font;
  double full_size = 0;
  std::string full_size_unit;
  int base_color = 0;
  CMlAttribute styles[kMlStyleCount];
};

class CMlReadFrame {
 public:
  explicit CMlReadFrame(const CMlImportOptions& options);
  ~CMlReadFrame();
  CMlReadFrame(const CMlReadFrame&) = delete;
  CMlReadFrame& operator=(const CMlReadFrame&) = delete;

  // Replaces the three models with new ones and prepares a read for the
  // options' platform and version: version check (error 7 at `place`),
  // default settings, the CJK font of the configured code page, the full
  // size and colour 0, the style table (style flags 1 and 2 become the bold
  // and italic bits 2 and 4), and the conversion context (current
  // preference, format code, the red of unavailable symbols). False leaves
  // the error recorded. A `stated_full_size` in points (a document's own
  // size) replaces the default full size, in the settings and in every
  // style, so that elements read at it state no size of their own.
  //
  // `white_last`: the read ends by adding white (AddWhite) and changes the
  // settings only through AddColor, AddFont and SetTextStyleFont. Most
  // reads change nothing else, so the frame may start from the settings
  // model the thread kept from such a read, white already in it, instead of
  // making the defaults again; a read that adds another colour gets the
  // defaults made afresh first (with the fonts it added), so that its
  // colours take the ids they take without the kept model.
  bool Start(const char* place, int stated_full_size = 0, bool white_last = false);

  // Header + settings (with the fonts the read added, which the elements
  // name by id) + the root's content, joined without separators. Letters
  // the model would style otherwise than the read gave them get their
  // style stated first (MlKeepLettersAsRead). An
  // empty content gives false with `empty_code` at `place` recorded, or with
  // nothing recorded when `empty_code` is 0. A content the model would
  // refuse for its nesting (as the model counts it: every template, box,
  // phantom content and accent) gives false with `deep_code` (`empty_code`
  // when 0) at "`place` (nesting deeper than N)", N the program's limit, as
  // the reader's own nesting bound reports it. Needs a successful Start.
  bool Output(std::string* qvf, int empty_code, const char* place, int deep_code = 0) const;

  const CMlImportOptions& Options() const { return options_; }
  int Platform() const { return options_.platform; }
  int Version() const { return options_.version; }
  const CMlInformation* Information() const { return setup_ ? &setup_->information : nullptr; }
  CMlPreference* Preference() const { return preference_.get(); }
  // The id of a colour (0xRRGGBB) in the settings, added when they lack it.
  int AddColor(int rgb);
  // The id of a font in the settings, added when they lack it.
  int AddFont(const std::string& name);
  // The text style of the settings set in the text face.
  void SetTextStyleFont();
  // White added to the colours, as a `white_last` read ends: its id.
  int AddWhite();
  CMlTopEquation* Root() const { return root_.get(); }
  // The font family for double-byte characters; "" when the code page has
  // none.
  const std::string& CjkFont() const { return setup_->cjk_font; }
  // Entry `index` (0 to 10) of the style table; an entry the settings lack
  // is not explicit.
  const CMlAttribute& Style(int index) const { return setup_->styles[index]; }

  // After Start: gives the root the variable style, explicit, and returns
  // the attribute a read starts from: that style, not explicit, with style
  // bits and QVF style unset.
  CMlAttribute RootAndStartAttributes() const;
  // An equation without elements is an empty box: the model refuses a
  // content without any box.
  void GiveEmptyRootABox() const;
  // The style-table entry a character of `text` is reduced against (*entry)
  // and that entry's values: for an explicit attribute with an alphabet
  // style (QVF styles 33-37) the variable style in that alphabet, upright;
  // otherwise the variable style for a letter, the number style for a
  // digit, the default style for anything else.
  CMlAttribute CharacterStyle(const std::string& text, const CMlAttribute& attribute, int* entry) const;
  // The style-table entry a symbol is reduced against: Greek letters have
  // styles of their own.
  static int SymbolStyleIndex(int symbol_id);
  double FullSize() const { return setup_->full_size; }
  const std::string& FullSizeUnit() const { return setup_->full_size_unit; }
  int BaseColor() const { return setup_->base_color; }

 private:
  // The defaults made afresh into a model of the thread's spares.
  CMlPreference::Owned DefaultSettings() const;
  // Whether the settings hold the defaults and white alone, as a
  // `white_last` read that changed nothing leaves them.
  bool DefaultsAndWhite() const;

  CMlImportOptions options_;
  std::shared_ptr<const CMlFrameSetUp> setup_;
  CMlPreference::Owned preference_;
  std::unique_ptr<CMlTopEquation> root_;
  // The settings are the thread's kept model, white in it, and the block it
  // writes: both go back to the thread when the read ends.
  bool kept_ = false;
  std::string kept_written_;
  bool white_last_ = false;  // started with `white_last`
  bool settings_changed_ = false;
  bool text_style_font_ = false;  // SetTextStyleFont was called
  int white_id_ = -1;  // white's id once added (or kept)
};

// Groups, arguments and elements nest at most this deep in any text reader
// (the program's nesting limit, so that what the writers make of the
// deepest equation reads back); deeper input is refused with an error
// instead of exhausting the stack.
constexpr int kMlMaxReadDepth = qv::kMaxNestingDepth;

// The equation model's matrix holds at most this many rows and columns.
constexpr int kMlMaxMatrixRows = cinfo_matrix::kMaxSize;
constexpr int kMlMaxMatrixColumns = cinfo_matrix::kMaxSize;

// The messages of a text refused for its nesting (beyond `levels`) and for
// its size (beyond the model's element limit), in words a user reads.
std::string MlNestingReason(int levels);
std::string MlTooManyElementsReason();

// Records the refusal `code` at `place`, its message MlNestingReason of
// the limit.
void SetNestingError(int code, const std::string& place);

// A nesting counter for one reader. Each recursive step opens a Scope; a
// Scope that would pass the limit records the refusal as SetNestingError
// does, and reports it through ok().
class CMlReadDepth {
 public:
  class Scope {
   public:
    // `levels` steps at once: a nest whose steps make nothing, read in one.
    Scope(CMlReadDepth& depth, int code, const char* place, int levels = 1) : depth_(depth), levels_(levels) {
      depth_.level_ += levels_;
      ok_ = depth_.level_ <= kMlMaxReadDepth;
      if (!ok_) [[unlikely]] Refuse(code, place);
    }
    ~Scope() { depth_.level_ -= levels_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    bool ok() const { return ok_; }

   private:
    static void Refuse(int code, const char* place);
    CMlReadDepth& depth_;
    int levels_;
    bool ok_;
  };
  int Level() const { return level_; }

 private:
  int level_ = 0;
};

// How many more characters and symbols the running read may make: the
// model takes no more nodes than its limit, and each becomes at least one
// node (CMlBase::MadeCount). Start resets the count.
int64_t MlElementsLeft();
// True when `more` further elements fit (MlElementsLeft); otherwise records
// the refusal `code` at `place`, its message MlTooManyElementsReason, and
// gives false. Readers check it between elements, and before they cut a
// long text into tokens.
bool MlElementsFit(int64_t more, int code, const char* place);

// True when a rows-by-columns matrix fits the model; otherwise records the
// refusal `code` at `place`, its message naming the most a matrix holds
// and the size asked for, and gives false. Call it before allocating anything for the matrix.
bool MlCheckMatrixSize(long rows, long columns, int code, const char* place);

// The C-type locale name that the configured code page stands for
// ("Japanese_Japan.932", "Korean_Korea.949" ...), as the CJK font tables
// expect it.
std::string MlCodePageLocaleName(int code_page);

// Whether a byte is a letter in the configured code page, as the C library
// classifies it there: ASCII letters and, in Windows-1252, the accented
// letters of its upper half.
bool MlIsLetter(unsigned char c);
// Whether a byte is a digit in the configured code page, as the C library
// classifies it there: ASCII digits and, in Windows-1252, the superscript
// digits one, two and three.
bool MlIsDigit(unsigned char c);

// Blanks and control characters (0x00-0x20, 0x7F): what the text readers
// skip between tokens.
inline bool MlIsBlankOrControl(unsigned char c) { return c <= ' ' || c == 0x7F; }

// Moves the position over blanks and control characters.
inline void MlSkipBlanks(std::string_view text, size_t& pos) {
  const size_t from = pos;
  while (pos < text.size() && MlIsBlankOrControl(static_cast<unsigned char>(text[pos]))) ++pos;
  qv::CountWork(pos - from);
}

// A copy without leading and trailing blanks and control characters.
std::string MlTrimBlanksAndControls(const std::string& text);

// Runs one step of a conversion (reading, or reading and writing): running
// out of memory anywhere in it is error 1 at `place`, never an abort. The
// conversion context is reset afterwards, so nothing points into a reader
// that is gone.
template <class Step>
bool MlRunGuarded(const char* place, Step step) {
  bool ok = MlGuardAllocation(place, step);
  ResetMlContext();
  return ok;
}

// The length in bytes of the character at `pos` in the configured code page:
// 1, 2 for a lead byte with its trail byte, 0 at the end of the text or for a
// lead byte without a trail byte.
inline int MlCharLength(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  if (!qv::is_lead_byte(static_cast<unsigned char>(text[pos]))) return 1;
  return pos + 1 < text.size() ? 2 : 0;
}
