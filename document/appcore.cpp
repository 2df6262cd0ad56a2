/*
 * Sorts the arguments into switches, file names and printer details in one pass from left to
 * right, and loads and saves the settings around a run. Start-up loads two sets of settings; the
 * exit saves only the import/export options.
 */
#include "document/appcore.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/impexp.h"

#include <cctype>

namespace qv {

const char* const kProductTitle = "Quillvane Sorrel v8.32";

namespace {
std::string lower(std::string s) {
  // The cast matters: tolower is undefined for negative char values, which non-ASCII bytes can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  // The print-to switch takes the printer, driver and port after the file.
  int print_to_args = 0;
  for (const std::string& a : args) {
    if (a == "/reg") {
      cl.reg = true;
      continue;
    }
    // An unknown switch falls through to the file names, so an absolute path such as "/home/a.qvf"
    // still opens.
    if (a.size() > 1 && (a[0] == '/' || a[0] == '-')) {
      const std::string name = lower(a.substr(1));
      if (name == "register" || name == "regserver" || name == "unregister" || name == "unregserver") {
        cl.reg = true;
        continue;
      }
      if (name == "p") {
        cl.print = true;
        continue;
      }
      if (name == "pt") {
        cl.print_to = true;
        print_to_args = 3;
        continue;
      }
      if (name == "embedding" || name == "automation" || name == "dde") {
        cl.ignored_switch = true;
        continue;
      }
    }
    if (cl.file.empty()) {
      cl.file = a;
      cl.files.push_back(a);
    } else if (cl.print_to && print_to_args > 0) {
      // After "/pt a.qvf P D O" the count runs 3, 2, 1: P is the printer, D the driver, O the
      // port.
      std::string& field = print_to_args == 3 ? cl.printer : print_to_args == 2 ? cl.driver : cl.port;
      field = a;
      --print_to_args;
    } else {
      cl.files.push_back(a);
    }
  }
  return cl;
}

void load_startup_settings() {
  LoadAppSettings();
  impexp_options().Load();
}

void save_exit_settings() { impexp_options().Save(); }

}  // namespace qv
