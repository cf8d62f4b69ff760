// "attack player": finding the opponent with the ball again, the approach
// by zone, the kick-out run into the ball, the chase of a ball he lost,
// the looks at him and the print of what it did.
#include "play/attack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>

#include "alloc_counter.h"
#include "play/cover.h"
#include "play/intercept.h"
#include "play/play_world.h"
#include "play/race.h"
#include "runtime/log_capture.h"
#include "world/tracked.h"

namespace {

constexpr double pi = std::numbers::pi;

const command_slot& motor() { return agent_record.motor_command; }

// The agent at me facing +x, the goals seen now; number 9 of the opponents
// at (-30, 0) with the ball 0.5 m from him toward the own goal, at it now.
void attack_scene(point me, double body_dir = 0) {
  play_world(me, body_dir);
  test_formation.active_radius = 15;
  see_goalposts();
  place_ball({-30.5, 0});
  OPP = &place_opponent({-30, 0}, 9);
  agent_record.opp_index = 0;
  agent_record.opp_unum = 9;
  opp_itime = 0;
  opp_intercept_pos = {-30.5, 0};
  my_itime = 12;
  agent_record.now_decide = 1;
}

// ---- zones ----

struct ZoneCase {
  const char* name;
  point me;
  int zone;
  bool goal_by_direction = false;  // the own goal seen without its distance
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

class AttackZone : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(AttackZone, ByWhereTheAgentStands) {
  const ZoneCase& c = GetParam();
  attack_scene(c.me);
  if (c.goal_by_direction) field.our_goal.polar.dist = -1;
  EXPECT_EQ(Attack_player(), 0);
  EXPECT_EQ(cover_print.zone, c.zone);
  EXPECT_EQ(agent_record.now_decide, 0);
  EXPECT_EQ(cover_print.valid, 1);
  EXPECT_EQ(std::string(cover_print.text).rfind("x_point (", 0), 0u) << cover_print.text;
  EXPECT_NE(motor().Command_ID, CMD_NONE);
}

INSTANTIATE_TEST_SUITE_P(
    OwnGoalAtMinus52, AttackZone,
    ::testing::Values(ZoneCase{"between_him_and_the_goal", {-40, 0}, 1},
                      ZoneCase{"beside_him", {-32, 10}, 2},
                      ZoneCase{"beside_him_a_little_behind", {-29, 10}, 3},
                      ZoneCase{"behind_him", {-20, 0}, 3},
                      ZoneCase{"between_him_and_the_goal_seen_by_direction_only", {-40, 0}, 1,
                               true},
                      ZoneCase{"beside_him_goal_seen_by_direction_only", {-32, 10}, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttackPlayer, BetweenHimAndGoalMeetsHimOnHisWayToIt) {
  attack_scene({-40, 0});
  Attack_player();
  const point X = attack_state.attack_point;
  EXPECT_GT(X.x, -40);
  EXPECT_LT(X.x, -30);
  EXPECT_NEAR(X.y, 0, 1e-9);
}

TEST(AttackPlayer, BesideHimCutsInOnTheBallSide) {
  // His distance, the ball's direction turned 36 degrees toward the goal.
  attack_scene({-32, 10});
  Attack_player();
  EXPECT_NEAR(attack_state.attack_point.x, -36.7041, 1e-4);
  EXPECT_NEAR(attack_state.attack_point.y, 0.9517, 1e-4);
}

TEST(AttackPlayer, StraightBehindHimRunsBackToTheGoal) {
  attack_scene({-20, 0});
  Attack_player();
  EXPECT_NEAR(attack_state.attack_point.x, -52.5, 1e-9);
  EXPECT_NEAR(attack_state.attack_point.y, 0, 1e-9);
}

TEST(AttackPlayer, BehindHimWithTheBallBetweenTakesTheBall) {
  attack_scene({-30, 0});
  field.view_opps = 0;
  OPP = &place_opponent({-33, 0}, 9);
  place_ball({-31.5, 0});
  Attack_player();
  EXPECT_EQ(cover_print.zone, 3);
  EXPECT_NEAR(attack_state.attack_point.x, -31.5, 1e-9);
  EXPECT_NEAR(attack_state.attack_point.y, 0, 1e-9);
}

TEST(AttackPlayer, BehindHimWithTheBallNearChasesIt) {
  attack_scene({-30, 0});
  field.view_opps = 0;
  // The ball is within 2 x kickable but not clearly before him.
  OPP = &place_opponent({-32.2, 0}, 9);
  place_ball({-32, 0.2});
  Attack_player();
  EXPECT_EQ(cover_print.zone, 3);
  EXPECT_STREQ(cover_print.text, "go to opp intercept point or to ball intercept point");
  EXPECT_EQ(agent_record.now_decide, 1);
}

TEST(AttackPlayer, BesideHimInThePenaltyAreaMeetsHimByHisSpeed) {
  // He looks along -y; without a known speed (a velocity of unknown
  // direction counts as none) the run is not predicted.
  for (double speed : {-1.0, 0.0, 0.4}) {
    play_world({-46, 2});
    see_goalposts();
    place_ball({-45.5, 0});
    player_record& him = place_opponent({-45, 0}, 9);
    him.head_dir = -pi / 2 - him.polar.dir;
    him.vel_polar = speed < 0 ? polar{0.4, DIR_ERR} : polar{speed, 0};
    agent_record.opp_unum = 9;
    opp_itime = 0;
    Attack_player();
    EXPECT_EQ(cover_print.zone, 2) << speed;
    EXPECT_NEAR(attack_state.attack_point.x, -45, 1e-9) << speed;
    if (speed > 0) {
      EXPECT_LT(attack_state.attack_point.y, -1) << speed;
    } else {
      EXPECT_NEAR(attack_state.attack_point.y, 0, 1e-9) << speed;
    }
  }
}

TEST(AttackPlayer, BehindHimAtTheGoalMouthGoesToHim) {
  // He stands 0.22 m before the goal centre, the agent beside and behind
  // him: the way left to the goal is shorter than the distance to keep.
  play_world({-52, 6});
  see_goalposts();
  place_ball({-52.3, 0.6});
  place_opponent({-52.3, 0.1}, 9);
  agent_record.opp_unum = 9;
  opp_itime = 0;
  Attack_player();
  EXPECT_EQ(cover_print.zone, 3);
  EXPECT_NEAR(attack_state.attack_point.x, -52.3, 1e-9);
  EXPECT_NEAR(attack_state.attack_point.y, 0.1, 1e-9);
}

TEST(AttackPlayer, TargetWithinReachIsReplacedByTheBall) {
  // Beside him, 1 m away: the attack point would be within the kick reach.
  play_world({-30.2, 1});
  see_goalposts();
  place_ball({-29.5, 0});
  place_opponent({-30, 0}, 9);
  agent_record.opp_unum = 9;
  opp_itime = 0;
  Attack_player();
  EXPECT_EQ(cover_print.zone, 2);
  EXPECT_NEAR(attack_state.attack_point.x, -29.5, 1e-9);
  EXPECT_NEAR(attack_state.attack_point.y, 0, 1e-9);
}

// ---- zone 1, close: the kick-out ----

TEST(AttackPlayer, KickOutRunsIntoTheBallAndBackOut) {
  // He stands 1.2 m straight ahead, the ball beyond him.
  attack_scene({-31.2, 0});
  place_ball({-29.5, 0});
  const double expected[] = {100, -100, 100};
  for (int run = 0; run < 3; ++run) {
    agent_record.motor_command = {};
    EXPECT_EQ(Attack_player(), 0);
    EXPECT_EQ(cover_print.zone, 1);
    ASSERT_EQ(motor().Command_ID, CMD_DASH) << run;
    EXPECT_EQ(motor().dash_power, expected[run]) << run;
    EXPECT_EQ(agent_record.now_decide, 0) << run;
  }
}

TEST(AttackPlayer, KickOutTurnsToABallAside) {
  attack_scene({-31.2, 0});
  field.opponents[0].polar = {1.2, 0};
  field.ball.polar = {1.5, pi / 6};
  field.ball.pos = polar2glob(field.ball.polar);
  Attack_player();
  ASSERT_EQ(motor().Command_ID, CMD_TURN);
  EXPECT_NEAR(motor().turn_moment, pi / 6, 1e-9);
  EXPECT_EQ(attack_state.kickout, 0);
}

TEST(AttackPlayer, BallAsNearAsHimIsInterceptedNotKickedOut) {
  attack_scene({-31.2, 0});
  field.opponents[0].polar = {1.2, 0};
  field.ball.polar = {1.2, pi / 6};
  field.ball.pos = polar2glob(field.ball.polar);
  EXPECT_EQ(Attack_player(), 0);
  EXPECT_EQ(attack_state.kickout, 0);
  EXPECT_EQ(agent_record.now_decide, 0);
  EXPECT_EQ(cover_print.valid, 0);
}

// ---- he lost the ball ----

struct LostCase {
  const char* name;
  int role;
  int opp_time;
  point oi;
  bool to_ball;  // the agent goes to the ball (X), else to his meeting point
};

void PrintTo(const LostCase& c, std::ostream* os) { *os << c.name; }

class LostControl : public ::testing::TestWithParam<LostCase> {};

// The agent at (-40, -3) facing +x, the ball lying 1.5 m straight ahead
// (one cycle away), him at (-30, 0): going to the ball is a dash, going
// to his meeting point a turn.
TEST_P(LostControl, BallOrHisMeetingPoint) {
  const LostCase& c = GetParam();
  attack_scene({-40, -3});
  test_formation.role = c.role;
  place_ball({-38.5, -3});
  opp_itime = c.opp_time;
  opp_intercept_pos = c.oi;
  EXPECT_EQ(Attack_player(), 0);
  EXPECT_EQ(agent_record.now_decide, 1);
  EXPECT_STREQ(cover_print.text, "go to opp intercept point or to ball intercept point");
  EXPECT_EQ(attack_state.attack_point.x, -38.5);
  EXPECT_EQ(attack_state.attack_point.y, -3);
  EXPECT_EQ(motor().Command_ID, c.to_ball ? CMD_DASH : CMD_TURN);
}

INSTANTIATE_TEST_SUITE_P(
    ThreeRules, LostControl,
    ::testing::Values(
        LostCase{"ball_nearer_the_goal_and_the_middle_and_2_cycles_sooner", ROLE_M, 4, {-30, 4}, true},
        LostCase{"his_point_nearer_the_middle", ROLE_M, 4, {-30, 2}, false},
        LostCase{"his_point_nearer_the_goal", ROLE_M, 4, {-41, 5}, false},
        LostCase{"more_than_4_cycles_sooner", ROLE_M, 6, {-41, 5}, true},
        LostCase{"more_than_3_cycles_sooner", ROLE_M, 5, {-41, 5}, true},
        LostCase{"defender_deep_in_own_half_keeps_to_his_point", ROLE_D, 5, {-41, 5}, false},
        LostCase{"defender_more_than_4_cycles_sooner", ROLE_D, 6, {-41, 5}, true},
        LostCase{"ball_far_from_him_and_nearer_to_the_agent", ROLE_M, 3, {-41, 5}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttackPlayer, FourCyclesToTheBallIsLostControlWhereverTheBall) {
  attack_scene({-40, 0});
  opp_itime = 4;
  Attack_player();
  EXPECT_STREQ(cover_print.text, "go to opp intercept point or to ball intercept point");
  EXPECT_EQ(cover_print.zone, 0);
}

TEST(AttackPlayer, BallOfUnknownVelocityIsTakenWhereItLies) {
  attack_scene({-40, -3});
  place_ball_unknown_velocity({-36, -3});
  opp_itime = 9;
  Attack_player();
  EXPECT_EQ(attack_state.attack_point.x, -36);
  EXPECT_EQ(attack_state.attack_point.y, -3);
  EXPECT_EQ(motor().Command_ID, CMD_DASH);
}

// A ball of unknown motion is as far off in cycles as the race counts it;
// with a speed limit that lets nobody move the agent never gets there, so
// he keeps to the opponent's meeting point (a turn to it, where the ball
// lies straight ahead).
struct StillBallSpeedCase {
  const char* name;
  double player_max_speed;
};

void PrintTo(const StillBallSpeedCase& c, std::ostream* os) { *os << c.name; }

class LostControlWithoutSpeed : public ::testing::TestWithParam<StillBallSpeedCase> {};

TEST_P(LostControlWithoutSpeed, KeepsToHisMeetingPoint) {
  attack_scene({-40, -3});
  server_params.player_max_speed = GetParam().player_max_speed;
  place_ball_unknown_velocity({-36, -3});
  opp_itime = 9;
  opp_intercept_pos = {-41, 5};
  Attack_player();
  EXPECT_EQ(attack_state.attack_point.x, -36);
  EXPECT_EQ(motor().Command_ID, CMD_TURN);
}

INSTANTIATE_TEST_SUITE_P(
    AttackPlayer, LostControlWithoutSpeed,
    ::testing::Values(StillBallSpeedCase{"no_speed_limit", 0}, StillBallSpeedCase{"negative", -1},
                      StillBallSpeedCase{"a_billionth", 1e-9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttackPlayer, RollingBallIsMetOnItsWay) {
  attack_scene({-40, -3});
  place_ball({-36, -3}, {0, 1});
  opp_itime = 9;
  Attack_player();
  EXPECT_EQ(attack_state.attack_point.x, -36);
  EXPECT_GT(attack_state.attack_point.y, -2);
}

// ---- finding him again ----

struct FindCase {
  const char* name;
  std::function<void()> setup;  // the records, opp_index and opp_unum
  int found;                     // index, -1 not found
};

TEST(AttackPlayer, FindsHimAgain) {
  const FindCase cases[] = {
      {"at opp_index with his number",
       [] { place_opponent({-30, 0}, 9); }, 0},
      {"his number at another index",
       [] {
         place_opponent({-30, 0}, 5);
         place_opponent({-32, 4}, 9);
       },
       1},
      {"at opp_index but emptied",
       [] { place_opponent({-30, 0}, 9).time = UNKNOWN_TIME; }, -1},
      {"at opp_index but seen only by direction",
       [] { place_opponent({-30, 0}, 9).polar.dist = UNKNOWN_DIST; }, -1},
      {"unknown number: the record there is unnumbered too",
       [] {
         agent_record.opp_unum = -1;
         place_opponent({-30, 0}, -1);
       },
       0},
      {"unknown number: not the first unnumbered record, the one as far as he was",
       [] {
         agent_record.opp_unum = -1;
         place_opponent({-30, 0}, 5);
         place_opponent({-35, 5}, -1);  // in view
         place_opponent({-29.5, 3}, -1, {0, 0}, TEST_TIME - 1);
       },
       2},
      {"as far as he was but in view",
       [] {
         agent_record.opp_unum = -1;
         place_opponent({-30, 0}, 5);
         place_opponent({-29.5, 3}, -1);
       },
       -1},
      {"more than a cycle's run from where he was",
       [] {
         place_opponent({-30, 0}, 5);
         place_opponent({-28, 3}, -1, {0, 0}, TEST_TIME - 1);
       },
       -1},
  };
  for (const auto& c : cases) {
    play_world({-40, 0});
    see_goalposts();
    place_ball({-30.5, 0});
    agent_record.opp_index = 0;
    agent_record.opp_unum = 9;
    attack_state.last_dist = 10.2;
    c.setup();
    agent_record.now_decide = 1;
    EXPECT_EQ(Attack_player(), 0) << c.name;
    if (c.found < 0) {
      EXPECT_EQ(attack_state.last_dist, 200) << c.name;
      EXPECT_EQ(agent_record.now_decide, 1) << c.name;
      EXPECT_EQ(motor().Command_ID, CMD_NONE) << c.name;
    } else {
      EXPECT_EQ(agent_record.opp_index, c.found) << c.name;
      EXPECT_EQ(attack_state.last_dist, field.opponents[c.found].polar.dist) << c.name;
    }
  }
}

// ---- other outcomes ----

TEST(AttackPlayer, FarFromHimAsksForANewChoiceNextCycle) {
  attack_scene({-40, 0});
  test_formation.active_radius = 9;
  Attack_player();
  EXPECT_EQ(agent_record.now_decide, 1);
  EXPECT_NE(motor().Command_ID, CMD_NONE);
}

TEST(AttackPlayer, OwnGoalUnknownIntercepts) {
  attack_scene({-40, 0});
  field.our_goal.time = UNKNOWN_TIME;
  agent_record.body_dir = DIR_ERR;
  Attack_player();
  EXPECT_STREQ(cover_print.text, "intercept, our goal unknown");
  EXPECT_EQ(agent_record.now_decide, 1);
}

// Seen by its direction only, without the own direction there is no place
// to measure the goal from either.
TEST(AttackPlayer, OwnGoalSeenByDirectionOnlyWithoutOwnDirectionIntercepts) {
  attack_scene({-40, 0});
  field.our_goal.polar.dist = -1;
  agent_record.body_dir = DIR_ERR;
  Attack_player();
  EXPECT_STREQ(cover_print.text, "intercept, our goal unknown");
  EXPECT_EQ(agent_record.now_decide, 1);
}

TEST(AttackPlayer, OwnDirectionUnknownFailsTheMove) {
  attack_scene({-40, 0});
  agent_record.body_dir = DIR_ERR;
  Attack_player();
  EXPECT_STREQ(cover_print.text, "error");
  EXPECT_EQ(agent_record.now_decide, 1);
}

TEST(AttackPlayer, FarUpTheFieldGoesToHim) {
  attack_scene({-5, 5});
  field.view_opps = 0;
  OPP = &place_opponent({-10, 0}, 9);
  place_ball({-10.5, 0});
  opp_itime = 0;
  my_itime = 6;
  Attack_player();
  EXPECT_EQ(cover_print.zone, 0);
  EXPECT_NEAR(attack_state.attack_point.x, -10, 1e-9);
  EXPECT_NEAR(attack_state.attack_point.y, 0, 1e-9);
}

TEST(AttackPlayer, FarUpTheFieldTheAgentFirstAtTheBallIntercepts) {
  attack_scene({-5, 5});
  field.view_opps = 0;
  OPP = &place_opponent({-10, 0}, 9);
  place_ball({-10.5, 0});
  opp_itime = 2;
  my_itime = 2;
  Attack_player();
  EXPECT_STREQ(cover_print.text, "intercept ball, opponent lose ball");
  EXPECT_EQ(agent_record.now_decide, 1);
}

TEST(AttackPlayer, FarUpTheFieldADefenderStillApproachesByZone) {
  attack_scene({-5, 5});
  test_formation.role = ROLE_D;
  field.view_opps = 0;
  OPP = &place_opponent({-10, 0}, 9);
  place_ball({-10.5, 0});
  Attack_player();
  EXPECT_EQ(cover_print.zone, 3);
}

// ---- arrival ----

struct ArrivalCase {
  const char* name;
  int role;
  double body_dir;
  point him;
  point ball;
  point ball_vel;
  point meeting;  // the ball after one cycle, where the agent stands
  bool creeps;    // slowly_go_to_ball, else intercept_ball
};

void PrintTo(const ArrivalCase& c, std::ostream* os) { *os << c.name; }

class AttackArrival : public ::testing::TestWithParam<ArrivalCase> {};

// He stands within kick reach of the agent with the ball rolling into the
// agent: the attack point is replaced by where the agent meets the ball,
// 0.1 m from it, so the approach has arrived. A defender still behind the
// ball in x creeps to it; anybody else intercepts it.
TEST_P(AttackArrival, HandsOverToTheBall) {
  const ArrivalCase& c = GetParam();
  play_world({0, 0}, c.body_dir);
  see_goalposts();
  test_formation.role = c.role;
  place_ball(c.ball, c.ball_vel);
  OPP = &place_opponent(c.him, 9);
  agent_record.opp_index = 0;
  agent_record.opp_unum = 9;
  opp_itime = 0;
  my_itime = 5;
  agent_record.now_decide = 0;
  EXPECT_EQ(Attack_player(), 0);
  EXPECT_STREQ(cover_print.text, "arrive in x_point");
  EXPECT_EQ(agent_record.now_decide, 1);
  EXPECT_NEAR(attack_state.attack_point.x, c.meeting.x, 1e-9);
  EXPECT_NEAR(attack_state.attack_point.y, c.meeting.y, 1e-9);
  if (c.creeps) {
    ASSERT_EQ(motor().Command_ID, CMD_DASH);
    EXPECT_NEAR(motor().dash_power, 0.85 * server_params.inc_stamina, 1e-9);
    EXPECT_EQ(intercept_plan.intercept_mode, INTERCEPT_NONE);
  } else {
    EXPECT_NE(intercept_plan.intercept_mode, INTERCEPT_NONE);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ByRole, AttackArrival,
    ::testing::Values(
        // Far in the field: the attack point is his own place.
        ArrivalCase{"midfielder_intercepts", ROLE_M, 0, {0.9, -0.5}, {1.5, 0}, {-1.4, 0},
                    {0.1, 0}, false},
        // Beside him (zone 2): the attack vector at his distance.
        ArrivalCase{"defender_behind_the_ball_creeps_to_it", ROLE_D, 0, {0.9, -0.5}, {1.5, 0},
                    {-1.4, 0}, {0.1, 0}, true},
        ArrivalCase{"defender_past_the_ball_intercepts", ROLE_D, std::numbers::pi,
                    {0.174, 0.985}, {-1.5, 0}, {1.4, 0}, {-0.1, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttackPlayer, BallInReachChoosesTheBallAction) {
  attack_scene({-31, 0});
  place_ball({-30.5, 0.3});
  agent_record.behave = Attack_player;
  Attack_player();
  EXPECT_STREQ(cover_print.text, "control ball");
  EXPECT_NE(agent_record.behave, Attack_player);
}

// ---- the looks at him ----

struct LookCase {
  int goalie;
  int since;  // cycles since the last look
  bool looks;
};

void PrintTo(const LookCase& c, std::ostream* os) {
  *os << (c.goalie ? "goalie" : "player") << " since " << c.since;
}

class AttackLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(AttackLook, EveryFewCycles) {
  const LookCase& c = GetParam();
  attack_scene({-20, 0});
  agent_record.goalie = c.goalie;
  attack_state.last_look = TEST_TIME - c.since;
  Attack_player();
  EXPECT_EQ(tracked_object.valid, c.looks ? 1 : 0);
  EXPECT_EQ(attack_state.last_look, c.looks ? TEST_TIME : TEST_TIME - c.since);
  if (c.looks) {
    EXPECT_EQ(tracked_object.is_ball, 0);
    EXPECT_NEAR(tracked_object.pos.dist, 10, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Schedule, AttackLook,
    ::testing::Values(LookCase{0, 13, false}, LookCase{0, 14, true}, LookCase{1, 9, false},
                      LookCase{1, 10, true}, LookCase{0, TEST_TIME + 1, true}),
    [](const auto& info) {
      return std::string(info.param.goalie ? "goalie_" : "player_") +
             std::to_string(info.param.since);
    });

TEST(AttackPlayer, AllocatesNothing) {
  attack_scene({-40, 0});
  Attack_player();
  attack_scene({-40, 0});
  const std::size_t before = heap_allocations();
  Attack_player();
  EXPECT_EQ(heap_allocations(), before);
}

// ---- print ----

TEST(AttackPrint, NothingPendingPrintsNothing) {
  attack_scene({-40, 0});
  log_capture log;
  attack_print_params();
  EXPECT_EQ(log.text(), "");
}

TEST(AttackPrint, WritesHimZoneAndText) {
  attack_scene({-40, 0});
  field.opponents[0].vel_polar = {0.5, pi};
  cover_print_label("arrive in x_point");
  cover_print.zone = 1;
  log_capture log;
  attack_print_params();
  EXPECT_EQ(cover_print.valid, 0);
  EXPECT_EQ(cover_print.zone, 0);
  EXPECT_STREQ(cover_print.text, "");
  if (tracing) {
    EXPECT_EQ(log.text(),
              "unum(9) in ( 10.00,  0.00 )  vel (  0.50, 180.00 ) zone(1) arrive in x_point");
  }
}

TEST(AttackPrint, UnnumberedWithoutVelocity) {
  if (!tracing) GTEST_SKIP() << "the quiet build writes no trace";
  attack_scene({-40, 0});
  field.opponents[0].unum = -1;
  field.opponents[0].vel_polar = {0, DIR_ERR};
  cover_print_label("error");
  log_capture log;
  attack_print_params();
  EXPECT_EQ(log.text(), " in ( 10.00,  0.00 ) error");
}

}  // namespace
