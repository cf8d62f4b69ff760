#include "play/decide.h"

#include <gtest/gtest.h>

#include <string>

#include "link/playmode.h"
#include "play/dispatch.h"
#include "play/pass.h"
#include "play/play_world.h"
#include "play/race.h"
#include "play/set_plays.h"
#include "play/watchdog.h"
#include "runtime/commands.h"
#include "runtime/log_capture.h"
#include "world/field.h"

namespace {

int runs = 0;
// A behaviour that never asks for a new choice.
int never_asks() {
  ++runs;
  return 0;
}
// The same, saying something first so that the say slot is taken.
int says_first() {
  Com_Say("x");
  return 0;
}

class TickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    play_world({-10, 0}, 0);
    place_ball({0, 0});
    // The situation and TM1's lead as this cycle's race will find them, so
    // that only what a test changes asks for a new choice.
    field.who_with_ball = Who_control_ball();
    prev_tm1_ahead = tm1_itime < my_itime;
    agent_record.behave = never_asks;
    agent_record.now_decide = 0;
    agent_record.communicate_counter = 0;
    watchdog_decide = 1;  // as after the cycle that chose
    runs = 0;
  }
  // Ticks until one ends asking for a new choice; 0 when none in n.
  int ticks_until_new_choice(int n) {
    for (int i = 1; i <= n; ++i) {
      Tick();
      if (agent_record.now_decide) return i;
    }
    return 0;
  }
};

TEST_F(TickTest, SmallAbortAfterEightRunsOnceInPosition) {
  init_pos_reached = 1;
  EXPECT_EQ(ticks_until_new_choice(20), 8);
  EXPECT_EQ(runs, 8);
  EXPECT_EQ(watchdog_decide, 1);  // reset by the abort, then counted
}

TEST_F(TickTest, SmallAbortAfterSixRunsForTheGoalie) {
  agent_record.goalie = 1;
  init_pos_reached = 1;
  EXPECT_EQ(ticks_until_new_choice(20), 6);
}

TEST_F(TickTest, NoSmallAbortBeforeTheRestartPositionIsReached) {
  init_pos_reached = 0;
  EXPECT_EQ(ticks_until_new_choice(20), 0);
  EXPECT_EQ(watchdog_decide, 21);
}

TEST_F(TickTest, WatchdogsStandWhileTheClockStands) {
  init_pos_reached = 1;
  clock_stopped = 1;
  watchdog_mode = 5;
  EXPECT_EQ(ticks_until_new_choice(20), 0);
  EXPECT_EQ(watchdog_decide, 1);
  EXPECT_EQ(watchdog_mode, 5u);
}

TEST_F(TickTest, BigAbortDeclaresPlayOnAfterTheDropTimeAndAHundred) {
  server_params.drop_time = 200;
  field.playmode = PM_FREE_KICK_L;
  setplay_ball_known = 1;
  watchdog_mode = 300;
  Tick();
  EXPECT_EQ(field.playmode, PM_FREE_KICK_L);
  EXPECT_EQ(watchdog_mode, 301u);
  EXPECT_EQ(agent_record.now_decide, 0);
  Tick();
  EXPECT_EQ(field.playmode, PM_PLAY_ON);
  EXPECT_EQ(setplay_ball_known, 0);
  EXPECT_EQ(agent_record.now_decide, 1);
  EXPECT_EQ(watchdog_mode, 1u);
}

TEST_F(TickTest, ALeadOfTm1ThatChangesAsksForANewChoiceButNotOfTheGoalieOrReceiver) {
  prev_tm1_ahead = !prev_tm1_ahead;
  Tick();
  EXPECT_NE(agent_record.behave, never_asks);  // chosen anew in this cycle

  SetUp();
  prev_tm1_ahead = !prev_tm1_ahead;
  agent_record.goalie = 1;
  Tick();
  EXPECT_EQ(agent_record.now_decide, 0);

  SetUp();
  prev_tm1_ahead = !prev_tm1_ahead;
  agent_record.behave = receive_pass;
  recv_pass_state.WaitPass = 10;  // as the hear handlers leave it
  Tick();
  EXPECT_EQ(prev_tm1_ahead, tm1_itime < my_itime);
  EXPECT_EQ(agent_record.behave, receive_pass);
}

TEST_F(TickTest, AChangedSituationAsksForANewChoiceOnlyInPlayOn) {
  const int now = field.who_with_ball;
  const int other = now == WWB_TEAMMATE ? WWB_OPPONENT : WWB_TEAMMATE;
  field.who_with_ball = other;
  field.playmode = PM_KICK_IN_L;
  Tick();
  EXPECT_EQ(agent_record.now_decide, 0);
  EXPECT_EQ(agent_record.behave, never_asks);
  EXPECT_EQ(field.who_with_ball, now);  // stored all the same

  SetUp();
  field.who_with_ball = other;
  Tick();
  EXPECT_EQ(field.who_with_ball, now);
  EXPECT_NE(agent_record.behave, never_asks);  // chosen anew in this cycle
  EXPECT_EQ(agent_record.decide_free.count + agent_record.decide_with_ball.count, 1);
}

TEST_F(TickTest, ANewChoiceIsMadeTimedAndRunInTheSameCycle) {
  agent_record.now_decide = 1;
  Tick();
  EXPECT_NE(agent_record.behave, never_asks);
  EXPECT_EQ(agent_record.decide_free.count + agent_record.decide_with_ball.count, 1);
  EXPECT_EQ(watchdog_decide, 1);
}

TEST_F(TickTest, NoBehaviourWritesTheErrorLineAndNoNeckOrView) {
  agent_record.behave = nullptr;
  agent_record.neck_command = command_slot{};
  testing::internal::CaptureStderr();
  Tick();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Error in decide(167): Logic error: ptr to behave null !\n");
  EXPECT_EQ(agent_record.now_decide, 1);
  EXPECT_EQ(agent_record.neck_command.Command_ID, CMD_NONE);
  EXPECT_EQ(agent_record.sensor_command.Command_ID, CMD_NONE);
}

TEST_F(TickTest, StatusMessageIsTriedAfterSevenCyclesUntilItIsSaid) {
  log_capture log;
  agent_record.behave = says_first;  // the say slot is taken: the report is refused
  agent_record.communicate_counter = 7;
  Tick();
  EXPECT_EQ(agent_record.communicate_counter, 8);
  EXPECT_EQ(std::string(agent_record.say_command.say_text).substr(2), "x");
  if (tracing) {
    EXPECT_NE(log.text().find("Time for communicate.\n"), std::string::npos);
  }

  // With the ball in the opponent penalty area it is not tried at all.
  SetUp();
  log_capture quiet_log;
  place_ball({40, 0});
  agent_record.communicate_counter = 7;
  Tick();
  EXPECT_EQ(agent_record.communicate_counter, 8);
  if (tracing) {
    EXPECT_EQ(quiet_log.text().find("Time for communicate.\n"), std::string::npos);
  }
}

TEST_F(TickTest, PassMessageIsRepeatedWhileThePassCountLasts) {
  agent_record.pass_count = 2;
  Tick();
  EXPECT_EQ(agent_record.pass_count, 1);
  Tick();
  EXPECT_EQ(agent_record.pass_count, 0);
  Tick();
  EXPECT_EQ(agent_record.pass_count, 0);
}

TEST_F(TickTest, FlagsOfTheCycleAreClearedAtItsEnd) {
  turndir_valid = collision_flag = ball_collision_flag = special_formation = 1;
  Tick();
  EXPECT_EQ(turndir_valid + collision_flag + ball_collision_flag + special_formation, 0);
}

}  // namespace
