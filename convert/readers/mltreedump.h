// A canonical text of a converters' element tree (CMl* elements), for table
// tests of the readers: one element per line, indented two blanks per level,
// children in their stored order. The text depends only on the tree, so a
// test can compare it whole or look for a line in it.
//
// Line forms (attribute part only with kMlDumpAttributes):
//   Character "sin"                  text C-escaped; "wide" for a double-byte
//   Symbol 187 / Unicode U+00B0 / Space 13 / Align / Comment "..."
//   Box / TopEquation / Phantom
//   Fraction 6 bar=-1, Root 12, Script 23, Sum 35 symbol=450,
//   Integral 30 glyph=1 first=0 second=1, Fence 0 open=3 close=4, Mid 22,
//   Accent 2 kind=12 enclosing=-1, Wide 523, LongArrow 42 arrow=30,
//   UnderOver 46 variant=23, UpperLowerHorizontal 3 variant=15, TempBox 0,
//   Through 21 accent=-1, Slot 58, MultiLine 0 1 lines=2,
//   MultiScript pre=0 post=1 post0=15 (one "preN="/"postN=" per pair)
//   Matrix 2x2 valign=0 align=1, whose cells follow row by row as
//     Cell 0,1 align=1 valign=0 [below] [after]   with the cell's content
//   Element kind=N                   any other element
// The attribute part, when asked for and not all default, is " {...}" with
// the fields that differ from a new CMlAttribute, in this order: explicit,
// dx, dy, color (RRGGBB), cidx, size (with its unit), bits, font, fid, style.
//
//   EXPECT_EQ(DumpMlTree(*root), "TopEquation\n  Character \"x\"\n");
#pragma once

#include <string>

#include "convert/model/mlelement.h"

enum : int {
  kMlDumpShape = 0,       // elements and their parameters
  kMlDumpAttributes = 1,  // and each element's attribute
};

std::string DumpMlTree(const CMlBase& node, int flags = kMlDumpShape);

// The attribute part alone ("" for a default attribute), as in the dump.
std::string DumpMlAttribute(const CMlAttribute& attribute);
