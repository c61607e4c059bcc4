#include <gtest/gtest.h>

#include "core/log.h"

int main(int argc, char** argv) {
  tessary::log::init();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
