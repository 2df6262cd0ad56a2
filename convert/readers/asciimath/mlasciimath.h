// The AsciiMath reader: the math texts of an AsciiMath text into the
// converters' element tree, which then writes QVF text.
//
// AsciiMath has no grammar beyond grouping. A text is cut into tokens (a
// bracket group, a symbol of the character table, a command with its
// arguments cut out as raw texts, quoted text, a font command with its
// argument, a character); every subscript and superscript joins the token
// before it, a fraction takes the operand before it as its numerator (a
// slash right after a fraction is the sign "/"), and each construct's reader
// reads its argument texts again as expressions. Every
// reading operation takes the attribute in force and the template that
// receives what it builds, and gives false after recording an error.
//
// One conversion at a time: a read sets the process-wide conversion context.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/model/mlasciimathwords.h"
#include "convert/model/mlelement.h"
#include "convert/model/mloptions.h"
#include "convert/readers/mlreadframe.h"

// A token's texts are views into the text it was cut from (and so into the
// text the read started with, which outlives every token of the read), or
// into a text of the token's own (`kept`) where the token was read from a
// replacement; the nested texts of a deep text are therefore never copied.
struct AsciiMathToken {
  int kind = kAmNothing;
  std::string_view text;    // command name, symbol spelling, text, or inner text of a group
  std::string_view source;  // what the token was read from, leading blanks included
  // The piece of the text being cut that the token took, leading blanks
  // included: unlike `source`, always a view into that text (a replacement's
  // own spelling, not what it stands for), so that the spans of neighbours
  // join into one view. A fraction's span holds its numerator's too.
  std::string_view span;
  // An array: how its cells are read (kAmRowsInBracket: each as a bracket's
  // body, rows in it a matrix; kAmNoRows: as they stand).
  int cell_rows = kAmNoRows;
  std::vector<std::string> delimiters;       // group: opening and closing; array: rows and columns
  std::vector<std::string_view> arguments;   // argument sources, a group's inner text, or array cells
  CMlAttribute attribute;                    // the style of a text token
  // Texts made while cutting (a replacement and what follows it, an operand
  // joined from two) that the views above may point into.
  std::vector<std::shared_ptr<const std::string>> kept;
};

// A token after a symbol or a script construct, offered as the operand of an
// integral or a big operator, with the scripts that follow it.
struct AsciiMathOperand {
  const AsciiMathToken* base = nullptr;
  const AsciiMathToken* sub = nullptr;
  const AsciiMathToken* sup = nullptr;
  size_t count = 0;  // tokens it spans
};

class AsciiMathGroupIndex;
class CMlFence;

class CMlAsciiMath {
 public:
  explicit CMlAsciiMath(const CMlImportOptions& options);
  virtual ~CMlAsciiMath();
  CMlAsciiMath(const CMlAsciiMath&) = delete;
  CMlAsciiMath& operator=(const CMlAsciiMath&) = delete;

  // Reads the text into a new tree, starting from the default settings.
  bool ReadAsciiMath(const std::string& text);
  // Header, settings and content of the tree of the last successful read.
  bool OutputQvf(std::string* qvf);

  // The tokenizer, open for tests. GetNextElement reads one token at the
  // position (blanks before it are skipped) and moves the position past it;
  // the token's attribute must be set by the caller.
  bool GetNextElement(std::string_view text, size_t& pos, AsciiMathToken& token, bool argument_mode);
  // `rows` (AsciiMathRowsContext) says where the text is a bracket's body:
  // such a text may be the rows of a matrix.
  std::vector<AsciiMathToken> Tokenize(std::string_view text, const CMlAttribute& attribute, bool argument_mode,
                                       int rows);
  // True when the whole text is the rows of a matrix, the body of a bracket
  // that stands where `context` (AsciiMathRowsContext) says.
  static bool ReadArrayText(std::string_view text, int context, AsciiMathToken& token);
  // The trimmed text inside a bracket pair at the position (after blanks):
  // 1 parentheses, 2 braces, any other value square brackets; "" when no
  // such bracket stands there or the group it opens closes with another
  // delimiter. Brackets of every kind inside count as the reader's groups
  // do; a group the text ends first is the rest of the text.
  static std::string_view GetBracketGroup(std::string_view text, int bracket_kind, size_t& pos);

  const CMlTopEquation* Root() const { return frame_.Root(); }
  const CMlReadFrame& Frame() const { return frame_; }
  // The most tokens one expression held at once during the read.
  size_t MostTokensHeld() const { return most_tokens_held_; }

  // Expression texts longer than this (16 KiB unless set) that cut into more
  // than `few_tokens` tokens (64 unless set) are cut as they are read; the
  // others are cut whole first. Either way they read alike. A group scan of
  // a quarter of that length or more makes the index of group ends of the
  // whole text (0: every scan uses it), which answers alike too.
  static size_t CutAsReadLength();
  static void SetCutAsReadLength(size_t length, size_t few_tokens = 64);
  static size_t FewTokens();

 private:
  bool ReadTop(const std::string& text, const CMlAttribute& attribute, CMlTemplate* root);

  // Tokenizer (asciimathtokens.cpp).
  // GetNextElement without the token's span.
  bool CutToken(std::string_view text, size_t& pos, AsciiMathToken& token, bool argument_mode);
  bool ReadToken(std::string_view text, size_t& pos, AsciiMathToken& token, bool argument_mode);
  // A word of standard AsciiMath that starts at `p` (the token at `start`).
  bool ReadStandardWord(std::string_view text, size_t start, size_t p, const AsciiMathStandardWord& word, size_t length,
                        size_t& pos, AsciiMathToken& token, bool argument_mode);
  static bool OnlyBlanksFrom(std::string_view text, size_t pos);
  // Whether what a font command of attribute `a` styles is a Greek letter's
  // spelling that the style applies to (read as the letter, styled).
  // (`text` is the text the modifee stands in.)
  static bool StyledLetterSymbol(std::string_view text, std::string_view modifee, const CMlAttribute& a);
  // After a command's arguments failed at `q`: where the text ended there,
  // the token becomes a command left out (true, `pos` at the end); false
  // when the failure was another.
  bool ArgumentMissing(std::string_view text, size_t q, AsciiMathToken& token, size_t& pos);
  // The scripts after a fraction's denominator (the argument of `token`,
  // cut from `from` to `pos`; `function` what AppliedFunction said of it
  // when it took nothing) join it: `pos` moves past them.
  void TakeDenominatorScripts(std::string_view text, size_t from, int function, size_t& pos, AsciiMathToken& token);
  // `count` arguments from `pos` on, added to the token's. An argument is a
  // simple expression: a function name with what it applies to, and for a
  // script or fraction a minus sign with what follows it. *last_function
  // gets what AppliedFunction says of the last argument when it took nothing.
  bool ReadArguments(std::string_view text, size_t& pos, int count, AsciiMathToken& token,
                     int* last_function = nullptr);
  // Whether a token is a function name that takes the simple expression
  // after it as its argument, as standard AsciiMath reads one
  // (AsciiMathApplied): a word ("sin") or the letter f or g, which take
  // only a bracket.
  static int AppliedFunction(const AsciiMathToken& token);
  // Whether a function name (AppliedFunction's answer), with scripts or
  // without, takes `next` as its argument.
  static bool TakesArgument(int function, bool scripted, const AsciiMathToken& next);
  // A number's token: digits, with a decimal part.
  static bool IsNumber(const AsciiMathToken& token);
  // The characters and symbols a token makes when read as it stands (0 for
  // a token that makes a construct).
  static int64_t CharactersOf(const AsciiMathToken& token);
  bool GetAttributeModifee(std::string_view text, size_t& pos, CMlAttribute& attribute, std::string_view* modifee);
  bool ReadQuotedText(std::string_view text, size_t& pos, CMlAttribute& attribute, std::string_view* quoted);
  bool ReadFontStyle(std::string_view text, size_t& pos, CMlAttribute& attribute);
  // Where the group whose content starts at `from` ends (`bar_opened`: a
  // bar opened it): the place of its closing delimiter (its length in
  // *close_length); npos when the text ends first.
  size_t FindGroupEnd(std::string_view text, size_t from, bool bar_opened, size_t* close_length);
  static void MoveFractionOperands(std::vector<AsciiMathToken>& tokens);
  // The operand the expression reader makes of the tokens cut so far (a
  // token with a subscript and a superscript after it, one of each, or
  // scripts without a base; a function name with its scripts and the
  // simple expression it applies to, with that one's scripts), kept as the
  // tokens are cut, so that a fraction takes the whole operand before it as
  // its numerator: "x_1^2/y" is (x_1^2)/y, "sin x/y" is (sin x)/y. A
  // fraction is no numerator: a slash right after one is the sign "/", and
  // what follows it an operand of its own, which a further slash takes as
  // its numerator, as standard AsciiMath reads a chain: "a/b/c" is a/b, the
  // sign, c; "a/b/c/d" is a/b, the sign, c/d. So a chain of any length
  // reads flat, each part once.
  class OperandTracker {
   public:
    // Token `k` (the last cut) joins the operand before it or starts one;
    // a fraction that starts one takes the operand before it, whose tokens
    // `at` gives (any of the last kLongest before `k`). A fraction right
    // after a fraction becomes the sign instead (SlashSign): then the
    // operand it hands on is in *handed, to be added as token k + 1, and
    // the answer is true.
    template <class At>
    bool Add(size_t k, At at, AsciiMathToken* handed);
    // The most tokens an operand spans, the fraction's numerator read back
    // from them: a cut keeps this many before the last.
    static constexpr size_t kLongest = 6;

   private:
    size_t first_ = 0;        // the current operand's first token
    size_t base_ = 0;         // the token its scripts stand on (a function's argument once it took one)
    bool sub_ = false, sup_ = false;  // the scripts that stand on it
    bool scripts_only_ = false;       // it starts with a script (no base)
    int function_ = kAmNotApplied;    // it starts with a function name that has not taken its argument
  };
  // The fraction takes the text of tokens first to last (the one before
  // it) as its numerator, and their span as part of its own.
  static void TakeNumerator(AsciiMathToken& first, AsciiMathToken& last, AsciiMathToken& fraction);
  // The fraction token becomes the sign "/" that its slash is, and gives
  // what stands after the slash, as written (brackets and all), as an
  // operand of its own (kAmArgument).
  static AsciiMathToken SlashSign(AsciiMathToken& fraction);
  // Whether the characters and symbols of a text fit the elements the read
  // may still make (recording the error when not); a long text is cut
  // without keeping its tokens to count them.
  bool CharactersFit(std::string_view text, const CMlAttribute& attribute);
  // The cut of a long text before it is read a few tokens at a time: the
  // characters are counted as CharactersFit counts them, a nesting too deep
  // is found, and the errors are left as cutting the whole text leaves them.
  // False when the text cannot be read (the error is recorded).
  // The group index made while cutting goes to *index.
  // *count gets the number of tokens.
  bool CutOnce(std::string_view text, const CMlAttribute& attribute, std::unique_ptr<AsciiMathGroupIndex>* index,
               size_t* count);
  // The tokens of one expression text. A short text (or an array) is cut
  // whole, as Tokenize cuts it; a long one is cut as the reader asks, a few
  // tokens ahead of it, so that the tokens of a long text (a few hundred
  // bytes each) never all stand in memory at once. Either way a token is
  // handed out only in its final form (after a fraction after it took it as
  // numerator).
  class TokenWindow {
   public:
    TokenWindow(CMlAsciiMath& reader, std::string_view text, const CMlAttribute& attribute);
    ~TokenWindow();
    // Takes the tokens of a whole cut.
    void Hold(std::vector<AsciiMathToken> tokens);
    // The group index of the text, made by CutOnce.
    std::unique_ptr<AsciiMathGroupIndex>* GroupIndex() { return &group_index_; }
    // Token i of the text; null past the last. Tokens before the last
    // Forget are gone.
    const AsciiMathToken* At(size_t i);
    // The reader is done with the tokens before `i`.
    void Forget(size_t i);
    // The most tokens the window held at once.
    size_t MostHeld() const { return most_held_; }

   private:
    void Pull();  // cuts one more token, or ends the cut
    void Append(AsciiMathToken token);
    CMlAsciiMath& reader_;
    std::string_view text_;
    const CMlAttribute& attribute_;
    std::vector<AsciiMathToken> whole_;  // a whole cut
    bool held_whole_ = false;
    std::deque<AsciiMathToken> window_;  // the tokens still wanted of a cut as read
    size_t first_ = 0;  // the index of window_.front()
    size_t cut_ = 0;    // tokens so far (the operands that slashes handed on too)
    size_t pos_ = 0;    // where the cut goes on
    bool ended_ = false;
    size_t most_held_ = 0;
    OperandTracker operands_;
    std::unique_ptr<AsciiMathGroupIndex> group_index_;  // of text_, while not cutting
  };
  // Expressions (asciimathexpression.cpp).
  bool ReadExpression(std::string_view text, const CMlAttribute& attribute, CMlTemplate* parent, int rows);
  bool ReadCommand(const AsciiMathToken& token, const CMlAttribute& attribute, CMlTemplate* parent,
                   const AsciiMathOperand* next, bool* consumed);
  bool ReadScript(const AsciiMathToken& base, const AsciiMathToken* sub, const AsciiMathToken* sup,
                  const CMlAttribute& attribute, CMlTemplate* parent, const AsciiMathOperand* next, bool* consumed);
  bool ReadOperand(const AsciiMathOperand& operand, const CMlAttribute& attribute, CMlTemplate* box);
  bool ReadArgument(const AsciiMathToken& token, size_t index, const CMlAttribute& attribute, CMlTemplate* box);

  // Constructs (asciimathconstructs.cpp).
  bool ReadFraction(const AsciiMathToken& token, const CMlAttribute& attribute, CMlTemplate* parent);
  bool ReadRoot(const AsciiMathToken& token, const CMlAttribute& attribute, CMlTemplate* parent);
  bool ReadUnderOver(const AsciiMathToken& token, const CMlAttribute& attribute, CMlTemplate* parent);
  bool ReadAccentUpper(const AsciiMathToken& token, const CMlAttribute& attribute, CMlTemplate* parent);
  bool ReadMSpace(const AsciiMathToken& token, CMlTemplate* parent);
  bool ReadFenceGroup(const AsciiMathToken& token, const CMlAttribute& attribute, CMlTemplate* parent);
  bool ReadSymbol(const AsciiMathToken& token, const CMlAttribute& attribute, CMlTemplate* parent,
                  const AsciiMathOperand* next, bool* consumed);
  bool ReadText(const AsciiMathToken& token, CMlTemplate* parent);
  bool ReadArray(const AsciiMathToken& token, const CMlAttribute& attribute, CMlTemplate* parent);
  bool ReadLongArrow(const AsciiMathToken& token, const CMlAttribute& attribute, CMlTemplate* parent);
  bool ReadFunctionName(const AsciiMathToken& token, const CMlAttribute& attribute, CMlTemplate* parent);
  bool ReadTextCommand(const AsciiMathToken& token, const CMlAttribute& attribute, CMlTemplate* parent);
  bool ReadConstruct(const AsciiMathToken& token, const CMlAttribute& attribute, CMlTemplate* parent);
  CMlFence* CreateFence(const std::string& open, const std::string& close, const CMlAttribute& attribute,
                        CMlTemplate* parent, bool* ok);
  bool CreateSymbol(int symbol_id, const CMlAttribute& attribute, CMlTemplate* parent);
  bool CreateCharacter(std::string_view text, const CMlAttribute& attribute, CMlTemplate* parent);
  CMlAttribute GetAttribute(const std::string& text, const CMlAttribute& attribute) const;

  CMlReadFrame frame_;
  size_t most_tokens_held_ = 0;  // by any expression of the read (tests)
  CMlReadDepth depth_;        // expressions being read
  CMlReadDepth lexer_depth_;  // tokens being read inside tokens
  bool too_deep_ = false;     // a nesting bound was passed: the read fails
  // The group index of the text being tokenized; made when a group there is
  // first found open to the end of the text. Texts inside the text the read
  // started with (`root_`) use the index of that text instead, made once a
  // group is found far from where its scan began: the levels of a deep text
  // then share one index instead of each scanning its text again.
  std::unique_ptr<AsciiMathGroupIndex> group_index_;
  std::string_view indexed_text_;
  std::string_view root_;
  std::unique_ptr<AsciiMathGroupIndex> root_index_;
};

// The stretchy-symbol id of an AsciiMath delimiter name ("(" 3, "langle" 9,
// "|" 22 ...); -1 for any other name, "{:" and ":}" included.
int GetAsciiMathFenceId(const std::string& name);
