/*
 * Keeps the clipboard's formats as an in-memory list and hands out whichever clipboard is
 * installed, or this one when none is. set changes the list at once, so commit only counts the
 * transaction and publishes nothing.
 */
#include "platform/clipboard.h"

namespace qv {

bool RecordingClipboard::begin_write(bool empty) {
  if (refuse) return false;
  if (empty) entries.clear();
  return true;
}

bool RecordingClipboard::set(const std::string& format, std::string bytes) {
  for (auto& e : entries) {
    if (e.first == format) {
      e.second = std::move(bytes);
      return true;
    }
  }
  entries.emplace_back(format, std::move(bytes));
  return true;
}

void RecordingClipboard::commit() { ++writes; }

bool RecordingClipboard::has(const std::string& format) {
  for (const auto& e : entries)
    if (e.first == format) return true;
  return false;
}

bool RecordingClipboard::get(const std::string& format, std::string& out) {
  for (const auto& e : entries) {
    if (e.first == format) {
      out = e.second;
      return true;
    }
  }
  return false;
}

std::vector<std::string> RecordingClipboard::formats() {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.first);
  return names;
}

namespace {
RecordingClipboard& fallback() {
  static RecordingClipboard c;
  return c;
}
// Not owned: whoever installs a clipboard must call set_clipboard(nullptr) before destroying it,
// or clipboard() returns a dangling reference.
Clipboard* installed = nullptr;
}  // namespace

Clipboard& clipboard() { return installed ? *installed : fallback(); }
void set_clipboard(Clipboard* c) { installed = c; }

}  // namespace qv
