#include "core/qvfdocument.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>

#include "core/ceqn.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "platform/appsettings.h"
#include "platform/threadcache.h"

namespace {
// What the written settings block depends on besides the text's own block:
// the line form, the style set's name and the baseline switch.
std::string write_context(bool compact, const std::string& style_set) {
  // Made for every conversion: the number is put without a string of its
  // own, the text in one allocation at most.
  char number[16];
  const auto put = std::to_chars(number, number + sizeof number, qv::app_settings().s_ins_baseline);
  const size_t digits = static_cast<size_t>(put.ptr - number);
  std::string c;
  c.reserve(2 + digits + style_set.size());
  c += compact ? 'c' : 'l';
  c.append(number, digits);
  c += ':';
  c += style_set;
  return c;
}

// Reads `qvf` as a new document reads it: the root, or null with the
// reader's error.
ceq* read_as_document(ceqn_import_mgr& reader, const std::string& qvf, unsigned* error_code,
                      std::size_t* error_offset) {
  ceq* root = nullptr;
  try {
    mybufferinputstream stream(qvf.data(), qvf.size());
    root = reader.read_document(&stream, 0);
  } catch (unsigned) {
  }
  if (error_code) *error_code = reader.error_code;
  if (error_offset) *error_offset = reader.error_offset;
  return root;
}
}  // namespace

std::string QvfDocumentContext() {
  return write_context(qv::compact_settings_format(), qv::current_style_set_name());
}

bool QvfAsDocument(const std::string& qvf, std::string* out, unsigned* error_code, std::size_t* error_offset) {
  // Every setting the document writes comes from what was read.
  ceqn doc{ceqn::settings_follow{}};
  // Nearly every text a converter hands over carries one of a few settings
  // blocks: a block read before is not parsed, copied and written again,
  // its written form is kept with it.
  const bool compact = qv::compact_settings_format();
  const std::string style_set = qv::current_style_set_name();
  ceqn_import_mgr reader{ceqn_import_mgr::recall_settings{write_context(compact, style_set)}};
  ceq* root = read_as_document(reader, qvf, error_code, error_offset);
  if (!root) return false;
  doc.set_root(root);
  if (!out) return true;
  mystring text;
  const std::shared_ptr<qvf_kept_settings>& kept = reader.kept_settings();
  if (kept && kept->made) {
    ceqn_export_mgr::write_document_with_settings(&doc, text, kept->made_head, kept->made_tail);
  } else {
    doc.copy_settings_from(reader);
    doc.take_color_table(std::move(reader.colors));
    ceqn_export_mgr::write_document(&doc, text);
    if (kept && reader.settings_filled()) {
      mystring head, tail;
      ceqn_export_mgr::write_settings_head(&doc, head, compact, style_set);
      ceqn_export_mgr::write_settings_tail(&doc, tail);
      kept->made_head = head.str();
      kept->made_tail = tail.str();
      kept->made = true;
    }
  }
  *out = text.str();
  return true;
}

bool QvfContentAsDocument(const std::string& qvf, const std::string& context, const QvfContentTaker& take,
                          unsigned* error_code, std::size_t* error_offset) {
  // The same reader as QvfAsDocument's (its kept settings blocks too): the
  // content is read against the same settings and styled the same way.
  // Reads that recall their block leave the reader's settings as they
  // found them: the thread keeps such readers for its next reads, renewed
  // rather than built (a read within a read makes its own). A reader reads
  // a text of its last read's head from the content on, and texts go back
  // and forth between a few heads: two readers are kept, the one that read
  // the text's head taken, else the one used longer ago.
  struct KeptReaders {
    std::unique_ptr<ceqn_import_mgr> latest, before;
  };
  thread_local qv::ThreadCache<KeptReaders> kept_readers;
  KeptReaders& kept = kept_readers.get();
  const bool latest_reads_head = kept.latest && kept.latest->takes_head_of(qvf, context);
  std::unique_ptr<ceqn_import_mgr> reader = std::move(latest_reads_head ? kept.latest : kept.before);
  // Given back as the latest; what was the latest becomes the one before.
  struct GiveBack {
    KeptReaders& kept;
    std::unique_ptr<ceqn_import_mgr>& reader;
    ~GiveBack() {
      if (!reader) return;
      if (!kept.latest) {
        kept.latest = std::move(reader);
      } else if (!kept.before) {
        kept.before = std::move(kept.latest);
        kept.latest = std::move(reader);
      }
    }
  } give_back{kept, reader};
  ceq* root = nullptr;
  if (!reader || !reader->renewable_for_recall()) {
    reader = std::make_unique<ceqn_import_mgr>(ceqn_import_mgr::recall_settings{context});
  }
  {
    mybufferinputstream stream(qvf.data(), qvf.size());
    // The reader taken for the head it read last asks nothing again.
    reader->read_renewed(&stream, context, 0, &root, latest_reads_head);
  }
  if (error_code) *error_code = reader->error_code;
  if (error_offset) *error_offset = reader->error_offset;
  if (!root) return false;
  // Writing a content needs nothing of a document's settings: the tree is
  // written and deleted on its own, no document is made around it.
  struct Tree {
    ceq* root;
    ~Tree() { unlink_and_delete_node(root); }
  } tree{root};
  // The room the content is written into is kept by the thread for its
  // next content (taken out while in use, so that a write within this one
  // takes its own); a room grown past a common content's is let go.
  constexpr uint32_t kKeptTextRoom = 2048;
  thread_local qv::ThreadCache<mystring> kept_text;
  mystring text = std::move(kept_text.get());  // empty, its room zeroed (below)
  mystring fonts;
  // The content written is about as long as the one read: its room is
  // taken at once, not grown step after step (a copy each time).
  const size_t content_at = std::min(reader->content_offset(), qvf.size());
  text.reserve(static_cast<uint32_t>(std::min<size_t>(qvf.size() - content_at + 32, UINT32_MAX / 2)));
  ceqn_export_mgr::reset_font_table();
  try {
    ceqn_export_mgr::write_content_of(nullptr, tree.root, text);
    ceqn_export_mgr::write_font_lines(fonts);
  } catch (...) {
    ceqn_export_mgr::reset_font_table();
    throw;
  }
  ceqn_export_mgr::reset_font_table();
  take(text.view(), fonts.view());
  if (text.capacity() <= kKeptTextRoom) {
    // The writers only append: the bytes written are all there is to zero.
    text.reset_appended();
    kept_text.get() = std::move(text);
  }
  return true;
}
