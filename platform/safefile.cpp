#include "platform/safefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/filenames.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace qv {

namespace {

std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// How many links a path may pass through, as the system allows.
constexpr int kMaxLinks = 40;

// Whether a link found in `folder` may be followed. A folder that anyone
// may write to and whose sticky bit keeps each file to its owner (/tmp)
// holds links that other users made, and such a link may point at any
// file of the user's: writing through it would replace that file. As the
// system's own guard has it (which does not apply here: the writer
// resolves links itself and renames onto the file they name, and the
// guard may be off), a link there is followed only when the user or the
// folder's owner made it. False, with the reason in `error`, otherwise.
bool link_may_be_followed(const std::string& folder, const std::string& link, uid_t link_owner, std::string& error) {
  if (link_owner == ::geteuid()) return true;
  struct stat dir;
  if (::stat(folder.c_str(), &dir) != 0) return true;  // the save fails on the folder itself
  if ((dir.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH) || dir.st_uid == link_owner) return true;
  // The names are another user's choice: escaped, so that none can show as
  // a line of its own.
  error = "\"" + EscapedFileName(link) + "\" is a symbolic link that another user made in " + EscapedFileName(folder) +
          ", a folder anyone may write to: it is not followed, so that the file it points to is not replaced.";
  return false;
}

// The path joined with one more name.
std::string joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The file a path names after following every symbolic link on the way,
// the folders' included, also a last one that points at a file not made
// yet. Each link is checked before it is followed (link_may_be_followed);
// the path that comes out passes through none, so that nothing between
// here and the rename follows one unchecked.
bool resolve_links(const std::string& path, std::string& out, std::string& error) {
  // The names still to walk, the next one last.
  std::vector<std::string> rest;
  const auto push_names = [&rest](const std::string& p) {
    std::vector<std::string> names;
    size_t at = 0;
    while (at <= p.size()) {
      const size_t slash = std::min(p.find('/', at), p.size());
      if (slash > at) names.emplace_back(p, at, slash - at);
      at = slash + 1;
    }
    rest.insert(rest.end(), names.rbegin(), names.rend());
  };
  push_names(path);
  out = !path.empty() && path[0] == '/' ? "/" : "";
  int links = 0;
  while (!rest.empty()) {
    const std::string name = std::move(rest.back());
    rest.pop_back();
    if (name == ".") continue;
    const std::string next = joined(out, name);
    struct stat st;
    // A name that is not there (yet), or that cannot be looked at, is left
    // to the save, which then fails with the system's reason.
    if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      out = next;
      continue;
    }
    if (++links > kMaxLinks) {
      error = std::strerror(ELOOP);
      return false;
    }
    if (!link_may_be_followed(out.empty() ? "." : out, next, st.st_uid, error)) return false;
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(next.c_str(), buf.data(), buf.size());
    if (n < 0 || static_cast<size_t>(n) >= buf.size()) {
      error = n < 0 ? std::strerror(errno) : "the link changed while it was read";
      return false;
    }
    const std::string target(buf.data(), static_cast<size_t>(n));
    // An absolute target starts again at the root; a relative one goes on
    // from the link's folder.
    if (!target.empty() && target[0] == '/') out = "/";
    push_names(target);
  }
  if (out.empty()) out = ".";
  return true;
}

// The folder the system shows this process's open descriptors in, as
// /proc/self/fd (and /dev/fd, a link to it) resolves ("/proc/PID/fd").
std::string descriptor_folder(const char* path) {
  char* real = ::realpath(path, nullptr);
  if (!real) return std::string();
  std::string folder(real);
  std::free(real);
  return folder;
}

// The descriptor of this process that `path` names, at its start or at any
// link it passes through (/dev/stdout, /dev/fd/N, /proc/self/fd/N), or -1.
// Such a path is a stream the process was given, not a file to replace:
// replacing the file behind "/dev/stdout >> log" would drop the log's
// earlier lines, and a pipe or terminal behind it has no file to replace.
int own_descriptor(const std::string& path) {
  std::string p = path;
  std::string own, own_thread;
  for (int i = 0; i < kMaxLinks; ++i) {
    const std::string name = name_of(p);
    if (!name.empty() && name.size() < 10 &&
        std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      if (own.empty()) {
        own = descriptor_folder("/proc/self/fd");
        own_thread = descriptor_folder("/proc/thread-self/fd");
      }
      const std::string folder = descriptor_folder(folder_of(p).c_str());
      if (!folder.empty() && (folder == own || folder == own_thread)) {
        const int fd = std::atoi(name.c_str());
        return ::fcntl(fd, F_GETFD) >= 0 ? fd : -1;
      }
    }
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return -1;
    // Another user's link is not a stream of this process's: the save
    // refuses it with the reason.
    std::string refused;
    if (!link_may_be_followed(folder_of(p), p, st.st_uid, refused)) return -1;
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size());
    if (n < 0 || static_cast<size_t>(n) >= buf.size()) return -1;
    std::string link(buf.data(), static_cast<size_t>(n));
    p = !link.empty() && link[0] == '/' ? link : folder_of(p) + "/" + link;
  }
  return -1;
}

// The temporary files of one target share a short prefix, so that the name
// fits beside a target whose own name is as long as names may be, and the
// next save of the same file finds them: "." + "qv" + 8 hex digits of the
// name + ".", then mkstemp's six letters.
std::string temp_prefix(const std::string& name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  char buf[16];
  std::snprintf(buf, sizeof buf, ".qv%08x.", h);
  return buf;
}

constexpr size_t kTempSuffix = 6;  // mkstemp's letters

// Removes temporary files of the target that no save holds any more (a
// save killed between writing and renaming leaves one behind).
void remove_stale_temporaries(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int dfd = ::dirfd(dir);
  while (const dirent* e = ::readdir(dir)) {
    const size_t len = std::strlen(e->d_name);
    if (len != prefix.size() + kTempSuffix || std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(dfd, e->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

// A fill that writes `bytes`.
std::function<bool(FileSink&, std::string&)> writing(std::string_view bytes) {
  return [bytes](FileSink& out, std::string&) { return out.write(bytes); };
}

void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Some file systems cannot sync a folder; the file itself is on disk.
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool FileSink::write(const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd_, p + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

const char* const kNotRegularFileText = "Not a regular file: folders, devices, pipes and sockets are not read.";

FileRead check_regular_file(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? FileRead::Missing : FileRead::NoAccess;
  if (S_ISREG(st.st_mode)) return FileRead::Ok;
  errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  return FileRead::NotRegular;
}

namespace {

// open_regular_file(), or with `own` only a regular file of the user's at
// the name itself (no link followed).
int open_checked(const std::string& path, FileRead* why, bool own) {
  auto fail = [why](FileRead r, int err) {
    if (why) *why = r;
    errno = err;
    return -1;
  };
  // The kind is looked at before anything is opened: opening a device
  // may do something of its own, and opening a pipe waits for a writer.
  struct stat named;
  if (own) {
    if (::lstat(path.c_str(), &named) != 0) return fail(errno == ENOENT ? FileRead::Missing : FileRead::NoAccess, errno);
    if (S_ISLNK(named.st_mode)) return fail(FileRead::NotRegular, ELOOP);
    if (!S_ISREG(named.st_mode)) return fail(FileRead::NotRegular, S_ISDIR(named.st_mode) ? EISDIR : EINVAL);
    if (named.st_uid != ::geteuid()) return fail(FileRead::NotOwned, EPERM);
  } else {
    const FileRead kind = check_regular_file(path);
    if (kind != FileRead::Ok) return fail(kind, errno);
  }
  struct stat st;
  // Without waiting all the same: the name may stand for a pipe by now.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (own ? O_NOFOLLOW : 0));
  if (fd < 0) {
    const int err = errno;
    return fail(err == ENOENT                   ? FileRead::Missing
                : err == ENXIO || err == ELOOP ? FileRead::NotRegular
                                               : FileRead::NoAccess,
                err);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return fail(FileRead::NotRegular, EINVAL);
  }
  // Another user's file put under the name since it was looked at (a link
  // there is refused by the open itself).
  if (own && st.st_uid != ::geteuid()) {
    ::close(fd);
    return fail(FileRead::NotOwned, EPERM);
  }
  if (why) *why = FileRead::Ok;
  return fd;
}

}  // namespace

int open_regular_file(const std::string& path, FileRead* why) { return open_checked(path, why, false); }

std::FILE* fopen_regular_file(const std::string& path, FileRead* why) {
  const int fd = open_regular_file(path, why);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    const int err = errno;
    ::close(fd);
    errno = err;
    if (why) *why = FileRead::Failed;
  }
  return f;
}

namespace {

template <class Buffer>
FileRead read_regular_into(const std::string& path, Buffer& out, uint64_t max, bool own = false) {
  out.clear();
  FileRead why = FileRead::Ok;
  const int fd = open_checked(path, &why, own);
  if (fd < 0) return why;
  struct stat st;
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
    why = FileRead::Failed;
  } else if (static_cast<uint64_t>(st.st_size) > max) {
    why = FileRead::TooLarge;
  } else {
    try {
      out.reserve(static_cast<size_t>(st.st_size));
      char buf[65536];
      for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          err = errno;
          why = FileRead::Failed;
          break;
        }
        if (n == 0) break;
        // The size said nothing of what the file holds now: the limit
        // holds as it is read.
        if (static_cast<uint64_t>(n) > max - out.size()) {
          why = FileRead::TooLarge;
          break;
        }
        out.insert(out.end(), buf, buf + n);
      }
    } catch (const std::bad_alloc&) {
      err = ENOMEM;
      why = FileRead::Failed;
    }
  }
  ::close(fd);
  if (why != FileRead::Ok) {
    out.clear();
    out.shrink_to_fit();
    errno = err ? err : why == FileRead::TooLarge ? EFBIG : EIO;
  }
  return why;
}

}  // namespace

FileRead read_regular_file(const std::string& path, std::string& out, uint64_t max) {
  return read_regular_into(path, out, max);
}

FileRead read_regular_file(const std::string& path, std::vector<uint8_t>& out, uint64_t max) {
  return read_regular_into(path, out, max);
}

FileRead read_own_regular_file(const std::string& path, std::string& out, uint64_t max) {
  return read_regular_into(path, out, max, true);
}

std::string file_read_failure_text(FileRead why, int err) {
  switch (why) {
    case FileRead::Ok: return "";
    case FileRead::NotRegular: return kNotRegularFileText;
    case FileRead::TooLarge: return "The file is too large.";
    case FileRead::NotOwned: return "The file belongs to another user.";
    default: return err ? std::strerror(err) : "The file cannot be read.";
  }
}

FileStamp file_stamp(const std::string& path) {
  FileStamp stamp;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = static_cast<uint64_t>(st.st_dev);
  stamp.inode = static_cast<uint64_t>(st.st_ino);
  stamp.size = static_cast<int64_t>(st.st_size);
  stamp.written = st.st_mtim;
  return stamp;
}

bool read_file_bytes(const std::string& path, std::vector<uint8_t>& out, size_t max) {
  return read_regular_file(path, out, max) == FileRead::Ok;
}

bool write_file_if_changed(const std::string& path, std::string_view bytes, std::string& error) {
  // A file longer than the new bytes is not read at all.
  std::vector<uint8_t> held;
  if (read_file_bytes(path, held, bytes.size()) && held.size() == bytes.size() &&
      std::equal(held.begin(), held.end(), reinterpret_cast<const uint8_t*>(bytes.data())))
    return true;
  return write_file_replacing(path, bytes, error);
}

bool write_file_replacing(const std::string& path, std::string_view bytes, std::string& error) {
  return write_file_replacing(path, writing(bytes), error);
}

namespace {

// What stands at the name may be: a link followed to the file it names (the
// user's own save), no link (a file the program names itself), or nothing
// (a file that must be new).
enum class AtName { FollowLink, NoLink, Nothing };

bool write_through_temporary(const std::string& path, const std::function<bool(FileSink&, std::string&)>& fill,
                             std::string& error, AtName rule) {
  std::string target;
  if (rule == AtName::FollowLink) {
    // One of the process's own streams takes the bytes where it stands, as
    // standard output ("-") does; a stream cannot be taken back, so a fill
    // that fails leaves what it wrote.
    const int stream = own_descriptor(path);
    if (stream >= 0) {
      // What the process's own buffers hold for its streams goes first.
      std::fflush(nullptr);
      FileSink sink(stream);
      errno = 0;
      const bool ok = fill(sink, error);
      if (!ok && error.empty()) error = errno ? std::strerror(errno) : "the stream could not be written";
      return ok;
    }
    // A symbolic link stays a link: the file it names gets the new bytes.
    if (!resolve_links(path, target, error)) return false;
  } else {
    // The folders' links are followed as for any save; the name itself is
    // taken as it stands.
    std::string folder;
    if (!resolve_links(folder_of(path), folder, error)) return false;
    target = joined(folder, name_of(path));
  }
  struct stat st;
  const bool exists = ::lstat(target.c_str(), &st) == 0;
  if (exists && rule == AtName::Nothing) {
    error = std::strerror(EEXIST);
    return false;
  }
  if (exists && S_ISLNK(st.st_mode)) {
    // Only where the name is taken as it stands: a followed link was
    // resolved away above.
    error = "\"" + EscapedFileName(target) +
            "\" is a symbolic link: it is not followed here, so that the file it points to is not replaced.";
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    error = "Not a regular file: folders, devices, pipes and sockets are not written.";
    return false;
  }
  // The rename needs only the folder's permission, so a file the user may
  // not write (made read-only to keep it) is refused here, as the system
  // refuses it in a folder the user may not write.
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM)) {
    error = std::strerror(errno);
    return false;
  }
  const std::string folder = folder_of(target);
  const std::string prefix = temp_prefix(name_of(target));
  remove_stale_temporaries(folder, prefix);

  std::string tmp = folder + "/" + prefix + "XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  tmp = name.data();
  // Held until the rename: a save that finds this file unlocked knows its
  // writer is gone.
  ::flock(fd, LOCK_EX);
  FileSink sink(fd);
  errno = 0;
  bool ok = fill(sink, error);
  if (!ok && error.empty()) error = errno ? std::strerror(errno) : "the file could not be written";
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  if (ok) {
    // The new file takes the owner and group of the one it replaces where
    // the user may give them (a file of the user's own in a group the user
    // belongs to); the mode is set after, as a change of owner clears the
    // set-id bits.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
      if (::fchown(fd, st.st_uid, st.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Not permitted: the file becomes the user's, as any new file would.
      }
    }
    const mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~mask);
    if (::fchmod(fd, mode) != 0) {
      // Keeping the temporary file's private mode is safe; not fatal.
    }
  }
  // A file that must be new is not put over one made meanwhile; a rename
  // onto a name replaces what stands there, a link too, and never writes
  // through it.
  if (ok && (rule == AtName::Nothing ? !RenameNoReplace(tmp, target) : ::rename(tmp.c_str(), target.c_str()) != 0)) {
    ok = false;
    error = std::strerror(errno);
  }
  if (!ok) ::unlink(tmp.c_str());
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  // The rename itself reaches the disk only with its folder.
  if (ok) sync_folder(folder);
  return ok;
}

}  // namespace

bool write_file_replacing(const std::string& path, const std::function<bool(FileSink&, std::string&)>& fill,
                          std::string& error) {
  return write_through_temporary(path, fill, error, AtName::FollowLink);
}

bool write_own_file_replacing(const std::string& path, std::string_view bytes, std::string& error) {
  return write_through_temporary(path, writing(bytes), error, AtName::NoLink);
}

bool links_may_be_followed(const std::string& path, std::string& error) {
  std::string resolved;
  return resolve_links(path, resolved, error);
}

bool write_new_file(const std::string& path, std::string_view bytes, std::string& error) {
  return write_through_temporary(path, writing(bytes), error, AtName::Nothing);
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // link fails on an existing target, so the fallback never replaces either.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) != 0) {
    const int err = errno;
    ::unlink(to.c_str());
    errno = err;
    return false;
  }
  return true;
}

}  // namespace qv
