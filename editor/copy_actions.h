// Copy, Cut and the copy-as commands. Each writes the selection as a QVF
// document and hands it, with a word of format flags, to the clipboard
// writer, which renders and converts every format the word asks for. The
// writer lives above the engine (it draws pictures); the program installs
// it, and without one only the native format and the QVF text are written.
#pragma once

#include "editor/action.h"

#include <cstdint>
#include <functional>
#include <string>

struct ImpExpOptionValues;
class caction_blockdelete;

// Action ids of these commands and of paste.
enum : int32_t {
  kActionCopy = 7,
  kActionCut = 8,
  kActionPaste = 26,
  kActionCopyAsLatex = 51,
  kActionCopyAsAsciiMath = 55,
  kActionCopyAsMathSpeech = 57,
};

// The clipboard writer's format flags (a mask row means any of its bits).
enum : uint32_t {
  kClipFlagOle = 0xF,           // OLE objects first (nothing on Linux); the clipboard is then not emptied
  kClipFlagNative = 0xF0,       // "VI_VIDAZIDID"
  kClipFlagEmf = 0xF00,         // enhanced metafile
  kClipFlagBitmap = 0x1000,
  kClipFlagPng = 0x2000,        // "PNG" and "image/png"
  kClipFlagPlainTex = 0x10000,
  kClipFlagLatex = 0x20000,
  kClipFlagAmsLatex = 0x40000,
  kClipFlagMediaWiki = 0x80000,
  kClipFlagLatexBody = 0x100000,
  kClipFlagGoogleDocs = 0x200000,
  kClipFlagMathML = 0x400000,
  kClipFlagQvfText = 0x800000,
  kClipFlagAsciiMath = 0x1000000,
  kClipFlagSpeech = 0x2000000,
  kClipFlagLatexFamily = 0x1E0000,
};

// The flag word of Copy from the import/export options.
uint32_t copy_flag_word(const ImpExpOptionValues& values);
// The flag word of Copy as LaTeX by its variant (the Edmodo menu passes 8).
uint32_t copy_as_latex_flag_word(int32_t variant);

// The writer: the editor whose equation is copied (its settings and
// display switches may be borrowed while it renders), the QVF text and the
// flags. True when every asked format was written.
using ClipboardWriter = std::function<bool(ceqn_editor& editor, const std::string& qvf, uint32_t flags)>;
void set_clipboard_writer(ClipboardWriter writer);
// The writer without pictures or conversions: the native format and, when
// asked, the QVF text.
bool write_native_clipboard(const std::string& qvf, uint32_t flags);
bool run_clipboard_writer(ceqn_editor& editor, const std::string& qvf, uint32_t flags);

// The selection as QVF text for a copy: false with an empty text when
// there is no block selection, it is an object selection, or it has no
// nodes.
bool selection_for_copy(ceqn_editor& editor, std::string& qvf);

class caction_copy : public ceqn_action {
 public:
  explicit caction_copy(ceqn_editor* ed, int32_t id = kActionCopy) : ceqn_action(ed, id, false) {}
  using ceqn_action::execute;
  // Copies with the given flag word.
  bool execute(uint32_t flags);
};

class caction_cut : public ceqn_action {
 public:
  explicit caction_cut(ceqn_editor* ed) : ceqn_action(ed, kActionCut, true) {}
  ~caction_cut() override;
  bool execute() override;
  bool undo() override;
  bool redo() override;

  caction_blockdelete* deletion = nullptr;
};
