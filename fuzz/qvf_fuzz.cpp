// QVF text from files, the clipboard and pictures: any bytes must read into
// a tree or a null result, a tree that was read must write and read again,
// and the node floor of a text never passes what its read counted.
#include "core/ceqn.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "layout/elements.h"
#include "platform/host.h"
#include "platform/qvflimits.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {
struct Quiet : qv::RecordingHost {};
// The first read takes few nodes, so that texts beyond the limit, and the
// walk that refuses them before reading, fit the fuzzer's inputs (a
// mutated text just under the usual limit would spend its time building a
// million nodes).
constexpr int64_t kFuzzMaxNodes = 4000;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Quiet host;
  static bool once = [] {
    qv::set_host(&host);
    qv::set_style_sets_folder_hook([] { return std::string(); });
    qv::set_font_available_hook([](const std::string&) { return true; });
    return true;
  }();
  (void)once;
  host.messages.clear();
  static const char empty = 0;
  qv::set_max_qvf_nodes(kFuzzMaxNodes);
  ceqn_import_mgr reader;
  ceq* root = nullptr;
  const int64_t made_before = ceq_nodes_made();
  try {
    mybufferinputstream stream(size ? static_cast<const void*>(data) : &empty, size);
    root = reader.read_document(&stream, 0);
  } catch (unsigned) {
  }
  qv::set_max_qvf_nodes(qv::kDefaultMaxQvfNodes);
  {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (qvf_content_depth(text) > qvf_content_depth_ceiling(text)) __builtin_trap();
  }
  if (!root) return 0;
  // A tree nests no deeper than its read made nodes: a read that made
  // fewer than the limit's levels may skip measuring its depth.
  if (nesting_depth(root) > ceq_nodes_made() - made_before) __builtin_trap();
  // The walk that refuses huge texts before reading them never counts more
  // than the read did.
  {
    ceqn_import_mgr settings;
    mybufferinputstream head(data, size);
    settings.read_settings_only(&head);  // leaves the stream at the content
    const size_t content = head.position();
    const int64_t floor = qvf_content_node_floor(data + content, size - content, INT64_MAX);
    if (floor > reader.nodes_read || floor > static_cast<int64_t>(size - content)) __builtin_trap();
  }
  ceqn doc;
  doc.set_root(root);
  doc.copy_settings_from(reader);
  doc.replace_color_table(reader.colors);
  mystring text;
  ceqn_export_mgr::write_document(&doc, text);
  ceqn_import_mgr again;
  mybufferinputstream stream(text.data() ? text.data() : &empty, text.length());
  ceq* second = again.read_document(&stream, 0);
  if (!second) __builtin_trap();  // what the writer writes must read back
  unlink_and_delete_node(second);
  return 0;
}
