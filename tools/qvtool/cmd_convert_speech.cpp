// The speech-text writer of "qvtool convert".
#include "convert/qvf/mlconvert.h"
#include "convertfmt.h"

namespace {

int write_speech(const std::string& qvf, const qvtool::ConvertOptions& opts, std::string& out) {
  CMlSpeechExportOptions o;
  o.read_by_word = opts.has("read-by-word") ? 1 : 0;
  o.read_by_whole_number = opts.has("read-by-whole-number") ? 1 : 0;
  o.all_end_clause = opts.has("all-end-clause") ? 1 : 0;
  o.end_clause = opts.has("end-clause") ? 1 : 0;
  o.dash_between = opts.has("dash-between") ? 1 : 0;
  // On failure the converter's message is printed here, and the returned 1 makes run_convert add a
  // line naming the input and the format.
  if (!ConvertQvfToSpeech(qvf, &out, &o)) {
    qvtool::print_export_error(opts);
    return 1;
  }
  // The text is UTF-8 already: it is written as it stands, ending its line.
  if (!out.empty() && out.back() != '\n') out += '\n';
  return 0;
}

}  // namespace

// The false keeps run_convert from converting text that is UTF-8 already, and it also skips the
// final newline there, which is why write_speech adds it. The null reader is filled by the
// separate "speech" reader registration, in whichever order the two run.
QVTOOL_CONVERT_FORMAT({"speech", nullptr, write_speech, false,
                       {{"read-by-word", false, "letters of a run spoken as one word"},
                        {"read-by-whole-number", false, "digits spoken as one number"},
                        {"all-end-clause", false, "every construct closed by its end words"},
                        {"end-clause", false, "the last end words kept too"},
                        {"dash-between", false, "dashes between the words of one construct"}}});
