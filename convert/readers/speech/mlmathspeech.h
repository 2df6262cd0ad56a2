// The speech-text reader: English speech text, the wording the speech
// writer produces, into the converters' element tree, which then writes QVF
// text.
//
// A speech text is a sequence of words: construct words that open, divide
// and close templates ("fraction", "over", "end fraction"), symbol phrases
// ("less than or equal to"), words for characters ("comma"), function words
// ("sine"), style words ("bold") and single letters and digits; "newline"
// separates lines. The tokenizer classifies the words at a position by a
// fixed sequence of word tables, and each construct reads its parts as runs
// of elements up to a stop word, the separator "," or the end of the text.
//
// One conversion at a time: a read sets the process-wide conversion context.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "convert/model/mlelement.h"
#include "convert/model/mloptions.h"
#include "convert/readers/mlreadframe.h"

// Token kinds: the words a token was read from, which choose its reader.
enum SpeechTokenKind : int {
  kSpeechOpen = 0,                // "open": a fence
  kSpeechFraction = 1,            // "fraction"
  kSpeechVerticalDivision = 2,    // "vertical division"
  kSpeechSquareRoot = 3,          // "squareroot"
  kSpeechRootIndex = 4,           // "root index"
  kSpeechSuper = 5,               // "super", "to the power of"
  kSpeechSub = 6,                 // "sub"
  kSpeechOver = 7,                // "over" after an element
  kSpeechUnder = 8,               // "under" after an element
  kSpeechTable = 9,               // "table"
  kSpeechCrossout = 10,           // "crossout"
  kSpeechSuperscript = 11,        // "superscript" ... "underoverscript": scripts that hold their base
  kSpeechSubscript = 12,
  kSpeechOverscript = 13,
  kSpeechUnderscript = 14,
  kSpeechSubsuperscript = 15,
  kSpeechUnderoverscript = 16,
  kSpeechModifier = 17,           // "squared", "prime", "over bar" ...
  kSpeechIntegral = 18,           // "integral", "double integral", "triple integral"
  kSpeechDoubleIntegral = 19,
  kSpeechTripleIntegral = 20,
  kSpeechSum = 21,                // "sum", "product", "coproduct", "intersection", "union"
  kSpeechProduct = 22,
  kSpeechCoproduct = 23,
  kSpeechIntersection = 24,
  kSpeechUnion = 25,
  kSpeechSymbol = 26,             // a symbol phrase of the character table
  kSpeechCharacter = 27,          // a character or a function name
  kSpeechSpace = 28,              // "space"
  kSpeechSlash = 29,              // "slash"
  kSpeechCubeRoot = 30,           // "cuberoot"
  kSpeechQuadRoot = 31,           // "quadroot"
  kSpeechContourIntegral = 32,    // "contour integral", "surface integral", "volume integral",
  kSpeechSurfaceIntegral = 33,    // "clockwise contour integral", "anticlockwise contour integral"
  kSpeechVolumeIntegral = 34,
  kSpeechClockwiseIntegral = 35,
  kSpeechAnticlockwiseIntegral = 36,
};

struct SpeechToken {
  int kind = -1;
  int modifier = 0;     // kSpeechModifier: the modifier's value
  int symbol_id = -1;   // kSpeechSymbol
  std::string text;     // kSpeechCharacter: the character or function name
  bool function = false;  // kSpeechCharacter: text is a function name
  char32_t code_point = 0;  // kSpeechCharacter: a character the code page lacks, by its code point
  CMlAttribute attribute;  // the style in force, changed by style words
};

class CMlMathSpeech {
 public:
  explicit CMlMathSpeech(const CMlImportOptions& options);
  virtual ~CMlMathSpeech() = default;
  CMlMathSpeech(const CMlMathSpeech&) = delete;
  CMlMathSpeech& operator=(const CMlMathSpeech&) = delete;

  // Reads the text into a new tree, starting from the default settings.
  bool ReadMathSpeech(const std::string& text);
  // Header, settings and content of the tree of the last successful read.
  bool OutputQvf(std::string* qvf);

  // What GetNextElement found at the position.
  enum TokenResult { kTokenRead, kTokenNone, kTokenFailed };
  // The tokenizer, open for tests: the token at the position (blanks
  // before it skipped), the position moved past it. kTokenNone when nothing
  // but blanks (or style words without their character) is left.
  TokenResult GetNextElement(const std::string& text, size_t* pos, SpeechToken* token);

  const CMlTopEquation* Root() const { return frame_.Root(); }
  const CMlReadFrame& Frame() const { return frame_; }

 private:
  bool ReadTop(const std::string& text, const CMlAttribute& attribute, CMlTemplate* root);
  bool ReadLine(const std::string& line, const CMlAttribute& attribute, CMlTemplate* box, bool forgive_last);

  // Tokens and leaves (speechtokens.cpp).
  bool ReadElement(const std::string& text, size_t* pos, const CMlAttribute& attribute, CMlTemplate* parent);
  bool ReadStyleWords(const std::string& text, size_t* pos, CMlAttribute* attribute);
  bool ReadSymbol(const SpeechToken& token, CMlTemplate* parent);
  bool ReadCharacter(const SpeechToken& token, CMlTemplate* parent);
  // A character the code page lacks: the symbol the table gives it, a letter
  // of an alphabet in its style, else the character kept as itself.
  bool ReadCodePoint(char32_t code, const CMlAttribute& a, CMlTemplate* parent);
  bool ReadSpace(CMlTemplate* parent);
  bool CreateSymbol(int symbol_id, const CMlAttribute& attribute, CMlTemplate* parent);
  bool CreateCharacter(const std::string& text, const CMlAttribute& attribute, CMlTemplate* parent);
  CMlAttribute MakeCharacterAttribute(const std::string& text, const CMlAttribute& attribute) const;

  // The part loop: elements into `box` until one of `stops` starts the text
  // (its index; the word is not consumed), the text ends (kPartEnded) or an
  // element read fails (kPartFailed).
  static constexpr int kPartEnded = -1;
  static constexpr int kPartFailed = -2;
  // Inside a table's cell: an end word of a part around the table ended the
  // cell, or a word of the table (or its end) ended a part inside the cell.
  static constexpr int kPartLeft = -3;
  // A table's cell only: a row or column word of the table ended it.
  static constexpr int kPartTableWord = -4;
  int ReadPart(const std::string& text, size_t* pos, const CMlAttribute& attribute, CMlTemplate* box,
               std::initializer_list<std::string_view> stops);
  int ReadPart(const std::string& text, size_t* pos, const CMlAttribute& attribute, CMlTemplate* box,
               const std::string_view* stops, size_t count);
  // A part whose failed element read only ends it: false only when the
  // nesting bound or the model's size was passed.
  bool Forgiving(int part_result) const { return part_result != kPartFailed || !too_deep_; }

  // Whether the "over" at `pos` starts accent words ("over hat") with an
  // "over" standing alone somewhere after them: in a fraction's numerator
  // they are accents of its elements, and that later "over" divides.
  static bool OverAccentsBeforeDivider(const std::string& text, size_t pos);

  // Constructs (speechconstructs.cpp).
  bool ReadFraction(const std::string& text, size_t* pos, const SpeechToken& token, const CMlAttribute& attribute,
                    CMlTemplate* parent);
  bool ReadSubSpuer(const std::string& text, size_t* pos, const SpeechToken& token, const CMlAttribute& attribute,
                    CMlTemplate* parent);
  bool ReadScript(const std::string& text, size_t* pos, const SpeechToken& token, const CMlAttribute& attribute,
                  CMlTemplate* parent);
  bool ReadRoot(const std::string& text, size_t* pos, const SpeechToken& token, const CMlAttribute& attribute,
                CMlTemplate* parent);
  bool ReadIntegralOrSum(const std::string& text, size_t* pos, const SpeechToken& token,
                         const CMlAttribute& attribute, CMlTemplate* parent);
  bool ReadThrough(const std::string& text, size_t* pos, const SpeechToken& token, const CMlAttribute& attribute,
                   CMlTemplate* parent);
  bool ReadSlash(const std::string& text, size_t* pos, const SpeechToken& token, const CMlAttribute& attribute,
                 CMlTemplate* parent);
  // The accent form of an under or over script whose base is read: an
  // accent word ends the script, which gives way to an under/over element
  // around its base. 1 applied, 0 not applied, -1 failed (error recorded).
  // `strict`: the end word or "," must follow.
  int ReadAccentForm(const std::string& text, size_t* pos, bool over, const char* end_word, bool strict,
                     CMlTemplate* script, CMlBox* base, const CMlAttribute& attribute, CMlTemplate* parent);

  // Fences, under/over words, modifiers, tables (speechfences.cpp).
  bool ReadFence(const std::string& text, size_t* pos, const SpeechToken& token, const CMlAttribute& attribute,
                 CMlTemplate* parent);
  bool ReadUnderOver(const std::string& text, size_t* pos, const SpeechToken& token, const CMlAttribute& attribute,
                     CMlTemplate* parent);
  bool ReadModifier(const SpeechToken& token, const CMlAttribute& attribute, CMlTemplate* parent);
  bool ReadTable(const std::string& text, size_t* pos, const SpeechToken& token, const CMlAttribute& attribute,
                 CMlTemplate* parent);
  // A row or column word in a table's cell that is not the cell's own end
  // word: 1 when it ends a part around the table (the cell ends there), 2
  // when it names a row or column of the table (the cell ends there, and
  // the table reads the word), -1 when it is refused (past the table's
  // size; the refusal recorded), 0 when none stands at `pos`.
  int CheckTableWord(const std::string& text, size_t pos);
  // Whether an end word of a part being read (other than ",") stands at `pos`.
  bool EndsPartAround(const std::string& text, size_t pos) const;
  // Whether a row or column word, or "end table", stands at `pos` inside a
  // cell of a table, `depth` parts deep (open_parts_.size() of the reader
  // asking): a script, a fence or an operand in the cell ends there and
  // leaves the word to the table, as the end of the text would.
  bool TableWordEndsPartAt(const std::string& text, size_t pos, size_t depth) const;
  // "end table" where no table is open: refused, never read as letters.
  // After a table that ended with its last cell and had more text after
  // it, that text was the table's, past its size, and the refusal says so.
  bool RefuseStrayTableEnd(size_t pos);
  // The first place of `word` at or after `from` in the line being read;
  // npos when none. Searches of one word go forward through the line, so
  // each search picks up where the last one of that word ended.
  size_t FindWord(const std::string& text, const char* word, size_t from);

  CMlReadFrame frame_;
  short speech_file_;       // the text comes from a speech file: no character check
  std::string separator_ = ",";
  CMlReadDepth depth_;
  bool too_deep_ = false;  // the nesting bound or the model's size was passed: the read fails
  // The end words of the parts being read, innermost last: a construct
  // that reads one element (an operand, a slash's denominator) reads none
  // where its slot is empty and such a word follows, which the writer
  // speaks after it.
  struct Stops {
    const std::string_view* words;
    size_t count;
  };
  std::vector<Stops> open_parts_;
  int open_fences_ = 0;  // fences whose body is being read
  // The table whose cell is being read, innermost: its size, and the depth
  // of open_parts_ at which the cell's part is read.
  struct TableCell {
    long rows, columns, row;
    size_t part;
  };
  const TableCell* cell_ = nullptr;
  // Refuses the table of `c`: "The table has R rows and C columns, and "
  // `what` " (at byte N)".
  void RefuseTable(const TableCell& c, const std::string& what, size_t pos);
  size_t line_start_ = 0;  // where the line being read begins in the text
  // The last table of the line that its last cell ended (with "," or its
  // last cell read) while the text went on: its size and where that text
  // began.
  struct EndedTable {
    bool set = false;
    long rows = 0, columns = 0;
    size_t at = 0;
  } ended_table_;
  // Whether the closing delimiter of a fence is spoken at `pos`: its words
  // with the fence's end ("," or "close") or the line's end after them.
  // Sets `after` to where that end is and `row` to the delimiter's row.
  bool FenceClosesAt(const std::string& text, size_t pos, size_t* after, int* row);
  // One element, or none where the end word of a part being read, or of a
  // fence around it, follows.
  bool ReadOperand(const std::string& text, size_t* pos, const CMlAttribute& attribute, CMlTemplate* box);
  struct FoundWord {
    const char* word;
    size_t from;
    size_t at;
  };
  std::vector<FoundWord> found_;  // of the line being read
};
