// The program's entry: the registration switches end the run at once (there
// is nothing to register on this system), before any window or display is
// needed; a file for the program already running goes to it; everything
// else starts the application.
#include "app/app.h"
#include "app/filenames.h"
#include "document/appcore.h"
#include "platform/instancelink.h"

#include <wx/module.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The views draw with cairo alone, never with OpenGL; but the toolkit sets
// OpenGL up at its start to choose its visuals, which maps the system's GL
// driver (on many systems with a shader compiler behind it: thirty-odd
// libraries) and costs a large part of the start. A choice the user made in
// the environment stays.
bool g_gl_switch_set = false;

void keep_toolkit_off_opengl() {
  if (std::getenv("GDK_GL")) return;
  g_gl_switch_set = setenv("GDK_GL", "disable", 0) == 0;
}

// Once the toolkit has read the switch it leaves the environment again:
// programs started from here (the browser) must not inherit it.
class ForgetToolkitSwitch : public wxModule {
 public:
  bool OnInit() override {
    if (g_gl_switch_set) unsetenv("GDK_GL");
    return true;
  }
  void OnExit() override {}

 private:
  wxDECLARE_DYNAMIC_CLASS(ForgetToolkitSwitch);
};
wxIMPLEMENT_DYNAMIC_CLASS(ForgetToolkitSwitch, wxModule);

// The arguments without the first `count` of the file names `files` (in
// the order the command line gives them).
std::vector<std::string> without_files(const std::vector<std::string>& args, const std::vector<std::string>& files,
                                       size_t count) {
  std::vector<std::string> rest;
  size_t next = 0;
  for (const std::string& arg : args) {
    if (next < count && next < files.size() && arg == files[next]) {
      ++next;
      continue;
    }
    rest.push_back(arg);
  }
  return rest;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const qv::CommandLine cl = qv::parse_command_line(args);
  if (cl.reg) return 0;
  // The files for the program that already runs on this display go to it,
  // all of them, and this start ends (printing starts a program of its own).
  // Files it did not take (it ended while a later part was on its way) open
  // in a program of this start's own.
  std::vector<std::string> kept = args;
  if (!cl.files.empty() && !cl.print && !cl.print_to) {
    size_t handed = 0;
    if (qv::hand_to_running_program(qv::instance_link_path(), cl.files, &handed)) return 0;
    if (handed > 0) kept = without_files(args, cl.files, handed);
  }
  keep_toolkit_off_opengl();
  wxApp::SetInitializerFunction(CreateQuillvaneApp);
  // The toolkit takes the arguments as its text, in the encoding of the
  // locale's character type; one it cannot convert (a file name that is not
  // UTF-8, say) it would leave out with a warning. It gets those it can
  // take, for its own options; the program keeps them all.
  std::setlocale(LC_CTYPE, "");
  qvapp::KeepCommandLine(kept);
  static char program_name[] = "quillvane";
  std::vector<char*> toolkit_argv{argc > 0 ? argv[0] : program_name};
  for (std::string& arg : kept)
    if (qvapp::ToolkitTakesArgument(arg)) toolkit_argv.push_back(arg.data());
  int toolkit_argc = static_cast<int>(toolkit_argv.size());
  toolkit_argv.push_back(nullptr);
  return wxEntry(toolkit_argc, toolkit_argv.data());
}
