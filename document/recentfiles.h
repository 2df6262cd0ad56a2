// The list of the last files opened or saved, newest first, kept in the
// settings under "Recent File List" as "File1" to "File4".
#pragma once

#include <string>
#include <vector>

namespace qv {

class RecentFileList {
 public:
  explicit RecentFileList(int size = 4) : size_(size) {}
  void load();
  void save() const;
  // Puts the path first; the same path further down moves up, and the list
  // keeps at most its size.
  void add(const std::string& path);
  void remove(size_t index);
  const std::vector<std::string>& files() const { return files_; }
  // The menu text of an entry: "&1 name" with the file's name (the folder
  // is left out when the name alone is unique in the list).
  std::string menu_text(size_t index) const;

 private:
  int size_;
  std::vector<std::string> files_;
};

}  // namespace qv
