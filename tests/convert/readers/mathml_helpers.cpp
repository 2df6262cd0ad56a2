#include "mathml_helpers.h"

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/mathml/mlmathml.h"
#include "convert/readers/mltreedump.h"

MathMLRead ReadMathMLText(const std::string& mathml, const CMlImportOptions& options, int dump_flags) {
  BeginMlConversion();
  CMlMathML reader(options);
  MathMLRead r;
  r.ok = reader.ReadMathML(mathml);
  if (reader.Root()) {
    std::string dump = DumpMlTree(*reader.Root(), dump_flags);
    // The root's own line goes, and its children lose one indentation.
    std::size_t pos = dump.find('\n') + 1;
    while (pos < dump.size()) {
      std::size_t end = dump.find('\n', pos);
      r.tree += dump.substr(pos + 2, end - pos - 2) + "\n";
      pos = end + 1;
    }
  }
  r.error = CMlError::GetInstance()->GetCode();
  r.place = CMlError::GetInstance()->GetWhere();
  r.message = CMlError::GetInstance()->GetMessage();
  for (const auto& w : CMlWarning::GetInstance()->Entries())
    r.warnings += std::string(r.warnings.empty() ? "" : ";") + w.detail;
  std::string qvf;
  if (r.ok && reader.OutputQvf(&qvf)) r.content = qvf.substr(qvf.find("\\CONTENT"));
  return r;
}
