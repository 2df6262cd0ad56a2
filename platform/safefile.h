// Reading a file, and saving a file so that it is never seen half-written: the bytes go to a
// new file beside the target, are flushed to disk, and the new file is
// renamed over the target. Whatever fails on the way, an existing file at
// the path stays as it was and the temporary file is removed.
//
// The new file takes the permissions of the file it replaces (and its owner
// and group where the user may give them), or those an ordinary new file
// would get (0666 less the umask). A file the user may not write (a
// read-only one) is refused as a folder the user may not write is, with
// the system's reason. A symbolic link is followed and its target
// replaced, so the link stays; but in a folder anyone may write to whose
// sticky bit keeps files to their owners (/tmp), only a link that the user
// or the folder's owner made is followed: another user's link there is
// refused with the reason, wherever it stands on the way to the file. The
// folder is synced after the rename.
// The temporary name is short whatever the target's name; a temporary left
// by a save that was killed is removed by the next save of the same file.
// A hard-linked target is replaced by a new file: the other names keep the
// old bytes (the price of never showing a half-written file).
// A path that names one of the process's own open descriptors (/dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N) is written in place through that
// descriptor, whatever stands behind it: a file opened for appending keeps
// what it held, and a pipe or a terminal gets the bytes as they come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Where a streamed save writes its bytes.
class FileSink {
 public:
  explicit FileSink(int fd) : fd_(fd) {}
  // False (and errno set) when the bytes could not all be written.
  bool write(const void* data, size_t n);
  bool write(std::string_view s) { return write(s.data(), s.size()); }

 private:
  int fd_;
};

// Writes the bytes; false with a reason in `error` when the file could not
// be made.
bool write_file_replacing(const std::string& path, std::string_view bytes, std::string& error);
inline bool write_file_replacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  return write_file_replacing(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                              error);
}
// The same with the content produced by `fill`; when it returns false the
// save is abandoned (it may put its own reason into `error`).
bool write_file_replacing(const std::string& path, const std::function<bool(FileSink&, std::string&)>& fill,
                          std::string& error);

// The same for a file the program names itself in a folder of its own (an
// autosave file): a symbolic link at the name is refused with the reason,
// never followed, so that no file elsewhere is written through it. Links
// among the folders on the way are followed as above.
bool write_own_file_replacing(const std::string& path, std::string_view bytes, std::string& error);

// Whether a path may be used as the saves above use it: false, with the
// reason in `error`, when a symbolic link on the way (a folder's or the
// last name's) is one the saves refuse to follow (another user's link in a
// folder anyone may write to), or the links cannot be followed. Nothing is
// made. For a folder the program makes its own files in, so that it is
// refused before anything is made through such a link.
bool links_may_be_followed(const std::string& path, std::string& error);

// The same for a file that must be new (a clip): when anything stands at
// the name already (a link too) it is refused (the system's "File exists")
// and left as it is. The bytes show under the name only once all are on
// disk.
bool write_new_file(const std::string& path, std::string_view bytes, std::string& error);

// Moves a file to a new name, failing rather than replacing an existing
// file (renameat2 RENAME_NOREPLACE, or link and unlink where the file
// system lacks it). A link is moved as the link it is.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Every reader that takes a path reads through these: only a regular file
// (a link to one included) is read. A folder, a device, a pipe or a socket
// is refused before it is opened for reading, and the open itself never
// waits (a pipe with no writer would hold the program until one came);
// reading stops at the size limit also where the file's size is not known
// in advance (a file that grows while it is read).
enum class FileRead { Ok, Missing, NoAccess, NotRegular, TooLarge, Failed, NotOwned };

// What stands at `path`, looked at without opening it: Ok for a regular
// file, else Missing, NoAccess or NotRegular (errno set).
FileRead check_regular_file(const std::string& path);
// A descriptor of the regular file at `path` for reading (blocking,
// close-on-exec), or -1 with the reason in `why` and errno set.
int open_regular_file(const std::string& path, FileRead* why = nullptr);
// The same as a C stream ("rb"), or null.
std::FILE* fopen_regular_file(const std::string& path, FileRead* why = nullptr);

// The whole file into `out` (empty unless the result is Ok). A file longer
// than `max` bytes is TooLarge: one whose size says so is not read at all.
// errno tells the system's reason of a failure.
FileRead read_regular_file(const std::string& path, std::string& out, uint64_t max = UINT64_MAX);
FileRead read_regular_file(const std::string& path, std::vector<uint8_t>& out, uint64_t max = UINT64_MAX);

// What a user is told of a read that failed: the system's reason (`err`,
// an errno value) or what the refusal was.
std::string file_read_failure_text(FileRead why, int err);
// Said of anything but a regular file.
extern const char* const kNotRegularFileText;

// read_regular_file() for a file the program names itself in a folder of
// its own (an autosave file): only a regular file that the user owns is
// read. A symbolic link at the name is not followed (NotRegular, errno
// ELOOP), and another user's file is not read (NotOwned, errno EPERM).
FileRead read_own_regular_file(const std::string& path, std::string& out, uint64_t max = UINT64_MAX);

// read_regular_file() as a truth value: false when the file cannot be
// opened or read, is no regular file, or is longer than `max` bytes.
bool read_file_bytes(const std::string& path, std::vector<uint8_t>& out, size_t max = SIZE_MAX);

// What tells one version of a file from another without reading it: the
// file itself (device and inode), its size and when it was last written, to
// the nanosecond. A save through write_file_replacing always makes a new
// file, so another program's save shows as another inode, and a program
// that writes the file in place as another time or size.
struct FileStamp {
  bool exists = false;
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  timespec written{};
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           written.tv_sec == o.written.tv_sec && written.tv_nsec == o.written.tv_nsec;
  }
};
// The stamp of the file at `path` (a link followed); `exists` is false when
// nothing is there or it cannot be looked at.
FileStamp file_stamp(const std::string& path);

// write_file_replacing() for a file the program writes again whether or not
// it changed (the lists kept at every close): a file that already holds
// exactly these bytes is left as it is, without a write or a flush to disk.
bool write_file_if_changed(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace qv
