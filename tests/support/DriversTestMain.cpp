// The test main of the layers that open devices: the compiled-in driver
// backends are installed first, as the programs install them at start-up.
#include <gtest/gtest.h>

#include "asio/drivers/CompiledBackends.h"

int main(int argc, char** argv) {
  UseCompiledAsioDriverBackends();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
