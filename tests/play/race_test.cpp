#include "play/race.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <ostream>
#include <string>

#include "alloc_counter.h"
#include "link/parser.h"
#include "play/decisions.h"
#include "play/estimators.h"
#include "play/play_world.h"
#include "runtime/behaviour_table.h"
#include "runtime/log_capture.h"
#include "world/hear.h"
#include "world/see.h"
#include "world/seen_objects.h"
#include "world/neck.h"
#include "world/sensoric.h"

namespace {

// With the ball's velocity unknown (or lying still) a remembered player
// needs 1 + d + 2 x (1 - ramp(x)) cycles (body direction known) and the
// agent its distance rounded; who is within kick reach of the ball has 0.
struct RaceTest : ::testing::Test {
  void SetUp() override {
    play_world();
    goalie_caught = 0;
  }
};

TEST_F(RaceTest, LostBallAndBallKnownOnlyByDirection) {
  place_ball({10, 0});
  place_opponent({10.5, 0});
  place_teammate({9.5, 0});

  field.ball.polar.dist = UNKNOWN_DIST;
  EXPECT_EQ(Who_control_ball(), WWB_UNKNOWN);
  EXPECT_EQ(TM1, nullptr);
  EXPECT_EQ(TM2, nullptr);
  EXPECT_EQ(OPP, nullptr);
  EXPECT_EQ(tm1_itime, 100);
  EXPECT_EQ(tm2_itime, 100);
  EXPECT_EQ(opp_itime, 100);
  EXPECT_EQ(my_itime, 100);
  EXPECT_EQ(field.someone_at_ball, 0);

  ++world_revision;
  field.ball.time = UNKNOWN_TIME;
  EXPECT_EQ(Who_control_ball(), WWB_NOT_IN_MEMORY);
  EXPECT_EQ(who_control_cache.result, WWB_NOT_IN_MEMORY);
}

struct margin_case {
  const char* name;
  point me;
  point opponent;
  double active_radius;
  double passive_radius;
  int expected;
};

void PrintTo(const margin_case& c, std::ostream* os) { *os << c.name; }

class RaceMargin : public ::testing::TestWithParam<margin_case> {
 protected:
  void SetUp() override { goalie_caught = 0; }
};

// OPP 5 cycles, the agent 3 (the ball 3 m ahead, its velocity unknown).
// Behind x -10.5 two cycles count as the same time, elsewhere one.
TEST_P(RaceMargin, OpponentAgainstMe) {
  const margin_case& c = GetParam();
  play_world(c.me, 0);
  test_formation.active_radius = c.active_radius;
  test_formation.passive_radius = c.passive_radius;
  place_ball_unknown_velocity({c.me.x + 3, 0});
  place_opponent(c.opponent, 4);
  EXPECT_EQ(Who_control_ball(), c.expected);
  EXPECT_EQ(opp_itime, 5);
  EXPECT_EQ(my_itime, 3);
  EXPECT_EQ(agent_record.opp_unum, 4);
  EXPECT_EQ(agent_record.opp_index, 0);
  // The ball is as sure as the fastest player is near: min(5, 3) + 1.
  EXPECT_EQ(field.ball.conf, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Race, RaceMargin,
    ::testing::Values(margin_case{"own_half_same_time", {-20, 0}, {-17, 3}, 10, 20, 6},
                      margin_case{"midfield_near", {0, 0}, {3, 4}, 10, 20, 2},
                      margin_case{"midfield_middle", {0, 0}, {3, 4}, 2, 20, 3},
                      margin_case{"midfield_far", {0, 0}, {3, 4}, 2, 2.5, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaceTest, PlayersAtTheBall) {
  struct at_ball_case {
    const char* name;
    point tm2;
    int tm2_time;
    int expected;
  };
  // OPP and TM1 within kick reach of the ball at (10, 0).
  const at_ball_case cases[] = {
      {"two_teammates_at_the_ball", {10, 0.5}, 0, WWB_OPP_VS_MANY},
      {"second_teammate_three_cycles_off", {10, 1.2}, 3, WWB_OPP_VS_ONE},
  };
  for (const at_ball_case& c : cases) {
    SCOPED_TRACE(c.name);
    play_world();
    place_ball_unknown_velocity({10, 0});
    place_opponent({10.5, 0}, 3);
    place_teammate({9.5, 0}, 8);
    place_teammate(c.tm2, 9);
    EXPECT_EQ(Who_control_ball(), c.expected);
    EXPECT_EQ(opp_itime, 0);
    EXPECT_EQ(tm1_itime, 0);
    EXPECT_EQ(tm2_itime, c.tm2_time);
    EXPECT_EQ(field.someone_at_ball, 1);
    EXPECT_EQ(field.ball.conf, 7);
    // At the ball a player meets it where it lies.
    EXPECT_DOUBLE_EQ(opp_intercept_pos.x, 10);
    EXPECT_DOUBLE_EQ(tm1_intercept_pos.x, 10);
  }
}

TEST_F(RaceTest, OpponentAloneAtTheBallMakesItSure) {
  for (int goalie : {0, 1}) {
    SCOPED_TRACE(goalie);
    play_world();
    agent_record.goalie = goalie;
    place_ball({10, 0});
    place_opponent({10.5, 0});
    place_teammate({5, 8});
    EXPECT_EQ(Who_control_ball(), WWB_OPPONENT);
    EXPECT_EQ(field.ball.conf, goalie ? 5 : 7);
    EXPECT_EQ(field.someone_at_ball, 1);
  }
  // A teammate alone at the ball.
  play_world();
  place_ball({10, 0});
  place_teammate({10.5, 0});
  place_opponent({20, 8});
  EXPECT_EQ(Who_control_ball(), WWB_TEAMMATE);
}

TEST_F(RaceTest, BallAtMyFootSetsItsConfidenceByTheViewWidth) {
  const int conf_of_width[] = {3, 4, 7};
  for (int width = 0; width < 3; ++width) {
    SCOPED_TRACE(width);
    play_world();
    agent_record.view_width = width;
    place_ball({0.5, 0});
    EXPECT_EQ(Who_control_ball(), WWB_I_CONTROL);
    EXPECT_EQ(my_itime, 0);
    EXPECT_DOUBLE_EQ(my_intercept_pos.x, 0.5);
    EXPECT_EQ(field.ball.conf, conf_of_width[width]);
  }
  // An opponent at the ball too: he makes it sure after my own reach.
  play_world();
  agent_record.view_width = 0;
  place_ball({0.5, 0});
  place_opponent({1.0, 0});
  EXPECT_EQ(Who_control_ball(), WWB_I_CONTROL);
  EXPECT_EQ(field.ball.conf, 7);
}

TEST_F(RaceTest, GoalieCatchAreaCountsAsControl) {
  place_ball({1.8, 0});
  EXPECT_NE(Who_control_ball(), WWB_I_CONTROL);
  play_world();
  agent_record.goalie = 1;
  place_ball({1.8, 0});
  EXPECT_EQ(Who_control_ball(), WWB_I_CONTROL);
}

TEST_F(RaceTest, TeammatesRanked) {
  struct rank_case {
    const char* name;
    int goalie_flag;
    double stamina;
    int expected_tm1_unum;
  };
  // Teammate 5 at the ball; teammate 6 farther.
  const rank_case cases[] = {
      {"goalie_never_races", 1, -1, 6},
      {"low_known_stamina_skips", 0, 50, 6},
      {"unknown_stamina_races", 0, -1, 5},
      {"no_stamina_left_races", 0, 0, 5},
  };
  for (const rank_case& c : cases) {
    SCOPED_TRACE(c.name);
    play_world();
    place_ball_unknown_velocity({10, 10});
    player_record& first = place_teammate({10, 12}, 5);
    first.goalie = c.goalie_flag;
    first.stamina = c.stamina;
    place_teammate({10, 16}, 6);
    Who_control_ball();
    ASSERT_NE(TM1, nullptr);
    EXPECT_EQ(TM1->unum, c.expected_tm1_unum);
  }
}

TEST_F(RaceTest, EqualTimesKeepTheEarlierTeammateFirst) {
  place_ball_unknown_velocity({10, 0});
  place_teammate({10, 3}, 5);
  place_teammate({10, -3}, 6);
  place_teammate({10, 6}, 7);
  Who_control_ball();
  ASSERT_NE(TM1, nullptr);
  ASSERT_NE(TM2, nullptr);
  EXPECT_EQ(TM1->unum, 5);
  EXPECT_EQ(TM2->unum, 6);
  EXPECT_EQ(tm1_itime, tm2_itime);
}

TEST_F(RaceTest, OpponentKeeperRacesOnlyInsideHisArea) {
  struct keeper_case {
    const char* name;
    point ball;
    bool races;
  };
  const keeper_case cases[] = {
      {"edge_of_the_area", {36, 0}, true},
      {"just_outside", {35.9, 0}, false},
      {"side_edge", {40, 20.16}, true},
  };
  for (const keeper_case& c : cases) {
    SCOPED_TRACE(c.name);
    play_world({0, 0}, 0);
    place_ball_unknown_velocity(c.ball);
    player_record& keeper = place_opponent({c.ball.x + 3, c.ball.y}, 1);
    keeper.goalie = 1;
    Who_control_ball();
    EXPECT_EQ(OPP != nullptr, c.races);
  }
}

TEST_F(RaceTest, FasterTeammateWithoutOpponent) {
  struct free_case {
    const char* name;
    point teammate;
    int tm1_time;
    int expected;
  };
  // The agent at (40, 0) needs 6 cycles to the ball at (46, 0); there a
  // teammate needs 1 + d + 0.12.
  const free_case cases[] = {
      {"teammate_much_faster", {47.5, 0}, 2, WWB_TEAMMATE},
      {"teammate_one_faster", {46, 4}, 5, WWB_I_AND_TEAMMATE},
      {"teammate_as_fast", {46, 5}, 6, WWB_I_AND_TEAMMATE},
      {"teammate_slower", {46, 9}, 10, WWB_I_NEAR},
  };
  for (const free_case& c : cases) {
    SCOPED_TRACE(c.name);
    play_world({40, 0}, 0);
    place_ball_unknown_velocity({46, 0});
    place_teammate(c.teammate);
    EXPECT_EQ(Who_control_ball(), c.expected);
    EXPECT_EQ(my_itime, 6);
    EXPECT_EQ(tm1_itime, c.tm1_time);
  }
}

TEST_F(RaceTest, TeammatesAgainstTheOpponent) {
  struct duel_case {
    const char* name;
    point opponent;  // in front of the ball at (-20, 0)
    int opp_time;
    int expected;
  };
  // TM1 needs 5, the agent at (0, 0) 20; behind x -10.5 TM1 is told to
  // take the ball. TM1 at (-20, 3) is 5 cycles away: 1 + 3 + 1.38.
  const duel_case cases[] = {
      {"opponent_as_fast", {-20, -3}, 5, WWB_OPP_VS_ONE},
      {"opponent_slower", {-20, -8}, 10, WWB_TEAMMATE},
      {"opponent_faster", {-20, -1.5}, 3, WWB_OPPONENT},
  };
  for (const duel_case& c : cases) {
    SCOPED_TRACE(c.name);
    play_world();
    place_ball_unknown_velocity({-20, 0});
    place_teammate({-20, 3}, 8);
    place_opponent(c.opponent, 2);
    EXPECT_EQ(Who_control_ball(), c.expected);
    EXPECT_EQ(tm1_itime, 5);
    EXPECT_EQ(opp_itime, c.opp_time);
    EXPECT_EQ(agent_record.ball_owner_pause, 10);
  }
}

TEST_F(RaceTest, BallOwnerMessageWaitsForItsPauseAndASlowTeammate) {
  struct owner_case {
    const char* name;
    point teammate;
    int pause_before;
    int teammate_time;
    int pause_after;
  };
  const owner_case cases[] = {
      {"told", {-20, 3}, 0, TEST_TIME, 10},
      {"pause_running", {-20, 3}, 4, TEST_TIME, 4},
      {"teammate_near_the_ball", {-20, 1.5}, 0, TEST_TIME, 0},
      {"teammate_not_seen_now", {-20, 3}, 0, TEST_TIME - 1, 0},
  };
  for (const owner_case& c : cases) {
    SCOPED_TRACE(c.name);
    play_world();
    agent_record.ball_owner_pause = c.pause_before;
    place_ball_unknown_velocity({-20, 0});
    place_teammate(c.teammate, 8, {0, 0}, c.teammate_time);
    place_opponent({-20, -8}, 2);
    Who_control_ball();
    EXPECT_EQ(agent_record.ball_owner_pause, c.pause_after);
  }
}

TEST_F(RaceTest, OwnFreeKickAfterOurKeepersCatch) {
  field.playmode = PM_FREE_KICK_L;
  goalie_caught = 1;
  place_ball({-45, 0});
  EXPECT_EQ(Who_control_ball(), WWB_TEAMMATE);
  EXPECT_EQ(field.someone_at_ball, 1);
  EXPECT_EQ(field.ball.conf, 15);

  // The other side's free kick is a free ball.
  play_world();
  goalie_caught = 1;
  field.playmode = PM_FREE_KICK_R;
  place_ball({-45, 0});
  EXPECT_EQ(Who_control_ball(), WWB_I_FAR);
}

TEST_F(RaceTest, OlderBallKeepsALowerConfidence) {
  place_ball({4, 0}, {0, 0}, TEST_TIME - 2);
  field.ball.conf = 3;
  Who_control_ball();
  EXPECT_EQ(field.ball.conf, 3);
  ++world_revision;
  field.ball.conf = 9;
  Who_control_ball();
  EXPECT_EQ(my_itime, 5);
  EXPECT_EQ(field.ball.conf, 6);  // min(max(3, 5) + 1, 9)
}

TEST_F(RaceTest, DirectionOnlyPlayersNeverRace) {
  place_ball({8, 0});
  player_record& o = place_opponent({8.5, 0}, 3);
  o.polar = {UNKNOWN_DIST, field.ball.polar.dir};
  player_record& m = place_teammate({8, 0.5}, 8);
  m.polar = {UNKNOWN_DIST, field.ball.polar.dir};
  EXPECT_EQ(Who_control_ball(), WWB_I_NEAR);
  EXPECT_EQ(OPP, nullptr);
  EXPECT_EQ(TM1, nullptr);
  EXPECT_EQ(field.someone_at_ball, 0);

  point meet{77, 77};
  EXPECT_EQ(intercept_time(&o, &meet, 0), 100);
  EXPECT_DOUBLE_EQ(meet.x, 77);
}

TEST_F(RaceTest, MyTimeWithAnUnknownBallVelocityOrBodyDirection) {
  place_ball_unknown_velocity({7.4, 0});
  Who_control_ball();
  EXPECT_EQ(my_itime, 7);  // 7.4 + 0.5 truncated
  EXPECT_DOUBLE_EQ(my_intercept_pos.x, 7.4);

  play_world();
  place_ball({7.6, 0}, {-1, 0});
  agent_record.body_dir = DIR_ERR;
  Who_control_ball();
  EXPECT_EQ(my_itime, 8);
}

TEST_F(RaceTest, MyTimeMeetsARollingBall) {
  // The estimator's case: the ball 10 m ahead rolling back at 1 m/cycle.
  place_ball({10, 0}, {-1, 0});
  Who_control_ball();
  EXPECT_EQ(my_itime, 6);
  EXPECT_NEAR(my_intercept_pos.x, 4.831, 0.001);
}

// A ball rolling out over the goal line is met where it leaves the pitch,
// and a midfielder leaves such a ball to roll. In the next cycle it is seen
// lying at the same place with its motion unknown: the race steps no ball,
// and what it tells of the crossing is of this ball, not the last one.
TEST_F(RaceTest, CrossingOutOfThePitchIsForgottenByTheNextRace) {
  std::string chosen[2];
  int flag[2];
  int situation[2];
  play_world({40, 0}, 0);
  place_ball({45, 0}, {2.5, 0});
  situation[0] = field.who_with_ball = Who_control_ball();
  flag[0] = cross_outfield;
  decide();
  chosen[0] = find_behaviour(agent_record.behave)->name;

  agent_record.current_time = field.time = field.view_time = TEST_TIME + 1;
  place_ball_unknown_velocity({45, 0}, TEST_TIME + 1);
  situation[1] = field.who_with_ball = Who_control_ball();
  flag[1] = cross_outfield;
  decide();
  chosen[1] = find_behaviour(agent_record.behave)->name;

  // Met at 52.06, 12.06 m away: between the active (10) and passive radius.
  EXPECT_EQ(situation[0], WWB_I_MIDDLE);
  EXPECT_EQ(flag[0], 1);
  EXPECT_EQ(chosen[0], "slowly go to ball");
  // 5 m away lying still: 5 cycles, inside the active radius.
  EXPECT_EQ(situation[1], WWB_I_NEAR);
  EXPECT_EQ(my_itime, 5);
  EXPECT_EQ(flag[1], 0);
  EXPECT_EQ(chosen[1], "intercept ball");
}

// A second race in the same cycle, see and world revision answers from its
// cache, and with it what it found itself of the ball's crossing, whatever
// a behaviour's crossing of another ball left in between.
TEST_F(RaceTest, CachedRaceGivesBackItsOwnCrossing) {
  const struct {
    const char* label;
    point me;
    point ball;
    point vel;
    int crossing;
  } cases[] = {
      {"ball leaving the pitch", {40, 0}, {45, 0}, {2.5, 0}, 1},
      {"ball staying on it", {0, 0}, {10, 0}, {-1, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    play_world(c.me, 0);
    place_ball(c.ball, c.vel);
    ++world_revision;
    const int first = Who_control_ball();
    ASSERT_EQ(cross_outfield, c.crossing);
    cross_outfield = 1 - c.crossing;
    EXPECT_EQ(Who_control_ball(), first);
    EXPECT_EQ(cross_outfield, c.crossing);
  }
}

// A speed limit below 0.01 is taken as none at all: nobody reaches a ball,
// at once, where a count toward such a limit would run for seconds or
// give counts no int holds.
struct stalled_speed_case {
  const char* name;
  double player_max_speed;
};

void PrintTo(const stalled_speed_case& c, std::ostream* os) { *os << c.name; }

class RaceWithoutSpeed : public ::testing::TestWithParam<stalled_speed_case> {
 protected:
  void SetUp() override {
    play_world({40, 0}, 0);
    server_params.player_max_speed = GetParam().player_max_speed;
  }
};

TEST_P(RaceWithoutSpeed, StillBallIsNeverReached) {
  place_ball_unknown_velocity({47.4, 0});
  player_record& mate = place_teammate({42, 5});
  EXPECT_EQ(still_ball_time(7.4), 100);
  point meet{};
  EXPECT_EQ(intercept_time(&mate, &meet, 1), 100);
  Who_control_ball();
  EXPECT_EQ(my_itime, 100);
  EXPECT_EQ(TM1, nullptr);
}

TEST_P(RaceWithoutSpeed, RollingBallIsNeverReached) {
  place_ball({45, 0}, {2.5, 0});
  player_record& mate = place_teammate({42, 5});
  point meet{};
  EXPECT_EQ(intercept_time(&mate, &meet, 1), 100);
  // The agent's own crossing: every reach time is the 105 dashes of the
  // count's end plus 1; the ball leaves the pitch after its third step.
  EXPECT_EQ(Who_control_ball(), WWB_I_MIDDLE);
  EXPECT_EQ(my_itime, 106);
  EXPECT_NEAR(my_intercept_pos.x, 52.059, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Race, RaceWithoutSpeed,
                         ::testing::Values(stalled_speed_case{"none", 0},
                                           stalled_speed_case{"negative", -0.5},
                                           stalled_speed_case{"a_millionth", 1e-6},
                                           stalled_speed_case{"just_below_a_hundredth", 0.0099}),
                         [](const auto& info) { return std::string(info.param.name); });

// The least limit still raced: a hundredth of a metre per cycle.
TEST_F(RaceTest, HundredthOfAMetrePerCycleIsStillRaced) {
  server_params.player_max_speed = 0.01;
  EXPECT_EQ(still_ball_time(0.4), 40);
  // A teammate on the opponent goal line 2 m from a lying ball: 1 + 200 + 0.
  place_ball_unknown_velocity({50.5, 0});
  player_record& mate = place_teammate({52.5, 0});
  point meet{};
  EXPECT_EQ(intercept_time(&mate, &meet, 1), 201);
}

TEST_F(RaceTest, StillBallTimeOfARemembered) {
  struct still_case {
    const char* name;
    point player;
    bool body_known;
    int expected;
  };
  // Ball lying 5 m from the player.
  const still_case cases[] = {
      {"at_own_goal_line", {-52.5, 0}, true, 8},      // 1 + 5 + 2
      {"at_opponent_goal_line", {47.5, 0}, true, 6},  // 1 + 5 + 0.1
      {"without_body_direction", {-52.5, 0}, false, 7},
  };
  for (const still_case& c : cases) {
    SCOPED_TRACE(c.name);
    play_world();
    place_ball({c.player.x + 5, 0});
    player_record& p = place_teammate(c.player);
    if (!c.body_known) agent_record.body_dir = DIR_ERR;
    point meet{};
    EXPECT_EQ(intercept_time(&p, &meet, 1), c.expected);
    EXPECT_DOUBLE_EQ(meet.x, c.player.x + 5);
  }
}

// A teammate who does not face the ball (it lies more than 45 degrees off
// his body direction, the angle taken in the agent's frame as the race
// has it) and is more than 3 m from it may not have seen it: three cycles
// more. The ball lies still, his time is 1 + d + 2 x (1 - ramp(10)).
struct unseen_ball_case {
  const char* name;
  double my_body_dir;
  double his_body_dir;
  point ball;
  int expected;
};

void PrintTo(const unseen_ball_case& c, std::ostream* os) { *os << c.name; }

class RaceTeammateFacing : public ::testing::TestWithParam<unseen_ball_case> {};

TEST_P(RaceTeammateFacing, ThreeCyclesMoreWhenHeMayNotSeeIt) {
  const unseen_ball_case& c = GetParam();
  play_world({0, 0}, c.my_body_dir);
  place_ball(c.ball);
  player_record& mate = place_teammate({10, 0}, 8);
  mate.body_dir = c.his_body_dir;
  log_capture log;
  Who_control_ball();
  ASSERT_EQ(TM1, &mate);
  EXPECT_EQ(tm1_itime, c.expected);
  if (tracing) {
    const bool traced = log.text().find("HACK: Our[0] have time ") != std::string::npos;
    EXPECT_EQ(traced, c.expected == 9) << log.text();
  }
}

constexpr double quarter_turn = std::numbers::pi / 2;

INSTANTIATE_TEST_SUITE_P(
    Race, RaceTeammateFacing,
    ::testing::Values(unseen_ball_case{"facing_it", 0, quarter_turn, {10, 5}, 6},
                      unseen_ball_case{"ball_at_his_left", 0, 0, {10, 5}, 9},
                      unseen_ball_case{"ball_at_his_right", 0, 0, {10, -5}, 9},
                      unseen_ball_case{"within_three_metres", 0, 0, {10, 2.9}, 4},
                      unseen_ball_case{"his_body_direction_unknown", 0, DIR_ERR, {10, 5}, 6},
                      unseen_ball_case{"straight_ahead_in_the_agents_frame", quarter_turn, 0,
                                       {10, 5}, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// Where stepping the ball stops: at its first place off the pitch (only
// while the agent knows his own direction), or after 100 steps of a ball
// that never slows (no decay) for a player too slow to ever catch it up.
struct intercept_stop_case {
  const char* name;
  bool own_direction_known;
  double ball_decay;
  double player_max_speed;
  point player;
  point ball;
  point vel;
  int expected;
  point meet;
};

void PrintTo(const intercept_stop_case& c, std::ostream* os) { *os << c.name; }

class RaceInterceptStops : public ::testing::TestWithParam<intercept_stop_case> {};

TEST_P(RaceInterceptStops, WhereTheBallIsSteppedTo) {
  const intercept_stop_case& c = GetParam();
  play_world();
  server_params.ball_decay = c.ball_decay;
  server_params.player_max_speed = c.player_max_speed;
  place_ball(c.ball, c.vel);
  player_record& mate = place_teammate(c.player);
  mate.vel_polar = {0, DIR_ERR};
  if (!c.own_direction_known) agent_record.body_dir = DIR_ERR;
  point meet{};
  EXPECT_EQ(intercept_time(&mate, &meet, 1), c.expected);
  EXPECT_NEAR(meet.x, c.meet.x, 0.001);
  EXPECT_NEAR(meet.y, c.meet.y, 0.001);
}

// A ball at 2 m per cycle from (0, 30) crosses y 34 at its third step,
// 35.647: a teammate at (0, 20) with unknown velocity needs 0.5 + 2 +
// (15.647 - 1 - 1.1) cycles there, plus his 1. Without the own direction
// the ball rolls on until he is first there, 40 cycles on. At 0.2 per
// cycle without decay the ball has run 20.2 m after 101 steps.
INSTANTIATE_TEST_SUITE_P(
    Race, RaceInterceptStops,
    ::testing::Values(
        intercept_stop_case{"first_place_over_the_touchline", true, 0.94, 1, {0, 20}, {0, 30},
                            {0, 2}, 16, {0, 35.647}},
        intercept_stop_case{"no_touchline_without_own_direction", false, 0.94, 1, {0, 20}, {0, 30},
                            {0, 2}, 40, {0, 60.528}},
        intercept_stop_case{"after_a_hundred_steps", true, 1.0, 0.05, {-10, -30}, {-10, 0},
                            {0.2, 0}, 100, {10.2, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaceTest, PlayerInReachMeetsTheBallWhereHeStands) {
  place_ball({10, 0}, {1, 0});
  player_record& keeper = place_opponent({11.9, 0});
  keeper.goalie = 1;
  point meet{};
  EXPECT_EQ(intercept_time(&keeper, &meet, 0), 0);
  EXPECT_NEAR(meet.x, 11.9, 1e-9);
  EXPECT_NEAR(meet.y, 0, 1e-9);

  EXPECT_EQ(intercept_time(nullptr, &meet, 0), 100);
  EXPECT_EQ(intercept_time(&keeper, nullptr, 0), 100);
}

TEST_F(RaceTest, RollingBallTimesCarryTheirBiases) {
  // A slow ball (0.2 m/cycle) rolls sideways 20 m in front of a player on
  // his goal line whose own velocity is unknown: his reach time to a point
  // is its distance + 0.4. The ball drops below player_rand after 12
  // cycles, 1.747 m on; he needs 20.476 cycles to that point. At x -52.5
  // a teammate is 1.5 cycles slower, an opponent not; a defending agent
  // counts one more cycle for the teammate.
  play_world({0, 20}, 0);
  place_ball({-32.5, 0}, {0, 0.2});
  player_record& p = place_teammate({-52.5, 0});
  p.vel_polar = {0, DIR_ERR};
  point meet{};
  EXPECT_EQ(intercept_time(&p, &meet, 0), 19);
  EXPECT_NEAR(meet.x, -32.5, 1e-9);
  EXPECT_NEAR(meet.y, 1.747, 0.001);
  EXPECT_EQ(intercept_time(&p, &meet, 1), 20);
  test_formation.role = ROLE_D;
  EXPECT_EQ(intercept_time(&p, &meet, 1), 21);
  // Without the own body direction everyone is one cycle slower.
  agent_record.body_dir = DIR_ERR;
  test_formation.role = ROLE_M;
  EXPECT_EQ(intercept_time(&p, &meet, 0), 20);
}

TEST_F(RaceTest, CacheAnswersUntilTheWorldChanges) {
  place_ball({0.5, 0});
  EXPECT_EQ(Who_control_ball(), WWB_I_CONTROL);
  // The same cycle, see and revision: the kept answer, nothing recomputed.
  place_ball_unknown_velocity({30, 0});
  field.ball.conf = 2;
  log_capture log;
  EXPECT_EQ(Who_control_ball(), WWB_I_CONTROL);
  EXPECT_EQ(my_itime, 0);
  EXPECT_EQ(field.ball.conf, 2);
  EXPECT_EQ(log.text(), tracing ? "Who_control_ball: return cached value 1\n"
                                  "My intercept ball time = 0\n"
                                : "");
  // A body report of a new cycle asks again.
  agent_record.current_time = TEST_TIME + 1;
  EXPECT_EQ(Who_control_ball(), WWB_I_FAR);
  EXPECT_EQ(my_itime, 30);
}

TEST_F(RaceTest, SeeWithTheClockStoppedComputesTheRaceAgain) {
  std::memset(&message_ring, 0, sizeof message_ring);
  clock_stopped = 1;
  auto see_ball = [](double dist) {
    server_message& m = current_message();
    m.message_type = MSG_SEE;
    visual_info& v = m.payload.visual;
    v = visual_info{};
    v.time = TEST_TIME;
    v.objects[v.count++] = make_seen_object(OBJ_BALL, 0, dist, 0);
    process_see();
  };
  see_ball(30);
  EXPECT_EQ(Who_control_ball(), WWB_I_FAR);
  see_ball(0.5);
  EXPECT_EQ(field.ball.polar.dist, 0.5);
  EXPECT_EQ(Who_control_ball(), WWB_I_CONTROL);
}

TEST_F(RaceTest, EveryWorldUpdateAdvancesTheRevision) {
  std::memset(&message_ring, 0, sizeof message_ring);
  struct update_case {
    const char* name;
    void (*apply)();
  };
  const update_case cases[] = {
      {"see", [] {
         current_message().message_type = MSG_SEE;
         process_see();
       }},
      {"body_report", [] {
         current_message().message_type = MSG_SENSE_BODY;
         current_message().payload.sense_body = sense_body_info{};
         current_message().payload.sense_body.time = TEST_TIME;
         process_sense_body();
       }},
      {"heard_message", [] {
         current_message().message_type = MSG_HEAR;
         current_message().payload.hear = hear_info{};
         current_message().payload.hear.hear_sender = HEAR_SELF;
         Hear();
       }},
      {"init_field", [] { init_field(); }},
  };
  for (const update_case& c : cases) {
    const unsigned before = world_revision;
    c.apply();
    EXPECT_NE(world_revision, before) << c.name;
  }
}

TEST_F(RaceTest, RaceAndNeckOfAFullFieldAllocateNothing) {
  place_ball({5, 3}, {1.2, -0.4});
  for (int i = 0; i < 11; ++i) {
    place_teammate({-40.0 + 7 * i, -20.0 + 4 * i}, i + 1, {0.2, 0.1});
    place_opponent({-35.0 + 7 * i, 18.0 - 3.5 * i}, i + 1, {-0.3, 0.2});
  }
  const std::size_t before = heap_allocations();
  const int code = Who_control_ball();
  change_sensor_state();
  tracked_with_ball();
  change_neck_state();
  EXPECT_EQ(heap_allocations(), before);
  EXPECT_NE(code, WWB_UNKNOWN);
  EXPECT_NE(TM1, nullptr);
  EXPECT_NE(OPP, nullptr);
}

TEST_F(RaceTest, RaceTraceNamesEachRacer) {
  place_ball_unknown_velocity({10, 0});
  place_opponent({10.5, 0}, 3);
  log_capture log;
  Who_control_ball();
  if (!tracing) {
    EXPECT_EQ(log.text(), "");
    return;
  }
  const std::string text = log.text();
  EXPECT_NE(text.find("Who_control_ball: ball on relative pos=( 10.00,  0.00 )\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("My intercept ball time = 10 at dist =10.00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("OPP[3] have intercept time 0, intercept pos [ 10.00,  0.00 ] and pos at "
                      "( 10.00,  0.00 )\n"),
            std::string::npos)
      << text;
}

}  // namespace
