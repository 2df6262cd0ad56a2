// The QVF reader of every export target and every writer on arbitrary text:
// no crash, no read outside the input, a failure always leaves an error code,
// the text targets (which read by the same rules) accept the same texts
// (AsciiMath and speech may further refuse, with its own code, an equation of
// which they could write nothing), the warnings stay within their bound, and
// AsciiMath and the knowledge engine's text never hold two blanks together
// outside quoted text (where the user's own blanks stand as typed).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"

namespace {

void check(bool ok) {
  if (!ok && CMlError::GetInstance()->GetCode() == 0) std::abort();
  // Repeated warnings are counted, not stored again.
  if (CMlWarning::GetInstance()->Entries().size() > CMlWarning::kMaxKinds) std::abort();
}

// The outcome of a text target against LaTeX's: the same, or a refusal for
// having written nothing of an equation LaTeX took.
bool agrees(bool ok, bool latex_ok) {
  if (ok == latex_ok) return true;
  return latex_ok && CMlError::GetInstance()->GetCode() == kMlNothingWritten;
}

// Two blanks together outside quoted text.
bool loose_blanks(const std::string& out) {
  bool quoted = false;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '"') quoted = !quoted;
    else if (!quoted && out[i] == ' ' && i + 1 < out.size() && out[i + 1] == ' ') return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string out;
  CMlMathMLExportOptions mathml;
  mathml.namespace_mode = static_cast<short>(size % 3);
  mathml.entity_mode = static_cast<short>((size / 3) % 3);
  mathml.warning_comment = static_cast<short>((size / 9) % 2);
  mathml.html_page = static_cast<short>((size / 18) % 2);
  check(ConvertQvfToMathML(text, &out, &mathml, "c", "q", "t"));

  // Every LaTeX flavour, with the package mask, delimiters, document and
  // comment switches taken from the size.
  bool latex_ok = false;
  for (short flavour : {0, 1, 2, 3, 4}) {
    CMlLatexExportOptions o;
    o.flavour = flavour;
    o.package_mask = static_cast<int32_t>((size * 37) & 0xFFF);
    o.math_style = static_cast<short>(size % 2);
    o.warning_comment = static_cast<short>((size / 2) % 2);
    o.full_document = static_cast<short>((size / 4) % 2);
    std::strcpy(o.line_end, size % 3 == 0 ? "\r\n" : "\n");
    bool ok = ConvertQvfToLatex(text, &out, &o, "c", "q", "t");
    check(ok);
    if (flavour == 0) latex_ok = ok;
    else if (ok != latex_ok) std::abort();
  }
  for (short delimiter : {0, 1, 2, 3}) {
    CMlAsciiMathExportOptions o;
    o.delimiter = delimiter;
    bool ok = ConvertQvfToAsciiMath(text, &out, &o);
    check(ok);
    if (!agrees(ok, latex_ok) || (ok && loose_blanks(out))) std::abort();
    if (delimiter == 0) {
      ok = ConvertQvfToWolframAlpha(text, &out, &o);
      check(ok);
      if (ok != latex_ok || (ok && loose_blanks(out))) std::abort();
    }
  }
  CMlSpeechExportOptions speech;
  speech.read_by_word = static_cast<short>(size % 2);
  speech.read_by_whole_number = static_cast<short>((size / 2) % 2);
  speech.all_end_clause = static_cast<short>((size / 4) % 2);
  speech.end_clause = static_cast<short>((size / 8) % 2);
  speech.dash_between = static_cast<short>((size / 16) % 2);
  bool ok = ConvertQvfToSpeech(text, &out, &speech);
  check(ok);
  if (!agrees(ok, latex_ok)) std::abort();
  return 0;
}
