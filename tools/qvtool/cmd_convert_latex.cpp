// LaTeX into "qvtool convert": one math segment of a LaTeX text (a bare
// formula, a paragraph or a whole document) as QVF text.
#include <cstdio>

#include "convert/readers/latex/latexconvert.h"
#include "convertfmt.h"
#include "core/ceqn.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "layout/elements.h"
#include "platform/codepage.h"

namespace {

// A file in UTF-8 (what editors on this system write) is read in the core's
// code page; any other file is taken byte for byte.
std::string input_text(const std::string& bytes) {
  bool ascii = true;
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    ascii = false;
    size_t before = i;
    char32_t cp = qv::next_utf8(bytes, i);
    bool replacement_written = bytes.compare(before, 3, "\xEF\xBF\xBD") == 0;
    if (cp == 0xFFFD && !replacement_written) return bytes;
  }
  return ascii ? bytes : qv::utf8_to_narrow(bytes);
}

// The equation as the editor keeps it after an import: the converter's text
// read into a document and written back with the document's full settings
// (long keywords), which every other format reads. False when the model
// refuses the text.
bool as_document(std::string* qvf) {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_compact_format_hook([] { return false; });
  ceqn doc;
  ceqn_import_mgr reader;
  ceq* root = nullptr;
  try {
    mybufferinputstream stream(qvf->data(), qvf->size());
    root = reader.read_document(&stream, 0);
  } catch (unsigned) {
  }
  if (!root) {
    std::fprintf(stderr, "qvtool convert: the model refuses the QVF text (error %u at byte %zu)\n", reader.error_code,
                 reader.error_offset);
    return false;
  }
  doc.set_root(root);
  doc.copy_settings_from(reader);
  doc.replace_color_table(reader.colors);
  mystring out;
  ceqn_export_mgr::write_document(&doc, out);
  *qvf = out.str();
  return true;
}

int read_latex(const std::string& input, const qvtool::ConvertOptions& opts, std::string& qvf) {
  bool ok = true;
  long segment = opts.get_int("segment", 1, &ok);
  if (!ok || segment < 1 || segment > 32767) {
    std::fprintf(stderr, "qvtool convert: --segment takes a number from 1 to 32767\n");
    return 2;
  }
  CMlImportOptions options;
  options.block_index = static_cast<short>(segment);
  std::string text = input_text(input);
  bool plain_tex = false;
  std::string handed;
  bool converted = ConvertLatexToQvf(text, &qvf, &options, &plain_tex, &handed);
  // A "$$" segment comes back for the plain-TeX dialect; as the editor does,
  // it is first tried again as LaTeX with its "$$" made "$".
  while (converted && plain_tex) {
    if (!LatexPlainTexRetry(&handed)) {
      std::fprintf(stderr, "qvtool convert: the segment is for the plain-TeX dialect reader, which is not built yet\n");
      return 1;
    }
    options.block_index = 1;
    text = handed;
    plain_tex = false;
    converted = ConvertLatexToQvf(text, &qvf, &options, &plain_tex, &handed);
  }
  if (!converted) {
    qvtool::print_import_error("LaTeX");
    return 1;
  }
  if (opts.has("raw")) return 0;
  return as_document(&qvf) ? 0 : 1;
}

}  // namespace

QVTOOL_CONVERT_FORMAT({"latex", read_latex, nullptr, false, {{"segment", true, "N  the LaTeX math segment to read (1)"},
                        {"raw", false, "  the converter's QVF text, not the document's"}}});
