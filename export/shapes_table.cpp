// The two shape tables: the drawer of each stretchy-symbol id in the EPS and
// in the SVG writer. The up and down arrows (ids 26-28) and every id
// without an entry (the unknown symbol's -1, the ids the program makes for
// itself) draw nothing.
#include "core/ceq.h"
#include "core/kind_ids.h"
#include "export/eps.h"
#include "export/shapes.h"
#include "layout/symbols/stretch.h"

namespace {

using namespace qv::vec;

enum Family { kNone, kRoot, kRsqrt, kFence, kHorizontal, kIntegral, kDivision, kFrame, kArrow, kAngle, kRule };

Family family_of(int32_t id) {
  switch (id) {
    case kVariableSqrt: return kRoot;
    case kVariableRsqrt: return kRsqrt;
    case kVariableLparen: case kVariableRparen: case kVariableLbracket: case kVariableRbracket:
    case kVariableLbrace: case kVariableRbrace: case kVariableLfloor: case kVariableRfloor:
    case kVariableLceil: case kVariableRceil: case kVariableLbbracket: case kVariableRbbracket:
    case kVariableLopenbracket: case kVariableRopenbracket:
      return kFence;
    case kVariableOverbrace: case kVariableUnderbrace: case kVariableOverbracket: case kVariableUnderbracket:
    case kVariableOverparen: case kVariableUnderparen: case kVariableOvertilde: case kVariableOverhat:
      return kHorizontal;
    case kVariableIntegral: case kVariableOintegral: case kVariableOintArrowR: case kVariableOintArrowL:
      return kIntegral;
    case kVariableDivision: case kVariableRdivision: return kDivision;
    case kVariableBox: return kFrame;
    case kVariableLeftarrow: case kVariableRightarrow: case kVariableLeftrightarrow:
    case kVariableSrightLleftArrows: case kVariableLrightSleftArrows: case kVariableLrightLleftArrows:
    case kVariableSrightLleftHarpoons: case kVariableLrightSleftHarpoons: case kVariableLrightLleftHarpoons:
    case kVariableLeftHarpoonUp: case kVariableLeftHarpoonDown: case kVariableRightHarpoonUp:
    case kVariableRightHarpoonDown:
      return kArrow;
    case kVariableLangle: case kVariableRangle: case kVariableUlcorner: case kVariableUrcorner:
    case kVariableLlcorner: case kVariableLrcorner: case kVariableUllcorner: case kVariableUlrcorner:
      return kAngle;
    case kVariableSlash: case kVariableVerticalLine: case kVariableHorizontalLine:
    case kVariableVerticalDoubleLine: case kVariableHorizontalDoubleLine: case kVariableBackslash:
    case kVariableCross: case kVariableAngleDivision: case kVariableAngleDivisionVariable:
    case kVariableVerticalTripleLine: case kVariableHorizontalTripleLine: case kVariableHorizontalTransparentLine:
      return kRule;
    default: return kNone;
  }
}

}  // namespace

EpsShapeFn EpsShape(int32_t id) {
  switch (family_of(id)) {
    case kRoot: return DrawEpsSqrt;
    case kRsqrt: return DrawEpsRsqrt;
    case kFence: return DrawEpsFence;
    case kHorizontal: return DrawEpsHorizontal;
    case kIntegral: return DrawEpsIntegralSign;
    case kDivision: return DrawEpsDivision;
    case kFrame: return DrawEpsBoxFrame;
    case kArrow: return DrawEpsArrow;
    case kAngle: return DrawEpsAngle;
    case kRule: return DrawEpsRule;
    default: return nullptr;
  }
}

namespace qv::vec {

int32_t drawn_variable_id(const ceq* node) {
  if (!node) return kVariableUnknownId;
  int32_t id = node->id;
  if (id == kVariableHorizontalDoubleLineAlt60 || id == kVariableHorizontalDoubleLineAlt61)
    id = kVariableHorizontalDoubleLine;
  if (id == kVariableUlcornerAlt69) id = kVariableUlcorner;
  // Only templates size their symbols: one anywhere else (a file may put
  // it in a plain line) has no shape to draw.
  const ceq* p = node->parent;
  if (!p || p->kind != kNodeTemplate) return kVariableUnknownId;
  // A symbol that is no fence standing as a fence's side is drawn nowhere.
  if (qv::sym::is_unsupported_fence_side(node)) return kVariableUnknownId;
  return id;
}

SvgShapeFn SvgShape(int32_t id) {
  switch (family_of(id)) {
    case kRoot: return DrawSvgSqrt;
    case kRsqrt: return DrawSvgRsqrt;
    case kFence: return DrawSvgFence;
    case kHorizontal: return DrawSvgHorizontal;
    case kIntegral: return DrawSvgIntegralSign;
    case kDivision: return DrawSvgDivision;
    case kFrame: return DrawSvgBoxFrame;
    case kArrow: return DrawSvgArrow;
    case kAngle: return DrawSvgAngle;
    case kRule: return DrawSvgRule;
    default: return nullptr;
  }
}

}  // namespace qv::vec
