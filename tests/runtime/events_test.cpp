#include "runtime/events.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/time.h>

#include "runtime/agent_record.h"
#include "runtime/log_capture.h"

namespace {

bool alarm_blocked_now() {
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, SIGALRM) == 1;
}

void disarm_timer() {
  const itimerval off = {};
  setitimer(ITIMER_REAL, &off, nullptr);
}

// A cycle's Set_timer with absolute pause 0 disarms the timer, so no real
// alarm follows a test.
struct EventsTest : ::testing::Test {
  void SetUp() override {
    std::memset(&agent_record, 0, sizeof agent_record);
    reset_events();
    ASSERT_EQ(Init_events(), 0);
  }
  void TearDown() override {
    disarm_timer();
    Unblock_sig();
    signal(SIGALRM, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    reset_events();
  }
};

TEST_F(EventsTest, BlockingIsAFlagNotACounter) {
  EXPECT_EQ(Block_sig(), 1);
  EXPECT_EQ(Block_sig(), 1);
  EXPECT_TRUE(alarm_blocked_now());
  EXPECT_EQ(signals_blocked, 1);
  EXPECT_EQ(Unblock_sig(), 1);
  EXPECT_FALSE(alarm_blocked_now());
  EXPECT_EQ(signals_blocked, 0);
}

TEST_F(EventsTest, TwoAlarmsWhileBlockedAreOneCycle) {
  catchban = 5;
  Block_sig();
  EXPECT_EQ(Test_sig(SIGALRM), 0);
  EXPECT_EQ(Raise_sig(SIGALRM), 1);
  EXPECT_EQ(Raise_sig(SIGALRM), 1);
  EXPECT_EQ(Test_sig(SIGALRM), 1);
  EXPECT_EQ(catchban, 5);  // nothing ran while blocked
  Unblock_sig();
  EXPECT_EQ(catchban, 4);
  EXPECT_EQ(Test_sig(SIGALRM), 0);
}

TEST_F(EventsTest, CycleEmptiesTheSlotsAndRecordsItsTime) {
  agent_record.current_time = 17;
  agent_record.last_tick_time = 3;
  agent_record.narrowing_requested = 1;
  agent_record.view_narrowed = 1;
  // Filled in an earlier cycle.
  agent_record.motor_command.Command_ID = CMD_DASH;
  agent_record.neck_command.Command_ID = CMD_TURN_NECK;
  agent_record.sensor_command.Command_ID = CMD_CHANGE_VIEW;
  agent_record.say_command.Command_ID = CMD_SAY;
  // No behaviour: the cycle then asks for no view or neck either.
  agent_record.behave = nullptr;
  testing::internal::CaptureStderr();
  on_alarm(SIGALRM);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(agent_record.motor_command.Command_ID, CMD_NONE);
  EXPECT_EQ(agent_record.neck_command.Command_ID, CMD_NONE);
  EXPECT_EQ(agent_record.sensor_command.Command_ID, CMD_NONE);
  EXPECT_EQ(agent_record.say_command.Command_ID, CMD_NONE);
  EXPECT_EQ(agent_record.narrowing_requested, 0);
  EXPECT_EQ(agent_record.view_narrowed, 0);
  EXPECT_EQ(agent_record.last_tick_time, 17);
  EXPECT_EQ(agent_record.all_sends, 0u);
  EXPECT_EQ(catchban, 0);  // 0 stays 0
}

TEST_F(EventsTest, TimerLineOfThePauseAfterSenseIsWrittenOnce) {
  agent_record.absolute_pause = 300000;
  log_capture log;
  Block_sig();
  EXPECT_EQ(Set_timer(300000), 1);
  EXPECT_EQ(Set_timer(1060000), 1);
  EXPECT_EQ(Set_timer(60000), 1);
  disarm_timer();
  const std::string text = log.text();
  const std::string once = "Set_timer(pause_after_sense): 1 s 60 ms\n";
  const size_t at = text.find(once);
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.find("Set_timer(pause_after_sense)", at + 1), std::string::npos);
  if (tracing) {
    EXPECT_NE(text.find("Set_timer: 0 s 300 ms\n"), std::string::npos);
    EXPECT_NE(text.find("Set_timer: 0 s 60 ms\n"), std::string::npos);
  } else {
    EXPECT_EQ(text, once);
  }
}

TEST_F(EventsTest, ArmedTimerStartsACycleAfterItsPause) {
  agent_record.absolute_pause = 0;  // one expiry, no period
  catchban = 2;
  ASSERT_EQ(Set_timer(20000), 1);
  timeval start, now;
  gettimeofday(&start, nullptr);
  // Bounded wait: the cycle counts catchban down.
  for (int i = 0; i < 200 && catchban == 2; ++i) usleep(5000);
  gettimeofday(&now, nullptr);
  EXPECT_EQ(catchban, 1);
  const long waited_us = (now.tv_sec - start.tv_sec) * 1000000L + (now.tv_usec - start.tv_usec);
  EXPECT_GE(waited_us, 19000);
}

}  // namespace
