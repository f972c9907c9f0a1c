// The design package mirlock, loaded once for a test program as the designer loads it,
// and kept until the process ends.
#pragma once

#include <package_loader.h>

#include <gtest/gtest.h>

#include <memory>

namespace test_support {

class mirlock_environment : public testing::Environment {
public:
  void SetUp() override {
    package = designer::loaded_package::load(MIRLOCK_PATH, {});
    package->register_package();
  }
  std::unique_ptr<designer::loaded_package> package;
};

} // namespace test_support
