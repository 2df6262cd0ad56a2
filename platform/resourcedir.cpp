#include "platform/resourcedir.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace qv {

namespace {

std::string running_program() {
  std::string buf(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  buf.resize(static_cast<size_t>(n));
  return buf;
}

}  // namespace

std::string resource_dir_for(const std::string& program, const std::string& built_in) {
  namespace fs = std::filesystem;
  if (!program.empty()) {
    // The tips file is the one resource every start reads: a folder without
    // it is some other program's share folder.
    const fs::path installed = fs::path(program).parent_path().parent_path() / "share" / "quillvane";
    std::error_code ec;
    if (fs::is_regular_file(installed / "tips.txt", ec)) return installed.string();
  }
  return built_in;
}

std::string user_guide_path_for(const std::string& program, const std::string& built_in) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!program.empty()) {
    // Beside the other resources, where the packaging tools leave it as it
    // is (a documentation folder's files may be compressed).
    const fs::path installed = fs::path(program).parent_path().parent_path() / "share" / "quillvane" / "USER-GUIDE.md";
    if (fs::is_regular_file(installed, ec)) return installed.string();
  }
  return fs::is_regular_file(built_in, ec) ? built_in : std::string();
}

std::string user_guide_path() { return user_guide_path_for(running_program(), QV_USER_GUIDE); }

std::string program_module_path_for(const std::string& program, const std::string& installed,
                                    const std::string& built_in, const std::string& file) {
  namespace fs = std::filesystem;
  if (!program.empty()) {
    const fs::path beside = fs::path(program).parent_path().parent_path() / installed / file;
    std::error_code ec;
    if (fs::is_regular_file(beside, ec)) return beside.string();
  }
  return (fs::path(built_in) / file).string();
}

std::string program_module_path(const std::string& file) {
  static const std::string program = running_program();
  return program_module_path_for(program, QV_MODULE_SUBDIR, QV_MODULE_DIR, file);
}

const std::string& resource_dir() {
  static const std::string dir = resource_dir_for(running_program(), QV_RESOURCE_DIR);
  return dir;
}

}  // namespace qv
