// The MTEF data that the project keeps beside its code: the fuzz targets'
// seeds (one equation in every carrier; bytes, text form and EPS for the
// fallback converter) and the benchmark's equations, written from the
// record layouts by the test builder. Binary files are committed and a test
// checks that they are still what the builder writes; the text carriers,
// which hold the producers' tags, are written into the build folder when
// the fuzz targets are built (mtef_seed_writer.cpp), never committed.
#pragma once

#include <string>
#include <vector>

#include "mtef_helpers.h"

namespace mtef {

// Which converter must read a file.
enum class Reader { kMain, kFallbackText, kFallbackEps };

struct DataFile {
  std::string path;  // below the source tree; a generated file's below fuzz/corpus/
  Bytes bytes;
  Reader reader = Reader::kMain;
  bool generated = false;  // written at build time, not committed
};

std::vector<DataFile> data_files();

}  // namespace mtef
