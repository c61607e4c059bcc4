// The texts these tests compare are the English ones: the interface language
// is fixed before the first test builds the text record, whatever the
// account running the tests has chosen.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class EnglishInterface final : public ::testing::Environment {
 public:
  void SetUp() override {
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    ::unsetenv("LANGUAGE");
  }
};

[[maybe_unused]] ::testing::Environment* const english_interface =
    ::testing::AddGlobalTestEnvironment(new EnglishInterface);

}  // namespace
