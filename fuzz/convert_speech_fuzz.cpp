// The speech-text entry point on arbitrary text, as pasted text and as the
// text of a speech file, for several target versions: no crash, no read
// outside the input; a failure always leaves an error; every equation
// written as QVF text reads in the model, and the speech writer takes it
// again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/speech/speechconvert.h"
#include "core/qvfdocument.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool reads_in_model(const std::string& qvf) { return QvfAsDocument(qvf, nullptr); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  static const short kVersions[] = {832, 510, 300, 600};
  CMlImportOptions options;
  options.platform = static_cast<short>((size / 3) % 2);
  options.version = kVersions[(size / 2) % 4];
  if (options.platform == 1 && options.version < 440) options.version = 600;
  for (int file = 0; file < 2; ++file) {
    options.speech_flag = file;
    std::string qvf;
    if (!ConvertSpeechToQvf(text, &qvf, &options)) {
      check(CMlError::GetInstance()->GetCode() != 0);
      continue;
    }
    check(qvf.rfind("\\INFORMATION", 0) == 0 && qvf.find("\\CONTENT") != std::string::npos);
    check(reads_in_model(qvf));
    std::string again;
    CMlSpeechExportOptions out;
    out.all_end_clause = static_cast<short>(file);
    ConvertQvfToSpeech(qvf, &again, &out);
  }
  return 0;
}
