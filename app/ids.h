// The one table between the program's command numbers and the toolkit's
// ids (which must stay below 32768).
#pragma once

namespace qvapp {

// The toolkit id of a command number (registered on first use).
int wx_id_of(int command);
// The command number of a toolkit id, or 0.
int command_of(int wx_id);
// The range of ids the table hands out.
constexpr int kFirstId = 20000;
constexpr int kLastId = 20999;

}  // namespace qvapp
