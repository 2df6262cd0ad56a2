/*
 * Hands out toolkit ids in order of first use; the map and the vector must grow together, since a
 * command's vector index gives its id.
 */
#include "app/ids.h"

#include <cstddef>
#include <map>
#include <vector>

namespace qvapp {

namespace {
struct Table {
  std::map<int, int> to_wx;
  std::vector<int> commands;
};
Table& table() {
  static Table t;
  return t;
}
}  // namespace

int wx_id_of(int command) {
  Table& t = table();
  auto it = t.to_wx.find(command);
  if (it != t.to_wx.end()) return it->second;
  const int id = kFirstId + static_cast<int>(t.commands.size());
  // With all 1000 ids taken, a new command gets 0 and is not recorded.
  if (id > kLastId) return 0;
  t.to_wx[command] = id;
  t.commands.push_back(command);
  return id;
}

int command_of(int wx_id) {
  const Table& t = table();
  const int i = wx_id - kFirstId;
  return i >= 0 && i < static_cast<int>(t.commands.size()) ? t.commands[static_cast<size_t>(i)] : 0;
}

}  // namespace qvapp
