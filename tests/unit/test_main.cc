/*
 * Runs every unit test after setting up crash exit and test isolation.
 */
#include <gtest/gtest.h>

#include "crash_exit.h"
#include "test_isolation.h"

int main(int argc, char** argv) {
  lite::ExitOnCrash();
  testing::InitGoogleTest(&argc, argv);
  lite::TestIsolation::Install();
  return RUN_ALL_TESTS();
}
