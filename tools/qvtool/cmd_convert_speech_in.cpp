// Speech text into "qvtool convert": English speech text, the words the
// speech writer produces, as the QVF text of a document. Text read as a
// speech file is not checked for the characters pasted text may hold.
//   qvtool convert --from speech [--speech-file] [--raw] IN [OUT]
#include "convert/readers/speech/speechconvert.h"
#include "convertfmt.h"

namespace {

int read_speech(const std::string& input, const qvtool::ConvertOptions& opts, std::string& qvf) {
  CMlImportOptions options;  // Windows, QVF version 832, as the editor imports
  options.speech_flag = opts.has("speech-file") ? 1 : 0;
  std::string text;
  if (!ConvertSpeechToQvf(SpeechTextInCodePage(input), &text, &options)) {
    qvtool::print_import_error("Speech", opts);
    return 1;
  }
  qvf = std::move(text);
  if (opts.has("raw")) return 0;
  return qvtool::import_as_document(&qvf, opts) ? 0 : 1;
}

}  // namespace

QVTOOL_CONVERT_FORMAT({"speech",
                       read_speech,
                       nullptr,
                       false,
                       {{"speech-file", false, " speech in: read as a speech file (any character), not as pasted text"},
                        {"raw", false, " speech in: the converter's own QVF text, settings as they differ"}},
                       "Speech"});
