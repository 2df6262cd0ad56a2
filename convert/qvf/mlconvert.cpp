#include "convert/qvf/mlconvert.h"

#include "convert/model/mlerror.h"
#include "convert/model/mlinfo.h"
#include "convert/model/mlxml.h"
#include "convert/qvf/qvfmathml.h"

void BeginMlConversion() {
  ClearMlCollectors();
  ResetMlContext();
  CMlXMLNode::SetNamePrefix("");
}

bool ConvertQvfToMathML(const std::string& qvf, std::string* out, const CMlMathMLExportOptions* options,
                        const std::string& comment, const std::string& qvf_annotation, const std::string& tex_annotation) {
  BeginMlConversion();
  CMlQvf reader(options, comment, qvf_annotation, tex_annotation);
  if (!reader.ReadQvf(qvf)) return false;
  return reader.OutputMathML(out);
}
