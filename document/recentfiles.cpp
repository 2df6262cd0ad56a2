/*
 * Keeps a list of distinct paths in memory, newest first, and copies it to and from numbered
 * settings entries. Adding and removing change only the memory, so a change lasts only once the
 * list is saved.
 */
#include "document/recentfiles.h"
#include "platform/filenames.h"
#include "platform/profile.h"

#include <algorithm>

namespace qv {

namespace {
const char* const kSection = "Recent File List";
std::string key(size_t i) { return "File" + std::to_string(i + 1); }
std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

void RecentFileList::load() {
  files_.clear();
  for (int i = 0; i < size_; ++i) {
    const std::string p = profile().get_string(kSection, key(static_cast<size_t>(i)));
    // Empty and repeated entries are skipped and later ones close up, so an index here may differ
    // from the stored number.
    if (!p.empty() && std::find(files_.begin(), files_.end(), p) == files_.end()) files_.push_back(p);
  }
}

void RecentFileList::save() const {
  // Slots past the end of the list are removed, or a shortened list would bring old paths back at
  // the next load.
  for (int i = 0; i < size_; ++i) {
    const size_t idx = static_cast<size_t>(i);
    if (idx < files_.size()) profile().write_string(kSection, key(idx), files_[idx]);
    else profile().remove(kSection, key(idx));
  }
}

void RecentFileList::add(const std::string& path) {
  if (path.empty()) return;
  files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
  files_.insert(files_.begin(), path);
  if (files_.size() > static_cast<size_t>(size_)) files_.resize(static_cast<size_t>(size_));
}

void RecentFileList::remove(size_t index) {
  if (index < files_.size()) files_.erase(files_.begin() + static_cast<long>(index));
}

std::string RecentFileList::menu_text(size_t index) const {
  if (index >= files_.size()) return std::string();
  const std::string name = base_name(files_[index]);
  int same = 0;
  // The count includes the entry itself, so 1 means the name is unique.
  for (const auto& f : files_) same += base_name(f) == name;
  // One line, whatever the name holds.
  std::string shown = EscapedFileName(same > 1 ? files_[index] : name);
  // "&" in a file name must not become a mnemonic.
  std::string escaped;
  // With index 0, a shown text of "R&D" gives "&1 R&&D", leaving the digit as the mnemonic.
  for (char c : shown) {
    if (c == '&') escaped += '&';
    escaped += c;
  }
  return "&" + std::to_string(index + 1) + " " + escaped;
}

}  // namespace qv
