// The roads by which callers reach the dialect: as a document's QVF text,
// behind the LaTeX reader's hand-over of "$$" segments, and for Convert
// TeX on typed characters.
#include <memory>
#include <new>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/model/mloptions.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/plaintex/plaintex.h"
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "core/tables.h"
#include "platform/numfmt.h"

bool PlainTexToQvf(const std::string& text, std::string* qvf) {
  const MlConversionLock lock;
  ceq* root = read_plain_tex_text(text);
  if (!root) return false;
  try {
    set_subtree_size_level(kLevelFull, root);
    ceqn doc;
    doc.set_root(root);
    root = nullptr;
    mystring out;
    ceqn_export_mgr::write_document(&doc, out);
    *qvf = out.str();
    return true;
  } catch (unsigned code) {
    if (code != kQvErrAlloc) throw;
  } catch (const std::bad_alloc&) {
  }
  // The tree read, but memory ran out while it was written: the
  // conversion's failure says so.
  delete_node_tree(root);
  SetError(kMlMemoryError, "PlainTexToQvf");
  return false;
}

bool QvfToPlainTex(const std::string& qvf, std::string* text) {
  std::string why;
  return QvfToPlainTexWithReason(qvf, text, &why);
}

bool QvfToPlainTexWithReason(const std::string& qvf, std::string* text, std::string* why) {
  const MlConversionLock lock;
  // The writer's warnings are this conversion's alone.
  CMlWarning::GetInstance()->Clear();
  ceqn doc;
  ceqn_import_mgr reader;
  ceq* root = nullptr;
  try {
    mybufferinputstream stream(qvf.data(), qvf.size());
    root = reader.read_document(&stream, kLevelFull);
  } catch (unsigned) {
    root = nullptr;
  }
  if (!root) {
    *why = qv::format("error %u at byte %zu", reader.error_code, reader.error_offset);
    if (reader.error_too_deep) *why += qv::format(": nesting deeper than %d", kQvfMaxDepth);
    else if (!reader.error_reason.empty()) *why += ": " + reader.error_reason;
    return false;
  }
  // What the read left out (parts of another version) is the
  // conversion's to tell.
  for (const std::string& w : reader.warnings) AddWarning(w, "QVF reader");
  doc.set_root(root);
  doc.copy_settings_from(reader);
  text->clear();
  write_plain_tex(&doc, *text);
  return true;
}

bool HandedPlainTexToQvf(const std::string& handed, const CMlImportOptions* options, std::string* qvf,
                         bool* plain_tex) {
  *plain_tex = false;
  CMlError::GetInstance()->Clear();
  if (PlainTexToQvf(handed, qvf)) {
    *plain_tex = true;
    return true;
  }
  // Memory that ran out (the memory error without a reason about the
  // text) is the conversion's failure, not the text's: the same text is
  // never read another way because of it.
  const CMlError* error = CMlError::GetInstance();
  if (error->GetCode() == kMlMemoryError && error->GetReason().empty()) return false;
  // The dialect's words in a shape its grammar has no rule for ("\frac12",
  // "\sum^n"): LaTeX after all, display math as its "$$" say.
  std::string text = handed;
  if (!LatexPlainTexRetry(&text)) return false;
  CMlImportOptions first = *options;
  first.block_index = 1;
  bool again = false;
  std::string ignored;
  return ConvertLatexToQvf(text, qvf, &first, &again, &ignored) && !again;
}

bool ConvertLatexOrPlainTexToQvf(const std::string& latex, const CMlImportOptions* options, std::string* qvf,
                                 bool* plain_tex) {
  *plain_tex = false;
  bool handed = false;
  std::string segment;
  if (!ConvertLatexToQvf(latex, qvf, options, &handed, &segment)) return false;
  return !handed || HandedPlainTexToQvf(segment, options, qvf, plain_tex);
}

bool ConvertPlainTexOrLatexToQvf(const std::string& text, const CMlImportOptions* options, std::string* qvf,
                                 bool* plain_tex) {
  *plain_tex = false;
  if (!IsPlainTexDialect(text)) return ConvertLatexOrPlainTexToQvf(text, options, qvf, plain_tex);
  *plain_tex = true;
  return PlainTexToQvf(text, qvf);
}

std::string TypedTexText(const ceq* first, const ceq* last) {
  const ceq* n = first;
  while (n && n->kind != kNodeChar && n != last) n = n->next;
  if (!n || n->kind != kNodeChar) return "";
  std::string text;
  if (!(n->id == kCharPlain && n->code == '$')) text += '$';
  for (;; n = n->next) {
    if (!n) break;
    if (n->kind == kNodeChar) {
      if (n->id == kCharSymbol) {
        const ceqn_symbol& s = ceqn_table::get_symbol(n->code);
        const char* name = s.name ? s.name : "";
        if (std::string(name) == "\\plus") text += '+';
        else if (std::string(name) == "\\minus") text += '-';
        else if (std::string(name) == "\\equal") text += '=';
        else text += name;
      } else if (n->code > 0xFF) {
        text += static_cast<char>((n->code >> 8) & 0xFF);
        text += static_cast<char>(n->code & 0xFF);
      } else {
        text += static_cast<char>(n->code);
      }
    } else if (n->kind == kNodeSpace) {
      text += ' ';
    }
    if (n == last) break;
  }
  if (text.back() != '$') text += '$';
  return text;
}

bool ConvertTypedTexToQvf(const std::string& text, bool caps_lock, std::string* qvf, bool* plain_tex) {
  *plain_tex = false;
  // Typed text never carries the writer's mark: with Caps Lock the user
  // says that a "$$" text of the dialect's words is the dialect.
  if (caps_lock && text.compare(0, 2, "$$") == 0 && IsPlainTexDialect(text)) {
    *plain_tex = true;
    return PlainTexToQvf(text, qvf);
  }
  CMlImportOptions options;
  bool handed = false;
  std::string segment;
  if (!ConvertLatexToQvf(text, qvf, &options, &handed, &segment)) return false;
  std::string current = segment;
  while (handed && !caps_lock) {
    // The first "$" of each pair becomes a blank: "$$x$$" is read as " $x $".
    size_t a = current.find("$$");
    size_t b = a == std::string::npos ? a : current.rfind("$$");
    if (b == std::string::npos || b < a + 2) break;
    current[a] = ' ';
    current[b] = ' ';
    handed = false;
    if (!ConvertLatexToQvf(current, qvf, &options, &handed, &segment)) return false;
    current = segment;
  }
  if (!handed) return true;
  *plain_tex = true;
  return PlainTexToQvf(text, qvf);
}
