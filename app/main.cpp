// The program's entry: "/reg" ends the run at once (there is nothing to
// register on this system); everything else starts the application.
#include "app/app.h"

#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "/reg") == 0) return 0;
  wxApp::SetInitializerFunction(CreateQuillvaneApp);
  return wxEntry(argc, argv);
}
