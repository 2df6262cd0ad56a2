// How much QVF text the program reads. Reading takes many times a text's
// size in memory (a node with its record and layout some 350 bytes, and a
// run of characters makes a node of every byte), so a hostile file could
// exhaust memory long before it failed to parse: files above a size are
// refused before they are read, and readers stop at a number of nodes.
#pragma once

#include <cstdint>

// The code the core's QVF reader throws when a text holds more nodes than
// it takes (after the failure codes of core/myvm.h).
enum : unsigned { kQvErrTooLarge = 6 };

namespace qv {

constexpr int kDefaultMaxQvfMegabytes = 64;
constexpr int kMaxQvfMegabytesCeiling = 4096;
// Hand-made equations hold a few thousand nodes. A node read, laid out and
// written again costs some 250-700 bytes (the converters' model on top of
// the editor's tree), so this many keep any input under 300 MB in qvtool
// and the window; a million took up to 700 MB.
constexpr int64_t kDefaultMaxQvfNodes = 300000;

// The file size limit in MiB (the setting "MaxQvfFileMB", kept within 1 and
// kMaxQvfMegabytesCeiling), and in bytes.
void set_max_qvf_megabytes(int megabytes);
int max_qvf_megabytes();
uint64_t max_qvf_bytes();

// The most content nodes one read builds (tests set fewer). Asked at every
// element a reader makes: read without a call.
namespace detail {
inline int64_t g_max_qvf_nodes = kDefaultMaxQvfNodes;
}  // namespace detail
void set_max_qvf_nodes(int64_t nodes);
inline int64_t max_qvf_nodes() { return detail::g_max_qvf_nodes; }

// The content nodes the model's read in progress has built; a reader that
// is about to build many at once (a run of characters) checks them first,
// so that a long run is refused before its nodes exist.
int64_t& qvf_nodes_read();

}  // namespace qv
