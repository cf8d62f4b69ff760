#include "play/formation.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "link/playmode.h"
#include "play/dispatch.h"
#include "play/play_world.h"
#include "runtime/agent_record.h"
#include "runtime/log_capture.h"
#include "runtime/team_conf_dir.h"
#include "world/field.h"
#include "world/hear.h"

namespace {

// This player's task in one formation of the team's own team.conf.
formation team_conf_task(const char* player_name, int slot) {
  agent_record = agent_record_t{};
  std::snprintf(agent_record.player_name, sizeof agent_record.player_name, "%s", player_name);
  formation task{};
  {
    scoped_team_conf conf(real_team_conf());
    EXPECT_EQ(load_team_cfg(), 0);
    if (team_cfg_complete()) task = *agent_record.formations[slot];
  }
  reset_team_cfg();
  return task;
}

class Formation : public ::testing::Test {
 protected:
  void SetUp() override { start({0, 0}); }
  void start(point me, double body_dir = 0) {
    play_world(me, body_dir);
    goalie_caught = 0;
    field.offside_line = 52.5;
  }
  // The ball known only by its last place (lost), at x.
  void lose_ball_at(double x) {
    field.ball.time = UNKNOWN_TIME;
    field.ball.pos = {x, 0};
  }
};

void expect_point(point got, point want, double tolerance = 0.005) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
}

TEST_F(Formation, BasePositionsOfTeamConfTasks) {
  const struct {
    const char* label;
    const char* player;
    int slot;
    double ball_x;
    int playmode;
    bool setplay_ball;  // the restart's ball remembered at the centre spot
    point want;
  } cases[] = {
      {"Flat442 7, ball at the centre", "Gideon", NEUTRAL, 0, PM_PLAY_ON, false, {-5, -8}},
      {"Flat442 7, ball at the attack end", "Gideon", NEUTRAL, 36.75, PM_PLAY_ON, false, {15, -8}},
      {"Flat442 7, ball beyond the attack end", "Gideon", NEUTRAL, 50, PM_PLAY_ON, false, {15, -8}},
      {"Flat442 7, ball at the defence end", "Gideon", NEUTRAL, -36.75, PM_PLAY_ON, false, {-25, -8}},
      {"Storm343 7, style 0.6", "Gideon", LOSE2, 0, PM_PLAY_ON, false, {11.39, -7}},
      {"Flat442 10 at kick-off", "Jasper", NEUTRAL, 0, PM_KICK_OFF_L, false, {0, -5.5}},
      {"Flat442 10 at kick-off, set-play ball", "Jasper", NEUTRAL, 0, PM_KICK_OFF_L, true, {-11, -5.5}},
      {"Flat442 10, set-play ball in play on", "Jasper", NEUTRAL, 0, PM_PLAY_ON, true, {16.5, -5.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const formation task = team_conf_task(c.player, c.slot);
    ASSERT_EQ(task.loaded, 1);
    start({-10, -8});
    test_formation = task;
    field.playmode = c.playmode;
    place_ball({c.ball_x, 0});
    setplay_ball_known = c.setplay_ball;
    setplay_ball_pos = {0, 0};
    expect_point(calc_base_pos(task.defence_pos, task.attack_pos), c.want);
    EXPECT_EQ(self_offside, 0);
  }
}

TEST_F(Formation, BaseStopsAtTheOffsideLine) {
  const struct {
    const char* label;
    int offside_aware;
    double my_x;
    point want;
    int self_offside;
  } cases[] = {
      {"aware, behind the line", 1, 5, {10, 0}, 0},
      {"aware, beyond the line", 1, 12, {10, 0}, 1},
      {"not aware", 0, 12, {20, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start({c.my_x, 0});
    test_formation.offside_aware = c.offside_aware;
    field.offside_line = 10;
    place_ball({40, 0});
    self_offside = 7;
    expect_point(calc_base_pos(test_formation.defence_pos, test_formation.attack_pos), c.want);
    EXPECT_EQ(self_offside, c.self_offside);
  }
}

// Without the ball or the own direction nobody can tell offside: a flag
// left from an earlier call is cleared with the early return.
TEST_F(Formation, BaseWithoutBallOrDirectionIsTheOwnPosition) {
  start({3, 4});
  self_offside = 1;
  expect_point(calc_base_pos({-20, 0}, {20, 0}), {3, 4});
  EXPECT_EQ(self_offside, 0);

  start({3, 4}, DIR_ERR);
  place_ball({0, 0});
  self_offside = 1;
  expect_point(calc_base_pos({-20, 0}, {20, 0}), {3, 4});
  EXPECT_EQ(self_offside, 0);
}

TEST_F(Formation, NegativePlayStyleBecomesOneInTheRecord) {
  test_formation.PlayStyle = -2;
  place_ball({18.375, 0});  // three quarters of the slide
  expect_point(calc_base_pos({-20, 0}, {20, 0}), {10, 0});
  EXPECT_EQ(test_formation.PlayStyle, 1.0);
  // A style of 0 always takes the attack position.
  test_formation.PlayStyle = 0;
  place_ball({-50, 0});
  expect_point(calc_base_pos({-20, 0}, {20, 0}), {20, 0});
}

// A point near an opponent restart goes onto the line from the ball to the
// own goal, 11 m back; deep in the own half beside the ball instead.
TEST_F(Formation, SetPlayDistanceRuleInBothCorrections) {
  const struct {
    const char* label;
    point ball;
    point base;
    int playmode;
    point want;
  } cases[] = {
      {"vertical line", {10, 5}, {12, 6}, PM_FREE_KICK_R, {-1, 4.12}},
      {"near the touch line: horizontal line", {20, 30}, {18, 28}, PM_KICK_IN_R, {-6.583, 19}},
      {"deep in the own half", {-40, 10}, {-38, 8}, PM_FREE_KICK_R, {-43, -1}},
      {"deep, left side", {-40, -10}, {-38, -8}, PM_FREE_KICK_R, {-43, 1}},
      {"far enough already", {10, 5}, {10, 16.5}, PM_FREE_KICK_R, {10, 16.5}},
      {"play on", {10, 5}, {12, 6}, PM_PLAY_ON, {12, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start({0, 0});
    field.playmode = c.playmode;
    setplay_ball_known = 1;
    setplay_ball_pos = c.ball;
    expect_point(Calc_defense_pos(c.base), c.want);
    expect_point(Calc_offense_pos(c.base), c.want);
    setplay_ball_known = 0;
    expect_point(Calc_defense_pos(c.base), c.base);
  }
}

TEST_F(Formation, OffsideCutOnTheLineThroughAgentAndBase) {
  const struct {
    const char* label;
    point me;
    point base;
    double offside_line;
    double ball_x;
    point want;
  } cases[] = {
      // xl = line - (ramp(ball x; 26.25, 52.5) + kickable 1.1)
      {"crossing on the pitch", {0, 0}, {10, 5}, 6.1, 0, {5, 2.5}},
      {"crossing far off the pitch", {9, 0}, {9.5, 10}, 6.1, 0, {5, 10}},
      {"ball deep in attack", {0, 0}, {20, 10}, 11.6, 39.375, {10, 5}},
      {"base behind the line", {0, 0}, {10, 5}, 12, 0, {10, 5}},
      // The agent beyond xl too: the line through it and the base crosses
      // xl on the other side of the agent (y -24 and -15.25), far from
      // where the base wants it.
      {"agent beyond the line, base just beside it", {9, 0}, {9.5, 3}, 6.1, 0, {5, 3}},
      {"agent and base deep beyond the line", {30, 0}, {32, 5}, 25, 0, {23.9, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start(c.me);
    // No pull toward the opponent goal (an agent beyond x 10.5 has one):
    // the cut sees the base as given.
    test_formation.active_radius = 0;
    test_formation.offside_aware = 1;
    field.offside_line = c.offside_line;
    lose_ball_at(c.ball_x);
    expect_point(Calc_offense_pos(c.base), c.want);
  }
  start({9, 0});
  field.offside_line = 6.1;
  lose_ball_at(0);
  expect_point(Calc_offense_pos({9.5, 10}), {9.5, 10});  // not offside aware
}

TEST_F(Formation, OffensePullsTowardTheGoalAndAwayFromPlayers) {
  const struct {
    const char* label;
    point me;
    point base;
    point teammate;  // x -105: none
    point opponent;
    point ball;      // x -105: lost
    point want;
  } cases[] = {
      {"no pull at x 10.5", {10.5, 0}, {20, 0}, {-105, 0}, {-105, 0}, {-105, 0}, {20, 0}},
      {"pull to the goal centre", {11, 0}, {20, 0}, {-105, 0}, {-105, 0}, {-105, 0}, {25, 0}},
      {"pull to the right post", {11, 6}, {52.5, 17}, {-105, 0}, {-105, 0}, {-105, 0}, {52.5, 12}},
      {"pull to the left post", {11, -6}, {52.5, -17}, {-105, 0}, {-105, 0}, {-105, 0}, {52.5, -12}},
      {"teammate pushes", {0, 0}, {10, 0}, {6, 0}, {-105, 0}, {-105, 0}, {11.35, 1.35}},
      {"opponent pushes", {0, 0}, {10, 0}, {-105, 0}, {6, 0}, {-105, 0}, {11.65, 1.65}},
      {"teammate out of range", {0, 0}, {10, 0}, {0, 0}, {-105, 0}, {-105, 0}, {10, 0}},
      {"ball ahead at the active radius", {0, 0}, {10, 0}, {-105, 0}, {-105, 0}, {20, 0}, {7.5, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start(c.me);
    if (c.teammate.x > -105) place_teammate(c.teammate, 8);
    if (c.opponent.x > -105) place_opponent(c.opponent, 8);
    if (c.ball.x > -105) place_ball(c.ball);
    expect_point(Calc_offense_pos(c.base), c.want);
  }
}

TEST_F(Formation, TraceCountsThePlayersThatPushed) {
  log_capture log;
  place_teammate({6, 0}, 8);
  place_opponent({8, 2}, 5);
  place_opponent({40, 0}, 6);
  Calc_offense_pos({10, 0});
  const std::string text = log.text();
  if (tracing) {
    EXPECT_NE(text.find("Calc_offense_pos: TM(0)[8] add "), std::string::npos) << text;
    EXPECT_NE(text.find("Calc_offense_pos: OPP(0)[5] add "), std::string::npos) << text;
    EXPECT_EQ(text.find("OPP(1)"), std::string::npos) << text;
    EXPECT_NE(text.find(" and related players 2\n"), std::string::npos) << text;
  } else {
    EXPECT_EQ(text, "");
  }
}

// While the own goalie holds the ball for the own free kick, the team
// moves up out of the way of his kick: 5 m, and at least to x -31.
TEST_F(Formation, OffenseMovesUpWhileTheGoalieHoldsTheBall) {
  const struct {
    const char* label;
    int side;
    int playmode;
    int caught;
    point base;
    point want;
  } cases[] = {
      {"left side's free kick: 5 m up", 1, PM_FREE_KICK_L, 1, {-20, 5}, {-15, 5}},
      {"deep in the own half: up to x -31", 1, PM_FREE_KICK_L, 1, {-40, 5}, {-31, 5}},
      {"right side's own free kick", 2, PM_FREE_KICK_R, 1, {-20, 5}, {-15, 5}},
      {"the opponents' free kick", 1, PM_FREE_KICK_R, 1, {-20, 5}, {-20, 5}},
      {"own free kick, the goalie not holding the ball", 1, PM_FREE_KICK_L, 0, {-20, 5}, {-20, 5}},
      {"play on", 1, PM_PLAY_ON, 1, {-20, 5}, {-20, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start({0, 0});
    agent_record.side = c.side;
    field.playmode = c.playmode;
    goalie_caught = c.caught;
    lose_ball_at(0);
    expect_point(Calc_offense_pos(c.base), c.want);
  }
}

TEST_F(Formation, ForwardSupportsTheAttack) {
  test_formation.role = ROLE_F;
  place_ball({8, 0});
  // A base 5 m or more behind the ball moves up to it; the ball term then
  // acts on the new base (ball 8 m ahead of the agent, straight ahead:
  // koef 1 - 0 + 1 = 2, nothing left to correct in x).
  expect_point(Calc_offense_pos({2, 0}), {8, 0});
  field.who_with_ball = 9;  // an opponent has it: no support
  const point p = Calc_offense_pos({2, 0});
  EXPECT_LT(p.x, 2);
}

TEST_F(Formation, DefenceAveragesWithPlayersGoalAndBall) {
  const struct {
    const char* label;
    point me;
    point base;
    int flank;
    int role;
    point teammate;  // x -105: none
    point opponent;
    point ball;      // x -105: lost
    point want;
  } cases[] = {
      {"nothing around", {0, 0}, {5, 5}, FLANK_C, ROLE_M, {-105, 0}, {-105, 0}, {-105, 0}, {5, 5}},
      {"teammate pushes away", {0, 0}, {10, 0}, FLANK_C, ROLE_M, {5, 0}, {-105, 0}, {-105, 0}, {13.75, 0}},
      {"opponent draws", {0, 0}, {10, 0}, FLANK_C, ROLE_M, {-105, 0}, {12, 0}, {-105, 0}, {11, 0}},
      {"ball draws", {0, 0}, {10, 0}, FLANK_C, ROLE_M, {-105, 0}, {-105, 0}, {30, 0}, {15, 0}},
      {"own goal draws", {-30, 0}, {-30, 0}, FLANK_C, ROLE_D, {-105, 0}, {-105, 0}, {-105, 0}, {-35, 0}},
      {"own goal, right flank", {-30, 0}, {-30, 0}, FLANK_R, ROLE_D, {-105, 0}, {-105, 0}, {-105, 0},
       {-34.774, 1.487}},
      {"forward ignores the goal", {-30, 0}, {-30, 0}, FLANK_C, ROLE_F, {-105, 0}, {-105, 0}, {-105, 0},
       {-30, 0}},
      {"goal and ball cancel", {-30, 0}, {-30, 0}, FLANK_C, ROLE_D, {-105, 0}, {-105, 0}, {-10, 0}, {-30, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    start(c.me);
    test_formation.flank = c.flank;
    test_formation.role = c.role;
    if (c.teammate.x > -105) place_teammate(c.teammate, 8);
    if (c.opponent.x > -105) place_opponent(c.opponent, 8);
    if (c.ball.x > -105) place_ball(c.ball);
    expect_point(Calc_defense_pos(c.base), c.want);
  }
}

TEST_F(Formation, DefenceStaysFiveMetresBehindTheOffsideLine) {
  test_formation.offside_aware = 1;
  field.offside_line = 12;
  place_ball({30, 0});
  expect_point(Calc_defense_pos({10, 0}), {7, 0});
}

}  // namespace
