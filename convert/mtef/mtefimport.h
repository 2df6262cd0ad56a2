// The order in which an MTEF equation found in an EPS file or a metafile
// is converted: the main reader first, and when it refuses the data, the
// fallback converter (the EPS comment lines as text form, or the metafile's
// MTEF block as bytes). The document's open routines call it and load
// the text with ReadImportedQvf.
#pragma once

#include <string>
#include <string_view>

class ceqn_import_mgr;
class ceq;

enum class CMlMtefSource {
  kEps,              // PostScript text: MTEF data, or its comment lines
  kMetafileComment,  // the MTEF block of a metafile's comment
};

enum class CMlMtefPath {
  kNone,
  kMainReader,
  kFallbackText,    // the fallback converter on the EPS comment lines
  kFallbackBinary,  // the fallback converter on the metafile block
};

struct CMlMtefImport {
  std::string qvf;
  CMlMtefPath path = CMlMtefPath::kNone;
  // What the path that converted warned of (characters it left out), one a
  // line, for the open to show.
  std::string warnings;
};

// Converts the bytes by the order above. False when both paths fail; the
// main reader's error then stays in CMlError (the fallback reports none).
bool ImportMtefEquation(std::string_view bytes, CMlMtefSource source, CMlMtefImport* out);

// Reads QVF text of an import into a tree (null when it cannot be read),
// without asking about older formats: the fallback's text always names an
// old format version.
ceq* ReadImportedQvf(const std::string& qvf, ceqn_import_mgr* reader);

// A name for the path ("main reader", "fallback converter (text form)" ...).
const char* MtefPathName(CMlMtefPath path);
