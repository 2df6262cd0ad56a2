// The About box's picture: the program's name, an equation set by the
// program itself, and the version lines, drawn anew at each showing.
#pragma once

#include "platform/imagecanvas.h"

#include <memory>
#include <string>

namespace qv {

constexpr int kAboutWidth = 792;
constexpr int kAboutHeight = 570;
// The version lines' places.
constexpr Rect kAboutVersionRect{15, 300, 399, 315};
constexpr Rect kAboutBuildRect{15, 315, 300, 330};

std::string AboutVersionLine();  // "Version No. : Quillvane Sorrel v8.32  (v8.32-r28)"
std::string AboutBuildLine();    // "Build Date : Sept. 18, 2017"

// The picture, kAboutWidth x kAboutHeight; null when it cannot be made.
std::unique_ptr<ImageCanvas> DrawAboutPicture();

}  // namespace qv
