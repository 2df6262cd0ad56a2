#include "convert/readers/qvfforexport.h"

#include <string.h>

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "convert/qvf/qvfreader.h"
#include "core/qvfdocument.h"
#include "platform/threadcache.h"

namespace {

constexpr std::string_view kContent = "\\CONTENT";

// What decides how the export readers take a head besides the bytes the
// head keeps from one conversion to the next: the date line is left out
// (it changes every second and no reader looks at it), the document's
// writing context is added.
std::string head_key(std::string_view head, const std::string& context) {
  std::string key;
  const size_t date = head.find("\\DATE(");
  const size_t end = date == std::string_view::npos ? date : head.find(')', date);
  if (end == std::string_view::npos) {
    key.assign(head);
  } else {
    key.assign(head.substr(0, date));
    key.append(head.substr(end + 1));
  }
  key += '\0';
  key += context;
  return key;
}

// The lines of a document's settings block the export readers ask for
// (styles, sizes, colours), in a block of their own left open for the
// font lines of a content; the rest (spacings, gaps, program fonts...) is
// what the editor lays out with. Without `styles_and_sizes` the colours
// alone: a document made with the editor's styles and sizes states what the
// readers take when a block leaves them out (the styles they do not ask for
// included), and a text of a third of the bytes is quicker to make, hand
// over and read.
std::string asked_settings(std::string_view block, bool styles_and_sizes) {
  static constexpr std::string_view kAsked[] = {"\\COLOR(", "\\STYLE(", "\\st(", "\\SIZE(", "\\sz("};
  const size_t asked_kinds = styles_and_sizes ? std::size(kAsked) : 1;
  std::string out = "\\SETTING\r{\r";
  size_t at = 0;
  while (at < block.size()) {
    size_t end = block.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = block.size();
    const std::string_view line = block.substr(at, end - at);
    for (std::string_view asked : std::span(kAsked, asked_kinds))
      if (line.substr(0, asked.size()) == asked) {
        out.append(line);
        out += '\r';
        break;
      }
    at = end + 1;
  }
  return out;
}

// For the few heads a converter writes: whether a shorter head (the
// converter's information, the asked settings of the document, the font
// lines of the content) reads in every export reader as the document's
// head does, and that settings block.
struct KeptHeads {
  struct Kept {
    std::string key;
    bool alike;
    std::string settings;
  };
  std::vector<Kept> kept;

  const Kept* find(const std::string& key) {
    for (size_t i = 0; i < kept.size(); ++i) {
      if (kept[i].key != key) continue;
      std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                  kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return &kept.front();
    }
    return nullptr;
  }
  void keep(std::string key, bool alike, std::string settings) {
    constexpr size_t kKept = 16;
    if (kept.size() == kKept) kept.pop_back();
    kept.insert(kept.begin(), Kept{std::move(key), alike, std::move(settings)});
  }
};

// The last head a thread met: its bytes up to and with the content's word,
// the writing context, where its settings start and what its key gave. A
// head longer than a common one is not kept.
struct LastHead {
  std::string head, context;
  size_t settings_at = 0;
  bool alike = false;
  std::string settings;

  bool Matches(const std::string& qvf, const std::string& now) const {
    return !head.empty() && qvf.size() > head.size() && memcmp(qvf.data(), head.data(), head.size()) == 0 &&
           context == now;
  }
  void Keep(const std::string& qvf, size_t at, size_t settings_begin, const std::string& now, bool found_alike,
            const std::string& found_settings) {
    constexpr size_t kLongest = 64 * 1024;
    head.clear();
    if (at + kContent.size() > kLongest) return;
    head.assign(qvf, 0, at + kContent.size());
    context = now;
    settings_at = settings_begin;
    alike = found_alike;
    settings = found_settings;
  }
};

// The last heads a thread met, the latest first: a converter's texts go
// back and forth between a few heads (a formula that states a setting
// between formulas that state none), so the one before the last is kept
// too.
struct LastHeads {
  static constexpr size_t kKept = 2;
  LastHead heads[kKept];

  // The kept head `qvf` starts with, brought to the front; null for none.
  LastHead* Find(const std::string& qvf, const std::string& now) {
    for (size_t i = 0; i < kKept; ++i) {
      if (!heads[i].Matches(qvf, now)) continue;
      std::rotate(heads, heads + i, heads + i + 1);
      return &heads[0];
    }
    return nullptr;
  }
  // The place of a new head: the front, the oldest head given up for it.
  LastHead& Front() {
    std::rotate(heads, heads + kKept - 1, heads + kKept);
    return heads[0];
  }
};

// Whether the content's word stands in `rest`, as memmem would find it.
// The word's 'O' is rare in a content (only a capital O of a formula has
// it), so the scan looks for that byte and compares the word around each.
bool holds_content_word(std::string_view rest) {
  constexpr size_t kO = 2;  // where the 'O' stands in the word
  static_assert(kContent[kO] == 'O');
  for (size_t from = kO; from < rest.size();) {
    const void* o = memchr(rest.data() + from, 'O', rest.size() - from);
    if (!o) return false;
    const size_t i = static_cast<size_t>(static_cast<const char*>(o) - rest.data());
    if (rest.substr(i - kO, kContent.size()) == kContent) return true;
    from = i + 1;
  }
  return false;
}

void put_shorter(std::string* out, std::string_view information, const std::string& settings,
                 std::string_view font_lines, std::string_view content) {
  out->clear();
  out->reserve(information.size() + settings.size() + font_lines.size() + content.size() + 2);
  out->append(information);
  out->append(settings);
  out->append(font_lines);
  out->append("}\r", 2);
  out->append(content);
}

}  // namespace

bool ConvertedQvfForExport(const std::string& qvf, std::string* out, unsigned* error_code, std::size_t* error_offset) {
  // A converter writes the same head (its date too) for many conversions
  // in a row: the thread keeps the last heads it met, their bytes up to the
  // content's word, with what was found for them. The same bytes and the
  // same writing context make the same key, so that text needs neither the
  // key nor a search of the head.
  thread_local qv::ThreadCache<LastHeads> last_heads;
  LastHeads& lasts = last_heads.get();
  const std::string context = QvfDocumentContext();
  LastHead* const found = lasts.Find(qvf, context);
  const bool same_head = found != nullptr;
  LastHead& last = found ? *found : lasts.Front();
  // The content must start where both the model and the export readers
  // look for it: at the one occurrence of its word, after the settings.
  const size_t at = same_head ? last.head.size() - kContent.size() : qvf.find(kContent);
  const size_t settings_at = same_head ? last.settings_at : qvf.find("\\SETTING");
  const bool direct = at != std::string::npos && settings_at < at &&
                      !holds_content_word(std::string_view(qvf).substr(at + 1));
  if (!direct) return QvfAsDocument(qvf, out, error_code, error_offset);
  const std::string_view information = std::string_view(qvf).substr(0, settings_at);
  thread_local qv::ThreadCache<KeptHeads> kept_heads;
  KeptHeads& heads = kept_heads.get();
  std::string key;
  const KeptHeads::Kept* k = nullptr;
  if (!same_head) {
    key = head_key(std::string_view(qvf).substr(0, at), context);
    k = heads.find(key);
    if (k) last.Keep(qvf, at, settings_at, context, k->alike, k->settings);
  }
  const bool known = same_head || k;
  const bool alike_known = same_head ? last.alike : k && k->alike;
  if (known && !alike_known) return QvfAsDocument(qvf, out, error_code, error_offset);
  // A known head is put before the content as the content is handed over;
  // the content of a head met for the first time is kept for the checks
  // below.
  struct Taking {
    std::string* out;
    std::string_view information;
    const std::string* settings;
    std::string content, font_lines;
  } taking{out, information, known ? (same_head ? &last.settings : &k->settings) : nullptr, {}, {}};
  const auto take = [&taking](std::string_view content, std::string_view font_lines) {
    if (taking.settings) {
      put_shorter(taking.out, taking.information, *taking.settings, font_lines, content);
    } else {
      taking.content.assign(content);
      taking.font_lines.assign(font_lines);
    }
  };
  if (!QvfContentAsDocument(qvf, context, take, error_code, error_offset)) return false;
  if (known) return true;
  const std::string& content = taking.content;
  const std::string& font_lines = taking.font_lines;
  // A head met for the first time: the whole document is made once, and
  // the shorter text's head compared with the document's.
  std::string document;
  if (!QvfAsDocument(qvf, &document, error_code, error_offset)) return false;
  const size_t document_at = document.find(kContent);
  const size_t document_settings = document.find("\\SETTING");
  bool alike = document_at != std::string::npos && document_settings < document_at &&
               document.compare(document_at, std::string::npos, content) == 0;
  std::string settings;
  if (alike) {
    // The colours alone first, then with the styles and sizes: the first
    // head that reads as the document's is kept.
    const std::string_view block = std::string_view(document).substr(document_settings, document_at - document_settings);
    for (const bool styles_and_sizes : {false, true}) {
      settings = asked_settings(block, styles_and_sizes);
      put_shorter(out, information, settings, font_lines, content);
      const size_t shorter_at = out->size() - content.size();
      alike = out->find(kContent) == shorter_at &&
              CMlQvfReader::HeadsReadAlike(out->substr(0, shorter_at), document.substr(0, document_at));
      if (alike) break;
    }
  }
  heads.keep(std::move(key), alike, std::move(settings));
  last.Keep(qvf, at, settings_at, context, heads.kept.front().alike, heads.kept.front().settings);
  if (!alike) *out = std::move(document);
  return true;
}
