// The editor's entry point. The window and its start-up are not built yet:
// the program says so and ends.
#include <cstdio>

int main() {
  std::puts("Quillvane Equation Editor: the editor window is not built yet; "
            "only the developer tool qvtool and the tests run.");
  return 0;
}
