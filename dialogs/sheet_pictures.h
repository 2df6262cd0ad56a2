// The pictures of the style sheet's pages: a small equation of the page's
// template, read from the plain-TeX dialect and drawn by the program's own
// layout with the document's settings, so that a page shows what its values
// do to an equation.
#pragma once

#include <string>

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

}  // namespace qv::dlg
