// A temporary home folder for tests that create user files: HOME and
// XDG_CONFIG_HOME point into a fresh folder for the fixture's life, the
// user-data state and the import/export options start clean, and an
// in-memory settings store and a recording host are installed.
#pragma once

#include "platform/host.h"

#include <gtest/gtest.h>

#include <string>

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes a file below the temporary home (folders created as needed).
  void write_file(const std::string& relative, const std::string& text);

  std::string home_;  // no trailing "/"
  qv::RecordingHost host_;

 private:
  std::string saved_home_, saved_config_, saved_docs_;
  bool had_home_ = false, had_config_ = false, had_docs_ = false;
};
