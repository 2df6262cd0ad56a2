// Writes the MTEF fuzz seeds that hold the producers' tags (the text form,
// a MathML annotation, an EPS file) into the build folder, from the same
// builder the tests check them with:
//   mtef_seeds OUTDIR   ->  OUTDIR/fuzz_mtef/..., OUTDIR/fuzz_mtef_fallback/...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "mtef_data_helpers.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mtef_seeds OUTDIR\n");
    return 2;
  }
  const std::string corpus = "fuzz/corpus/";
  for (const mtef::DataFile& f : mtef::data_files()) {
    if (!f.generated || f.path.rfind(corpus, 0) != 0) continue;
    const std::filesystem::path path = std::filesystem::path(argv[1]) / f.path.substr(corpus.size());
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "mtef_seeds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
