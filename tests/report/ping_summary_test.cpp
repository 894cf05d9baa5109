#include "report/ping_summary.h"

#include <gtest/gtest.h>

#include <vector>

#include "report/report_test_rows.h"

namespace vireo {
namespace {

using testing::MakeRow;

ResultRow Ok(int64_t us) { return MakeRow(2, {"    1", "", "", "", "", "ＯＫ"}, us); }
ResultRow Lost() { return MakeRow(0, {"    1", "", "", "", "", "タイムアウト"}); }

TEST(PingSummary, FiguresFollowPingsDefinitions) {
  struct Case {
    const char* what;
    std::vector<ResultRow> rows;
    int32_t probeTotal;
    bool complete;
    int32_t sent, received;
    std::optional<double> loss;
    std::optional<int64_t> min, avg, max, mdev;
  };
  const Case cases[] = {
      {"all answered, one time", {Ok(20100), Ok(20100)}, 2, true, 2, 2, 0.0, 20100, 20100, 20100, 0},
      // mdev of 1, 2, 3, 6 ms: mean 3 ms, root of (4+1+0+9)/4 = 1.8708 ms.
      {"spread", {Ok(1000), Ok(2000), Ok(3000), Ok(6000)}, 4, true, 4, 4, 0.0, 1000, 3000, 6000, 1871},
      {"one of three lost", {Ok(500), Lost(), Ok(1500)}, 3, true, 3, 2, 100.0 / 3, 500, 1000, 1500, 500},
      {"nothing answered", {Lost(), Lost()}, 2, true, 2, 0, 100.0, {}, {}, {}, {}},
      {"stopped after two of ten probes", {Ok(800), Lost()}, 10, false, 2, 1, 50.0, 800, 800, 800, 0},
      {"nothing sent", {}, 0, true, 0, 0, {}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    const PingSummary s = SummarizePing(c.rows, c.probeTotal, c.complete);
    EXPECT_EQ(s.sent, c.sent) << c.what;
    EXPECT_EQ(s.received, c.received) << c.what;
    ASSERT_EQ(s.lossPercent.has_value(), c.loss.has_value()) << c.what;
    if (c.loss) {
      EXPECT_NEAR(*s.lossPercent, *c.loss, 1e-9) << c.what;
    }
    EXPECT_EQ(s.minUs, c.min) << c.what;
    EXPECT_EQ(s.avgUs, c.avg) << c.what;
    EXPECT_EQ(s.maxUs, c.max) << c.what;
    EXPECT_EQ(s.mdevUs, c.mdev) << c.what;
  }
}

TEST(PingSummary, LossAndJitterTextBesideTheSummaryLine) {
  PingSummary summary;
  EXPECT_EQ(LossAndJitterText(summary), "");
  summary.sent = 3;
  summary.lossPercent = 100.0;
  EXPECT_EQ(LossAndJitterText(summary), "Loss 100.0%");
  summary.lossPercent = 100.0 / 3;
  summary.mdevUs = 52;
  EXPECT_EQ(LossAndJitterText(summary), "Loss 33.3%  Jitter 0.052ms");
}

}  // namespace
}  // namespace vireo
