#include "platform/safefile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

bool read_file_bytes(const std::string& path, std::vector<uint8_t>& out, size_t max) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= max;
  if (ok) {
    out.reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      if (out.size() + static_cast<size_t>(n) > max) {
        ok = false;
        break;
      }
      out.insert(out.end(), buf, buf + n);
    }
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

bool write_file_replacing(const std::string& path, std::string_view bytes, std::string& error) {
  return write_file_replacing(
      path, [bytes](FileSink& out, std::string&) { return out.write(bytes); }, error);
}

bool write_file_replacing(const std::string& path, const std::function<bool(FileSink&, std::string&)>& fill,
                          std::string& error) {
  std::string tmp = folder_of(path) + "/." + name_of(path) + ".XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  tmp = name.data();
  FileSink sink(fd);
  errno = 0;
  bool ok = fill(sink, error);
  if (!ok && error.empty()) error = errno ? std::strerror(errno) : "the file could not be written";
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  // The new file gets the permissions of the one it replaces, or those an
  // ordinary new file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st;
  const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~mask);
  if (ok && ::fchmod(fd, mode) != 0) {
    // Keeping the temporary file's private mode is safe; not fatal.
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = std::strerror(errno);
  }
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

}  // namespace qv
