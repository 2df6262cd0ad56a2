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
#include <vector>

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
  // LaTeX; a "$$" segment in the plain-TeX dialect is handed back
  // (*handed_over with its text).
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

struct ImpExpOptionValues;

// A NUL is no character of an equation, yet pasted and dropped texts carry
// them: one at the end (a terminator sent with the text) or between parts
// (a program that joins items with them). Those at either end go; each run
// between characters becomes one blank, so that what it parted stays apart
// and nothing after it is lost. The same for UTF-8, whose NUL is the byte 0.
void separate_at_nuls(std::string& text);

// What a pasted text becomes, decided without the editor: the converters'
// part of a paste, which a window may run on a thread of its own (each
// conversion takes the converters' lock), and the editor then carries out.
struct pasted_text_plan {
  enum class step {
    nothing,            // nothing to paste (an empty text, a block too large)
    refused,            // a reader refused the text: the reports say why
    insert,             // insert `qvf`
    type,               // type `text` in (an address, a lone script mark)
    plain_tex_or_type,  // no converter took `text`: plain TeX, or typed
    // `text` is a "$$" segment in the plain-TeX dialect that the LaTeX
    // reader handed back: the dialect's reader reads it, and `qvf` (the
    // segment read as LaTeX display math) is inserted where it refuses it.
    plain_tex_or_insert,
  };
  step what = step::nothing;
  std::string qvf;
  bool native = false;  // `qvf` is the program's own equation
  std::string text;
  std::vector<std::string> reports;  // the import errors to show, in order
  // What the reader that made `qvf` said it left out or changed, as lines
  // (taken on the thread that read it, before anything else converted);
  // told once the paste is in place. Empty for the program's own data.
  std::string warnings;
  // plain_tex_or_insert: what the LaTeX reader said of the text besides the
  // segment it handed back, told with what the dialect's reader says.
  std::string handed_notes;
};
// `utf8`: the text as it came, where it came as UTF-8 (the clipboard's), of
// which `text` is the code page's form: the LaTeX reader is given the
// characters the page lacks (as \symbol{"XXXX}), which the page's form lost,
// and the AsciiMath reader, which tells UTF-8 itself, the text as it came.
pasted_text_plan plan_pasted_text(std::string text, const paste_converters& c, const ImpExpOptionValues& v,
                                  const std::string* utf8 = nullptr);
// The options a paste's converter reads: while plan_pasted_text runs on the
// calling thread, those it was given (a paste converted beside the window
// keeps the values it began with, whatever the options sheet sets
// meanwhile); the program's otherwise.
ImpExpOptionValues paste_options();

// A window that reads the clipboard's text away from its event loop
// installs this. A Paste or Paste as Text from the clipboard asks it first:
// true when it took the paste over (and carries it out later through
// paste_modes.planned), false to paste at once. Null: always at once.
using clipboard_text_paste = std::function<bool(ceqn_editor& editor, bool as_text)>;
void set_clipboard_text_paste(clipboard_text_paste start);

// What a paste read but could not keep as it was (a reader's warnings,
// parts of another version) is told once the paste is in place, in one
// message. A window installs this to tell it once the event that pasted
// has run to its end (the equation laid out and shown, the step on the undo
// list); without one it is told at once through the host.
using paste_notice = std::function<void(const std::string& text)>;
void set_paste_notice(paste_notice tell);
// Tells `text` (lines; nothing when empty) as a paste's notes are told: what
// another conversion into the equation, such as Convert TeX, read but could
// not keep.
void tell_paste_notes(const std::string& text);

class caction_paste : public caction_fragment {
 public:
  explicit caction_paste(ceqn_editor* ed) : caction_fragment(ed, kActionPasteId) {}
  // True when something was pasted or typed; a paste that ended in typing
  // stays new (the typed runs are the undo steps).
  bool execute() override;

  static constexpr int32_t kActionPasteId = 26;

 private:
  // `read_notes`: what the converter that made `qvf` warned of.
  bool insert(const std::string& qvf, bool native, const std::string& read_notes = {});
  bool apply_plan(pasted_text_plan plan);
  bool type_text(const std::string& text);
  bool convert_typed_tex();
  // What to tell once the paste is in place (see set_paste_notice).
  std::string notes_;
  friend class ceqn_editor;
  // `utf8`: the text as it came, where it came as UTF-8 (see plan_pasted_text).
  bool paste_text(std::string text, const std::string* utf8 = nullptr);
  void report(const char* source);
  bool typed_ = false;
};
