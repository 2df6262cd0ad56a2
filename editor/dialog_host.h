// The dialogs some palette buttons open before (or instead of) inserting:
// fence types, frame types, horizontal fences, the matrix and the Define
// Shape page. The engine sees them only through this interface, so that
// tests script the answers and the program supplies the real dialogs.
// Every question that returns false was answered with Cancel (or the dialog
// was closed, or there is no dialog to show), and nothing may have changed.
#pragma once

#include "layout/templates/matrix_settings.h"

#include <cstdint>

// What the fence-types dialog was told: the left and right fence variable
// ids (-1 for the empty choice), the height step of the fence and whether
// the current fence is to change instead of a new one being added.
struct FenceDialogChoice {
  int32_t left = -1;
  int32_t right = -1;
  int32_t height_offset = 0;
  bool change = false;
};

// What the frame-types dialog was told: a frame style and whether the frame
// around the caret is to change instead of a new frame being added.
struct FrameDialogChoice {
  int32_t style = 0;
  bool change = false;
};

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  virtual bool fence_types(FenceDialogChoice& choice) = 0;
  // `style` is the frame around the caret (or the default style), and
  // `frame_present` whether there is one to change.
  virtual bool frame_types(int32_t style, bool frame_present, FrameDialogChoice& choice) = 0;
  // The horizontal-fences dialog applies what it changes itself.
  virtual bool horizontal_fences() = 0;
  // Preset to the counts given; `settings` is what the matrix is built from.
  virtual bool matrix(int32_t columns, int32_t rows, MatrixSettings& settings) = 0;
  // The preferences opened on their Define Shape page.
  virtual void define_shape() = 0;
};

// Answers every dialog with Cancel: what runs until the dialogs exist.
class CancelDialogHost : public DialogHost {
 public:
  bool fence_types(FenceDialogChoice&) override { return false; }
  bool frame_types(int32_t, bool, FrameDialogChoice&) override { return false; }
  bool horizontal_fences() override { return false; }
  bool matrix(int32_t, int32_t, MatrixSettings&) override { return false; }
  void define_shape() override {}
};
