// Frame Types and Corner Options (3250) and the program's own font dialog
// (230), which can show no face or style for a selection that mixes them
// and reports which of face, style and size the user chose.
#pragma once

#include "dialogs/kit.h"

#include <cstdint>
#include <string>
#include <vector>

class ceqn;

namespace qv::dlg {

constexpr int kFrameDialogId = 3250;
enum : int {
  kFrameStyle0Id = 2100,
  kFrameChangeId = 3256,
  // Beside the note on colours: a frame whose line and fill differ.
  kFrameColorPictureId = 3257,
};
constexpr int kFrameStyles = 37;
const char* FrameStyleName(int style);

class FrameCornerDialog : public Dialog {
 public:
  // The style pictures are drawn with `settings` (the document's; null:
  // the defaults).
  FrameCornerDialog(int style, bool inside, ceqn* settings = nullptr);
  int style() const { return style_; }
  bool change() const { return change_; }

 protected:
  void build() override;
  bool on_init() override;
  void OnOK() override;

 private:
  int style_;
  bool inside_;
  ceqn* settings_;
  bool change_ = false;
};

constexpr int kFontDialogId = 230;
enum : int {
  kFontFaceListId = 1136,
  kFontStyleListId = 1137,
  kFontSizeListId = 1138,
  kFontSizeEditId = 1152,
  kFontSampleId = 1092,
};
// Sizes a typed size may take.
constexpr int kFontMinSize = 1;
constexpr int kFontMaxSize = 127;

// Style list entries: 0 regular, 1 bold, 2 italic, 3 bold italic (the
// face bits of the engine).
class FontDialog : public Dialog {
 public:
  // The selection's face, style bits (1 bold, 2 italic) and size in points
  // (0: none in common); `families` fills the face list.
  FontDialog(std::string face, int bits, float size, std::vector<std::string> families);
  void SetFaceMixed() { face_mixed_ = true; }
  void SetStyleMixed() { style_mixed_ = true; }

  bool FaceChosen() const { return face_chosen_; }
  bool StyleChosen() const { return style_chosen_; }
  bool SizeChosen() const { return size_chosen_; }
  int GetSize() const { return size_; }
  const std::string& face() const { return face_; }
  int bits() const { return bits_; }

 protected:
  void build() override;
  bool on_init() override;
  void OnOK() override;

 private:
  std::string face_;
  int bits_;
  float initial_size_;
  std::vector<std::string> families_;
  bool face_mixed_ = false, style_mixed_ = false;
  bool face_chosen_ = false, style_chosen_ = false, size_chosen_ = false;
  int size_ = 0;
};

}  // namespace qv::dlg
