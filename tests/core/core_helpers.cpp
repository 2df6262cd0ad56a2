// Shared set-up of the core tests: no test reads or creates the user's
// style-set folder unless it installs its own.
#include "core/hooks.h"

#include <gtest/gtest.h>

namespace {
class CoreEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { qv::set_style_sets_folder_hook([] { return std::string(); }); }
};
const auto* const env = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);
}  // namespace
