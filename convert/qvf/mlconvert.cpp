#include "convert/qvf/mlconvert.h"

#include "convert/model/mlerror.h"
#include "convert/model/mlinfo.h"
#include "convert/model/mlspeechcode.h"
#include "convert/model/mlxml.h"
#include "convert/qvf/qvfasciimath.h"
#include "convert/qvf/qvflatex.h"
#include "convert/qvf/qvfmathml.h"
#include "convert/qvf/qvfspeech.h"

#include <cstring>
#include <initializer_list>
#include <string>

void BeginMlConversion() {
  ClearMlCollectors();
  ResetMlContext();
  // Nearly always empty already: no text made to empty it again.
  if (!CMlXMLNode::GetNamePrefix().empty()) CMlXMLNode::SetNamePrefix(std::string());
}

namespace {

// An equation of which nothing could be written (its parts warned that they
// were not converted) fails with the first such warning instead of giving
// an empty text as if all went well. `words` are the writer's own
// delimiters, which are no part of the equation.
bool SomethingWritten(const std::string& text, std::initializer_list<const char*> words, const char* place) {
  std::string rest = text;
  for (const char* w : words)
    for (size_t at; (at = rest.find(w)) != std::string::npos;) rest.erase(at, std::strlen(w));
  if (rest.find_first_not_of(" \t\r\n") != std::string::npos) return true;
  // A stretchy symbol outside its template draws nothing: its warning
  // alone does not make a failure.
  for (const CMlWarning::Entry& w : CMlWarning::GetInstance()->Entries()) {
    if (std::strcmp(w.detail, "\\V") == 0) continue;
    SetErrorWithReason(kMlNothingWritten, place,
                       GetMlErrorMessage(kMlNothingWritten) + " (" + w.message + " : " + w.detail + ")");
    return false;
  }
  return true;
}

}  // namespace

bool ConvertQvfToMathML(const std::string& qvf, std::string* out, const CMlMathMLExportOptions* options,
                        const std::string& comment, const std::string& qvf_annotation, const std::string& tex_annotation) {
  const MlConversionLock lock;
  BeginMlConversion();
  return MlGuardAllocation("CMlQvf::ReadQvf", [&] {
    CMlQvf reader(options, comment, qvf_annotation, tex_annotation);
    return reader.ReadQvf(qvf) && reader.OutputMathML(out);
  });
}

bool ConvertQvfToLatex(const std::string& qvf, std::string* out, const CMlLatexExportOptions* options,
                       const std::string& comment, const std::string& own_data, const std::string& tex) {
  const MlConversionLock lock;
  // The formula alone is read as plain LaTeX; the writer is told what was
  // asked for.
  CMlLatexExportOptions copy = options ? *options : CMlLatexExportOptions();
  short asked = copy.flavour;
  if (copy.flavour == kLatexFlavourBody) copy.flavour = kLatexFlavourLatex;
  BeginMlConversion();
  return MlGuardAllocation("CMlQvfLtx::ReadQvf", [&] {
    CMlQvfLtx reader(&copy, comment, own_data, tex);
    return reader.ReadQvf(qvf) && reader.OutputLatex(out, asked);
  });
}

void CollapseBlankRuns(std::string* text, bool keep_quoted) {
  std::string& s = *text;
  size_t w = 0;
  bool quoted = false;
  for (size_t r = 0; r < s.size(); ++r) {
    // Blanks between double quotes are text, kept as the user typed them.
    if (keep_quoted && s[r] == '"') quoted = !quoted;
    if (quoted || s[r] != ' ' || w == 0 || s[w - 1] != ' ') s[w++] = s[r];
  }
  s.resize(w);
}


bool ConvertQvfToAsciiMath(const std::string& qvf, std::string* out, const CMlAsciiMathExportOptions* options) {
  const MlConversionLock lock;
  BeginMlConversion();
  return MlGuardAllocation("CMlQvfAsciiMath::ReadQvf", [&] {
    CMlQvfAsciiMath reader(options);
    if (!reader.ReadQvf(qvf) || !reader.OutputAsciiMath(out)) return false;
    CollapseBlankRuns(out, true);
    return SomethingWritten(*out, {"endamath", "amath", "`"}, "CMlQvfAsciiMath::OutputAsciiMath");
  });
}

bool ConvertQvfToWolframAlpha(const std::string& qvf, std::string* out, const CMlAsciiMathExportOptions* options) {
  const MlConversionLock lock;
  BeginMlConversion();
  return MlGuardAllocation("CMlQvfAsciiMath::ReadQvf", [&] {
    CMlQvfAsciiMath reader(options);
    if (!reader.ReadQvf(qvf) || !reader.OutputWolframAlpha(out)) return false;
    CollapseBlankRuns(out, false);
    return true;
  });
}

bool ConvertQvfToSpeech(const std::string& qvf, std::string* out, const CMlSpeechExportOptions* options) {
  const MlConversionLock lock;
  BeginMlConversion();
  return MlGuardAllocation("CMlQvfMathSpeech::ReadQvf", [&] {
    CMlQvfMathSpeech reader(options);
    if (!reader.ReadQvf(qvf) || !reader.OutputSpeech(out) || !SomethingWritten(*out, {}, "CMlQvfMathSpeech::OutputSpeech"))
      return false;
    *out = SpeechTextToUtf8(*out);
    return true;
  });
}
