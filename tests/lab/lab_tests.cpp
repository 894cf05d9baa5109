#include "lab_network.h"

TEST(ChainLab, ClientReachesTargetThroughBothRouters) {
  LAB_REQUIRE();
  lab::ChainLab chain;
  EXPECT_EQ(chain.lab.Run(chain.client, "ping -c1 -W1 " + chain.targetAddress), 0) << chain.lab.LastOutput();
}
