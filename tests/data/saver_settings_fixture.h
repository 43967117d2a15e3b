// A test whose Windows directory is a scratch directory, with AppState and CurrentEntry at their
// start values and the saver's section named "Screen Saver.Test".
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "data/image_entry.h"
#include "state/app_state.h"
#include "tests/data/scratch_directory.h"

namespace vistrel::testing {

class SaverSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("VISTREL_WINDOWS_DIR", scratch.Root().c_str(), 1);
    ResetAppState();
    ResetCurrentEntry();
    AppState().settingsSection = "Screen Saver.Test";
  }
  void TearDown() override { ::unsetenv("VISTREL_WINDOWS_DIR"); }

  void WriteControlIni(std::string_view text) { scratch.Write("CONTROL.INI", text); }
  std::string ControlIni() const { return scratch.Read("CONTROL.INI"); }

  ScratchDirectory scratch;
};

}  // namespace vistrel::testing
