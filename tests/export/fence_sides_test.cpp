// A fence side whose id is no fence kind (a file may hold one: 15 is an
// over-brace, 58 a triple rule) is sized as the unknown symbol and drawn
// nowhere: not on screen (nor in the pictures, drawn as the screen is), not
// in EPS, SVG or PDF (which replays the EPS). A fence side of its own kind
// draws everywhere.
#include "core/editorstate.h"
#include "export/eps.h"
#include "export/svg.h"
#include "export_helpers.h"
#include "layout/draw.h"
#include "platform/recordcanvas.h"

#include <string>

namespace {

struct Drawn {
  std::string screen;  // the calls of the whole equation's drawing
  size_t side_calls = 0;  // the calls of the left side's own drawing
  std::string eps, svg;
};

Drawn draw_fence(int32_t left) {
  Drawn d;
  ceqn_editor_state doc;
  const std::string content = "\\B{\\T(0,2){\\B{\\C(x)}\\V(" + std::to_string(left) + ")\\V(4)}}";
  EXPECT_TRUE(et::read_into(doc, et::qvf(content)));
  et::lay_out(doc, 400);
  ceqn_draw drawer;
  drawer.editor = &doc;
  qv::RecordingCanvas all;
  drawer.draw_to_dc(&all, myrect(0, 0, 4000, 4000));
  for (const qv::CanvasCall& c : all.calls) d.screen += c.str() + "\n";
  qv::RecordingCanvas side;
  drawer.draw_element(&side, doc.root->child->child->next);
  d.side_calls = side.calls.size();
  std::string eps;
  EXPECT_TRUE(WriteEps(&doc, eps, d.eps));
  et::lay_out(doc, 400);
  EXPECT_TRUE(WriteSvgEquation(&doc, "", d.svg));
  return d;
}

TEST(FenceSides, OnlyFenceKindsAreDrawnOnScreenAndInEveryExport) {
  et::use_bundled_fonts();
  const Drawn brace = draw_fence(kVariableOverbrace);
  const Drawn triple = draw_fence(kVariableHorizontalTripleLine);
  const Drawn paren = draw_fence(kVariableLparen);
  // Both strangers are sized alike and leave the same drawing: none of
  // their own, on screen as in the vector files.
  EXPECT_EQ(brace.side_calls, 0u);
  EXPECT_EQ(triple.side_calls, 0u);
  EXPECT_EQ(brace.screen, triple.screen);
  EXPECT_EQ(brace.eps, triple.eps);
  EXPECT_EQ(brace.svg, triple.svg);
  // A parenthesis draws on screen and in the files.
  EXPECT_GT(paren.side_calls, 0u);
  EXPECT_NE(paren.screen, brace.screen);
  EXPECT_NE(paren.eps, brace.eps);
  EXPECT_GT(et::count(paren.svg, "<text"), et::count(brace.svg, "<text"));
}

}  // namespace
