// The three MathML entry points on arbitrary text: no crash, no read outside
// the input, a failure always leaves an error, and every equation written
// as QVF text reads in the model. The options (target platform and version,
// block index) vary with the input's length so that every version gate is
// reached.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/readers/mathml/mathmlconvert.h"
#include "core/hooks.h"
#include "core/qvfdocument.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

// Xerces-C keeps one small declaration per parse of a document with an
// external DTD subset; the leak is the library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:xercesc_3_2::XMLScanner::scanProlog\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool hooks = [] {
    qv::set_style_sets_folder_hook([] { return std::string(); });
    return true;
  }();
  (void)hooks;
  std::string text(reinterpret_cast<const char*>(data), size);
  static const short kVersions[] = {832, 300, 510, 371, 600};
  CMlImportOptions options;
  options.platform = static_cast<short>(size % 2);
  options.version = kVersions[(size / 2) % 5];
  if (options.platform == 1 && options.version < 440) options.version = 600;
  options.block_index = static_cast<short>(1 + (size / 10) % 3);

  std::string qvf;
  if (ConvertMathMLToQvf(text, &qvf, &options)) {
    check(qvf.rfind("\\INFORMATION", 0) == 0 && qvf.find("\\CONTENT") != std::string::npos);
    std::string document;
    check(QvfAsDocument(qvf, &document));
  } else {
    check(CMlError::GetInstance()->GetCode() != 0);
  }
  std::string comment, own, tex;
  if (!ConvertMathMLAnnotatedToQvf(text, &options, &comment, &own, &tex))
    check(CMlError::GetInstance()->GetCode() != 0);
  int count = -1;
  if (CountMathMLBlocks(text, &options, &count)) check(count >= 0);
  else check(CMlError::GetInstance()->GetCode() != 0);
  return 0;
}
