#include "document/appcore.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/impexp.h"

namespace qv {

const char* const kProductTitle = "Quillvane Sorrel v8.32";

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  for (const std::string& a : args) {
    if (a == "/reg") cl.reg = true;
    else if (cl.file.empty()) cl.file = a;
  }
  return cl;
}

void load_startup_settings() {
  LoadAppSettings();
  impexp_options().Load();
  LoadInstalledFontFamilies();
}

void save_exit_settings() { impexp_options().Save(); }

}  // namespace qv
