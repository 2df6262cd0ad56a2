// The 18 symbol palettes: Greek letters, arrows, set and order relations
// and their negations, triangles and angles, dots, operators, letter-like
// symbols, signs, shapes, and the double-struck, script and fraktur
// capitals. Palettes 0 to 14 insert symbol characters by symbol-table code
// (the lists below name each code's symbol, in variant order; code 0 is a
// symbol like any other); palettes 15 to 17 insert styled capital letters.
#include "core/ceq.h"
#include "core/editorstate.h"
#include "core/styles.h"
#include "editor/delete_actions.h"
#include "editor/editor.h"
#include "editor/palette_ops.h"
#include "editor/palette_rows.h"
#include "layout/elements.h"

#include <span>
#include <vector>

namespace {

using row = palette_row;

// Alpha Beta Gamma Delta Epsilon Zeta Eta Theta Iota Kappa Lambda Mu Nu Xi Omicron Pi Rho Sigma Tau Upsilon
// Phi Chi Psi Omega
constexpr int16_t kUgreekCodes[] = {
    0, 2, 14, 7, 10, 53, 11, 45, 16, 18, 19, 27, 28, 52, 30, 33, 36, 41, 44, 48, 32, 5, 34, 29,
};
// alpha beta gamma delta varepsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma tau
// upsilon phi chi psi omega
constexpr int16_t kLgreekCodes[] = {
    57, 81, 197, 163, 501, 530, 189, 460, 233, 239, 240, 294, 339, 528, 348, 376, 400, 418, 458, 498, 375,
    133, 391, 347,
};
// leftarrow rightarrow longleftarrow longrightarrow Leftarrow Rightarrow Longleftarrow Longrightarrow
// leftrightarrow Leftrightarrow longleftrightarrow Longleftrightarrow leftrightarrows rightleftarrows
// leftleftarrows rightrightarrows uparrow downarrow Uparrow Downarrow updownarrow Updownarrow upuparrows
// downdownarrows leftharpoonup rightharpoonup leftharpoondown rightharpoondown rightleftharpoons
// leftrightharpoons leftleftharpoons rightrightharpoons upharpoonleft upharpoonright downharpoonleft
// downharpoonright leftrightharpoon rightleftharpoon twoheadleftarrow twoheadrightarrow
// shortrightlongleftarrows longrightshortleftarrows shortrightlongleftharpoons longrightshortleftharpoons
// Lleftarrow Rrightarrow looparrowleft looparrowright mapsfrom mapsto longmapsfrom longmapsto
constexpr int16_t kArrowCodes[] = {
    248, 401, 275, 278, 20, 37, 23, 25, 252, 21, 276, 24, 253, 404, 251, 406, 493, 177, 46, 9, 494, 47, 499,
    178, 250, 403, 249, 402, 405, 254, 708, 709, 495, 496, 179, 180, 710, 711, 476, 477, 551, 549, 552, 550,
    22, 38, 279, 280, 698, 286, 697, 277,
};
// subset supset cap cup sqsubset sqsupset sqcap sqcup subseteq supseteq subseteqq supseteqq in ni
// sqsubseteq sqsupseteq Subset Supset Cap Cup vee wedge veebar barwedge subsetsmall supsetsmall capsmall
// cupsmall insmall nismall indownsmall inupsmall
constexpr int16_t kCupCodes[] = {
    437, 451, 128, 147, 431, 433, 429, 430, 438, 452, 439, 453, 226, 312, 432, 434, 42, 43, 4, 6, 519, 522,
    520, 72, 657, 658, 659, 660, 661, 662, 664, 663,
};
// nsubset nsupset nsubsetsmall nsupsetsmall nin nni ninsmall nnismall subsetneq supsetneq varsubsetneq
// varsupsetneq subsetneqq supsetneqq varsubsetneqq varsupsetneqq varsubsetneqqvert varsupsetneqqvert
// varsubsetneqqleft varsupsetneqqleft nsubseteq nsupseteq nsubseteqq nsupseteqq ninrslash nnirslash
// ninlslash nnilslash varsubsetneqqright varsupsetneqqright ninsmallrslash ninsmalllslash
constexpr int16_t kNcupCodes[] = {
    557, 558, 606, 607, 559, 560, 608, 609, 440, 454, 508, 510, 441, 455, 509, 511, 615, 617, 614, 616, 329,
    333, 330, 334, 603, 605, 602, 604, 671, 672, 611, 610,
};
// less greater prec succ leq geq leqq geqq leqslant geqslant eqslantless eqslantgtr lessgtr gtrless lessdot
// gtrdot lesssim gtrsim lessapprox gtrapprox lesseqgtr gtreqless lesseqqgtr gtreqqless ll gg lll ggg preceq
// succeq curlyvee curlywedge precsim succsim precapprox succapprox preccurlyeq succcurlyeq curlyeqprec
// curlyeqsucc smile frown asymp between smallsmile smallfrown langle rangle
constexpr int16_t kLeqCodes[] = {
    574, 575, 380, 442, 257, 198, 258, 199, 259, 200, 186, 185, 264, 214, 261, 211, 265, 215, 260, 210, 262,
    212, 263, 213, 269, 202, 270, 203, 383, 445, 150, 151, 387, 449, 381, 443, 382, 444, 148, 149, 426, 196,
    64, 83, 425, 422, 241, 392,
};
// nless ngtr nprec nsucc nleq ngeq nleqq ngeqq lneq gneq lneqq gneqq nleqslant ngeqslant npreceq nsucceq
// lnsim gnsim lnapprox gnapprox precnsim succnsim precnapprox succnapprox lvertneqq gvertneqq precneqq
// succneqq
constexpr int16_t kNleqCodes[] = {
    318, 311, 323, 331, 315, 308, 316, 309, 272, 206, 273, 207, 317, 310, 324, 332, 274, 208, 271, 205, 386,
    448, 384, 446, 285, 216, 385, 447,
};
// triangleleft triangleright triangleup triangledown vartriangleleft vartriangleright unlhd unrhd
// ntriangleleft ntriangleright ntrianglelefteq ntrianglerighteq lhd rhd bigtriangleup bigtriangledown
// blacktriangleleft blacktriangleright blacktriangle blacktriangledown nabla increment vertDelta
// reverseDelta ltimes rtimes Join bowtie angle angleleft neg negreverse angleunderbar angleleftunderbar
// angledoubleunderbar angleleftdoubletunderbar measuredangle sphericalangle sphericalwingangle
// vertsphericalangle
constexpr int16_t kTriangleCodes[] = {
    469, 472, 474, 468, 514, 515, 491, 492, 335, 337, 336, 338, 268, 399, 93, 92, 101, 102, 99, 100, 301, 570,
    571, 572, 284, 411, 17, 104, 59, 576, 306, 577, 667, 668, 669, 670, 287, 428, 578, 579,
};
// therefore because proportion ldots cdots hdots bdots ddots vdots hdotdot righttherefore lefttherefore
// diamonddots fivedots sixdots sevendots eightdots ninedots singlequoteleftdown singlequoteleftup
// singlequoterightdown dblquoteleftdown dblquoteleftup dblquoterightdown
constexpr int16_t kDddotCodes[] = {
    459, 80, 562, 246, 130, 561, 79, 162, 517, 679, 681, 680, 682, 683, 684, 685, 686, 687, 621, 622, 623,
    624, 625, 626,
};
// doteqdot risingdotseq fallingdotseq doteq circeq eqcirc triangleq equiv sim approx simeq cong backsim
// backapprox backsimeq backsimeqq wr approxeq bumpeq Bumpeq shortmid shortparallel mid parallel ne vertne
// nequiv vertnequiv neleft nequivleft mideq paralleleq nshortmid nshortparallel nmid nparallel
// slopeparallel nslopeparallel nsim ncong nbar nbareq sslasheq hateq
constexpr int16_t kDoteqdotCodes[] = {
    173, 409, 193, 172, 135, 184, 471, 188, 419, 60, 420, 144, 67, 65, 68, 69, 527, 61, 127, 3, 416, 417, 289,
    366, 304, 563, 564, 565, 627, 628, 629, 630, 326, 327, 319, 322, 566, 567, 328, 303, 631, 632, 633, 634,
};
// plus minus equal ne pm mp times div setminus colon coloncolon slashdiv divideontimes ast star diamond
// circ bullet cdot centerdot bot top leftthreetimes rightthreetimes vdash dashv vDash Vdash
constexpr int16_t kPmCodes[] = {
    378, 291, 187, 304, 379, 293, 464, 169, 414, 677, 678, 692, 170, 63, 436, 166, 134, 126, 129, 131, 103,
    466, 256, 408, 516, 157, 500, 49,
};
// oplus ominus otimes oslash circledcirc circleddash circledast odiv boxplus boxminus boxtimes boxdiv
// bigcirc odot varnothing bigoplus boxvoid boxdot boxslash bigotimes
constexpr int16_t kOplusCodes[] = {
    350, 349, 352, 351, 140, 141, 139, 691, 108, 107, 109, 690, 85, 343, 502, 88, 688, 106, 689, 89,
};
// forall exists digamma Finv backepsilon nexists Game mho Im Re aleph wp ell imath jmath Bbbk hbar hslash
// hbarwide smallint
constexpr int16_t kThereforeCodes[] = {
    195, 192, 168, 12, 66, 307, 13, 288, 15, 35, 56, 526, 181, 225, 238, 1, 218, 222, 568, 423,
};
// partial eth infty varpropto beth daleth gimel complement aast aaast billiards dollar euro euro2 euro3
// pounds degree emptyset perthousand emptysetsmall clubsuit spadesuit heartsuit diamondsuit bigstar
// blacksquare blacklozenge Diamond flat natural sharp circledS dag S P surd ddag ddag2 dddag ddddag propto
// layedS layedDollar simline
constexpr int16_t kEtcCodes[] = {
    373, 190, 227, 505, 82, 156, 204, 143, 580, 581, 582, 583, 191, 540, 541, 569, 544, 182, 573, 635, 142,
    427, 219, 167, 91, 98, 97, 8, 194, 302, 415, 138, 154, 40, 31, 456, 158, 585, 586, 587, 390, 619, 620,
    584,
};
// circ2 triangle2 square2 Diamond2 pentagon hexagon parallelgram trapezoid trapezoidleft trapezoidright
// rect rectlong
constexpr int16_t kShapCodes[] = {
    588, 589, 590, 591, 595, 596, 594, 597, 598, 599, 592, 593,
};

bool symbol_char(ceqn_editor* e, ceqn_do_info* i, int32_t code, int32_t) {
  return celem_char::insert(e, i, kCharSymbol, code);
}

// Negated set symbols drawn as a set symbol with a stroke through it. The
// symbol and its stroke are one insertion: one undo takes out both (the
// stroke belongs to the symbol). When the stroke cannot be made the symbol
// goes out again and nothing has changed.
constexpr int32_t kSymSubset = 437;
constexpr int32_t kSymSupset = 451;

bool struck_set_symbol(ceqn_editor* e, ceqn_do_info* i, int32_t code, int32_t stroke) {
  if (!celem_char::insert(e, i, kCharSymbol, code)) return false;
  ceqn_do_info overlay;
  if (negate_overlay(e, &overlay, stroke, 0)) return true;
  auto* rec = dynamic_cast<cinfo_do_insert*>(i->get_record());
  if (rec && rec->node) {
    e->caret_box = rec->node->parent;
    e->caret_node = rec->node->prev;
    unlink_and_delete_node(rec->node);
    if (rec->block_delete) {
      rec->block_delete->undo();
      qv::release_block_delete(rec->block_delete);
      rec->block_delete = nullptr;
    }
  }
  i->free_info();
  return false;
}

std::vector<row> symbol_rows(std::span<const int16_t> codes) {
  std::vector<row> rows;
  for (size_t v = 0; v < codes.size(); ++v) rows.push_back({static_cast<uint32_t>(v), symbol_char, codes[v]});
  return rows;
}

std::vector<row> ncup_rows() {
  std::vector<row> rows = symbol_rows(kNcupCodes);
  const uint32_t first = static_cast<uint32_t>(rows.size());
  rows.push_back({first, struck_set_symbol, kSymSubset, kAccentTypeNot});
  rows.push_back({first + 1, struck_set_symbol, kSymSupset, kAccentTypeNot});
  rows.push_back({first + 2, struck_set_symbol, kSymSubset, kAccentTypeBackslash});
  rows.push_back({first + 3, struck_set_symbol, kSymSupset, kAccentTypeBackslash});
  return rows;
}

// The capitals "A" to "Z" in one of the fixed letter styles.
constexpr int kAlphabetLetters = 26;

bool styled_letter(ceqn_editor* e, ceqn_do_info* i, int32_t code, int32_t style) {
  return celem_char::insert_styled(e, i, code, style);
}

std::vector<row> alphabet_rows(int32_t style) {
  std::vector<row> rows;
  for (int v = 0; v < kAlphabetLetters; ++v) rows.push_back({static_cast<uint32_t>(v), styled_letter, 'A' + v, style});
  return rows;
}

std::span<const row> rows_of(int32_t palette) {
  static const std::vector<row> tables[kPaletteCount] = {
      symbol_rows(kUgreekCodes),   symbol_rows(kLgreekCodes),    symbol_rows(kArrowCodes),
      symbol_rows(kCupCodes),      ncup_rows(),                  symbol_rows(kLeqCodes),
      symbol_rows(kNleqCodes),     symbol_rows(kTriangleCodes),  symbol_rows(kDddotCodes),
      symbol_rows(kDoteqdotCodes), symbol_rows(kPmCodes),        symbol_rows(kOplusCodes),
      symbol_rows(kThereforeCodes), symbol_rows(kEtcCodes),      symbol_rows(kShapCodes),
      alphabet_rows(kStyleDoubleStruck), alphabet_rows(kStyleScript), alphabet_rows(kStyleFraktur),
  };
  return tables[palette];
}

#define QV_SYMBOL_OP(name, palette) \
  class name : public cdo_rows {    \
   public:                          \
    explicit name(ceqn_editor* e) : cdo_rows(e, rows_of(palette)) {} \
  };
QV_SYMBOL_OP(cdo_ugreek, kPaletteUgreek)
QV_SYMBOL_OP(cdo_lgreek, kPaletteLgreek)
QV_SYMBOL_OP(cdo_arrow, kPaletteArrow)
QV_SYMBOL_OP(cdo_cup, kPaletteCup)
QV_SYMBOL_OP(cdo_ncup, kPaletteNcup)
QV_SYMBOL_OP(cdo_leq, kPaletteLeq)
QV_SYMBOL_OP(cdo_nleq, kPaletteNleq)
QV_SYMBOL_OP(cdo_triangle, kPaletteTriangle)
QV_SYMBOL_OP(cdo_dddot, kPaletteDddot)
QV_SYMBOL_OP(cdo_doteqdot, kPaletteDoteqdot)
QV_SYMBOL_OP(cdo_pm, kPalettePm)
QV_SYMBOL_OP(cdo_oplus, kPaletteOplus)
QV_SYMBOL_OP(cdo_therefore, kPaletteTherefore)
QV_SYMBOL_OP(cdo_etc, kPaletteEtc)
QV_SYMBOL_OP(cdo_shap, kPaletteShap)
QV_SYMBOL_OP(cdo_mathbb, kPaletteMathbb)
QV_SYMBOL_OP(cdo_mathcal, kPaletteMathcal)
QV_SYMBOL_OP(cdo_mathfrak, kPaletteMathfrak)
#undef QV_SYMBOL_OP

}  // namespace

std::unique_ptr<cdo_rows> make_symbol_op(ceqn_editor* e, int32_t palette) {
  switch (palette) {
    case kPaletteUgreek: return std::make_unique<cdo_ugreek>(e);
    case kPaletteLgreek: return std::make_unique<cdo_lgreek>(e);
    case kPaletteArrow: return std::make_unique<cdo_arrow>(e);
    case kPaletteCup: return std::make_unique<cdo_cup>(e);
    case kPaletteNcup: return std::make_unique<cdo_ncup>(e);
    case kPaletteLeq: return std::make_unique<cdo_leq>(e);
    case kPaletteNleq: return std::make_unique<cdo_nleq>(e);
    case kPaletteTriangle: return std::make_unique<cdo_triangle>(e);
    case kPaletteDddot: return std::make_unique<cdo_dddot>(e);
    case kPaletteDoteqdot: return std::make_unique<cdo_doteqdot>(e);
    case kPalettePm: return std::make_unique<cdo_pm>(e);
    case kPaletteOplus: return std::make_unique<cdo_oplus>(e);
    case kPaletteTherefore: return std::make_unique<cdo_therefore>(e);
    case kPaletteEtc: return std::make_unique<cdo_etc>(e);
    case kPaletteShap: return std::make_unique<cdo_shap>(e);
    case kPaletteMathbb: return std::make_unique<cdo_mathbb>(e);
    case kPaletteMathcal: return std::make_unique<cdo_mathcal>(e);
    case kPaletteMathfrak: return std::make_unique<cdo_mathfrak>(e);
    default: return nullptr;
  }
}
