// The shapes of the stretchy-symbol families in the EPS and the SVG writer.
// The families are layout's (the kind table lists every id's family once);
// here each family gets its two drawers. The vertical arrows (ids 26-28),
// the unknown symbol and every id without an entry draw nothing.
#include "core/ceq.h"
#include "core/kind_ids.h"
#include "export/eps.h"
#include "export/shapes.h"
#include "layout/symbols/stretch.h"

#include <array>

namespace {

using namespace qv::vec;
using qv::sym::family;

struct FamilyShapes {
  EpsShapeFn eps = nullptr;
  SvgShapeFn svg = nullptr;
};

constexpr size_t kFamilyCount = static_cast<size_t>(family::unknown) + 1;

constexpr std::array<FamilyShapes, kFamilyCount> make_shapes() {
  std::array<FamilyShapes, kFamilyCount> t{};
  auto put = [&t](family f, FamilyShapes s) { t[static_cast<size_t>(f)] = s; };
  put(family::root, {DrawEpsSqrt, DrawSvgSqrt});
  put(family::rsqrt, {DrawEpsRsqrt, DrawSvgRsqrt});
  put(family::glyph_fence, {DrawEpsFence, DrawSvgFence});
  // Angles and corners are outlines of straight strokes.
  put(family::angle, {DrawEpsAngle, DrawSvgAngle});
  put(family::corner, {DrawEpsAngle, DrawSvgAngle});
  put(family::brace, {DrawEpsHorizontal, DrawSvgHorizontal});
  put(family::integral, {DrawEpsIntegralSign, DrawSvgIntegralSign});
  put(family::division, {DrawEpsDivision, DrawSvgDivision});
  put(family::rdivision, {DrawEpsDivision, DrawSvgDivision});
  put(family::box_frame, {DrawEpsBoxFrame, DrawSvgBoxFrame});
  put(family::arrow, {DrawEpsArrow, DrawSvgArrow});
  // Every family of plain strokes and bars.
  for (family f : {family::slash, family::backslash, family::cross, family::vertical_rules,
                   family::horizontal_rules, family::transparent_rule, family::angle_division})
    put(f, {DrawEpsRule, DrawSvgRule});
  return t;
}

constexpr std::array<FamilyShapes, kFamilyCount> kShapes = make_shapes();

const FamilyShapes& shapes_of(int32_t id) { return kShapes[static_cast<size_t>(qv::sym::family_of(id))]; }

}  // namespace

EpsShapeFn EpsShape(int32_t id) { return shapes_of(id).eps; }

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

SvgShapeFn SvgShape(int32_t id) { return shapes_of(id).svg; }

}  // namespace qv::vec
