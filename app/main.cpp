// The program's entry: the registration switches end the run at once (there
// is nothing to register on this system), before any window or display is
// needed; everything else starts the application.
#include "app/app.h"
#include "document/appcore.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (qv::parse_command_line(args).reg) return 0;
  wxApp::SetInitializerFunction(CreateQuillvaneApp);
  return wxEntry(argc, argv);
}
