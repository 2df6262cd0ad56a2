// The pictures of the style sheet's pages: a small equation of the page's
// template, read from the plain-TeX dialect and drawn by the program's own
// layout with the document's settings, so that a page shows what its values
// do to an equation.
//
// A spacing page's picture shows which dimension the focused field sets:
// the sample is drawn in black as the document lays it out, and what it
// gains when that one value grows is drawn over it in red (a thicker bar, a
// numerator moved up, a wider gap). The export page's pictures mark the
// margins, the width, the baselines and the shifts the same way, and the
// gap page's picture draws the elements of the chosen spacing class in red.
// The size page's pictures draw in red the text of the focused row's size.
#pragma once

#include "core/cunit.h"
#include "platform/canvas.h"

#include <string>
#include <vector>

class ceqn;

namespace qv {
class Canvas;
}

namespace qv::dlg {

// The sample of a page's template (dialog template id), in the plain-TeX
// dialect; the Define Size page's for 131.
const char* PageSample(int template_id);
constexpr const char* kSumSample = "$$\\sum$$";
constexpr const char* kIntSample = "$$\\int$$";

// Lays the sample out with the settings of `settings` (sum and integral
// shapes replaced when given, 0 keeps them) and draws it centred in a w x h
// canvas, as large as fits up to twice the view size. Nothing without
// settings or when the sample does not read.
void PaintSample(qv::Canvas& canvas, int w, int h, ceqn* settings, const std::string& sample, int sum = 0,
                 int integral = 0);
// Whether a sample reads (for tests).
bool SampleReads(const std::string& sample);

// What the pictures mark in red.
constexpr COLORREF kPictureMark = RGB(220, 0, 0);

// Picture `picture` of a spacing page (dialog template id): the picture of
// the field that shows it; a number no field shows draws the page's sample
// alone, a number outside the page's pictures nothing.
void PaintSpacingPicture(qv::Canvas& canvas, int w, int h, ceqn* settings, int template_id, int picture);
// The picture of layout parameter `index` on a sample: the sample as the
// settings lay it out, and in red what it gains when the value grows.
void PaintParameterPicture(qv::Canvas& canvas, int w, int h, ceqn& settings, const std::string& sample, int index);
// The sample a field's picture is drawn on: the page's, or one of its own
// when the page's sample does not show the field's dimension.
std::string FieldSample(int template_id, int index);
// Picture `picture` (1-11) of the gap page: a sample with the elements of
// spacing class picture - 1 in red.
void PaintClassPicture(qv::Canvas& canvas, int w, int h, ceqn* settings, int picture);

// A picture of the Define Size page: the page's sample, with in red the
// text whose size the layout takes from size entries `entries` (the
// integral signs take the symbol sizes, so the integral entries mark
// nothing); nothing for no entries.
void PaintSizePicture(qv::Canvas& canvas, int w, int h, ceqn* settings, const std::vector<int>& entries);

// The Adjust Fence Height dialog's picture: a fence round a fraction as
// the settings lay it out, made `steps` steps of `increment` taller (or
// shorter); grey lines where the unadjusted fence ends, and in red what
// the steps add at each end (or take away). Nothing without settings.
void PaintFenceHeightPicture(qv::Canvas& canvas, int w, int h, ceqn* settings, int steps, const cunit& increment);
// The line-spacing dialog's pictures beside its leading and trailing rows:
// three lines, the middle one the caret's (a grey mark at its left), and
// in red the room its leading space puts above it (`leading`) or its
// trailing space below it.
void PaintLineSpacePicture(qv::Canvas& canvas, int w, int h, ceqn* settings, bool leading);
constexpr int kLineSpacePictureWidth = 64;
constexpr int kLineSpacePictureHeight = 64;
constexpr int kFenceHeightPictureWidth = 100;
constexpr int kFenceHeightPictureHeight = 120;

}  // namespace qv::dlg
