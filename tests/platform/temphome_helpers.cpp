#include "temphome_helpers.h"

#include "platform/impexp.h"
#include "platform/profile.h"
#include "platform/userdata.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
void save_env(const char* name, std::string& value, bool& had) {
  const char* v = std::getenv(name);
  had = v != nullptr;
  if (v) value = v;
}
void restore_env(const char* name, const std::string& value, bool had) {
  if (had)
    setenv(name, value.c_str(), 1);
  else
    unsetenv(name);
}
}  // namespace

void TempHome::SetUp() {
  save_env("HOME", saved_home_, had_home_);
  save_env("XDG_CONFIG_HOME", saved_config_, had_config_);
  save_env("XDG_DOCUMENTS_DIR", saved_docs_, had_docs_);
  std::string tmpl = (std::filesystem::temp_directory_path() / "qvhome-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  home_ = tmpl;
  setenv("HOME", home_.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
  unsetenv("XDG_DOCUMENTS_DIR");
  qv::reset_userdata_state();
  qv::impexp_options() = CImportExportOptions();
  qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
  qv::set_host(&host_);
}

void TempHome::TearDown() {
  qv::set_host(nullptr);
  qv::set_profile(nullptr);
  qv::impexp_options() = CImportExportOptions();
  qv::reset_userdata_state();
  std::error_code ec;
  // Folders made read-only by a test must become removable again.
  for (auto& e : std::filesystem::recursive_directory_iterator(home_, ec))
    if (e.is_directory(ec)) std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, ec);
  std::filesystem::permissions(home_, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(home_, ec);
  restore_env("HOME", saved_home_, had_home_);
  restore_env("XDG_CONFIG_HOME", saved_config_, had_config_);
  restore_env("XDG_DOCUMENTS_DIR", saved_docs_, had_docs_);
}

void TempHome::write_file(const std::string& relative, const std::string& text) {
  std::filesystem::path p = std::filesystem::path(home_) / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}
