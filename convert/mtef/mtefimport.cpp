/*
 * Turns MTEF bytes into QVF text, then reads such text into a tree, as two steps the caller joins.
 * Both converters write to the same out->qvf, so it is emptied between attempts and after the last
 * failure. The path and warnings are filled in only on success.
 */
#include "convert/mtef/mtefimport.h"

#include "convert/model/mlerror.h"
#include "convert/mtef/mlmtefconvert.h"
#include "convert/mtef/mteffallback.h"
#include "core/qvfreader.h"
#include "core/stream.h"

bool ImportMtefEquation(std::string_view bytes, CMlMtefSource source, CMlMtefImport* out) {
  out->qvf.clear();
  out->path = CMlMtefPath::kNone;
  out->warnings.clear();
  auto converted = [out](CMlMtefPath path) {
    out->path = path;
    // Copied now because the collector is shared and the next conversion clears it.
    out->warnings = CMlWarning::GetInstance()->GetText();
    return true;
  };
  CMlImportOptions options;  // Windows, QVF version 832
  if (ConvertMtefToQvf(bytes.data(), static_cast<int>(bytes.size()), &out->qvf, &options))
    return converted(CMlMtefPath::kMainReader);
  out->qvf.clear();
  if (source == CMlMtefSource::kEps) {
    std::string text;
    // When no text can be extracted, the converter is skipped and control reaches the final clear.
    if (ExtractMtefFromEps(bytes, &text) &&
        convert_mtef_to_qvf(text.data(), static_cast<int>(text.size()), true, &out->qvf))
      return converted(CMlMtefPath::kFallbackText);
  } else if (convert_mtef_to_qvf(bytes.data(), static_cast<int>(bytes.size()), false, &out->qvf)) {
    return converted(CMlMtefPath::kFallbackBinary);
  }
  out->qvf.clear();
  return false;
}

ceq* ReadImportedQvf(const std::string& qvf, ceqn_import_mgr* reader) {
  const bool quiet = qvf_quiet_read;
  qvf_quiet_read = true;
  mybufferinputstream stream(qvf.data(), qvf.size());
  ceq* root = reader->read_document(&stream, 0);
  // Restores the earlier value instead of false, so a caller already reading quietly stays quiet.
  qvf_quiet_read = quiet;
  return root;
}

const char* MtefPathName(CMlMtefPath path) {
  switch (path) {
    case CMlMtefPath::kMainReader: return "main reader";
    case CMlMtefPath::kFallbackText: return "fallback converter (text form)";
    case CMlMtefPath::kFallbackBinary: return "fallback converter (bytes)";
    default: return "none";
  }
}
