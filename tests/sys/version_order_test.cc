#include "sys/version_order.h"

#include <gtest/gtest.h>

namespace {

struct Order {
  const char* older;
  const char* newer;  // equal to older when same is set
  bool same;
};

// Each row holds in both directions: a against b and b against a.
const Order kOrders[] = {
    {"1.9", "1.10", false},  // numbers, not text
    {"2", "2.0", true},      // a missing part is 0
    {"2", "2.0.0", true},
    {"1.010", "1.10", true},  // leading zeros
    {"1.0", "1.0.1", false},
    {"0.9.9", "1", false},
    {"1.0", "1.0a", false},  // text after the number: none first
    {"1.0a", "1.0b", false},
    {"1.0A", "1.0a", true},     // letter case ignored
    {"2.0-rc1", "2.0", false},  // a part without digits before any number
    {"2.0.beta", "2.0.0", false},
    {"2.0-beta", "2.0-rc", false},                               // such parts compare as text
    {"1.2_3", "1.2.3", true},                                    // every separator alike
    {" 3.1 ", "3.1", true},                                      // blanks around dropped
    {"1..2", "1.0.2", true},                                     // an empty part is 0
    {"99999999999999999999.1", "100000000000000000000", false},  // no overflow
    {"9", "10", false},
};

TEST(VersionOrderTest, Table) {
  for (const Order& row : kOrders) {
    SCOPED_TRACE(std::string(row.older) + " / " + row.newer);
    if (row.same) {
      EXPECT_EQ(CompareVersions(row.older, row.newer), 0);
      EXPECT_EQ(CompareVersions(row.newer, row.older), 0);
    } else {
      EXPECT_LT(CompareVersions(row.older, row.newer), 0);
      EXPECT_GT(CompareVersions(row.newer, row.older), 0);
    }
  }
}

}  // namespace
