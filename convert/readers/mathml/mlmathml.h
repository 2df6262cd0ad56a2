// The MathML reader: presentation and content MathML, bare or inside an
// XHTML page, into the converters' element tree, which then writes QVF text.
//
// One reader serves one conversion (see mathmlconvert.h for the entry
// points). The text is rewritten so that its entity references resolve
// against the bundled MathML entity DTD, parsed through the hardened XML
// wrapper (which refuses hostile texts before the parser sees them), and
// one math block of it is walked: every element goes through ReadElement,
// which picks the reader of its tag. Readers receive the element, the style
// in force (copied before they change it) and the template that receives
// what they build, and return false after recording an error.
//
// Positions among an element's children are handled as nodes: `first` is
// the child from which a reader counts, and "argument n" is the n-th element
// from there (1-based); text, comments and other nodes between elements do
// not count.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "convert/model/mlelement.h"
#include "convert/model/mloptions.h"
#include "convert/model/mlxml.h"
#include "convert/readers/mlreadframe.h"

class CMlFence;
class CMlIntegral;
struct CMlIntegralEntry;

// Elements nest at most this deep in a MathML text, and the reader's
// recursion (which also follows an operator into the element after it) goes
// no deeper: deeper texts are refused with error 5 before the parser sees
// them.
constexpr int kMlMathMLMaxDepth = 1000;

class CMlMathML {
 public:
  explicit CMlMathML(const CMlImportOptions& options);
  virtual ~CMlMathML() = default;
  CMlMathML(const CMlMathML&) = delete;
  CMlMathML& operator=(const CMlMathML&) = delete;

  // Reads the math block that the options' block index names (1-based).
  bool ReadMathML(const std::string& text);
  // The QVF text of the last successful read.
  bool OutputQvf(std::string* qvf);
  // The comment just before the block and the texts of its "Quillvane" and
  // "TeX" annotations ("" when absent). True when the block was found. It
  // reads no markup: its only warning is that of ReadMathML for the other
  // blocks of the text.
  bool GetQvfData(const std::string& text, std::string* comment, std::string* own_data, std::string* tex);
  // The number of math blocks (math elements not inside another one).
  bool CountMathBlocks(const std::string& text, int* count);

  // The tree of the last read, for tests and tools.
  CMlTopEquation* Root() const { return frame_.Root(); }

  // ---- the text and the blocks ----

  // The text as it is parsed: the DOCTYPE made to name the bundled entity
  // DTD, XML declarations and style-sheet instructions after it turned into
  // comments. False with error 5 when a DOCTYPE to replace has no end.
  bool PrepareText(std::string* text) const;
  // Depth first from `node`: the n-th math block, counting with `counter`.
  // `name` receives the name of the element visited last.
  bool FindMathElement(const CMlXMLNode& node, CMlXMLNode* found, std::string* name, int n, int* counter) const;

 private:
  bool Parse(const std::string& text, CMlXMLDocument* doc, const char* place) const;
  static void SetPrefixOf(const std::string& block_name);
  // Unless every block of the text is read, warns of the blocks besides
  // the one read.
  void WarnOfOtherBlocks(CMlXMLDocument& doc) const;
  static void DropInheritedStyles(CMlTemplate* root);

  // ---- dispatch ----
  bool ReadNodeList(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t, bool rtl);
  bool ReadElement(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t, const CMlXMLNode* next,
                   int* consumed, bool rtl);
  bool ReadSemantics(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  bool ReadChildren(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  // maction: the child it shows, with a warning that the action is gone.
  bool ReadMAction(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t, bool rtl);

  // ---- tokens ----
  bool ReadTokenElement(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t, const CMlXMLNode* next,
                        int* consumed);
  bool ReadTextNode(const CMlXMLNode& text, const CMlAttribute& a, CMlTemplate* t, const CMlXMLNode* next,
                    int* consumed, const std::string& variant);
  bool ReadTextChar(unsigned short unit, const std::string& narrow, const CMlAttribute& a, CMlTemplate* t,
                    const CMlXMLNode* next, int* consumed, const std::string& variant);
  bool CreateCharacter(const std::string& text, const CMlAttribute& a, CMlTemplate* t);
  bool ReadMS(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  // mglyph: its alternative text in place of the picture, with a warning.
  bool ReadMGlyph(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  // Reads the element after an operator into the operator's box.
  bool ReadFollowing(const CMlXMLNode* next, int* consumed, const CMlAttribute& a, CMlTemplate* box);

  // ---- layout schemata ----
  bool ReadMRow(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  bool ReadMStyle(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t, bool phantom);
  bool ReadMFrac(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  bool ReadMRoot(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t, bool square, bool rtl);
  bool ReadMEnclose(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  bool ReadMFenced(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);

  // ---- scripts ----
  bool ReadMScript(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t, bool sub, bool sup,
                   const CMlXMLNode* next, int* consumed);
  bool ReadMUnderOver(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t, bool under, bool over,
                      const CMlXMLNode* next, int* consumed);
  // The forms an munder, mover or munderover may take, tried in turn
  // (mlmathml_scripts.cpp).
  struct UnderOver;
  bool ReadMMultiScript(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  bool ReadOperatorBase(const CMlXMLNode& base, const CMlAttribute& a, CMlTemplate* box);
  bool ReadArrowText(const CMlXMLNode& text, const CMlAttribute& a, CMlTemplate* box);

  // ---- tables and small content constructs ----
  bool ReadMTable(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  bool ReadVector(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  bool ReadMatrix(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  bool ReadFn(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  bool ReadDomainOfApplication(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  bool ReadQuotient(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadNot(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadAbs(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadTendsto(const CMlXMLNode& op, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadFunctionApply(const CMlXMLNode& fn, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  // The first character of bound variable n (-1: the first) from `first`,
  // with its degree's first character.
  struct Bvar {
    bool found = false;
    std::string text;
    unsigned short code = 0;
    std::string degree;
  };
  bool GetBvarValue(CMlXMLNode first, int n, Bvar* out);
  Bvar BvarOf(const CMlXMLNode& bvar) const;
  // Every bound variable from `first` on, in one walk.
  std::vector<Bvar> AllBvars(CMlXMLNode first) const;

  // ---- content tokens and constants ----
  bool ReadCN(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  bool ReadCI(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  bool ReadConstant(const std::string& name, const CMlAttribute& a, CMlTemplate* t);

  // ---- apply and operators ----
  bool ReadApply(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  bool ReadOperatorOf(const CMlXMLNode& op, const std::string& name, CMlXMLNode first, const CMlXMLNode& apply,
                      const CMlAttribute& a, CMlTemplate* t);
  bool ReadCsymbolApply(const CMlXMLNode& op, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadArgumentsInFence(CMlXMLNode first, const char* separator, const CMlAttribute& a, CMlTemplate* t);
  bool ReadInverse(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadDomain(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadFactorial(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadDivide(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadMaxMin(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadOperator(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadPower(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadRoot(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadGcdLcm(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadConjugate(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadArgRealImaginary(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadFloorCeiling(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadFactorof(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadExp(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadLn(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadLog(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadFunction(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadDeterminant(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadTranspose(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadSelector(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  // A red "?" for an operator the target lacks, with its warning.
  bool WriteUnsupported(const std::string& name, const CMlAttribute& a, CMlTemplate* t);

  // ---- calculus, quantifiers, big operators ----
  bool ReadForall(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadInt(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadDiff(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadPartialDiff(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadDivergence(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadUnionIntersect(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadSum(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);
  bool ReadLimit(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);

  // ---- sets, intervals, lambda, piecewise, statistics ----
  bool ReadInterval(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  bool ReadLambda(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  bool ReadPiecewise(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  bool ReadSet(const CMlXMLNode& node, const std::string& name, const CMlAttribute& a, CMlTemplate* t);
  bool ReadMean(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t);

  // ---- shared operations ----
  bool ReadChildNode(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t, int n);
  // Error 2 for the element being read holding fewer child elements than
  // it needs, the element and its count named in the message.
  void MissingChild();
  bool ReadMSpace(const CMlXMLNode& node, CMlTemplate* t);
  bool ReadMPadded(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t);
  bool CreateSymbol(int id, const CMlAttribute& a, CMlTemplate* t);
  CMlFence* CreateFence(const std::string& open, const std::string& close, unsigned short open_code,
                        unsigned short close_code, const CMlAttribute& a, CMlTemplate* t);
  bool GetDegreeValue(CMlXMLNode first, std::string* text) const;
  int GetDomainOfApplicationValue(CMlXMLNode first, std::string* text) const;
  void ReadStyleAttributes(const CMlXMLNode& node, CMlAttribute* a);
  int ParseColor(const std::string& text) const;
  void ParseMathSize(const std::string& text, CMlAttribute* a) const;
  // The attribute with the colour red, added to the settings when absent.
  CMlAttribute Colored(const CMlAttribute& a, int rgb);

  // Whether a stated size is the size of the script level being read: our
  // writer states it there for a styled element, and the level gives it.
  bool IsLevelSize(const std::string& text) const;
  // Reads the scripts and limits of a template one script level down.
  // The attribute a script or limit is read with: a size the surroundings
  // set (an mstyle's) shrinks as the settings' script sizes do from one
  // level to the next.
  CMlAttribute ScriptAttribute(const CMlAttribute& a) const;
  // A style-table entry with the size of the script level being read.
  CMlAttribute AtScriptLevel(const CMlAttribute& entry) const;
  // The settings' size of a script level (1 the equation's) in points.
  bool LevelPoints(int level, double* points) const;
  struct ScriptLevelDown {
    int& level;
    explicit ScriptLevelDown(int& l) : level(l) { ++level; }
    ~ScriptLevelDown() { --level; }
  };

  CMlReadFrame frame_;
  int depth_ = 0;  // ReadElement calls open now
  const CMlXMLNode* element_ = nullptr;  // the element being read, for messages
  int script_level_ = 1;  // 1 for the equation, 2 in its scripts, 3 below
  // The element being read as the operand of an integral or a large
  // operator (its markup node), or null.
  const void* operand_ = nullptr;
  // Inside an identifier or a text token a hyphen is the character, not the
  // minus operator (our writer writes the hyphen character so).
  bool hyphen_is_text_ = false;
  // An operator token is upright unless it says otherwise.
  bool operator_token_ = false;
  // The token opens its row: an integral or large-operator sign there takes
  // the element after it as its operand; elsewhere (A ∪ B) it is the sign
  // alone.
  bool opens_row_ = false;
  // The token says it is no large operator (largeop="false"): a character
  // that the table gives a large operator and a sign alike is the sign.
  bool not_large_ = false;
  // The token says it is a large operator (largeop="true"): such a
  // character is the large operator's symbol.
  bool large_ = false;
  // The token element being read, or null.
  const CMlXMLNode* token_ = nullptr;
};

// Helpers over a node's children, shared by the readers and their tests.
std::string MlTrimBlanks(const std::string& text);

// A blank-separated list of an attribute (a table's alignments or rules),
// asked for the word at a row's or a column's position: the word there, or
// the last word of a shorter list. A table has no more rows and columns
// than a matrix holds, so only the words at those positions and the last
// one are found (in one walk over the text, when the list is made): a list
// of millions of words costs its text, not a string a word, and is walked
// once, not again for every row.
class MlWordList {
 public:
  MlWordList() = default;
  explicit MlWordList(std::string text);
  bool empty() const { return count_ == 0; }
  // The word at `position` (from 0), or the last word; empty for an empty list.
  std::string_view At(std::size_t position) const;
  std::string_view First() const { return At(0); }
  // Whether any word of the list differs from `word`.
  bool AnyOtherThan(std::string_view word) const;

 private:
  // Positions a table can ask for.
  static constexpr std::size_t kKept = std::max(kMlMaxMatrixRows, kMlMaxMatrixColumns);
  struct Word {
    std::size_t start = 0, length = 0;
  };
  std::string text_;
  Word kept_[kKept];
  Word last_;
  std::size_t count_ = 0;
};
// Element nodes from `first` on: counted, the n-th (1-based), and the
// position (1-based, among the elements) of the n-th named `name` (n = -1:
// the first); -1 when there is none.
int MlCountElementNodes(CMlXMLNode first);
std::vector<CMlXMLNode> MlElementNodes(CMlXMLNode first);
bool MlGetElementNode(CMlXMLNode first, int n, CMlXMLNode* out);
int MlFindElementByName(CMlXMLNode first, const std::string& name, int n, CMlXMLNode* out);
// The first non-blank character under `node` (its narrow text and code),
// and how many text nodes carried one (weighted by narrow length).
void MlGetNodeText(const CMlXMLNode& node, std::string* text, unsigned short* code, int* count);
// Token-text substitutions applied before the character table is consulted.
unsigned short MlMapVariantCode(unsigned short code);
// Whether the character is the n-ary form of a sign (the n-ary circled
// plus U+2A01 of the circled plus): a large operator, never the sign.
bool MlIsNaryForm(unsigned short code);
// Whether the element is an operator that says it is no large operator
// (largeop="false"): its sign is then the sign between operands, even where
// the same character would make a large-operator template.
bool MlStatesNoLargeOperator(const CMlXMLNode& node);
// The integral element of a row of the integral table whose sign is the
// element `sign`: a plain or contour sign that says it stretches
// (stretchy="true", as our writer writes a sign that grows with its
// integrand) is that stretchy integral, any other the row's sign.
CMlIntegral* MlNewIntegral(int type, const CMlIntegralEntry& row, const CMlXMLNode& sign);
// Stretchy-symbol id of a delimiter text (its code for texts outside the
// bracket table); -1 when none.
int MlGetFenceType(const std::string& text, unsigned short code);
// The text of the first annotation with that encoding, depth first.
bool MlFindAnnotation(const CMlXMLNode& node, const std::string& encoding, std::string* text);
