// The LaTeX reader: one math segment of a LaTeX text (a bare formula, a
// paragraph with formulas, or a whole document) into the converters' element
// tree, which then writes QVF text.
//
// LaTeX is not parsed with a grammar. An expression text is cut into tokens,
// one construct each (a command from the command tables with its optional
// arguments and arguments cut out as raw texts, a braced group, a symbol
// command of the character table, an inner "$...$", a comment, a character),
// and each construct's reader reads its argument texts again as expressions.
// The texts a token holds are pieces of the text it was cut from (LatexText),
// and the ends of long groups, pairs ("\\left" ... "\\right") and optional
// arguments are looked up in one index of the segment's text
// (LatexBraceIndex): a construct nested in constructs is read at every
// level of its nesting, and reading a level costs what its own tokens cost,
// not its content again.
// Every reading operation takes the attribute in force and the template that
// receives what it builds, and gives false after recording an error.
//
// A segment between "$$" is not read here: it is handed back for the
// plain-TeX dialect reader (the out-flag of ReadLatex).
//
// One conversion at a time: a read sets the process-wide conversion context.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "convert/model/mlelement.h"
#include "platform/workmeter.h"
#include "convert/model/mloptions.h"
#include "convert/model/mltables.h"
#include "convert/readers/mlreadframe.h"

// Token kinds: the construct a token stands for; the dispatcher chooses a
// reader by it.
enum LatexTokenKind : int {
  kLatexGroup = 1,
  kLatexFraction = 2,
  kLatexFrameBox = 3,
  kLatexSqrt = 4,
  kLatexCubeRoot = 5,
  kLatexFourthRoot = 6,
  kLatexUnderOver = 7,
  kLatexUnderOverArrow = 8,
  kLatexAccent = 9,
  kLatexSubscript = 10,
  kLatexSuperscript = 11,
  kLatexOalign = 12,
  kLatexStackrel = 13,
  kLatexFunction = 14,
  kLatexMod = 15,
  kLatexNegativeThinSpace = 16,
  kLatexSpace = 17,
  kLatexHspace = 18,
  kLatexFencePair = 19,
  kLatexArray = 20,
  kLatexVerbatim = 21,
  kLatexBuildrel = 22,
  kLatexSymbol = 23,     // a symbol command, or a command no table lists
  kLatexCharacter = 24,
  kLatexMbox = 26,
  kLatexInlineMath = 27,
  kLatexFontStyle = 28,
  kLatexColorCommand = 29,
  kLatexPhantom = 30,
  kLatexMathClass = 31,
  kLatexCrcr = 32,
  kLatexKern = 33,
  kLatexComment = 34,
  kLatexOoalign = 35,
  kLatexHbox = 36,
  kLatexHboxTo = 37,
  kLatexRlap = 38,
  kLatexRaise = 39,
  kLatexLower = 40,
  kLatexRaisebox = 41,
  kLatexMakebox = 42,
  kLatexSmash = 43,
  kLatexRule = 44,
  kLatexFboxsep = 45,
  kLatexLabel = 46,
  kLatexDisplaystyle = 47,
  kLatexAligned = 48,    // gathered, aligned
  kLatexAlign = 49,
  kLatexMatrix = 50,     // the matrix environments and cases
  kLatexLongArrow = 51,
  kLatexOverUnderSet = 52,
  kLatexText = 53,
  kLatexOver = 54,       // "\over", "\atop"
  kLatexLines = 55,      // "\cr"-separated lines, made by Tokenize
  kLatexOperatorName = 56,  // "\operatorname", and "\mathop{\rm name}\nolimits" without scripts
  kLatexEquation = 57,      // "\begin{equation}" and its starred form inside a formula: its content
  kLatexDefineColor = 58,   // "\definecolor{name}{model}{value}"
  kLatexBinom = 59,         // "\binom", "\dbinom", "\tbinom", "\genfrac"
  kLatexSubstack = 60,      // "\substack", "\begin{subarray}": lines set small under an operator
  kLatexBigDelimiter = 61,  // "\big(", "\Bigm|", "\middle|": a delimiter of a stated size
  kLatexNoEffect = 62,      // "\nobreak", "\notag", a lone "\limits": nothing the equation shows
  kLatexRootOf = 63,        // "\root n \of x"
  kLatexLimitWord = 64,     // "\varliminf", "\injlim": "lim" with a mark or a word
  kLatexCharCode = 65,      // "\symbol{N}": a character by its code point the symbol table has no row for
  kLatexCommutativeDiagram = 66,  // "\begin{CD}": objects and the arrows between them, with their labels
  kLatexIgnored = 67,       // "\eqno", "\uproot{2}", "\mathchar"3D": named in a warning, what follows read
  kLatexTag = 68,           // "\tag{1}", "\tag*", "\thetag", "\eqref": the number or label as text
  kLatexMathChoice = 69,    // "\mathchoice": the one of its four the style in force shows
  kLatexSkew = 70,          // "\skew{3}{\hat}{x}": the accent over its argument
  kLatexSideset = 71,       // "\sideset{_a^b}{_c^d}\sum": scripts before and after an operator
  kLatexHdotsfor = 72,      // "\hdotsfor{3}": dots across a matrix's row
  kLatexPlainMatrix = 73,   // plain TeX's "\matrix{a&b\cr c&d}" and its kin
  kLatexMuSpace = 74,       // "\mspace{3mu}"
  kLatexCancel = 75,        // "\cancel", "\bcancel", "\xcancel": content struck through
  kLatexColorBox = 76,      // "\colorbox", "\fcolorbox": content on a coloured ground
  kLatexLineBreak = 77,     // "\\\\" outside an environment's rows: the expression's lines
};

// The math kind of a segment, by its delimiters.
enum LatexMathKind : int {
  kLatexPlainTex = 0,  // "$$": handed over
  kLatexDisplayMath = 1,
  kLatexInlineMathKind = 2,
  kLatexWikiMath = 3,  // "<math>"
};

// A text of a token: a piece of the text the token was cut from, not
// copied, or a text of its own. A piece lives as long as the text it was
// cut from, which the reader holds while it reads the token: an argument
// nested in arguments (a fraction in the denominator of a fraction ...) is
// then one text read at every level, where a copy at each level made the
// reading cost the depth times the content. Reads as a std::string does;
// where a std::string is asked for, a copy is made for that use (kept by
// nothing, so that a text nested deep is not held again at every level).
class LatexText {
 public:
  LatexText() = default;
  LatexText(std::string text) : own_(std::move(text)), owned_(true) { qv::CountWork(own_.size()); }
  LatexText(const char* text) : LatexText(std::string(text)) {}
  // A piece of a text that outlives this one.
  static LatexText Piece(std::string_view piece) {
    LatexText t;
    t.piece_ = piece;
    t.owned_ = false;
    return t;
  }

  std::string_view view() const { return owned_ ? std::string_view(own_) : piece_; }
  operator std::string_view() const { return view(); }
  // A copy of the text.
  std::string str() const {
    qv::CountWork(size());
    return std::string(view());
  }
  operator std::string() const { return str(); }

  size_t size() const { return view().size(); }
  size_t length() const { return view().size(); }
  bool empty() const { return view().empty(); }
  const char* data() const { return view().data(); }
  char operator[](size_t i) const { return view()[i]; }
  char front() const { return view().front(); }
  char back() const { return view().back(); }
  std::string_view::const_iterator begin() const { return view().begin(); }
  std::string_view::const_iterator end() const { return view().end(); }
  size_t find(std::string_view s, size_t from = 0) const { return view().find(s, from); }
  size_t find(char c, size_t from = 0) const { return view().find(c, from); }
  size_t rfind(std::string_view s, size_t from = std::string_view::npos) const { return view().rfind(s, from); }
  size_t rfind(char c, size_t from = std::string_view::npos) const { return view().rfind(c, from); }
  size_t find_first_of(std::string_view s, size_t from = 0) const { return view().find_first_of(s, from); }
  size_t find_first_not_of(std::string_view s, size_t from = 0) const { return view().find_first_not_of(s, from); }
  size_t find_first_not_of(char c, size_t from = 0) const { return view().find_first_not_of(c, from); }
  size_t find_last_not_of(std::string_view s, size_t from = std::string_view::npos) const {
    return view().find_last_not_of(s, from);
  }
  int compare(std::string_view s) const { return view().compare(s); }
  int compare(size_t pos, size_t n, std::string_view s) const { return view().compare(pos, n, s); }
  // A copy of part of the text, as std::string::substr makes it.
  std::string substr(size_t pos = 0, size_t n = std::string_view::npos) const {
    return std::string(view().substr(pos, n));
  }
  // Drops the first `n` characters (a piece stays a piece).
  void remove_prefix(size_t n) {
    if (owned_) own_.erase(0, n);
    else piece_.remove_prefix(n);
  }
  void clear() {
    own_.clear();
    piece_ = {};
    owned_ = true;
  }

  friend bool operator==(const LatexText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const LatexText& a, const char* b) { return a.view() == b; }
  friend bool operator==(const LatexText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const LatexText& a, const LatexText& b) { return a.view() == b.view(); }
  friend std::string operator+(const LatexText& a, std::string_view b) {
    std::string s(a.view());
    s += b;
    return s;
  }
  friend std::string operator+(std::string a, const LatexText& b) {
    a += b.view();
    return a;
  }
  friend std::string operator+(const LatexText& a, const LatexText& b) { return a + b.view(); }
  friend std::string operator+(const LatexText& a, const char* b) { return a + std::string_view(b); }
  friend std::string operator+(const char* a, const LatexText& b) { return std::string(a) + b; }

 private:
  std::string own_;
  std::string_view piece_;
  bool owned_ = true;
};

struct LatexToken {
  LatexToken() = default;
  LatexToken(const LatexToken&) = default;
  LatexToken(LatexToken&&) = default;
  LatexToken& operator=(const LatexToken&) = default;
  LatexToken& operator=(LatexToken&&) = default;
  // Nearly every command token takes its arguments' room and lets it go
  // with the token: the room goes back to the thread for the next token.
  [[gnu::always_inline]] inline ~LatexToken() {
    if (arguments.capacity() != 0) KeepArgumentRoom(arguments);
  }
  // Gives the thread a list's room (emptied) for TakeArgumentRoom.
  static void KeepArgumentRoom(std::vector<LatexText>& room) noexcept;
  // `room` (without room of its own) takes a list's room the thread kept.
  static void TakeArgumentRoom(std::vector<LatexText>& room) noexcept;

  int kind = 0;
  LatexText text;       // command name, opening word, group content, character ...
  std::string closing;  // closing word of a pair; else ""
  std::vector<LatexText> options;    // square-bracket arguments; sizes; fence delimiters
  bool empty_option = false;         // a square-bracket argument with nothing in it stood there
  std::vector<LatexText> arguments;  // raw argument texts, trimmed, braces kept
  int symbol_row = -1;  // a symbol command's row of the character table, -1 for any other token
};

// An emptied token list of the thread's, given back emptied when it goes: the
// expressions of a conversion, and the conversions after it, cut their texts
// into the room of the lists before them instead of taking new memory for
// each text. A list grown long is let go instead of kept.
class LatexTokenList {
 public:
  LatexTokenList();
  ~LatexTokenList();
  LatexTokenList(const LatexTokenList&) = delete;
  LatexTokenList& operator=(const LatexTokenList&) = delete;
  std::vector<LatexToken>& operator*() const { return *list_; }
  std::vector<LatexToken>* get() const { return list_; }

 private:
  std::vector<LatexToken>* list_;
};

// The token after an integral, a big operator or their scripts, with the
// scripts that follow it: the operand the operator takes ("\sum_i x_i^2"
// sums "x_i^2").
struct LatexOperand {
  const LatexToken* base = nullptr;
  const LatexToken* sub = nullptr;
  const LatexToken* sup = nullptr;
  size_t count = 0;  // tokens it spans
};

// Results of a table look-up by text, kept per thread for the platform and
// version they were looked up in: a text's rows are walked once, not at
// every command of every conversion. At most kKept texts are kept (a
// reader's texts come from the user), then the memo starts over.
template <class Value>
class LatexLookupMemo {
 public:
  template <class Look>
  Value Get(const std::string& key, int platform, int version, Look look) {
    if (platform != platform_ || version != version_) {
      kept_.clear();
      platform_ = platform;
      version_ = version;
    }
    auto it = kept_.find(key);
    if (it != kept_.end()) return it->second;
    if (kept_.size() >= kKept) kept_.clear();
    const Value value = look();
    kept_.emplace(key, value);
    return value;
  }

 private:
  static constexpr size_t kKept = 512;
  int platform_ = -1, version_ = -1;
  std::unordered_map<std::string, Value> kept_;
};

// The integral or big operator a command name stands for, if any.
struct LatexOperatorOf {
  bool integral = false;
  bool big_operator = false;  // only when not an integral
  CMlIntegralEntry integral_entry{};
  CMlBigOperatorEntry operator_entry{};
};

class LatexCutter;

// Where each opening word of a pair construct finds its closing word in one
// text, worked out once per pair for the whole text, so that finding the
// ends of many constructs (or failing to) stays linear in the text's length.
class LatexEncloseIndex {
 public:
  explicit LatexEncloseIndex(std::string_view text) : text_(text) {}
  // The place of the closing word that ends a construct whose content
  // starts at `from`: the first closing word at which the openings and
  // closings after `from` balance; npos when there is none.
  size_t Match(const std::string& open, const std::string& close, size_t from);
  std::string_view Text() const { return text_; }

 private:
  struct Pair {
    std::string open, close;
    std::vector<unsigned> next_lower;  // for each start, one past the match, or 0
  };
  std::string_view text_;
  std::vector<Pair> pairs_;
  size_t walked_ = 0;  // places passed by walks instead of the index
};

// Where the long braced groups of one text end, found in one pass over it
// when first asked. A group nested in groups is cut again at every level
// of its nesting, each time from a piece of the same text: walking its
// content to its end at every level made a deep nest around a long content
// cost the depth times the content. While an index lives it is the
// thread's active one (one read at a time on a thread), and finding the end
// of a long group in a piece of its text looks it up.
class LatexBraceIndex {
 public:
  explicit LatexBraceIndex(std::string_view text);
  ~LatexBraceIndex();
  LatexBraceIndex(const LatexBraceIndex&) = delete;
  LatexBraceIndex& operator=(const LatexBraceIndex&) = delete;
  // The place in `piece` where the group whose content starts at `from`
  // (its opening brace just before) ends, as walking the piece finds it:
  // its closing brace, or the end of the piece when the group runs past it
  // or is left open. False when the index cannot tell: `piece` is no piece
  // of its text, the text does not count that brace as one, or the group
  // is short (walking it costs little).
  bool GroupEnd(std::string_view piece, size_t from, size_t* end);
  // The place in `piece` of the closing word that ends a construct whose
  // content starts at `from` ("\\left" ... "\\right", "\\begin{matrix}" ...
  // "\\end{matrix}"), as walking the piece finds it; npos in *end when
  // the piece has none. False when the index cannot tell: `piece` is no
  // piece of its text, the words are not command words (a backslash and no
  // other), or what is left of the piece is short (walking it costs
  // little). Each pair of words is found in one pass over the text, when
  // first asked: a fence nested in fences is cut again at every level.
  bool PairEnd(std::string_view piece, const std::string& open, const std::string& close, size_t from, size_t* end);
  // The place in `piece` where the square-bracket group whose content
  // starts at `from` ends (an optional argument: "\\sqrt[...]"), as
  // walking the piece finds it: its closing bracket, or the end of the
  // piece. False when the index cannot tell (`piece` is no piece of its
  // text, or what is left of it is short). Walking a long group keeps the
  // ends of the groups nested in it, so that a root in the index of a root
  // ... is walked once, not at every level.
  bool SquareGroupEnd(std::string_view piece, size_t from, size_t* end);
  // Whether `piece` is a piece of the index's text (a span of its bytes).
  bool Covers(std::string_view piece) const;
  static LatexBraceIndex* Active();

 private:
  void Build();
  struct Pairs;
  Pairs* BuildPairs(const std::string& open, const std::string& close);
  std::string_view text_;
  bool built_ = false;
  bool usable_ = true;
  // The long groups by the place of their opening brace, with the place of
  // their closing brace (the text's length when left open).
  std::vector<std::pair<uint32_t, uint32_t>> long_;
  // The opening and closing words of each pair asked for, in the order
  // they stand, each with the closing word (an index into the same list)
  // that ends a construct whose content starts just before it.
  struct Pairs {
    std::string open, close;
    std::vector<uint32_t> at;   // where each word stands
    std::vector<uint32_t> end;  // for each word, the closing word's index, or kNone
  };
  std::vector<Pairs> pairs_;
  // The square-bracket groups a walk found closed, by the place of their
  // opening bracket, with the place of their closing bracket.
  std::unordered_map<uint32_t, uint32_t> square_ends_;
  LatexBraceIndex* saved_;
};

class CMlLatex {
 public:
  explicit CMlLatex(const CMlImportOptions& options);
  virtual ~CMlLatex() = default;
  CMlLatex(const CMlLatex&) = delete;
  CMlLatex& operator=(const CMlLatex&) = delete;

  // Reads the segment whose 1-based index the options give into a new tree.
  // A "$$" segment sets *plain_tex and gives "$$" + segment + "$$" in
  // *plain_tex_text, reading nothing. A text without delimiters is read as
  // one inline formula when the index is 1.
  bool ReadLatex(const std::string& text, bool* plain_tex, std::string* plain_tex_text);
  // Header, settings and content of the tree of the last successful read.
  bool OutputQvf(std::string* qvf);
  // The "%Translator ", "%Quillvane " and "%TeX " comment values of the
  // segment the options name, as the system's own LaTeX writer puts them.
  bool ReadDocumentComments(const std::string& text, std::string* translator, std::string* own_data, std::string* tex,
                            bool* plain_tex, std::string* plain_tex_text);
  // The number of math segments; with `retry`, a text without any counts 1
  // when it reads as a bare formula. Always true.
  bool CountMath(const std::string& text, int* count, bool retry);
  // Segment n (1-based) of the text and its math kind. `lead`: how many
  // bytes the caller put before the user's text, left out of the offsets
  // an error names.
  bool FindMath(const std::string& text, std::string* segment, int* math_kind, int n, bool strip_comments,
                bool count_only, size_t lead = 0);

  // The lexer, open for tests.
  // The tokens' texts are pieces of `text` (see LatexText), except those of
  // Tokenize, which holds its own.
  bool GetNextElement(std::string_view text, size_t& pos, LatexToken& token);
  std::vector<LatexToken> Tokenize(const std::string& text);
  static std::string TrimBlanks(const std::string& text);
  static std::string GetBracketGroup(int bracket_kind, std::string_view text, size_t& pos);
  // The same as a piece of the text, and a piece without the blanks and
  // control characters at either end: for a text read further down, which
  // is not copied at every level it nests.
  static std::string_view BracketGroupPiece(int bracket_kind, std::string_view text, size_t& pos);
  static std::string_view TrimmedPiece(std::string_view text);
  // How many groups, at most `most`, nest at the head of the text each as
  // all of the text around it ("{ {x} }" two, "{x}{y}" none), with the
  // trimmed content of the innermost in [*begin, *end): what cutting the
  // text group by group would come to. One pass over the text.
  static int LoneGroupNest(std::string_view text, int most, size_t* begin, size_t* end);

  const CMlTopEquation* Root() const { return frame_.Root(); }
  const CMlReadFrame& Frame() const { return frame_; }
  int MathKind() const { return math_kind_; }

 private:
  friend class LatexCutter;

  // Lexer (latexlexer.cpp).
  bool GetCommand(std::string_view text, size_t& pos, LatexToken& token);
  bool ReadArgumentsOf(std::string_view text, size_t& pos, LatexToken& token, int optional_count, int count);
  // The content of a construct, a piece of `text`.
  bool GetInsideEnclose(std::string_view text, const std::string& open, const std::string& close,
                        std::string_view* inside, size_t& pos, LatexEncloseIndex* index = nullptr);
  bool GetFenceCharacter(std::string_view text, size_t& pos, std::string* delimiter);
  bool GetSizeParameter(std::string_view text, size_t& pos, std::string* number, std::string* unit);
  static void GetOptionalArgument(std::string_view text, size_t& pos, std::string* out);
  // Cuts the text; false only when the nesting bound was passed (the error
  // is recorded). Unreadable characters are skipped with a warning unless
  // `quiet`.
  bool TokenizeText(std::string_view text, std::vector<LatexToken>* tokens, bool quiet);
  size_t SkipUnreadable(std::string_view text, size_t pos) const;
  // Whether the characters of a text fit the elements the read may still
  // make (recording the error when not); a long text is cut without keeping
  // its tokens to count them.
  bool CharactersFit(std::string_view text);
  // Whether the groups and fence pairs of a text nest more than `most`
  // levels deep (as the cutting finds them), found in one pass.
  static bool NestsDeeperThan(std::string_view text, int most);

  // Expression reader and dispatcher (latexexpression.cpp).
  bool ReadExpression(std::string_view text, const CMlAttribute& attribute, CMlTemplate* parent, int level,
                      bool clear_nudges, bool single_line);
  // Reads the style switches at the head of the text; the place where the
  // rest starts, or 0 when there are none.
  size_t ReadStyleSwitches(std::string_view text, size_t pos, CMlAttribute* attribute, int* math_kind);
  // Applies the style switch or size command that is all of `word`
  // ("\cal", "\scriptstyle", "\large") to the attribute; false when the
  // word is none.
  bool ApplyStyleSwitch(std::string_view word, CMlAttribute* attribute, int* math_kind);
  bool ReadCommand(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level,
                   bool& single_line, bool& operator_flag, int token_count, int* pending_nudge,
                   const LatexOperand* next, bool* consumed_next);
  bool ReadScript(const LatexToken& base, const LatexToken* sub, const LatexToken* sup, const CMlAttribute& attribute,
                  CMlTemplate* parent, int level, bool operator_flag, const LatexOperand* next, bool* consumed_next);
  // Reads an operand into an operator's box.
  bool ReadOperand(const LatexOperand& operand, const CMlAttribute& attribute, CMlTemplate* box, int level);
  bool ReadAccentUpper(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  bool ReadLeftBackPrime(const LatexToken& base, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  bool ReadAlign(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  // Reads `text` into `box` with the slot conventions (clear-nudges on,
  // single-line off).
  bool ReadSlot(std::string_view text, const CMlAttribute& attribute, CMlTemplate* box, int level);
  // The style TeX sets a part in, for the time the part is read: a
  // fraction's parts, scripts, limits and the cells of a matrix are set
  // smaller than display style, where an operator's scripts stand beside
  // it; "\dfrac"'s parts and aligned rows in display style wherever they
  // stand, where its scripts are limits.
  enum class PartStyle { kSmaller, kDisplay };
  class PartStyleScope {
   public:
    PartStyleScope(CMlLatex& reader, PartStyle style) : kind_(reader.math_kind_), saved_(kind_) {
      if (style == PartStyle::kSmaller) kind_ = kLatexInlineMathKind;
      else if (kind_ == kLatexInlineMathKind) kind_ = kLatexDisplayMath;
    }
    ~PartStyleScope() { kind_ = saved_; }
    PartStyleScope(const PartStyleScope&) = delete;
    PartStyleScope& operator=(const PartStyleScope&) = delete;

   private:
    int& kind_;
    int saved_;
  };
  // ReadSlot in the style given.
  bool ReadSlotIn(PartStyle style, std::string_view text, const CMlAttribute& attribute, CMlTemplate* box, int level);
  // Whether an operator set alone as `base` takes its scripts as limits in
  // display style: the large operators but the integrals, and the names
  // TeX sets so ("\lim", "\max", "\operatorname*").
  bool TakesLimitsInDisplay(const LatexToken& base) const;
  // Where `tokens` hold at `at` the overlap of a stroke and one sign that
  // MediaWiki's TeX is given ("\\diagup\\!\\!\\!\\!{+}", "{-}\\!\\!\\!{=}"):
  // the index of the sign's group; 0 where they hold anything else.
  static size_t OverlapSign(const std::vector<LatexToken>& tokens, size_t at);

  // Fractions, roots, boxes, spacing (latexboxes.cpp).
  bool ReadFraction(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  bool ReadOver(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  // "\binom" and "\genfrac": two rows stacked, with or without a bar, in
  // fences or not.
  bool ReadBinom(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  // Top over bottom with a fraction's bar or without, between the fence
  // delimiters `left_id` and `right_id` (-1: none on that side).
  bool ReadStacked(std::string_view top, std::string_view bottom, bool bar, int left_id, int right_id,
                   const CMlAttribute& attribute, CMlTemplate* parent, int level);
  bool ReadRootOf(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  bool ReadFBox(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  bool ReadRoot(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  bool ReadPhantom(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  bool ReadLap(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  bool ReadMSpace(const LatexToken& token, CMlTemplate* parent);
  // A width the program has a fixed space of is that space; any other
  // length is a nudge of the next element, as "\kern" gives.
  bool ReadHSpace(const LatexToken& token, CMlTemplate* parent, int* pending_nudge);
  bool NudgeGate() const;
  void ReadNegativeThinSpace(const LatexToken& token, int* pending_nudge);
  void ReadKern(const LatexToken& token, int* pending_nudge);
  bool ReadRaise(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  // "\\mspace{3mu}": a nudge of the next element, as "\\mkern" gives.
  void ReadMuSpace(const LatexToken& token, int* pending_nudge);
  // Whether a length's unit reads; the warning that names the length
  // (`written`: the command and its length as written) when it does not.
  static bool LengthReads(const std::string& unit, const std::string& written);
  // Content struck through ("\\cancel" and its twins).
  bool ReadCancel(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  // "\\colorbox" and "\\fcolorbox": the content (framed for the latter);
  // the ground's colour, which the equation cannot hold, named in a warning.
  bool ReadColorBox(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  // Whether a "\\rule" or "\\vrule" token is wider than nothing.
  static bool RuleHasWidth(const LatexToken& token);
  // An equation number or a reference to one, as the text it shows.
  bool ReadTag(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);

  // Fences, under/over, arrows, stacking (latexfences.cpp).
  bool ReadLeftRight(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  // A delimiter of a stated size ("\Big(") standing alone: the delimiter.
  bool ReadBigDelimiter(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  // "\not" before a relation: its negated sign, or the relation struck
  // through where no sign is its negation.
  bool ReadNegated(const LatexToken& relation, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  // Whether a fence's sides and body are the writer's double brackets; the
  // fence's ids and the body inside them.
  bool DoubleBrackets(const std::string& left, const std::string& right, std::string_view body, int* left_id,
                      int* right_id, LatexText* inner);
  bool ReadUnderOver(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  bool ReadLongArrow(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  bool ReadStackrel(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  // "\\underset" and "\\overset"; around a large operator ("\\underset{i=1}
  // {\\overset{n}{\\sum}}", as the MediaWiki form writes limits) they are
  // the operator's limits, and `next` is its operand.
  bool ReadUnderOverSet(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level,
                        const LatexOperand* next, bool* consumed_next);
  // "\\sideset{pre}{post}" before an operator: the operator with the
  // scripts before and after it.
  bool ReadSideset(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level,
                   const LatexOperand* next, bool* consumed_next);

  // Characters, symbols, function names (latexsymbols.cpp).
  bool CreateCharacter(const std::string& text, const CMlAttribute& attribute, CMlTemplate* parent);
  // Characters of mathematics: CreateCharacter, but a run of "'" is TeX's
  // prime, the editor's prime symbols.
  bool ReadMathCharacters(const std::string& text, const CMlAttribute& attribute, CMlTemplate* parent);
  CMlAttribute MakeCharacterAttribute(const std::string& text, const CMlAttribute& attribute);
  bool CreateSymbol(int symbol_id, const CMlAttribute& attribute, CMlTemplate* parent);
  // FindIntegralByLatex, then FindBigOperatorByLatex, in the read's
  // platform and version.
  LatexOperatorOf FindOperator(const std::string& name) const;
  // The same for a token's text; a symbol command's by its row.
  LatexOperatorOf FindOperator(const LatexToken& token) const;
  // The character-table symbol of a symbol command token; -1 for none.
  static int SymbolOf(const LatexToken& token);
  // The character-table symbol of a large-operator command ("\int",
  // "\sum"): the sign alone, without the template the command opens;
  // -1 when the command is no large operator or the table lacks its sign.
  int OperatorSignOf(const std::string& command) const;
  // LookupExtraCharByLatex and LookupLatexSpaceCommand in the read's
  // platform and version (or the one given).
  int ExtraCharOf(const std::string& spelling) const;
  int SpaceOf(const std::string& command, int platform, int version) const;
  bool ReadSymbol(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level,
                  const LatexOperand* next, bool* consumed_next);
  // The row of the character table of the sign that negates a relation
  // token ("=" gives the not-equal sign), -1 when no sign does; and a name
  // for a token of that row.
  static int NegatedRow(const LatexToken& relation);
  static std::string_view NegatedRowName(int row);
  bool ReadTrigon(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent);
  bool ReadMod(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  bool ReadOperatorName(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  // A word of a function name: the name the equation knows ("max"), or a
  // name of its own in the Function style.
  bool ReadFunctionWord(const std::string& word, const CMlAttribute& function, CMlTemplate* parent);
  // The words of an operator name and the spaces between them ("arg\,max"):
  // false when it holds anything else or no word.
  struct NamePiece {
    std::string text;
    bool space;
  };
  static bool NameWords(std::string_view name, std::vector<NamePiece>* pieces);
  bool ReadLimitWord(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  // A "\symbol{N}" token as it is cut: the symbol command of the table's
  // row where the symbol table has the character (so that it reads as that
  // command does: an operator with its limits, a relation "\not" negates),
  // the character where the code page has it; else it stays a character
  // code token, which ReadCharCode reads.
  void ResolveCharCode(LatexToken* token) const;
  bool ReadCharCode(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent);

  // Arrays and matrices (latexarrays.cpp).
  bool ReadArray(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level,
                 bool single_line);
  // `alone_in_slot`: the environment is all its slot holds.
  bool ReadAligned(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level,
                   bool single_line, bool alone_in_slot);
  bool ReadMatrix(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  bool ReadArrayCR(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level,
                   bool single_line);
  bool ReadSubstack(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  // Plain TeX's "\\matrix{...}", "\\pmatrix", "\\bordermatrix", "\\cases",
  // "\\displaylines" and "\\halign": rows ended by "\\cr", cells cut at "&".
  bool ReadPlainMatrix(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level,
                       bool single_line);
  // An expression that line breaks cut (its `tokens` hold kLatexLineBreak
  // tokens, pieces of `text`): its lines, as lines where they are a whole
  // equation, else as a column (a matrix where "&" cuts them into cells).
  bool ReadLines(std::string_view text, const std::vector<LatexToken>& tokens, const CMlAttribute& attribute,
                 CMlTemplate* parent, int level, bool single_line);
  // A commutative diagram of amscd: a matrix whose rows of objects hold the
  // horizontal arrows between them (an arrow with its labels over and under
  // it, as "\xrightarrow" reads) and whose rows between hold the vertical
  // arrows with their labels beside them.
  bool ReadCommutativeDiagram(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent,
                              int level);
  // The rows of an array or of a "\cr" list: one column of rows without
  // rules reads as lines (when `single_line`), anything else as a matrix.
  // `spec` gives each column's alignment and rule (null: centred, none).
  struct ArrayLayout {
    int vpos;
    int align;       // of the lines, and of the matrix
    int cell_align;  // of every cell before `spec` is applied
    const std::string* spec;
    const char* place;  // where a matrix too large is reported
    // The cells are set smaller than display style (an array's, not the
    // lines of an equation).
    bool cells_smaller = false;
  };
  // The rows are pieces of the body, read in place: a matrix nested in a
  // cell holds no copy of its body at every level.
  bool ReadArrayRows(const std::vector<std::string_view>& rows, const ArrayLayout& layout,
                     const CMlAttribute& attribute, CMlTemplate* parent, int level, bool single_line);

  // Fonts, colours, text (latexfonts.cpp).
  bool ReadFontStyle(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  bool ReadColor(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent, int level);
  // The colour a "\color" or "\textcolor" token names (its model option and
  // its colour argument): false, after a warning, when the model or the
  // name is one the reader does not know.
  bool ColorOf(const LatexToken& token, int* rgb);
  // The colours "\definecolor" gives names to anywhere in the text (the
  // preamble of a document, or the formula).
  void DefineColors(const std::string& text);
  void DefineColor(const LatexToken& token);
  bool ReadMBox(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent);
  bool ReadTextMode(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent);
  // The argument of a text command read as text: characters in the Text
  // style with `style_bits`, blanks kept (a run of them as one), "$...$"
  // read as mathematics with the attribute in force, commands read as
  // they stand.
  bool ReadTextArgument(const std::string& argument, const CMlAttribute& attribute, int style_bits,
                        CMlTemplate* parent, int level);
  CMlAttribute TextAttribute(const CMlAttribute& attribute, int style_bits) const;
  bool ReadVerbatim(const LatexToken& token, const CMlAttribute& attribute, CMlTemplate* parent);

  // The warnings that say what became of a command the equation has no
  // place for: "The Command was left out" (nothing of it stands in the
  // equation; what it held may), "The Command was kept as its letters"
  // (the equation shows it as written), each with `detail`.
  static void Ignored(const std::string& detail);
  static void KeptAsLetters(const std::string& detail);
  // An environment opened by `open` (a "\\begin{...}" word) that lacks its
  // own end, closed by the end of another name that TeX's nesting pairs
  // with it ("\\begin{matrix} a \\end{pmatrix}"): true with its content,
  // `pos` after that end, and a warning naming both.
  bool EndedByAnother(std::string_view text, std::string_view open, std::string_view* inside, size_t& pos);

  CMlReadFrame frame_;
  int math_kind_ = kLatexInlineMathKind;
  CMlReadDepth depth_;        // expressions being read
  CMlReadDepth lexer_depth_;  // tokens being cut inside tokens
  bool too_deep_ = false;     // the lexer passed the nesting bound
  bool slot_alone_ = false;   // the expression being read is all its slot holds
  bool scripts_from_characters_ = true;  // superscript characters cut as scripts (not in text)
  LatexEncloseIndex* enclose_index_ = nullptr;  // of the text being cut
  std::unordered_map<std::string, int> defined_colors_;  // by "\definecolor": name, 0xRRGGBB
};

// The nudge (50 a point, 220 an em) of one unit of a TeX length; 1 for a
// text that is no unit.
double GetLatexUnitFactor(const std::string& unit);
// Whether a text is the name of a TeX unit in small letters ("pt", "sp", "mu" ...).
bool IsLatexUnit(const std::string& unit);

// A nudge kept within the bound of a spacing a file may give (10,000 points
// either way, 50 to the point): a larger one is read as that bound.
int BoundedLatexNudge(long long nudge);

// Ids of the fence delimiters ("(" 3, "\{" 7, "|" 22, "\|" 24 ...); -1 for
// any other text.
int GetLatexFenceType(const std::string& delimiter);

