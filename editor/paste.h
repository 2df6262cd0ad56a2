// Paste: whatever the clipboard (or a drop) offers becomes equation content
// at the caret, as one undoable step. The program's own data is taken
// first, then foreign text is offered to the converters in a fixed order;
// text that none of them reads is typed in as characters.
//
// The converters are reached through a table, so that converters living
// above the engine (MTEF data, the plain-TeX dialect) can be installed
// by the program and tests can record what each was given.
#pragma once

#include "editor/insert_actions.h"

#include <cstdint>
#include <functional>
#include <string>

// The longest text Paste as Text types in.
constexpr size_t kPasteAsTextMax = 500;
// A shorter QVF text cannot hold an equation.
constexpr size_t kPasteMinQvf = 50;

namespace qv {
class Clipboard;
}

struct paste_converters {
  // Each returns true with the QVF text, or false (CMlError tells why).
  // MTEF's text form: whether a text holds it, and its reader.
  std::function<bool(const std::string& text)> is_mtef;
  std::function<bool(const std::string& text, std::string* qvf)> mtef;
  // LaTeX; a "$$" segment is handed back (*handed_over with its text).
  std::function<bool(const std::string& text, std::string* qvf, bool* handed_over, std::string* handed)> latex;
  std::function<bool(const std::string& text, std::string* qvf)> mathml;  // UTF-8 text
  std::function<bool(const std::string& text, std::string* qvf)> asciimath;
  std::function<bool(const std::string& text, std::string* qvf)> speech;
  std::function<bool(const std::string& text)> is_latex;
  // The plain-TeX dialect, read on the pasting editor's settings.
  std::function<bool(ceqn_editor& editor, const std::string& text, std::string* qvf)> plain_tex;
  // Another program's equation object on the clipboard (its object
  // descriptor with its native data), read by the program's translator.
  std::function<bool(qv::Clipboard& clipboard, std::string* qvf)> object;
};
// The table paste uses: the engine's own readers, with MTEF and the
// object translator empty until the program installs them.
paste_converters& paste_converter_table();
void reset_paste_converters();

class caction_paste : public caction_fragment {
 public:
  explicit caction_paste(ceqn_editor* ed) : caction_fragment(ed, kActionPasteId) {}
  // True when something was pasted or typed; a paste that ended in typing
  // stays new (the typed runs are the undo steps).
  bool execute() override;

  static constexpr int32_t kActionPasteId = 26;

 private:
  bool insert(const std::string& qvf, bool native);
  bool type_text(const std::string& text);
  bool convert_typed_tex();
  bool paste_text(std::string text);
  void report(const char* source);
  bool typed_ = false;
};
