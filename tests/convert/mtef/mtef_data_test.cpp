// The MTEF data kept beside the code (mtef_data_helpers.h): each file still
// converts, the committed ones are what the builder writes, and the ones
// written at build time are not committed. With QV_UPDATE_MTEF_DATA=1 the
// committed files are written anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "convert/mtef/mteffallback.h"
#include "mlmtef_helpers.h"
#include "mtef_data_helpers.h"
#include "tests/read_all.h"

using namespace mtef;
namespace fs = std::filesystem;

using qvtest::read_all;

TEST(MtefData, SeedsAndBenchmarkEquationsConvertAndAreCommitted) {
  const bool update = std::getenv("QV_UPDATE_MTEF_DATA") != nullptr;
  for (const DataFile& f : data_files()) {
    if (f.reader == Reader::kMain) {
      mttest::Read r = mttest::read(f.bytes);
      EXPECT_TRUE(r.ok) << f.path << ": " << r.code << " at " << r.place;
      EXPECT_EQ(r.warnings, "") << f.path;
    } else if (f.reader == Reader::kFallbackText) {
      EXPECT_NE(mttest::fallback(f.bytes, true), "") << f.path;
    } else {
      std::string text;
      EXPECT_TRUE(ExtractMtefFromEps(as_string(f.bytes), &text)) << f.path;
      EXPECT_NE(mttest::fallback(Bytes(text.begin(), text.end()), true), "") << f.path;
    }
    const fs::path path = fs::path(QV_SOURCE_DIR) / f.path;
    if (f.generated) {
      EXPECT_FALSE(fs::exists(path)) << f.path << " is written at build time and must not be committed";
      continue;
    }
    if (update) {
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << as_string(f.bytes);
    }
    EXPECT_EQ(read_all(path), as_string(f.bytes)) << f.path << " differs from what the builder writes";
  }
}
