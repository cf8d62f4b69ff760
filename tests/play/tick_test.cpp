#include "play/decide.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "link/playmode.h"
#include "play/dispatch.h"
#include "play/pass.h"
#include "play/play_world.h"
#include "play/race.h"
#include "play/search.h"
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
    take_race_over();
    agent_record.behave = never_asks;
    agent_record.now_decide = 0;
    agent_record.communicate_counter = 0;
    watchdog_decide = 1;  // as after the cycle that chose
    runs = 0;
  }
  // The situation and TM1's lead as this cycle's race will find them, so
  // that only what a test changes asks for a new choice.
  static void take_race_over() {
    ++world_revision;  // the world as the test left it
    field.who_with_ball = Who_control_ball();
    prev_tm1_ahead = tm1_itime < my_itime;
  }
  static int choices_made() {
    return agent_record.decide_free.count + agent_record.decide_with_ball.count;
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
  // Tried again in the next cycle, and said when the slot is free: the
  // agent 7 at (-10, 0) and the ball seen at (0, 0), no opponent near, at
  // time 100 ("D-").
  agent_record.behave = never_asks;
  Tick();
  EXPECT_EQ(agent_record.communicate_counter, 0);
  EXPECT_EQ(agent_record.say_command.Command_ID, CMD_SAY);
  EXPECT_STREQ(agent_record.say_command.say_text, "D-I7PV4949");

  // At 6 before the cycle it is not due yet.
  SetUp();
  agent_record.communicate_counter = 6;
  Tick();
  EXPECT_EQ(agent_record.communicate_counter, 7);
  EXPECT_EQ(agent_record.say_command.Command_ID, CMD_NONE);

  // With the ball in the opponent penalty area it is not tried at all.
  SetUp();
  log_capture quiet_log;
  place_ball({40, 0});
  agent_record.communicate_counter = 7;
  Tick();
  EXPECT_EQ(agent_record.communicate_counter, 8);
  EXPECT_EQ(agent_record.say_command.Command_ID, CMD_NONE);
  if (tracing) {
    EXPECT_EQ(quiet_log.text().find("Time for communicate.\n"), std::string::npos);
  }
}

TEST_F(TickTest, PassMessageIsRepeatedWhileThePassCountLasts) {
  // A pass to teammate 9 at (10, 0) just kicked: the ball rolls toward him
  // at 2.0 along x.
  place_teammate({10, 0}, 9);
  place_ball({-9, 0}, {2.0, 0});
  take_race_over();
  pass_mem.stage = 2;
  pass_mem.unum = 9;
  pass_mem.mem_valid = 1;
  pass_mem.target_pos = {10, 0};
  agent_record.pass_count = 2;
  // "P", the receiver, the target's x and y on 100 levels (58, 49), the
  // ball's velocity on 64 levels (54 "s", 31 "V"), after the stamp of time
  // 100.
  const char* said = "D-P95849sV";
  Tick();
  EXPECT_EQ(agent_record.pass_count, 1);
  EXPECT_EQ(agent_record.say_command.Command_ID, CMD_SAY);
  EXPECT_STREQ(agent_record.say_command.say_text, said);
  Tick();
  EXPECT_EQ(agent_record.pass_count, 0);
  EXPECT_EQ(agent_record.say_command.Command_ID, CMD_SAY);
  EXPECT_STREQ(agent_record.say_command.say_text, said);
  Tick();
  EXPECT_EQ(agent_record.pass_count, 0);
  EXPECT_FALSE(agent_record.say_command.Command_ID == CMD_SAY &&
               agent_record.say_command.say_text[2] == 'P')
      << agent_record.say_command.say_text;
}

// A lost ball, and a formation chosen for the opponent while the clock
// stands, ask for a new choice once the agent stands where the restart
// wants it, unless it is searching for the ball.
struct NewChoiceRow {
  const char* name;
  bool ball_lost;
  bool clock_stopped;
  bool opponent_formation;
  bool searching;
  bool in_position;
  bool chooses;
};

void PrintTo(const NewChoiceRow& r, std::ostream* os) { *os << r.name; }

class TickNewChoice : public TickTest, public ::testing::WithParamInterface<NewChoiceRow> {};

TEST_P(TickNewChoice, AsksForItOnlyInPositionAndNotSearching) {
  const NewChoiceRow& r = GetParam();
  if (r.ball_lost) field.ball.time = UNKNOWN_TIME;
  if (r.clock_stopped) {
    field.playmode = PM_BEFORE_KICK_OFF;
    clock_stopped = 1;
  }
  special_formation = r.opponent_formation;
  take_race_over();
  if (r.searching) agent_record.behave = search_ball;
  init_pos_reached = r.in_position;
  Tick();
  EXPECT_EQ(choices_made(), r.chooses ? 1 : 0);
  if (r.chooses) {
    EXPECT_EQ(watchdog_decide, r.clock_stopped ? 0 : 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    LostBallAndOpponentFormation, TickNewChoice,
    ::testing::Values(
        NewChoiceRow{"lost_ball_in_position_chooses", true, false, false, false, true, true},
        NewChoiceRow{"lost_ball_while_searching_goes_on", true, false, false, true, true, false},
        NewChoiceRow{"lost_ball_before_the_restart_position_goes_on", true, false, false, false,
                     false, false},
        NewChoiceRow{"opponent_formation_while_the_clock_stands_chooses", false, true, true, false,
                     true, true},
        NewChoiceRow{"opponent_formation_while_searching_goes_on", false, true, true, true, true,
                     false},
        NewChoiceRow{"opponent_formation_before_the_restart_position_goes_on", false, true, true,
                     false, false, false},
        NewChoiceRow{"clock_stands_without_a_new_formation_goes_on", false, true, false, false,
                     true, false},
        NewChoiceRow{"new_formation_while_the_clock_runs_goes_on", false, false, true, false, true,
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TickTest, FlagsOfTheCycleAreClearedAtItsEnd) {
  turndir_valid = collision_flag = ball_collision_flag = special_formation = 1;
  Tick();
  EXPECT_EQ(turndir_valid + collision_flag + ball_collision_flag + special_formation, 0);
}

}  // namespace
