#include "play/dispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "link/playmode.h"
#include "play/clearing.h"
#include "play/cover.h"
#include "play/goalie_behaviours.h"
#include "play/play_world.h"
#include "play/positioning.h"
#include "play/race.h"
#include "play/search.h"
#include "play/set_plays.h"
#include "runtime/agent.h"
#include "runtime/behaviour_table.h"
#include "world/hear.h"

namespace {

std::string behaviour_name() {
  const behaviour_entry* e = find_behaviour(agent_record.behave);
  return e ? e->name : "none";
}

// The agent 10 m behind the ball and on its opponent kick-off point (the
// test formation's (-15, 0)); its own kick-off point (-10, 0) is 5 m away.
void restart_world() {
  play_world({-15, 0}, 0);
  place_ball({-5, 0});
  field.who_with_ball = WWB_UNKNOWN;
}

struct mode_row {
  const char* name;
  int playmode;
  int half;
  const char* field_player;
  const char* goalie;
};

class DispatchByMode : public ::testing::TestWithParam<mode_row> {};

TEST_P(DispatchByMode, ChoosesTheBehaviourOfThePlayMode) {
  const mode_row& row = GetParam();
  for (int goalie = 0; goalie <= 1; ++goalie) {
    restart_world();
    agent_record.goalie = goalie;
    field.playmode = row.playmode;
    field.half = row.half;
    stop_flag = 0;
    decide_by_playmode();
    EXPECT_EQ(behaviour_name(), goalie ? row.goalie : row.field_player) << "goalie " << goalie;
    EXPECT_EQ(stop_flag, row.playmode == PM_TIME_OVER ? 1 : 0);
  }
  stop_flag = 0;
}

// Left is our side. Our own restarts make the lone agent the taker (no
// teammate is nearer), the opponents' ones make it cover its zone.
const mode_row mode_rows[] = {
    {"before_kick_off_first_half", PM_BEFORE_KICK_OFF, 1, "init_position", "init_position"},
    {"before_kick_off_second_half", PM_BEFORE_KICK_OFF, 2, "see ball", "see ball"},
    {"before_kick_off_extra_time", PM_BEFORE_KICK_OFF, 3, "init_position", "init_position"},
    {"before_kick_off_bad_half", PM_BEFORE_KICK_OFF, 4, "play stopping", "play stopping"},
    {"play_on", PM_PLAY_ON, 1, "slowly go to ball", "goalie base position"},
    {"time_over", PM_TIME_OVER, 1, "play stopping", "play stopping"},
    {"kick_off_l", PM_KICK_OFF_L, 1, "kickin", "goalie base position"},
    {"kick_off_r", PM_KICK_OFF_R, 1, "cover zone", "goalie base position"},
    {"kick_in_l", PM_KICK_IN_L, 1, "kickin", "goalie base position"},
    {"kick_in_r", PM_KICK_IN_R, 1, "cover zone", "goalie base position"},
    {"free_kick_fault_l", PM_FREE_KICK_FAULT_L, 1, "cover zone", "goalie base position"},
    {"free_kick_fault_r", PM_FREE_KICK_FAULT_R, 1, "kickin", "goalie base position"},
    {"back_pass_l", PM_BACK_PASS_L, 1, "cover zone", "goalie base position"},
    {"back_pass_r", PM_BACK_PASS_R, 1, "kickin", "goalie base position"},
    {"free_kick_l", PM_FREE_KICK_L, 1, "kickin", "goalie base position"},
    {"free_kick_r", PM_FREE_KICK_R, 1, "cover zone", "goalie base position"},
    {"corner_kick_l", PM_CORNER_KICK_L, 1, "kickin_helper", "goalie base position"},
    {"corner_kick_r", PM_CORNER_KICK_R, 1, "cover zone", "goalie base position"},
    {"goal_kick_l", PM_GOAL_KICK_L, 1, "kickin", "goalie base position"},
    {"goal_kick_r", PM_GOAL_KICK_R, 1, "cover zone", "goalie base position"},
    {"goal_l", PM_GOAL_L, 1, "see ball", "see ball"},
    {"goal_r", PM_GOAL_R, 1, "init_position", "init_position"},
    {"offside_l", PM_OFFSIDE_L, 1, "cover zone", "goalie base position"},
    {"offside_r", PM_OFFSIDE_R, 1, "kickin", "goalie base position"},
    {"unknown_code", 22, 1, "play stopping", "play stopping"},
};

INSTANTIATE_TEST_SUITE_P(Modes, DispatchByMode, ::testing::ValuesIn(mode_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// A teammate whose distance to the ball is d, 1 m aside of the ball's line.
player_record& teammate_at_ball_distance(double d, int unum) {
  return place_teammate({-5 - std::sqrt(d * d - 1), 1}, unum);
}

TEST(Dispatch, TakerIsTheNearestWithinTheMargin) {
  struct row {
    int playmode;
    double tm1_distance;
    const char* expected;
  } rows[] = {
      {PM_FREE_KICK_L, 8.5, "kickin"},          // 10 <= 8.5 + 1.5
      {PM_FREE_KICK_L, 8.4, "kickin_helper"},   // no TM2: the helper
      {PM_CORNER_KICK_L, 8.1, "kickin"},        // the corner's margin is 2
      {PM_CORNER_KICK_L, 7.9, "kickin_helper"},
  };
  for (const row& r : rows) {
    restart_world();
    field.playmode = r.playmode;
    TM1 = &teammate_at_ball_distance(r.tm1_distance, 8);
    decide_by_playmode();
    EXPECT_EQ(behaviour_name(), r.expected) << r.playmode << " " << r.tm1_distance;
  }
}

TEST(Dispatch, TiredOrGoalieTm1IsNoTakerAtAFreeKickButAtACorner) {
  for (int corner = 0; corner <= 1; ++corner) {
    restart_world();
    field.playmode = corner ? PM_CORNER_KICK_L : PM_FREE_KICK_L;
    player_record& keeper = teammate_at_ball_distance(3, 1);
    keeper.goalie = 1;
    TM1 = &keeper;
    decide_by_playmode();
    EXPECT_EQ(behaviour_name(), corner ? "kickin_helper" : "kickin");
  }
  restart_world();
  field.playmode = PM_FREE_KICK_L;
  player_record& tired = teammate_at_ball_distance(3, 8);
  tired.stamina = 0.3 * 4000;  // not above the recovery threshold
  TM1 = &tired;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "kickin");
  restart_world();
  field.playmode = PM_CORNER_KICK_L;
  TM1 = &teammate_at_ball_distance(3, 8);
  TM1->stamina = 0.3 * 4000;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "kickin_helper");  // TM1 takes: no stamina test at a corner
}

TEST(Dispatch, GoalKickWithFasterTm2BecomesPlayOnAndAnOffensivePosition) {
  restart_world();
  field.playmode = PM_GOAL_KICK_L;
  TM1 = &teammate_at_ball_distance(3, 8);
  TM2 = &teammate_at_ball_distance(5, 9);
  my_itime = 10;
  tm2_itime = 5;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "offensive pos");
  EXPECT_EQ(field.playmode, PM_PLAY_ON);

  // A corner kick keeps its play mode on the same way.
  restart_world();
  field.playmode = PM_CORNER_KICK_L;
  TM1 = &teammate_at_ball_distance(3, 8);
  TM2 = &teammate_at_ball_distance(5, 9);
  my_itime = 10;
  tm2_itime = 5;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "offensive pos");
  EXPECT_EQ(field.playmode, PM_CORNER_KICK_L);
}

TEST(Dispatch, Tm2NearerWithoutUsableTm1) {
  restart_world();
  field.playmode = PM_GOAL_KICK_L;
  TM2 = &teammate_at_ball_distance(8.4, 9);
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "offensive pos");
  EXPECT_EQ(field.playmode, PM_PLAY_ON);
  restart_world();
  field.playmode = PM_FREE_KICK_L;
  TM2 = &teammate_at_ball_distance(8.6, 9);
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "kickin_helper");
}

TEST(Dispatch, RestartBallIsRememberedOnce) {
  restart_world();
  field.playmode = PM_FREE_KICK_R;
  decide_by_playmode();
  EXPECT_EQ(setplay_ball_known, 1);
  EXPECT_DOUBLE_EQ(setplay_ball_pos.x, -5);
  place_ball({10, 10});
  decide_by_playmode();
  EXPECT_DOUBLE_EQ(setplay_ball_pos.x, -5);

  // Not while the ball is remembered but not seen at this see.
  restart_world();
  place_ball({-5, 0}, {0, 0}, TEST_TIME - 2);
  field.playmode = PM_FREE_KICK_R;
  decide_by_playmode();
  EXPECT_EQ(setplay_ball_known, 0);

  // The opponents' kick-off: the centre spot.
  restart_world();
  field.playmode = PM_BEFORE_KICK_OFF;
  field.half = 2;
  decide_by_playmode();
  EXPECT_EQ(setplay_ball_known, 1);
  EXPECT_DOUBLE_EQ(setplay_ball_pos.x, 0);
  EXPECT_DOUBLE_EQ(setplay_ball_pos.y, 0);
}

TEST(Dispatch, KickOffPointWithinThreeMetresEndsThePendingWalk) {
  restart_world();
  agent_record.pos = {-12.5, 0};  // 2.5 m from our kick-off point
  field.playmode = PM_BEFORE_KICK_OFF;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "see ball");
  EXPECT_EQ(kickoff_pending, 0);
  EXPECT_DOUBLE_EQ(kickoff_target.x, -10);
  field.ball.time = UNKNOWN_TIME;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "observing");

  restart_world();
  field.playmode = PM_BEFORE_KICK_OFF;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "init_position");
  EXPECT_EQ(kickoff_pending, 1);

  // No see yet: walk there whatever the distance.
  restart_world();
  agent_record.pos = {-10, 0};
  field.view_time = -1;
  field.playmode = PM_BEFORE_KICK_OFF;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "init_position");
}

TEST(Dispatch, UnknownDirectionBeforeAKickOffLooksAround) {
  restart_world();
  agent_record.body_dir = DIR_ERR;
  kickoff_pending = 0;
  field.playmode = PM_BEFORE_KICK_OFF;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "observing");
  EXPECT_EQ(kickoff_pending, 0);
}

TEST(Dispatch, LostBallTiredPlayerAndCaughtBall) {
  restart_world();
  field.ball.time = UNKNOWN_TIME;
  field.playmode = PM_FREE_KICK_L;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "search ball");

  restart_world();
  agent_record.stamina = 1000;  // near the recovery threshold
  field.playmode = PM_FREE_KICK_L;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "see ball");

  restart_world();
  goalie_caught = 1;
  field.playmode = PM_FREE_KICK_L;
  decide_by_playmode();
  EXPECT_EQ(behaviour_name(), "offensive pos");
  goalie_caught = 0;
}

}  // namespace
