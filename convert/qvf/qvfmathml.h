// The QVF reader on the way to MathML, and the MathML document it writes.
#pragma once

#include "convert/model/mloptions.h"
#include "convert/qvf/qvfreader.h"

class CMlQvf : public CMlQvfReader {
 public:
  CMlQvf(const CMlMathMLExportOptions* options, std::string comment, std::string own_data, std::string tex);

  // The MathML (or XHTML page) of the tree read by ReadQvf. On false the
  // error collector holds the cause and `out` is unchanged.
  bool OutputMathML(std::string* out);

  static std::string FixEntityText(const std::string& text);
  std::string CutToMathElement(const std::string& text) const;

 private:
  CMlMathMLExportOptions options_;
  std::string comment_;
  std::string own_data_;
  std::string tex_;
};

// The texts of the XHTML page around the MathML.
extern const char* const kMathMLNamespace;
extern const char* const kXhtmlMathDoctype;
