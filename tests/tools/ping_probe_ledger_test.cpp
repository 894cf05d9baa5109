#include "tools/ping_probe_ledger.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <vector>

namespace vireo {
namespace {

using Outcome = ProbeLedger::Outcome;

const uint32_t kTarget = inet_addr("198.18.2.2");

ProbeReply EchoReply(uint16_t sequence, uint32_t from = kTarget) {
  ProbeReply reply;
  reply.responder = from;
  reply.type = 0;
  reply.ttl = 62;
  reply.sequence = sequence;
  return reply;
}

// No test here books more probes or queues more entries than this; a count
// beyond it is a fault, reported instead of followed.
constexpr int32_t kMostInATest = 16;

// What the queue holds, as (sequence, type) pairs in order.
std::vector<std::pair<int, int>> Entries(const PingReplyQueue& queue) {
  std::vector<std::pair<int, int>> entries;
  const int32_t count = queue.Count();
  if (count > kMostInATest) {
    ADD_FAILURE() << "the queue claims " << count << " entries";
    return entries;
  }
  for (int32_t i = 0; i < count; ++i) {
    entries.emplace_back(queue.At(i).reply.sequence, queue.At(i).reply.type);
  }
  return entries;
}

// Sends every probe that is due at `now`, as the send/receive thread would.
void SendDue(ProbeLedger& ledger, uint32_t now) {
  for (int32_t sent = 0; ledger.SendDue(now); ++sent) {
    if (sent == kMostInATest) {
      ADD_FAILURE() << "still due after " << sent << " sends at " << now;
      return;
    }
    ledger.RecordSend(kTarget, now);
  }
}

TEST(ProbeLedger, FirstSendAtOnceThenOneEveryInterval) {
  PingReplyQueue queue;
  ProbeLedger ledger(3, 500, 5000, queue);
  EXPECT_TRUE(ledger.SendDue(123456));
  ledger.RecordSend(kTarget, 123456);
  EXPECT_FALSE(ledger.SendDue(123955));
  EXPECT_EQ(ledger.MillisecondsToNextEvent(123955), 1);
  EXPECT_TRUE(ledger.SendDue(123956));
  ledger.RecordSend(kTarget, 123960);  // the next is timed from the actual send
  EXPECT_FALSE(ledger.SendDue(124459));
  EXPECT_TRUE(ledger.SendDue(124460));
  ledger.RecordSend(kTarget, 124460);
  EXPECT_TRUE(ledger.AllSent());
  EXPECT_FALSE(ledger.SendDue(200000));
}

TEST(ProbeLedger, SendScheduleSurvivesTheTickCounterWrap) {
  PingReplyQueue queue;
  ProbeLedger ledger(2, 100, 1000, queue);
  ledger.RecordSend(kTarget, 0xFFFFFFC0u);
  EXPECT_FALSE(ledger.SendDue(0xFFFFFFFFu));
  EXPECT_TRUE(ledger.SendDue(0x24u));
}

TEST(ProbeLedger, AReplyOneMillisecondPastTheTimeoutIsATimeout) {
  PingReplyQueue queue;
  ProbeLedger ledger(1, 500, 5000, queue);
  ledger.RecordSend(kTarget, 1000);
  EXPECT_EQ(ledger.RetireOldest(5999), Outcome::kNothing);
  EXPECT_EQ(ledger.MillisecondsToNextEvent(5999), 1);
  EXPECT_EQ(ledger.RetireOldest(6000), Outcome::kRetired);
  EXPECT_EQ(ledger.Accept(6001, EchoReply(0)), Outcome::kDropped);
  EXPECT_TRUE(ledger.AllRetired());
  EXPECT_EQ(Entries(queue), (std::vector<std::pair<int, int>>{{0, kTimeoutEntry}}));
  EXPECT_EQ(queue.At(0).receiveTick, 6000u);
}

TEST(ProbeLedger, AReplyReadAtTheTimeoutIsDroppedAndOneJustBeforeIsKept) {
  PingReplyQueue queue;
  ProbeLedger ledger(2, 10, 5000, queue);
  SendDue(ledger, 0);
  SendDue(ledger, 10);
  // Probe 0's answer read 4999 ms after its send is in time; probe 1's read
  // 5000 ms after its send is not, though the loop had not retired it yet.
  EXPECT_EQ(ledger.Accept(4999, EchoReply(0)), Outcome::kQueued);
  EXPECT_EQ(ledger.Accept(5010, EchoReply(1)), Outcome::kDropped);
  EXPECT_EQ(ledger.RetireOldest(5010), Outcome::kRetired);
  EXPECT_EQ(ledger.RetireOldest(5010), Outcome::kRetired);
  EXPECT_EQ(Entries(queue), (std::vector<std::pair<int, int>>{{0, 0}, {1, kTimeoutEntry}}));
}

TEST(ProbeLedger, ASecondReplyToTheOldestProbeIsDropped) {
  PingReplyQueue queue;
  ProbeLedger ledger(2, 500, 5000, queue);
  SendDue(ledger, 0);
  EXPECT_EQ(ledger.Accept(20, EchoReply(0)), Outcome::kQueued);
  EXPECT_EQ(ledger.MillisecondsToNextEvent(20), 0);  // retiring is due at once
  EXPECT_EQ(ledger.RetireOldest(20), Outcome::kRetired);
  EXPECT_EQ(ledger.Accept(21, EchoReply(0)), Outcome::kDropped);
  EXPECT_EQ(ledger.Oldest(), 1);
  EXPECT_EQ(Entries(queue), (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST(ProbeLedger, WithEveryAnswerAProbeTakesAnswersUntilItsTimeUp) {
  PingReplyQueue queue;
  ProbeLedger ledger(2, 1000, 3000, queue, true);
  const uint32_t second = inet_addr("198.18.4.11");
  const uint32_t third = inet_addr("198.18.4.12");
  SendDue(ledger, 0);
  EXPECT_EQ(ledger.Accept(5, EchoReply(0)), Outcome::kQueued);
  EXPECT_EQ(ledger.MillisecondsToNextEvent(5), 995) << "the next send, not a retirement";
  EXPECT_EQ(ledger.RetireOldest(5), Outcome::kNothing);
  EXPECT_EQ(ledger.Accept(6, EchoReply(0, second)), Outcome::kQueued);
  SendDue(ledger, 1000);
  EXPECT_EQ(ledger.Accept(1004, EchoReply(1, second)), Outcome::kQueued);
  EXPECT_EQ(ledger.Accept(2999, EchoReply(0, third)), Outcome::kQueued);
  EXPECT_EQ(ledger.MillisecondsToNextEvent(2999), 1);
  EXPECT_EQ(ledger.Accept(3000, EchoReply(0, third)), Outcome::kDropped);
  EXPECT_EQ(ledger.RetireOldest(3000), Outcome::kRetired);
  EXPECT_EQ(ledger.RetireOldest(3999), Outcome::kNothing);
  EXPECT_EQ(ledger.RetireOldest(4000), Outcome::kRetired);
  EXPECT_TRUE(ledger.AllRetired());
  EXPECT_EQ(Entries(queue), (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}, {1, 0}, {0, 0}}))
      << "answered probes leave no timeout entry";

  // An unanswered probe still leaves its timeout entry.
  PingReplyQueue silentQueue;
  ProbeLedger silent(1, 1000, 3000, silentQueue, true);
  SendDue(silent, 0);
  EXPECT_EQ(silent.RetireOldest(3000), Outcome::kRetired);
  EXPECT_EQ(Entries(silentQueue), (std::vector<std::pair<int, int>>{{0, kTimeoutEntry}}));
}

TEST(ProbeLedger, LaterProbesAreAnsweredEarlyButRetiredOnlyInOrder) {
  PingReplyQueue queue;
  ProbeLedger ledger(3, 10, 1000, queue);
  SendDue(ledger, 0);
  SendDue(ledger, 10);
  SendDue(ledger, 20);
  const uint32_t elsewhere = inet_addr("198.18.9.9");
  // Probe 0 is silent; probes 1 and 2 answer at once, probe 1 twice and
  // probe 2 from another address: all of that is queued while 1 is open.
  EXPECT_EQ(ledger.Accept(30, EchoReply(1)), Outcome::kQueued);
  EXPECT_EQ(ledger.Accept(31, EchoReply(1)), Outcome::kQueued);
  EXPECT_EQ(ledger.Accept(32, EchoReply(2, elsewhere)), Outcome::kQueued);
  EXPECT_EQ(ledger.RetireOldest(999), Outcome::kNothing);
  EXPECT_EQ(ledger.MillisecondsToNextEvent(999), 1);
  EXPECT_EQ(ledger.RetireOldest(1000), Outcome::kRetired);
  EXPECT_EQ(ledger.RetireOldest(1001), Outcome::kRetired);
  EXPECT_EQ(ledger.Accept(1002, EchoReply(1)), Outcome::kDropped);
  EXPECT_EQ(ledger.RetireOldest(1002), Outcome::kRetired);
  EXPECT_TRUE(ledger.AllRetired());
  EXPECT_EQ(Entries(queue), (std::vector<std::pair<int, int>>{
                                {1, 0}, {1, 0}, {2, 0}, {0, kTimeoutEntry}}));
}

TEST(ProbeLedger, AnswersToProbesNotYetSentAreDropped) {
  PingReplyQueue queue;
  ProbeLedger ledger(5, 500, 5000, queue);
  SendDue(ledger, 0);
  EXPECT_EQ(ledger.Accept(1, EchoReply(1)), Outcome::kDropped);
  EXPECT_EQ(ledger.Accept(1, EchoReply(4)), Outcome::kDropped);
  EXPECT_EQ(ledger.Accept(1, ProbeReply{0, kNothingPending}), Outcome::kNothing);
  EXPECT_EQ(queue.Count(), 0);
}

TEST(ProbeLedger, NothingToDoWithoutProbes) {
  PingReplyQueue queue;
  for (int32_t total : {0, -5}) {
    ProbeLedger ledger(total, 100, 1000, queue);
    EXPECT_TRUE(ledger.AllSent());
    EXPECT_TRUE(ledger.AllRetired());
    EXPECT_FALSE(ledger.SendDue(0));
    EXPECT_EQ(ledger.MillisecondsToNextEvent(0), -1);
  }
}

TEST(ProbeLedger, WaitsForWhicheverComesFirstOfSendAndTimeout) {
  PingReplyQueue queue;
  ProbeLedger ledger(10, 500, 1000, queue);
  SendDue(ledger, 0);
  EXPECT_EQ(ledger.MillisecondsToNextEvent(0), 500);
  SendDue(ledger, 500);
  SendDue(ledger, 1000);
  // At 1000 probe 0 is due to time out and probe 3 to be sent: both now.
  EXPECT_EQ(ledger.MillisecondsToNextEvent(1000), 0);
  EXPECT_EQ(ledger.RetireOldest(1000), Outcome::kRetired);
  EXPECT_EQ(ledger.MillisecondsToNextEvent(1100), 400);
}

}  // namespace
}  // namespace vireo
