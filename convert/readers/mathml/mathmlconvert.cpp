#include "convert/readers/mathml/mathmlconvert.h"

#include <new>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/mathml/mlmathml.h"

namespace {

// The text after leading blanks, tabs and line ends and a UTF-8 signature
// after them, up to the first zero byte.
std::string SkipStart(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  if (text.compare(i, 3, "\xEF\xBB\xBF") == 0) i += 3;
  std::size_t end = text.find('\0', i);
  return text.substr(i, end == std::string::npos ? std::string::npos : end - i);
}

// Runs one step of a conversion; an allocation that fails is error 1 at
// `place`, never an abort.
template <class Step>
bool Guarded(const char* place, Step step) {
  return MlGuardAllocation(place, step);
}

}  // namespace

bool ConvertMathMLToQvf(const std::string& mathml, std::string* qvf, const CMlImportOptions* options) {
  const MlConversionLock lock;
  BeginMlConversion();
  return Guarded("CMlMathML::ReadMathML", [&] {
    CMlMathML reader(*options);
    return reader.ReadMathML(SkipStart(mathml)) && reader.OutputQvf(qvf);
  });
}

bool ConvertMathMLAnnotatedToQvf(const std::string& mathml, const CMlImportOptions* options, std::string* comment,
                                 std::string* own_data, std::string* tex) {
  const MlConversionLock lock;
  BeginMlConversion();
  return Guarded("CMlMathML::GetQvfData", [&] {
    CMlMathML reader(*options);
    return reader.GetQvfData(SkipStart(mathml), comment, own_data, tex);
  });
}

bool CountMathMLBlocks(const std::string& mathml, const CMlImportOptions* options, int* count) {
  const MlConversionLock lock;
  BeginMlConversion();
  return Guarded("CMlMathML::CountMathBlocks", [&] {
    CMlMathML reader(*options);
    return reader.CountMathBlocks(SkipStart(mathml), count);
  });
}
