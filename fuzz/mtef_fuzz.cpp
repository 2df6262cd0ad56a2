// The MTEF conversion entry point on arbitrary bytes (every carrier:
// clipboard text, annotations, PICT, metafiles, bare MTEF 3 and 5): no
// crash, no read outside the input, a failure always leaves an error code,
// and what a success writes the editor's QVF reader reads.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/mtef/mlmtefconvert.h"
#include "core/ceqn.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "layout/elements.h"
#include "platform/host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qv::RecordingHost host;
  static bool once = [] {
    qv::set_host(&host);
    qv::set_style_sets_folder_hook([] { return std::string(); });
    return true;
  }();
  (void)once;
  host.messages.clear();
  CMlImportOptions options;
  std::string qvf;
  if (!ConvertMtefToQvf(data, static_cast<int>(size), &qvf, &options)) {
    if (CMlError::GetInstance()->GetCode() == 0 || !qvf.empty()) std::abort();
    return 0;
  }
  ceqn_import_mgr reader;
  mybufferinputstream stream(qvf.data(), qvf.size());
  ceq* root = reader.read_document(&stream, 0);
  if (!root) std::abort();  // what the converter writes, the editor reads
  unlink_and_delete_node(root);
  return 0;
}
