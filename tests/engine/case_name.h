// The name a case of a parameterised table gives itself, as the name of its test.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vistrel::testing {

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

}  // namespace vistrel::testing
