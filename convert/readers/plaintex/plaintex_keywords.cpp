// The dialect's keyword table with its index by the byte after the
// backslash, and the index of the symbol table's TeX names. Both are built
// once; the reader and the writer share them.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "convert/readers/plaintex/plaintex.h"
#include "convert/readers/plaintex/plaintex_tokens.h"
#include "core/ceq.h"
#include "core/styles.h"
#include "core/tables.h"

namespace plaintex {
namespace {

// Written by meaning; sorted by byte value when the index is built.
const Keyword kKeywords[] = {
    {"\\left", kTokLeft}, {"\\right", kTokRight}, {"\\bleft", kTokBleft}, {"\\bright", kTokBright},
    {"\\cleft", kTokCleft}, {"\\cright", kTokCright},
    {"\\bigl", kTokBigl}, {"\\bigr", kTokBigr}, {"\\Bigl", kTokBBigl}, {"\\Bigr", kTokBBigr},
    {"\\Biggl", kTokBiggl}, {"\\biggl", kTokBiggl}, {"\\Biggr", kTokBiggr}, {"\\biggr", kTokBiggr},
    {"\\big", kTokBig}, {"\\Big", kTokBBig}, {"\\Bigg", kTokBigg}, {"\\bigg", kTokBigg},
    {"\\bigm", kTokBigm}, {"\\Bigm", kTokBBigm}, {"\\Biggm", kTokBiggm}, {"\\biggm", kTokBiggm},
    {"\\not", kTokNot}, {"\\midbar", kTokMidbar},
    {"\\hat", kTokHat}, {"\\check", kTokCheck}, {"\\tilde", kTokTilde}, {"\\acute", kTokAcute},
    {"\\grave", kTokGrave}, {"\\dot", kTokDot}, {"\\ddot", kTokDdot}, {"\\dddot", kTokDddot},
    {"\\bar", kTokBar}, {"\\vec", kTokVec}, {"\\breve", kTokBreve}, {"\\bprime", kTokBprime},
    {"\\cr", kTokCr}, {"\\of", kTokOf},
    {"\\matrix", kTokMatrix}, {"\\pmatrix", kTokPmatrix}, {"\\bordermatrix", kTokBordermatrix},
    {"\\operatorname", kTokOperatorname}, {"\\operatornamewithlimits", kTokOperatornameLimits},
    {"\\eqalign", kTokEqalign},
    {"\\binom", kTokBinom}, {"\\tbinom", kTokTbinom}, {"\\dbinom", kTokDbinom},
    {"\\cases", kTokCases}, {"\\text", kTokText}, {"\\mathstyle", kTokMathstyle},
    {"\\frac", kTokFrac}, {"\\thickfrac", kTokThickfrac}, {"\\dfrac", kTokDfrac}, {"\\tfrac", kTokTfrac},
    {"\\over", kTokOver}, {"\\dover", kTokDover}, {"\\tover", kTokTover}, {"\\above", kTokAbove},
    {"\\buildrel", kTokBuildrel},
    {"\\sqrt", kTokSqrt}, {"\\root", kTokRoot}, {"\\csqrt", kTokCsqrt}, {"\\croot", kTokCroot},
    {"\\atop", kTokAtop}, {"\\brace", kTokBrace}, {"\\choose", kTokChoose}, {"\\brack", kTokBrack},
    {"\\def", kTokDef}, {"\\gdef", kTokGdef}, {"\\halign", kTokHalign},
    {"\\sb", kTokSub}, {"\\sp", kTokSup}, {"\\limits", kTokLimits}, {"\\nolimits", kTokNolimits},
    {"\\mathstrut", kTokMathstrut}, {"\\vphantom", kTokVphantom}, {"\\phantom", kTokPhantom},
    {"\\mid", kTokMid}, {"\\parallel", kTokParallel}, {"\\cmid", kTokCmid}, {"\\cparallel", kTokCparallel},
    {"\\bmid", kTokBmid}, {"\\bparallel", kTokBparallel},
    {"\\mathord", kTokMathord}, {"\\mathop", kTokMathop}, {"\\mathbin", kTokMathbin}, {"\\mathrel", kTokMathrel},
    {"\\mathopen", kTokMathopen}, {"\\mathclose", kTokMathclose}, {"\\mathpunct", kTokMathpunct},
    {"\\overbrace", kTokOverbrace}, {"\\underbrace", kTokUnderbrace},
    {"\\overbracket", kTokOverbracket}, {"\\underbracket", kTokUnderbracket},
    {"\\overparen", kTokOverparen}, {"\\underparen", kTokUnderparen},
    {"\\noalign", kTokNoalign}, {"\\eqleft", kTokEqleft}, {"\\eqright", kTokEqright},
    {"\\eqcenter", kTokEqcenter}, {"\\gather", kTokGather},
    {"\\eqtop", kTokEqtop}, {"\\eqbase", kTokEqbase}, {"\\eqbottom", kTokEqbottom},
    {"\\font", kTokFont}, {"\\size", kTokSize}, {"\\rm", kTokRm}, {"\\bf", kTokBf}, {"\\it", kTokIt},
    {"\\overleftarrow", kTokOverleftarrow}, {"\\overrightarrow", kTokOverrightarrow},
    {"\\overleftrightarrow", kTokOverleftrightarrow}, {"\\underleftarrow", kTokUnderleftarrow},
    {"\\underrightarrow", kTokUnderrightarrow}, {"\\underleftrightarrow", kTokUnderleftrightarrow},
    {"\\overline", kTokOverline}, {"\\overeq", kTokOvereq}, {"\\underline", kTokUnderline},
    {"\\undereq", kTokUndereq},
    {"\\sum", kTokSum}, {"\\prod", kTokProd}, {"\\coprod", kTokCoprod}, {"\\bigcap", kTokBigcap},
    {"\\bigcup", kTokBigcup}, {"\\bigsqcup", kTokBigsqcup}, {"\\bigvee", kTokBigvee},
    {"\\bigwedge", kTokBigwedge}, {"\\bigodot", kTokBigodot}, {"\\bigotimes", kTokBigotimes},
    {"\\bigoplus", kTokBigoplus}, {"\\biguplus", kTokBiguplus},
    {"\\int", kTokInt}, {"\\iint", kTokIint}, {"\\iiint", kTokIiint}, {"\\oint", kTokOint},
    {"\\oiint", kTokOiint}, {"\\oiiint", kTokOiiint},
    {"\\xint", kTokXint}, {"\\xiint", kTokXiint}, {"\\xiiint", kTokXiiint}, {"\\xoint", kTokXoint},
    {"\\xoiint", kTokXoiint}, {"\\xoiiint", kTokXoiiint},
    {"\\hfill", kTokHfill},
    {"\\thinspace", kTokThinspace}, {"\\medspace", kTokMedspace}, {"\\thickspace", kTokThickspace},
    {"\\space", kTokSpace}, {"\\quad", kTokQuad}, {"\\qquad", kTokQquad},
    {"\\lparen", kTokLparen}, {"\\rparen", kTokRparen}, {"\\lbracket", kTokLbracket},
    {"\\rbracket", kTokRbracket}, {"\\lbrace", kTokLbraceWord}, {"\\rbrace", kTokRbraceWord},
    {"\\slash", kTokSlash}, {"\\langle", kTokLangle}, {"\\rangle", kTokRangle}, {"\\vert", kTokVert},
    {"\\dvert", kTokDvert}, {"\\lfloor", kTokLfloor}, {"\\rfloor", kTokRfloor}, {"\\lceil", kTokLceil},
    {"\\rceil", kTokRceil}, {"\\diag", kTokDiag}, {"\\tdiag", kTokTdiag},
    {"\\lopenbracket", kTokLopenbracket}, {"\\ropenbracket", kTokRopenbracket},
    {"\\lbbracket", kTokLbbracket}, {"\\rbbracket", kTokRbbracket},
    {"\\fullstyle", kTokFullstyle}, {"\\scriptstyle", kTokScriptstyle},
    {"\\scriptscriptstyle", kTokScriptscriptstyle}, {"\\symbolstyle", kTokSymbolstyle},
    {"\\scriptsymbolstyle", kTokScriptsymbolstyle},
    {"\\longleftarrow", kTokLongleftarrow}, {"\\longrightarrow", kTokLongrightarrow},
    {"\\longleftrightarrow", kTokLongleftrightarrow},
    {"\\atopwithdelims", kTokAtopwithdelims}, {"\\overwithdelims", kTokOverwithdelims},
    {"\\abovewithdelims", kTokAbovewithdelims},
    {"\\division", kTokDivision}, {"\\rdivision", kTokRdivision},
    {"\\widehat", kTokWidehat}, {"\\widetilde", kTokWidetilde}, {"\\widetriangle", kTokWidetriangle},
    {"\\struct", 470}, {"\\skew", 471}, {"\\vfill", 472}, {"\\textstyle", 473}, {"\\displaylines", 474},
    {"\\displaystyle", 475}, {"\\eqalignno", 476}, {"\\leqalignno", 477},
};
constexpr int kRows = static_cast<int>(sizeof(kKeywords) / sizeof(kKeywords[0]));
// Adding or removing a row stops the build here until the expected count is changed too; the sort
// and the lookups take their size from kRows and follow by themselves.
static_assert(kRows == 195, "the dialect has 195 keywords");

struct Index {
  std::vector<Keyword> rows;
  // Position in rows of the first word with this byte after the backslash, or -1 when no word has
  // it. No end is stored: a group ends where the group of the next used byte begins.
  int first[256];
  std::unordered_map<std::string, int> symbols;
};

// The order of the sort must be the order find_keyword searches by, which is strcmp as well.
// Uppercase therefore comes before lowercase: "\Bigr" sorts ahead of "\above".
bool byte_less(const char* a, const char* b) {
  return std::strcmp(a, b) < 0;  // strcmp compares as unsigned char
}

// Builds the sorted copy on the first call and returns the same object afterwards. The language
// runs the initializer of a local static once even when threads race for it. The object is not
// deleted, so row pointers handed out stay valid until the process ends.
Index& keyword_index() {
  static Index* index = [] {
    auto* ix = new Index;
    ix->rows.assign(kKeywords, kKeywords + kRows);
    std::sort(ix->rows.begin(), ix->rows.end(), [](const Keyword& a, const Keyword& b) { return byte_less(a.word, b.word); });
    // 0 is a valid row, so a byte without words needs a mark of its own.
    for (int& f : ix->first) f = -1;
    for (int i = 0; i < kRows; ++i) {
      unsigned char second = static_cast<unsigned char>(ix->rows[i].word[1]);
      // A row opens a group when its second byte differs from that of the row before. The eight
      // words in "\B" sort first, so first['B'] is 0 and first['a'] is 8, the row of "\above".
      // This holds only because the rows are already sorted.
      if (i == 0 || static_cast<unsigned char>(ix->rows[i - 1].word[1]) != second) ix->first[second] = i;
    }
    return ix;
  }();
  return *index;
}

// Maps a TeX name, backslash included, to its symbol code. It is built once on first use and kept
// for the life of the process, like the keyword index.
std::unordered_map<std::string, int>& symbol_index() {
  static auto* map = [] {
    auto* m = new std::unordered_map<std::string, int>;
    for (int32_t code = 0; code < kSymbolCount; ++code) {
      const char* name = ceqn_table::get_symbol(code).name;
      // Entries without a name, with a name that does not start with a backslash, or with a bare
      // backslash are left out. emplace keeps an existing entry, so when several symbols share a
      // name the lowest code wins.
      if (name && name[0] == '\\' && name[1]) m->emplace(name, code);
    }
    return m;
  }();
  return *map;
}

// Accepts null and answers false, which lets gather_letters end its loop at the last sibling. Only
// ASCII letters pass, so the later cast of the code to char loses nothing.
bool plain_function_letter(const ceq* n) {
  return n && n->kind == kNodeChar && n->id == kCharPlain && n->style == kStyleFunction &&
         ((n->code >= 'a' && n->code <= 'z') || (n->code >= 'A' && n->code <= 'Z'));
}
bool has_attachments(const ceq* n) {
  const cinfo_char* ci = char_info(n);
  return ci && ci->attached;
}

// Spells the run of plain function letters that starts at node as a control word. The run ends at
// the first sibling that is another kind of node, has another style or carries an attachment. With
// no letters the result is the backslash alone, which callers detect by a size of 1.
std::string gather_letters(const ceq* node, bool stop_at_explicit_style) {
  std::string word = "\\";
  for (const ceq* n = node; plain_function_letter(n) && !has_attachments(n); n = n->next) {
    // The test comes before the letter is added, so an explicitly styled first letter gives an
    // empty run.
    if (stop_at_explicit_style && n->has_flags(kCeqExplicitStyle)) break;
    word.push_back(static_cast<char>(n->code));
  }
  return word;
}

}  // namespace

// The rows in sorted order, not in the order they are written above; the row numbers that
// find_keyword returns index this array.
const Keyword* keyword_table() { return keyword_index().rows.data(); }
int keyword_rows() { return kRows; }

}  // namespace plaintex

using namespace plaintex;

// Lookups build the index on demand, so calling this only moves the cost to an earlier moment. The
// same holds for the symbol names.
void build_keyword_index() { keyword_index(); }
void build_symbol_name_index() { symbol_index(); }

// Takes the word with its backslash and returns its row in the sorted table, or -1. The second
// byte narrows the search to one group, then a binary search finishes it. For "\Big" the range is
// rows 0 to 7, and the probes 4, 2, 1 and 0 end at row 0.
int find_keyword(const std::string& word) {
  if (word.size() < 2) return -1;
  const Index& ix = keyword_index();
  unsigned char second = static_cast<unsigned char>(word[1]);
  int lo = ix.first[second];
  if (lo < 0) return -1;
  // The group ends at the first row of the next byte in use: for 'B' that is 'a', so hi becomes 8.
  // The last group, the words in "\x", finds no later byte and runs to kRows.
  int hi = kRows;
  for (int b = second + 1; b < 256; ++b)
    if (ix.first[b] >= 0) {
      hi = ix.first[b];
      break;
    }
  // Binary search in the rows that share the second byte.
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    int c = std::strcmp(ix.rows[mid].word, word.c_str());
    // strcmp stops at a zero byte, so a word with one inside could equal a shorter keyword; such a
    // word is refused.
    if (c == 0) return word.find('\0') == std::string::npos ? mid : -1;
    if (c < 0) lo = mid + 1;
    else hi = mid;
  }
  return -1;
}

// Returns the symbol code, or -1 when the name is unknown. The whole string is compared, backslash
// and letter case included.
int find_symbol_name(const std::string& word) {
  auto& m = symbol_index();
  auto it = m.find(word);
  return it == m.end() ? -1 : it->second;
}

// A row out of range gives an empty string, not null, so the result can be used as text without a
// check.
const char* keyword_word(int row) { return row >= 0 && row < kRows ? keyword_index().rows[row].word : ""; }
int keyword_count() { return kRows; }

// Tests whether the whole letter run at node spells a keyword. Shorter beginnings are not tried:
// the letters o, f give "\of" and match, while o, f, x give "\ofx" and fail. row must not be null
// and is set to -1 on failure; letters may be null.
bool find_keyword_run(const ceq* node, int* row, int* letters) {
  std::string word = gather_letters(node, false);
  *row = word.size() > 1 ? find_keyword(word) : -1;
  // The backslash is not a node, hence the 1 taken off. The length is reported for a failed match
  // too.
  if (letters) *letters = static_cast<int>(word.size()) - 1;
  return *row >= 0;
}

// Works like find_keyword_run but on symbol names, and the run also ends before a letter whose
// style was set explicitly, so such a letter does not become part of a name.
bool find_symbol_name_run(const ceq* node, int* code, int* letters) {
  std::string word = gather_letters(node, true);
  *code = word.size() > 1 ? find_symbol_name(word) : -1;
  if (letters) *letters = static_cast<int>(word.size()) - 1;
  return *code >= 0;
}
