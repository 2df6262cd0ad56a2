// The pictures that the format dialogs' radio buttons show in place of their
// names: delimiters and frames drawn by the program's own layout with the
// document's settings, and small drawings of how cells align in a matrix.
// Each painter fills the whole w x h picture (white ground).
#pragma once

#include <string>

class ceqn;

namespace qv {
class Canvas;
}

namespace qv::dlg {

// The sizes the radios ask for.
constexpr int kFencePictureWidth = 22;
constexpr int kFencePictureHeight = 28;
constexpr int kFramePictureWidth = 40;
constexpr int kFramePictureHeight = 28;
constexpr int kAlignPictureWidth = 40;
constexpr int kAlignPictureHeight = 30;
constexpr int kFenceAlignPictureWidth = 44;
constexpr int kFenceAlignPictureHeight = 36;

// A delimiter (stretchy-symbol id) on the left or the right side of a fence
// around an empty box; -1 (no delimiter) draws an empty dotted box. Without
// settings the program's factory settings are used.
void PaintFencePicture(qv::Canvas& canvas, int w, int h, ceqn* settings, int symbol, bool left);
// A framed box holding "ab" (wider than high, so that shapes that agree
// on a square, such as a circle and rounded ends, differ), in frame style
// 0-36.
void PaintFramePicture(qv::Canvas& canvas, int w, int h, ceqn* settings, int style);
// A frame drawn in one colour round a box filled with another, with "ab"
// inside: a frame's line colour and its background are set apart.
void PaintFrameColorsPicture(qv::Canvas& canvas, int w, int h);
// How a matrix column aligns its cells (0 left, 1 centre, 2 right, 3 and 4
// at "=", 5 at the decimal point, 6 at the comma): three rows of marks.
void PaintColumnAlignPicture(qv::Canvas& canvas, int w, int h, int alignment);
// How a matrix row aligns its cells (0 centre, 1 top, 2 bottom): three
// cells of different heights on a line.
void PaintRowAlignPicture(qv::Canvas& canvas, int w, int h, int alignment);
constexpr int kTemplateAlignPictureWidth = 44;
constexpr int kTemplateAlignPictureHeight = 40;
// How a template sits on the line (vertical alignment 0 baseline, 1 centre,
// 2 bottom): a stack of two cells and a bar beside a piece of text on the
// line (grey): its first line's baseline on the line, its middle on the
// math axis, or its lowest line's baseline on the line.
void PaintTemplateAlignPicture(qv::Canvas& canvas, int w, int h, int alignment);
// How a fence sits and how tall it grows (fence alignment mode 0-5): a
// pair of brackets around a tall cell that reaches a little below the
// text's baseline (grey line), with a piece of text on that line either
// side. Baseline-aligned modes keep the cell on the line, centre-aligned
// ones centre it on the math axis; the brackets are centred on the axis
// and reach as far below it as the cell reaches above (balanced), hug the
// cell (adjusted), grow from the text's height in visible steps
// (semi-fixed) or keep the text's height (fixed).
void PaintFenceAlignPicture(qv::Canvas& canvas, int w, int h, int mode);

constexpr int kHFencePictureWidth = 30;
constexpr int kHFencePictureHeight = 26;
// Whether a code of the Horizontal Bars and Fences dialog names a stretchy
// symbol this program draws (the other codes name shapes it has none of).
bool HorizontalFenceDrawable(int code);
// A bar or brace (a drawable code) over "x" or under it, as an over or
// under template lays it out; other codes show their number in grey.
void PaintHorizontalFencePicture(qv::Canvas& canvas, int w, int h, ceqn* settings, int code, bool over);

// The QVF texts the layout draws.
std::string FencePictureSample(int symbol, bool left);
std::string HorizontalFencePictureSample(int code, bool over);
std::string FramePictureSample(int style);

}  // namespace qv::dlg
