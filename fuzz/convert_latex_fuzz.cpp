// The four LaTeX entry points on arbitrary text, and the reading of a
// UTF-8 text with the characters the code page lacks spelled for it: no
// crash, no read outside the input, a failure always leaves an error, a
// "$$" hand-over gives a segment between "$$", and every equation written
// as QVF text reads in the model.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/readers/latex/latexconvert.h"
#include "core/qvfreader.h"
#include "core/stream.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool reads_in_model(const std::string& qvf) {
  ceqn_import_mgr reader;
  ceq* root = nullptr;
  try {
    mybufferinputstream stream(qvf.data(), qvf.size());
    root = reader.read_document(&stream, 0);
  } catch (unsigned) {
  }
  if (!root) return false;
  unlink_and_delete_node(root);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  static const short kVersions[] = {832, 300, 510, 371, 600};
  CMlImportOptions options;
  options.platform = static_cast<short>(size % 2);
  options.version = kVersions[(size / 2) % 5];
  if (options.platform == 1 && options.version < 440) options.version = 600;
  options.block_index = static_cast<short>(1 + (size / 10) % 3);

  std::string qvf, handed;
  bool plain_tex = false;
  if (ConvertLatexToQvf(text, &qvf, &options, &plain_tex, &handed)) {
    check(qvf.rfind("\\INFORMATION", 0) == 0 && qvf.find("\\CONTENT") != std::string::npos);
    // A handed-over segment's QVF text holds no equation and is not used.
    if (plain_tex) {
      check(handed.size() >= 4 && handed.rfind("$$", 0) == 0 && handed.compare(handed.size() - 2, 2, "$$") == 0);
    } else {
      check(reads_in_model(qvf));
    }
  } else {
    check(CMlError::GetInstance()->GetCode() != 0);
  }

  std::string translator, own, tex;
  if (!ReadLatexDocumentComments(text, &options, &translator, &own, &tex, &plain_tex, &handed))
    check(CMlError::GetInstance()->GetCode() != 0);
  int count = -1;
  check(CountLatexMath(text, &options, &count, size % 3 == 0) && count >= 0);
  IsLatexText(text);

  // The text as a file or a paste in UTF-8 reaches the reader: the
  // characters the code page lacks spelled by their code points.
  const std::string spelled = LatexTextInCodePage(text);
  if (spelled != text) {
    if (ConvertLatexToQvf(spelled, &qvf, &options, &plain_tex, &handed)) check(plain_tex || reads_in_model(qvf));
    else check(CMlError::GetInstance()->GetCode() != 0);
  }
  return 0;
}
