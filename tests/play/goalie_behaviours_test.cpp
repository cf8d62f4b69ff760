// The goalie's behaviours: the base point on the goal line and the walk
// to it, the sequence after a catch run by run, coming out one by one
// along the attacker's bisector, and catching or clearing a ball in reach.
#include "play/goalie_behaviours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "play/intercept.h"
#include "play/motor_expect.h"
#include "play/movement.h"
#include "play/play_world.h"
#include "play/race.h"
#include "play/shooting.h"
#include "world/body_model.h"

namespace {

constexpr double pi = std::numbers::pi;

double rad(double degrees) { return degrees * pi / 180; }

const command_slot& motor() { return agent_record.motor_command; }
const command_slot& sensor() { return agent_record.sensor_command; }

// The goalie of the tests: at me, its task a keeper's.
void goalie_world(point me, double body_dir) {
  play_world(me, body_dir);
  agent_record.goalie = 1;
  test_formation.role = ROLE_G;
  test_formation.Shootable = 6;
  test_formation.active_radius = 10;
  test_formation.passive_radius = 15;
  see_goalposts();
}

// The ball at a place relative to the goalie, at rest.
void ball_at(polar p) { place_ball(polar2glob(p)); }

// An attacker meeting the ball at meet in cycles, nobody at the ball yet.
void attacker(point meet, int cycles) {
  OPP = &place_opponent(meet, 9);
  opp_itime = cycles;
  opp_intercept_pos = meet;
  field.someone_at_ball = 0;
}

// The next decision cycle: the slots empty, the clock one further, no new
// see.
void next_cycle() {
  agent_record.motor_command.Command_ID = CMD_NONE;
  agent_record.neck_command.Command_ID = CMD_NONE;
  agent_record.sensor_command.Command_ID = CMD_NONE;
  agent_record.say_command.Command_ID = CMD_NONE;
  ++agent_record.current_time;
}

// ---- the base point ----

struct BaseTargetCase {
  const char* name;
  point interest;
  double shootable;
  point expected;
};

void PrintTo(const BaseTargetCase& c, std::ostream* os) { *os << c.name; }

class BaseTarget : public ::testing::TestWithParam<BaseTargetCase> {};

// The goalie at (-50, 0) facing +x; the default goal of 14.02 m, a catch
// area of 2 m and a kick reach of 1.1 m.
TEST_P(BaseTarget, OnTheLineFromThePointToTheGoal) {
  const BaseTargetCase& c = GetParam();
  goalie_world({-50, 0}, 0);
  test_formation.Shootable = c.shootable;
  place_ball(c.interest);
  const point X = goalie_base_target(c.interest);
  EXPECT_NEAR(X.x, c.expected.x, 1e-3);
  EXPECT_NEAR(X.y, c.expected.y, 1e-3);
}

const BaseTargetCase base_target_cases[] = {
    {"ball_up_the_field", {-30, 10}, 6, {-49.247, 3.209}},
    {"mirror_below", {-30, -10}, 6, {-49.247, -3.209}},
    // Straight in front: the deep point itself, moved out by the part of
    // the kick reach a shallow deep point leaves.
    {"straight_in_front_deep_point", {-30, 0}, 6, {-46.5, 0}},
    {"straight_in_front_shallow_deep_point", {-30, 0}, 3, {-48.95, 0}},
    // Kept 0.9 catch areas inside the post: 7.01 - 1.8.
    {"wide_point_clamped", {-45, 30}, 6, {-52.310, 5.21}},
    {"wide_point_clamped_below", {-45, -30}, 6, {-52.310, -5.21}},
    // The line from the point is parallel to the post's line: just off the
    // goal line, by the ball's y.
    {"parallel_lines", {-59.2945, 10}, 6, {-51.5, 1.8556}},
};

INSTANTIATE_TEST_SUITE_P(Points, BaseTarget, ::testing::ValuesIn(base_target_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- goalie_base_pos ----

struct InterestCase {
  const char* name;
  bool teammate;  // TM1 known
  int tm1_time;
  bool opponent;  // OPP known
  int opp_time;
  point expected;  // the point of interest taken
};

void PrintTo(const InterestCase& c, std::ostream* os) { *os << c.name; }

class BaseInterest : public ::testing::TestWithParam<InterestCase> {};

// The goalie turns toward the base point of the point of interest: the
// meeting point of the faster of TM1 and OPP, else the ball.
TEST_P(BaseInterest, TurnsTowardItsBasePoint) {
  const InterestCase& c = GetParam();
  goalie_world({-50, 0}, 0);
  place_ball({-30, 10});
  if (c.teammate) TM1 = &place_teammate({-30, -10}, 4);
  tm1_itime = c.tm1_time;
  tm1_intercept_pos = {-30, -10};
  if (c.opponent) OPP = &place_opponent({-40, 15}, 9);
  opp_itime = c.opp_time;
  opp_intercept_pos = {-40, 15};
  agent_record.now_decide = 0;

  EXPECT_EQ(goalie_base_pos(), 0);
  const polar to_base = glob2polar(goalie_base_target(c.expected));
  ASSERT_EQ(motor().Command_ID, CMD_TURN);
  EXPECT_NEAR(motor().turn_moment, turn_moment_for_angle(to_base.dir), 1e-9);
  // Still on the way: the behaviour leaves the choice alone.
  EXPECT_EQ(agent_record.now_decide, 0);
}

const InterestCase interest_cases[] = {
    {"nobody_ball", false, 100, false, 100, {-30, 10}},
    {"teammate_first", true, 3, true, 5, {-30, -10}},
    {"opponent_on_equal_times", true, 4, true, 4, {-40, 15}},
    {"opponent_alone", false, 100, true, 6, {-40, 15}},
    {"slow_teammate_alone_ball", true, 100, false, 100, {-30, 10}},
};

INSTANTIATE_TEST_SUITE_P(Interest, BaseInterest, ::testing::ValuesIn(interest_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PaceCase {
  const char* name;
  double ball_x;  // the ball on the axis, the point of interest
  double dash;    // 100 x the pace, the dash being cut to full power first
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class BasePace : public ::testing::TestWithParam<PaceCase> {};

// The goalie at (-50, 0) facing his base point (-46.5, 0) straight ahead
// (the deep point 6 m out, moved by nothing: a Shootable of 3 catch areas).
// He walks there at full pace while the point of interest is within his
// active radius (10 m), at 70 % beyond his passive one (15 m), and in
// between by the ramp of the distance.
TEST_P(BasePace, SlowsWithTheDistanceOfThePointOfInterest) {
  const PaceCase& c = GetParam();
  goalie_world({-50, 0}, 0);
  place_ball({c.ball_x, 0});
  ASSERT_NEAR(goalie_base_target(field.ball.pos).x, -46.5, 1e-9);
  EXPECT_EQ(goalie_base_pos(), 0);
  expect_motor(dash(c.dash));
}

const PaceCase pace_cases[] = {
    {"within_the_active_radius_full_pace", -42, 100},
    {"at_the_active_radius_full_pace", -40, 100},
    {"half_way_between_the_radii", -37.5, 85},
    {"at_the_passive_radius", -35, 70},
    {"beyond_the_passive_radius", -30, 70},
};

INSTANTIATE_TEST_SUITE_P(Distances, BasePace, ::testing::ValuesIn(pace_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GoalieBasePos, AtTheBasePointLooksAtTheBallAndAsksAgain) {
  goalie_world({-50, 0}, 0);
  place_ball({-30, 10});
  agent_record.pos = goalie_base_target({-30, 10});
  see_goalposts();
  place_ball({-30, 10});
  agent_record.now_decide = 0;
  EXPECT_EQ(goalie_base_pos(), 0);
  EXPECT_EQ(agent_record.now_decide, 1);
}

struct BlindCase {
  const char* name;
  int goal_time;     // of the own goal; -2 unseen
  double goal_dist;  // -1 seen by its direction only
  double goal_dir;   // degrees
  int command;       // CMD_DASH, CMD_TURN
  double value;      // dash power, or turn moment in degrees
};

void PrintTo(const BlindCase& c, std::ostream* os) { *os << c.name; }

class BaseBlind : public ::testing::TestWithParam<BlindCase> {};

// Without the own body direction the goalie walks back to its goal by the
// goal's direction alone: full dashes within 10 degrees, else a turn to it;
// within 3 m it watches the ball, without a goal it looks around.
TEST_P(BaseBlind, WalksBackByTheGoal) {
  const BlindCase& c = GetParam();
  goalie_world({-40, 0}, 0);
  agent_record.body_dir = DIR_ERR;
  // The ball 60 degrees to the right, its motion unknown.
  field.ball.time = TEST_TIME;
  field.ball.polar = {12, rad(-60)};
  field.ball.vel_polar = {0, DIR_ERR};
  field.our_goal.time = c.goal_time;
  field.our_goal.polar = {c.goal_dist, rad(c.goal_dir)};
  agent_record.now_decide = 0;

  EXPECT_EQ(goalie_base_pos(), 0);
  EXPECT_EQ(agent_record.now_decide, 1);
  ASSERT_EQ(motor().Command_ID, c.command);
  if (c.command == CMD_DASH) {
    EXPECT_DOUBLE_EQ(motor().dash_power, c.value);
  } else {
    EXPECT_NEAR(motor().turn_moment, rad(c.value), 1e-9);
  }
}

const BlindCase blind_cases[] = {
    // "observing" in a cycle with a see: a turn by 0.9 of the half view.
    {"goal_unseen_observes", UNKNOWN_TIME, 0, 0, CMD_TURN, 40.5},
    // "see ball": a turn to the ball.
    {"goal_near_sees_ball", TEST_TIME, 2.5, 100, CMD_TURN, -60},
    {"at_the_goal_sees_ball", TEST_TIME, 0, 0, CMD_TURN, -60},
    {"goal_ahead_dashes", TEST_TIME, 3, 10, CMD_DASH, 100},
    {"goal_by_direction_ahead_dashes", TEST_TIME, -1, -8, CMD_DASH, 100},
    {"goal_by_direction_aside_turns", TEST_TIME, -1, 30, CMD_TURN, 30},
    {"goal_behind_turns", TEST_TIME, 20, -150, CMD_TURN, -150},
};

INSTANTIATE_TEST_SUITE_P(Blind, BaseBlind, ::testing::ValuesIn(blind_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- calc_one_by_one ----

struct BisectorCase {
  const char* name;
  point me;
  double body;  // degrees
  point threat;
  double mediana;  // degrees, relative to the body
  point meet;
};

void PrintTo(const BisectorCase& c, std::ostream* os) { *os << c.name; }

class Bisector : public ::testing::TestWithParam<BisectorCase> {};

// The attacker meets the ball at the threat in 3 cycles. The posts used lie
// (goal size - kick reach) / 2 = 6.4675 m off the axis.
TEST_P(Bisector, HalvesTheGoalSeenFromTheThreat) {
  const BisectorCase& c = GetParam();
  goalie_world(c.me, rad(c.body));
  place_ball(c.threat);
  attacker(c.threat, 3);
  double a = 0;
  const point M = calc_one_by_one(&a);
  EXPECT_NEAR(a, rad(c.mediana), 1e-9);
  EXPECT_NEAR(M.x, c.meet.x, 1e-6);
  EXPECT_NEAR(M.y, c.meet.y, 1e-6);
  EXPECT_GE(M.x, -52.5 + server_params.kickable);
}

const BisectorCase bisector_cases[] = {
    // Posts seen from the threat at 150 and -170 degrees (the threat 17.75 m
    // behind the goal line on the axis): signs differ, the bisector turns
    // round to 170.
    {"posts_at_150_and_minus_170", {-50, 2}, -170, {-70.2487, 0}, 170, {-50, 0}},
    // At -150 and -130: the same sign, their mean.
    {"posts_at_minus_150_and_minus_130", {-50, 2}, 140, {-89.1365, 0}, -140, {-50, 0}},
    // The foot of the goalie on the bisector stays a kick reach off the
    // goal line.
    {"foot_kept_off_the_goal_line", {-52.3, 2}, -170, {-70.2487, 0}, 170, {-51.4, 0}},
    {"attacker_up_left", {-48, 5}, 0, {-40, 10}, -145.700762, {-47.787221, 4.688069}},
    // The posts on both sides of the back direction.
    {"attacker_across_the_seam", {-45, -3}, 30, {-38, -12}, 113.619348, {-46.835089, -5.490815}},
};

INSTANTIATE_TEST_SUITE_P(Threats, Bisector, ::testing::ValuesIn(bisector_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- one_by_one ----

struct OneByOneCase {
  const char* name;
  point me;
  double body;  // degrees
  point threat;  // the attacker's meeting point, the ball there too
  int opp_time;
  int command;   // CMD_NONE for none
  double value;  // catch or turn direction in degrees, or dash power
};

void PrintTo(const OneByOneCase& c, std::ostream* os) { *os << c.name; }

class OneByOne : public ::testing::TestWithParam<OneByOneCase> {};

TEST_P(OneByOne, ComesOutAlongTheBisector) {
  const OneByOneCase& c = GetParam();
  goalie_world(c.me, rad(c.body));
  place_ball(c.threat);
  attacker(c.threat, c.opp_time);
  agent_record.now_decide = 0;
  EXPECT_EQ(one_by_one(), 0);
  ASSERT_EQ(motor().Command_ID, c.command);
  switch (c.command) {
    case CMD_TURN: EXPECT_NEAR(motor().turn_moment, turn_moment_for_angle(rad(c.value)), 1e-6); break;
    case CMD_DASH: EXPECT_NEAR(motor().dash_power, c.value, 1e-6); break;
    default: break;
  }
}

const OneByOneCase one_by_one_cases[] = {
    // Away from the bisector with the ball near: to the goalie's foot on
    // it, (-48, 0) straight to the right.
    {"off_the_bisector_goes_to_it", {-48, 3}, 0, {-43, 0}, 2, CMD_TURN, -90},
    // On it, the attacker still 6 cycles from the ball: 3 m forward.
    {"attacker_far_steps_forward", {-48, 0}, 0, {-40, 0}, 6, CMD_DASH, 100},
    // No time left, the body already across the bisector: a dash back onto
    // the foot 0.5 m behind.
    {"no_time_dashes_onto_the_bisector", {-48, 0.5}, 90, {-40, 0}, 2, CMD_DASH, -0.5 / 0.006},
    // No time left: a turn across the bisector (33.6 degrees), held to
    // keep the ball within a quarter turn (32.1).
    {"no_time_turns_across_the_bisector", {-48, 0.7}, 60, {-40, 1}, 2, CMD_TURN, 32.147585},
};

INSTANTIATE_TEST_SUITE_P(Branches, OneByOne, ::testing::ValuesIn(one_by_one_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct CrowdCase {
  const char* name;
  bool goal_by_direction;  // the own goal seen by its direction only
  std::vector<point> opponents;  // in the area, beside the attacker
  ::motor command;
};

void PrintTo(const CrowdCase& c, std::ostream* os) { *os << c.name; }

class OneByOneCrowd : public ::testing::TestWithParam<CrowdCase> {};

// The goalie at (-48, 3) facing +x, off the attacker's bisector (its foot
// (-48, 0) straight to his right); the attacker meets the ball at (-33, 0),
// 15.3 m away, in 3 cycles. Far from the ball he would step out toward it
// (a dash, the threat 11 degrees to his right); with more than one
// opponent in the area ahead of his goal (within 60 degrees of the field's
// axis, seen from the goal) he goes onto the bisector first. A goal seen by
// its direction only counts from where it stands.
TEST_P(OneByOneCrowd, MoreThanOneOpponentAheadOfTheGoalSendsHimToTheBisector) {
  const CrowdCase& c = GetParam();
  goalie_world({-48, 3}, 0);
  place_ball({-33, 0});
  attacker({-33, 0}, 3);
  int unum = 4;
  for (const point& p : c.opponents) place_opponent(p, unum++);
  if (c.goal_by_direction) field.our_goal.polar.dist = -1;
  EXPECT_EQ(one_by_one(), 0);
  expect_motor(c.command);
}

// Ahead of the goal: (-45, 10) and (-45, -10), 53 degrees off the axis;
// beside it: (-50, 15) and (-50, -15), 80.5 degrees off.
const CrowdCase crowd_cases[] = {
    {"two_ahead_of_the_seen_goal", false, {{-45, 10}, {-45, -10}}, turn(-90)},
    {"two_ahead_of_the_goal_seen_by_direction", true, {{-45, 10}, {-45, -10}}, turn(-90)},
    {"two_beside_the_goal_seen_by_direction_step_out", true, {{-50, 15}, {-50, -15}}, dash(100)},
    {"one_ahead_steps_out", false, {{-45, 10}}, dash(100)},
};

INSTANTIATE_TEST_SUITE_P(Opponents, OneByOneCrowd, ::testing::ValuesIn(crowd_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeepBallCase {
  const char* name;
  int opp_time;
  int someone_at_ball;
  double turn;  // degrees
};

void PrintTo(const KeepBallCase& c, std::ostream* os) { *os << c.name; }

class OneByOneKeepBall : public ::testing::TestWithParam<KeepBallCase> {};

// The goalie at (-48, 3) faces 150 degrees and moves at 0.3 m a cycle, so
// one turn reaches at most 180 / (1 + 5 x 0.3) = 72 degrees. The foot on
// the bisector, (-48, 0), lies 120 degrees to his left and the ball,
// (-43, 0) and 5.8 m away, 179 degrees. Free to walk backward he turns his
// back to the foot (-60 degrees, a moment of -150); once the attacker is at
// the ball he must keep it in view and faces the foot (120 degrees, the
// moment cut to 180).
TEST_P(OneByOneKeepBall, AttackerAtTheBallKeepsItInView) {
  const KeepBallCase& c = GetParam();
  goalie_world({-48, 3}, rad(150));
  agent_record.speed = 0.3;
  agent_record.speed_dir = 0;
  place_ball({-43, 0});
  attacker({-43, 0}, c.opp_time);
  field.someone_at_ball = c.someone_at_ball;
  EXPECT_EQ(one_by_one(), 0);
  expect_motor(turn(c.turn));
}

const KeepBallCase keep_ball_cases[] = {
    {"attacker_two_cycles_away_backs_onto_the_bisector", 2, 0, -150},
    {"attacker_one_cycle_away_faces_the_bisector", 1, 0, 180},
    {"someone_at_the_ball_faces_the_bisector", 2, 1, 180},
};

INSTANTIATE_TEST_SUITE_P(MoveParam, OneByOneKeepBall, ::testing::ValuesIn(keep_ball_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OneByOneEdge, AtTheZoneEdgeLooksAtTheBallAndAsksAgain) {
  // The step forward is held at 1.2 m before the area's line: reached.
  goalie_world({-37.2, 0}, 0);
  place_ball({-35, 0});
  attacker({-35, 0}, 6);
  agent_record.now_decide = 0;
  EXPECT_EQ(one_by_one(), 0);
  EXPECT_EQ(agent_record.now_decide, 1);
  EXPECT_NE(motor().Command_ID, CMD_DASH);
}

TEST(OneByOneEdge, BlindIntercepts) {
  goalie_world({-45, 0}, 0);
  place_ball({-40, 0});
  attacker({-40, 0}, 2);
  agent_record.body_dir = DIR_ERR;
  agent_record.now_decide = 0;
  EXPECT_EQ(one_by_one(), 0);
  EXPECT_EQ(agent_record.now_decide, 1);
}

// Without his own direction the goalie runs "intercept ball" for the cycle:
// for a ball 5 m away of unknown motion it turns to the ball when it is
// more than (1 - 0.6 x 5 / 20) x 30 = 25.5 degrees off, and dashes with the
// power of one cycle's recovery (45) when it is nearer the body line. The
// behaviour stays his own.
TEST(OneByOneEdge, BlindRunsInterceptBallForTheCycle) {
  const struct {
    const char* label;
    double ball_dir;  // degrees
    ::motor command;
  } cases[] = {
      {"ball aside: turns to it", 60, turn(60)},
      {"ball nearly ahead: dashes", 20, dash(45)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    goalie_world({-45, 0}, 0);
    agent_record.body_dir = DIR_ERR;
    field.ball.time = TEST_TIME;
    field.ball.polar = {5, rad(c.ball_dir)};
    field.ball.vel_polar = {0, DIR_ERR};
    agent_record.behave = one_by_one;
    agent_record.now_decide = 0;
    EXPECT_EQ(one_by_one(), 0);
    expect_motor(c.command);
    EXPECT_EQ(agent_record.behave, &one_by_one);
    EXPECT_EQ(agent_record.now_decide, 1);
  }
}

// ---- goalie_catch_or_clear ----

struct CatchCase {
  const char* name;
  point me;
  int catchban;
  polar ball;  // relative, degrees
  bool velocity_known;
  int command;
  double value;  // catch or turn direction in degrees, or dash power
  point velocity{0, 0};  // global; at rest unless given
};

void PrintTo(const CatchCase& c, std::ostream* os) { *os << c.name; }

class CatchOrClear : public ::testing::TestWithParam<CatchCase> {};

// The goalie faces +x; the ball lies still (or of unknown motion).
TEST_P(CatchOrClear, CatchesOnlyABallInItsArea) {
  const CatchCase& c = GetParam();
  goalie_world(c.me, 0);
  catchban = c.catchban;
  place_ball(polar2glob({c.ball.dist, rad(c.ball.dir)}), c.velocity);
  if (!c.velocity_known) field.ball.vel_polar = {0, DIR_ERR};
  // Directly, and through the behaviours that hand the ball in reach to it.
  const struct {
    const char* name;
    int (*run)();
  } ways[] = {{"goalie_catch_or_clear", [] { goalie_catch_or_clear(); return 0; }},
              {"one_by_one", one_by_one},
              {"intercept_ball", intercept_ball}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    agent_record.motor_command.Command_ID = CMD_NONE;
    catchban = c.catchban;
    way.run();
    ASSERT_EQ(motor().Command_ID, c.command);
    switch (c.command) {
      case CMD_CATCH: EXPECT_NEAR(motor().catch_dir, rad(c.value), 1e-9); break;
      case CMD_TURN: EXPECT_NEAR(motor().turn_moment, rad(c.value), 1e-9); break;
      case CMD_DASH: EXPECT_NEAR(motor().dash_power, c.value, 1e-9); break;
      case CMD_KICK: EXPECT_STREQ(shoot_state.mode, "out"); break;
      default: break;
    }
  }
}

const CatchCase catch_cases[] = {
    {"in_the_area_catches", {-48, 0}, 0, {1.5, 30}, true, CMD_CATCH, 30},
    // Not caught: the ball is beyond the kick reach, so the goalie goes to it.
    {"catch_ban_goes_to_the_ball", {-48, 0}, 3, {1.5, 60}, true, CMD_TURN, 60},
    {"outside_the_area_goes_to_the_ball", {-30, 0}, 0, {1.5, 60}, true, CMD_TURN, 60},
    {"unknown_motion_goes_to_where_it_lies", {-30, 0}, 0, {1.5, 60}, false, CMD_TURN, 60},
    // A ball within his catch is met where it lies now, however it moves:
    // the goalie needs no cycle to have it in reach (a step on with the
    // ball would put it 38 degrees off).
    {"moving_ball_goes_to_where_it_lies", {-30, 0}, 0, {1.5, 60}, true, CMD_TURN, 60, {0.9, 0}},
    // Within the kick reach outside the area: "shoot out".
    {"outside_the_area_at_foot_shoots_out", {-30, 0}, 0, {0.8, 0}, true, CMD_KICK, 0},
    // The ball decides, not where the goalie stands: 0.1 m behind his goal
    // line with the ball at (-52, 0.4) he catches; inside his area with the
    // ball at (-35.4, 0.4) he shoots out.
    {"behind_the_goal_line_ball_in_the_area_catches", {-52.6, 0}, 0, {0.721110, 33.690068},
     true, CMD_CATCH, 33.690068},
    {"in_the_area_ball_outside_shoots_out", {-36.2, 0}, 0, {0.894427, 26.565051}, true, CMD_KICK,
     0},
    // The area counts out to the ball's edge, 0.085 m beyond its lines:
    // x -35.915 up the field, y 20.245 at the side, x -52.585 at the goal.
    {"ball_just_inside_the_front_edge_catches", {-36.5, 0}, 0, {0.58, 0}, true, CMD_CATCH, 0},
    {"ball_just_beyond_the_front_edge_shoots_out", {-36.5, 0}, 0, {0.59, 0}, true, CMD_KICK, 0},
    {"ball_just_inside_the_side_edge_catches", {-45, 19.7}, 0, {0.54, 90}, true, CMD_CATCH, 90},
    {"ball_just_beyond_the_side_edge_shoots_out", {-45, 19.7}, 0, {0.55, 90}, true, CMD_KICK, 0},
    {"ball_over_the_goal_line_shoots_out", {-53.1, 0}, 0, {0.5, 0}, true, CMD_KICK, 0},
    // The server reaches no further round than a quarter turn either way:
    // from there a ball behind him lies 0.89 m to the side, out of the
    // catch, and the catch would only be missed and ban the next ones.
    {"behind_at_foot_shoots_out", {-45, 0}, 0, {0.9, -172}, true, CMD_KICK, 0},
    {"behind_beyond_the_kick_reach_backs_to_the_ball", {-45, 0}, 0, {1.5, -172}, true, CMD_DASH,
     -100},
    {"just_beyond_a_quarter_turn_catches_at_it", {-45, 0}, 0, {0.9, -95}, true, CMD_CATCH, -90},
};

INSTANTIATE_TEST_SUITE_P(Reach, CatchOrClear, ::testing::ValuesIn(catch_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- After_catch ----

// Our goalie has just caught the ball: the referee installed the
// behaviour, cleared the choice and set goalie_caught. The ball lies at its
// feet, its body 0.8 rad off the opponent goal.
void just_caught() {
  goalie_world({-47, 6}, 0.8);
  ball_at({0.5, 0});
  agent_record.behave = After_catch;
  agent_record.now_decide = 0;
  goalie_caught = 1;
}

int run_after_catch() {
  next_cycle();
  return After_catch();
}

TEST(AfterCatch, RunByRunFromANewCatch) {
  just_caught();
  const after_catch_state_t& s = after_catch_state;

  // One move out to (-38, 0).
  EXPECT_EQ(run_after_catch(), 0);
  EXPECT_EQ(goalie_caught, 0);
  ASSERT_EQ(motor().Command_ID, CMD_MOVE);
  EXPECT_DOUBLE_EQ(motor().move_x, -38);
  EXPECT_DOUBLE_EQ(motor().move_y, 0);

  // The switch: a wide view, no body command.
  EXPECT_EQ(run_after_catch(), 0);
  EXPECT_EQ(motor().Command_ID, CMD_NONE);
  ASSERT_EQ(sensor().Command_ID, CMD_CHANGE_VIEW);
  EXPECT_EQ(sensor().slot_view_width, 2);
  EXPECT_EQ(s.saved_view_time, TEST_TIME);

  // Turns to the opponent goal; without a new see for 6 runs.
  for (int run = 1; run <= 6; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(s.stage, 5);
    EXPECT_EQ(run_after_catch(), 0);
    ASSERT_EQ(motor().Command_ID, CMD_TURN);
    EXPECT_NEAR(motor().turn_moment, -0.8, 1e-9);
  }

  // 50 waits; the last three ask for a narrow view and take the estimate.
  EXPECT_EQ(s.stage, 2);
  after_catch_state.pass_estimate = 0.7;
  for (int left = 49; left >= 1; --left) {
    SCOPED_TRACE(left);
    EXPECT_EQ(run_after_catch(), 0);
    EXPECT_EQ(motor().Command_ID, CMD_NONE);
    EXPECT_EQ(s.stage, 2);
    EXPECT_EQ(s.stage_counter, left);
    if (left <= 3) {
      ASSERT_EQ(sensor().Command_ID, CMD_CHANGE_VIEW);
      EXPECT_EQ(sensor().slot_view_width, 0);
      EXPECT_DOUBLE_EQ(s.pass_estimate, 0);  // nobody to pass to
    } else {
      EXPECT_EQ(sensor().Command_ID, CMD_NONE);
      EXPECT_DOUBLE_EQ(s.pass_estimate, 0.7);
    }
  }
  // The switch to the kick stage, narrow still.
  EXPECT_EQ(run_after_catch(), 0);
  EXPECT_EQ(s.stage, 3);
  EXPECT_EQ(sensor().slot_view_width, 0);

  // Nothing to pass: "shoot out" kicks and asks again, so the back-off
  // follows at once.
  EXPECT_EQ(run_after_catch(), 0);
  ASSERT_EQ(motor().Command_ID, CMD_KICK);
  EXPECT_STREQ(shoot_state.mode, "out");
  EXPECT_EQ(s.stage, 4);

  // Three backward dashes.
  for (int dash = 1; dash <= 3; ++dash) {
    SCOPED_TRACE(dash);
    EXPECT_EQ(run_after_catch(), 0);
    ASSERT_EQ(motor().Command_ID, CMD_DASH);
    EXPECT_DOUBLE_EQ(motor().dash_power, server_params.min_power);
  }

  // Done: the base position takes over.
  agent_record.now_decide = 0;
  EXPECT_EQ(run_after_catch(), 1);
  EXPECT_EQ(motor().Command_ID, CMD_NONE);
  EXPECT_EQ(agent_record.behave, goalie_base_pos);
  EXPECT_EQ(agent_record.now_decide, 1);
  EXPECT_EQ(s.stage, 0);
}

TEST(AfterCatch, AFreshSeeEndsTheTurns) {
  just_caught();
  run_after_catch();
  run_after_catch();
  EXPECT_EQ(after_catch_state.stage, 5);
  // A see in this very cycle, later than the one at the switch.
  next_cycle();
  field.view_time = agent_record.current_time;
  EXPECT_EQ(After_catch(), 0);
  EXPECT_EQ(motor().Command_ID, CMD_TURN);
  EXPECT_EQ(after_catch_state.stage, 2);
  EXPECT_EQ(after_catch_state.stage_counter, 50);
}

TEST(AfterCatch, FacingTheGoalItDoesNotTurn) {
  just_caught();
  agent_record.body_dir = 0.1;  // within 10 degrees
  run_after_catch();
  run_after_catch();
  EXPECT_EQ(run_after_catch(), 0);
  EXPECT_EQ(motor().Command_ID, CMD_NONE);
}

TEST(AfterCatch, ABallLostInTheWaitHandsOverAtOnce) {
  just_caught();
  for (int run = 0; run < 10; ++run) run_after_catch();
  ASSERT_EQ(after_catch_state.stage, 2);
  ball_at({3, 0});
  EXPECT_EQ(run_after_catch(), 1);
  EXPECT_EQ(agent_record.behave, goalie_base_pos);
  EXPECT_EQ(agent_record.now_decide, 1);
}

struct SwitchCase {
  const char* name;
  double estimate;
  int now_decide_after;  // "pass" runs and the choice is cleared after it
  int command;           // the pass kicks at once, else no body command
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class AfterCatchSwitch : public ::testing::TestWithParam<SwitchCase> {};

// The last wait with the estimate taken before it.
TEST_P(AfterCatchSwitch, PassesOnlyAboveAQuarter) {
  const SwitchCase& c = GetParam();
  just_caught();
  goalie_caught = 0;
  after_catch_state = {2, 1, TEST_TIME, c.estimate};
  agent_record.now_decide = 1;
  EXPECT_EQ(run_after_catch(), 0);
  EXPECT_EQ(after_catch_state.stage, 3);
  EXPECT_EQ(after_catch_state.stage_counter, 4);
  EXPECT_EQ(agent_record.now_decide, c.now_decide_after);
  EXPECT_EQ(motor().Command_ID, c.command);
  EXPECT_STRNE(shoot_state.mode, "out");
}

INSTANTIATE_TEST_SUITE_P(Estimates, AfterCatchSwitch,
                         ::testing::Values(SwitchCase{"above_a_quarter_passes", 0.3, 0, CMD_KICK},
                                           SwitchCase{"a_quarter_waits", 0.25, 1, CMD_NONE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AfterCatch, KickStagePassesAboveAHalf) {
  just_caught();
  goalie_caught = 0;
  after_catch_state = {3, 4, TEST_TIME, 0.6};
  // "pass" runs in every kick run; the stage lasts four runs unless the
  // pass asks for a new choice.
  int runs = 0;
  while (after_catch_state.stage == 3 && runs < 4) {
    ++runs;
    SCOPED_TRACE(runs);
    run_after_catch();
    if (runs == 1) {
      EXPECT_EQ(motor().Command_ID, CMD_KICK);
    }
    EXPECT_STRNE(shoot_state.mode, "out");
    const bool stays = runs < 4 && !agent_record.now_decide;
    EXPECT_EQ(after_catch_state.stage, stays ? 3 : 4);
    EXPECT_EQ(after_catch_state.stage_counter, stays ? 4 - runs : 3);
  }
  EXPECT_EQ(after_catch_state.stage, 4);
  EXPECT_EQ(after_catch_state.stage_counter, 3);
}

TEST(AfterCatch, KickStageShootsOutAtAHalf) {
  just_caught();
  goalie_caught = 0;
  after_catch_state = {3, 4, TEST_TIME, 0.5};
  run_after_catch();
  EXPECT_EQ(motor().Command_ID, CMD_KICK);
  EXPECT_STREQ(shoot_state.mode, "out");
  EXPECT_EQ(after_catch_state.stage, 4);
}

TEST(AfterCatch, WithoutAStageShootsOutAndHandsOver) {
  just_caught();
  goalie_caught = 0;
  EXPECT_EQ(run_after_catch(), 1);
  EXPECT_EQ(motor().Command_ID, CMD_KICK);
  EXPECT_EQ(agent_record.behave, goalie_base_pos);
  EXPECT_EQ(agent_record.now_decide, 1);
}

struct BlindTurnCase {
  const char* name;
  int view_width;
  double turn;
};

void PrintTo(const BlindTurnCase& c, std::ostream* os) { *os << c.name; }

class AfterCatchBlind : public ::testing::TestWithParam<BlindTurnCase> {};

// Without the body direction: a turn by half the view, the catch kept for
// when the direction is known.
TEST_P(AfterCatchBlind, TurnsByHalfTheView) {
  const BlindTurnCase& c = GetParam();
  just_caught();
  agent_record.body_dir = DIR_ERR;
  agent_record.view_width = c.view_width;
  EXPECT_EQ(run_after_catch(), 0);
  ASSERT_EQ(motor().Command_ID, CMD_TURN);
  EXPECT_NEAR(motor().turn_moment, c.turn, 1e-12);
  EXPECT_EQ(goalie_caught, 1);
  EXPECT_EQ(after_catch_state.stage, 0);
}

INSTANTIATE_TEST_SUITE_P(Widths, AfterCatchBlind,
                         ::testing::Values(BlindTurnCase{"narrow", 0, pi / 8},
                                           BlindTurnCase{"normal", 1, pi / 4},
                                           BlindTurnCase{"wide", 2, pi / 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
