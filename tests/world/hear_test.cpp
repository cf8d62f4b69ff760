#include "world/hear.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/parser.h"
#include "link/playmode.h"
#include "play/dispatch.h"
#include "play/set_plays.h"
#include "play/goalie_behaviours.h"
#include "play/watchdog.h"
#include "runtime/agent.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "runtime/server_params.h"
#include "world/codec.h"
#include "world/field.h"
#include "world/fresh_world.h"
#include "world/sensoric.h"

namespace {

int some_behaviour() { return 0; }

class HearTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_world();
    reset_hear();
    reset_message_ring();
    agent_record.side = 1;
    agent_record.current_time = 100;
    agent_record.behave = some_behaviour;
    stop_flag = 0;
    field.half = 1;
    field.playmode = PM_FREE_KICK_L;
    field.ball.time = 99;
    init_pos_reached = 1;
    setplay_ball_known = 1;
    goalie_caught = 1;
    moves_after_catch = 2;
    watchdog_mode = 5;
    watchdog_decide = 5;
  }
  void TearDown() override { stop_flag = 0; }

  // Parses the datagram into the current slot and hears it.
  void hear(const std::string& datagram) {
    char text[256];
    std::snprintf(text, sizeof text, "%s", datagram.c_str());
    ASSERT_EQ(parse_message(text, current_message(), "mine"), 1) << datagram;
    Hear();
  }
};

TEST_F(HearTest, RefereeTextsSetPlayModeAndFlags) {
  struct Case {
    const char* text;
    int clock_before;
    int playmode;     // expected
    int now_decide;   // expected (0 before)
    int watchdogs;    // expected value of both watchdogs (5 before)
    int clock;
    int ball_known;
    int setplay;      // setplay_ball_known (1 before)
    int caught;       // goalie_caught (1 before)
    int init_pos;     // init_pos_reached (1 before)
    int moves;        // moves_after_catch (2 before)
    int stop;
    int half;
  };
  const Case cases[] = {
      {"before_kick_off", 0, PM_BEFORE_KICK_OFF, 1, 0, 1, 0, 0, 0, 0, 2, 0, 1},
      {"goal_l_1", 0, PM_GOAL_L, 1, 0, 1, 0, 0, 0, 0, 2, 0, 1},
      {"offside_r", 0, PM_OFFSIDE_R, 1, 0, 1, 0, 0, 0, 1, 2, 0, 1},
      {"back_pass_l", 0, PM_BACK_PASS_L, 1, 0, 1, 0, 0, 0, 1, 2, 0, 1},
      {"free_kick_fault_r", 0, PM_FREE_KICK_FAULT_R, 1, 0, 1, 0, 0, 0, 1, 2, 0, 1},
      {"play_on", 1, PM_PLAY_ON, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
      {"kick_in_r", 1, PM_KICK_IN_R, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
      {"kick_off_l", 1, PM_KICK_OFF_L, 1, 0, 0, 1, 0, 0, 1, 2, 0, 1},
      {"corner_kick_r", 1, PM_CORNER_KICK_R, 1, 0, 0, 1, 0, 0, 1, 2, 0, 1},
      {"goal_kick_l", 1, PM_GOAL_KICK_L, 1, 0, 0, 1, 0, 0, 1, 2, 0, 1},
      // The catch stands through a free kick; the same mode again asks for
      // no new choice and keeps the watchdogs.
      {"free_kick_r", 1, PM_FREE_KICK_R, 1, 0, 0, 1, 0, 1, 1, 2, 0, 1},
      {"free_kick_l", 1, PM_FREE_KICK_L, 0, 5, 0, 1, 0, 1, 1, 2, 0, 1},
      {"time_over", 0, PM_TIME_OVER, 1, 0, 0, 1, 1, 1, 1, 2, 1, 1},
      // Texts that name no play mode.
      {"time_up", 0, PM_FREE_KICK_L, 0, 5, 0, 1, 1, 1, 1, 2, 1, 1},
      {"half_time", 0, PM_FREE_KICK_L, 0, 5, 0, 1, 1, 1, 0, 2, 0, 2},
      {"time_extended", 0, PM_FREE_KICK_L, 0, 5, 0, 1, 1, 1, 0, 2, 0, 3},
      {"drop_ball", 1, PM_PLAY_ON, 1, 5, 1, 0, 1, 0, 1, 2, 0, 1},
      {"foul_l", 0, PM_FREE_KICK_L, 0, 5, 0, 1, 1, 1, 1, 2, 0, 1},
      // The current server's fault texts pause play as a free-kick fault
      // does; a catch outside the area ends the catch.
      {"foul_charge_r", 0, PM_FREE_KICK_FAULT_R, 1, 0, 1, 0, 0, 0, 1, 2, 0, 1},
      {"catch_fault_l", 0, PM_FREE_KICK_FAULT_L, 1, 0, 1, 0, 0, 0, 1, 2, 0, 1},
      // The indirect free kick after it is a free kick: the clock runs.
      {"indirect_free_kick_r", 1, PM_FREE_KICK_R, 1, 0, 0, 1, 0, 1, 1, 2, 0, 1},
      // A card changes nothing.
      {"yellow_card_r_11", 1, PM_FREE_KICK_L, 0, 5, 1, 1, 1, 1, 1, 2, 0, 1},
      {"red_card_l_3", 0, PM_FREE_KICK_L, 0, 5, 0, 1, 1, 1, 1, 2, 0, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    clock_stopped = c.clock_before;
    hear(std::string("(hear 57 referee ") + c.text + ")");
    SCOPED_TRACE(c.text);
    EXPECT_EQ(field.playmode, c.playmode);
    EXPECT_EQ(agent_record.now_decide, c.now_decide);
    EXPECT_EQ(watchdog_mode, c.watchdogs);
    EXPECT_EQ(watchdog_decide, c.watchdogs);
    EXPECT_EQ(clock_stopped, c.clock);
    EXPECT_EQ(field.ball.time != UNKNOWN_TIME, c.ball_known == 1);
    EXPECT_EQ(setplay_ball_known, c.setplay);
    EXPECT_EQ(goalie_caught, c.caught);
    EXPECT_EQ(init_pos_reached, c.init_pos);
    EXPECT_EQ(moves_after_catch, c.moves);
    EXPECT_EQ(stop_flag, c.stop);
    EXPECT_EQ(field.half, c.half);
  }
  // The second half asks the running behaviour to go on.
  SetUp();
  agent_record.now_decide = 1;
  hear("(hear 3000 referee half_time)");
  EXPECT_EQ(agent_record.now_decide, 0);
}

TEST_F(HearTest, GoalieCatchBallByTheSideThatCaught) {
  struct Case {
    const char* text;
    int goalie;
    int caught;       // goalie_caught (0 before)
    int now_decide;   // (1 before)
    bool after_catch;
  };
  const Case cases[] = {
      {"goalie_catch_ball_l", 1, 1, 0, true},
      {"goalie_catch_ball_l", 0, 1, 0, false},
      {"goalie_catch_ball_r", 1, 0, 1, false},
      {"goalie_catch_ball_x", 1, 0, 1, false},
  };
  for (const Case& c : cases) {
    SetUp();
    goalie_caught = 0;
    agent_record.now_decide = 1;
    agent_record.goalie = c.goalie;
    hear(std::string("(hear 80 referee ") + c.text + ")");
    SCOPED_TRACE(std::string(c.text) + (c.goalie ? " goalie" : " field player"));
    EXPECT_EQ(goalie_caught, c.caught);
    EXPECT_EQ(agent_record.now_decide, c.now_decide);
    EXPECT_EQ(agent_record.behave == After_catch, c.after_catch);
    EXPECT_EQ(field.playmode, PM_FREE_KICK_L);
  }
  // Every form of the message is recognised, so no later handler sees it.
  EXPECT_EQ(goalie_catch_ball_msg("goalie_catch_ball_r"), 1);
  EXPECT_EQ(goalie_catch_ball_msg("goalie_catch_ball_"), 0);
  EXPECT_EQ(goalie_catch_ball_msg("half_time"), 0);
  EXPECT_EQ(half_time_msg(nullptr), 0);
  EXPECT_EQ(time_up_msg(nullptr), 0);
  EXPECT_EQ(drop_ball_msg(nullptr), 0);
}

TEST_F(HearTest, TeammateTextsByAgeAndLength) {
  char stamp100[3], stamp101[3], stamp93[3];
  encode_time(100, stamp100);
  encode_time(101, stamp101);
  encode_time(93, stamp93);
  struct Case {
    int now;
    std::string text;
    const char* payload;  // nullptr: dropped
  };
  const Case cases[] = {
      // 12 characters with the quotes: the longest text a teammate says.
      {100, "\"" + std::string(stamp100) + "P1234567\"", "P1234567\""},
      {100, std::string(stamp100) + "P123456789A", nullptr},  // 13 characters
      {100, std::string(stamp101) + "I", "I"},
      {107, std::string(stamp101) + "I", "I"},         // 6 cycles off
      {108, std::string(stamp101) + "I", nullptr},     // 7 cycles off
      {100, std::string(stamp93) + "I", nullptr},
      {8191, std::string(stamp101) + "I", "I"},        // stamps no longer count
      {100, "  I", nullptr},                           // no stamp at all
      {100, std::string(stamp100), ""},
      {100, "\"D", nullptr},                           // shorter than a stamp
      {8191, "\"D", nullptr},
      {8191, "\"", nullptr},
      {100, "", nullptr},
  };
  for (const Case& c : cases) {
    agent_record.current_time = c.now;
    SCOPED_TRACE(c.text + " at " + std::to_string(c.now));
    const char* got = team_message_payload(c.text.c_str());
    if (c.payload == nullptr) {
      EXPECT_EQ(got, nullptr);
    } else {
      ASSERT_NE(got, nullptr);
      EXPECT_STREQ(got, c.payload);
    }
  }
}

TEST_F(HearTest, OwnAndTeammateMessagesLeaveTheGameAlone) {
  char stamp[3];
  encode_time(100, stamp);
  hear("(hear 100 self \"" + std::string(stamp) + "I123\")");
  EXPECT_EQ(field.ball.time, 99);
  // A teammate's report may move the ball, but never the game's state.
  hear("(hear 100 -30.5 \"" + std::string(stamp) + "Q1234567\")");
  EXPECT_EQ(field.playmode, PM_FREE_KICK_L);
  EXPECT_EQ(agent_record.now_decide, 0);
  EXPECT_EQ(goalie_caught, 1);
}

}  // namespace
