#include "play/estimators.h"

#include <gtest/gtest.h>

#include <numbers>
#include <ostream>
#include <string>

#include "play/play_world.h"
#include "runtime/log_capture.h"

namespace {

constexpr double pi = std::numbers::pi;

struct EstimatorsTest : ::testing::Test {
  void SetUp() override { play_world(); }
};

struct dash_case {
  const char* name;
  double dist;
  int fvel;
  double stamina;
  int expected;
};

void PrintTo(const dash_case& c, std::ostream* os) { *os << c.name; }

class DashCount : public ::testing::TestWithParam<dash_case> {
 protected:
  void SetUp() override { play_world(); }
};

TEST_P(DashCount, FromRest) {
  const dash_case& c = GetParam();
  agent_record.stamina = c.stamina;
  EXPECT_EQ(get_player_time_to(c.dist, c.fvel), c.expected);
}

// From rest, full effort: forward dashes add 0.6 and decay by 0.4; a
// backward dash costs twice its power, so 150 stamina and 45 back per
// cycle leave little acceleration.
INSTANTIATE_TEST_SUITE_P(
    Estimators, DashCount,
    ::testing::Values(dash_case{"one_metre_forward", 1, 1, 4000, 2},
                      dash_case{"five_metres_backward_tired", 5, -1, 150, 21},
                      dash_case{"beyond_any_run", 1000, 1, 4000, 105},
                      dash_case{"after_a_turn", 1, 0, 4000, 2},
                      dash_case{"nothing_to_cover", 0, 1, 4000, 0},
                      dash_case{"negative_distance", -3, -1, 4000, 0},
                      dash_case{"unknown_way", 1, 2, 4000, 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EstimatorsTest, DashCountOfAnUnknownWayIsTracedAsAnError) {
  log_capture log;
  EXPECT_EQ(get_player_time_to(5, 2), 200);
  EXPECT_EQ(log.text(), tracing ? "ERROR> get_player_time_to: incorrect fvel = 2\n" : "");
}

TEST_F(EstimatorsTest, DashCountUsesTheSpeedAlongTheBody) {
  // Running backward at 0.5 the first forward dash only brakes.
  agent_record.speed = 0.5;
  agent_record.speed_dir = pi;
  const int from_backward_run = get_player_time_to(3, 1);
  agent_record.speed_dir = 0;
  const int from_forward_run = get_player_time_to(3, 1);
  EXPECT_EQ(from_forward_run, 3);
  EXPECT_EQ(from_backward_run, 5);
}

TEST_F(EstimatorsTest, DashCountEndsWhenNobodyCanMove) {
  server_params.player_max_speed = 0;
  EXPECT_EQ(get_player_time_to(10, 1), 105);
  EXPECT_EQ(get_player_time_to(10, -1), 105);
}

// Server values that no game has but a server may send: a speed limit so
// small that the count toward it would run for seconds counts as none, and
// powers and stamina beyond what an int holds are bounded before they
// become ints, so the dashes come out as for the largest sound values.
struct server_value_case {
  const char* name;
  double player_max_speed;
  double max_power;
  double min_power;
  double stamina;
  double inc_stamina;
  double dist;
  int fvel;
  int expected;
};

void PrintTo(const server_value_case& c, std::ostream* os) { *os << c.name; }

class DashCountOfServerValues : public ::testing::TestWithParam<server_value_case> {
 protected:
  void SetUp() override { play_world(); }
};

TEST_P(DashCountOfServerValues, EndsAsForSoundValues) {
  const server_value_case& c = GetParam();
  server_params.player_max_speed = c.player_max_speed;
  server_params.max_power = c.max_power;
  server_params.min_power = c.min_power;
  server_params.inc_stamina = c.inc_stamina;
  agent_record.stamina = c.stamina;
  EXPECT_EQ(get_player_time_to(c.dist, c.fvel), c.expected);
}

// From rest, full effort. A millionth or just under a hundredth of a metre
// per cycle: nobody moves and the count stops at 105. Stamina 1e12: as any
// full stamina, 0.6 + 0.84 + 0.936 covers 1.5 m in 3. max_power 1e12: the
// first dash reaches the acceleration limit 1, then 45 recovered stamina
// give 0.27 a dash: 1 + 0.67 + 0.538 for 1.8 m. min_power -1e12 backward:
// 1, then 0.4 x 1 + 0.132 for 1.5 m. No stamina but a recovery of 1e12: the
// first dash is idle, then the dashes of a rested player.
INSTANTIATE_TEST_SUITE_P(
    Estimators, DashCountOfServerValues,
    ::testing::Values(
        server_value_case{"speed_limit_a_millionth", 1e-6, 100, -100, 4000, 45, 10, 1, 105},
        server_value_case{"speed_limit_just_below_a_hundredth_backward", 0.0099, 100, -100, 4000,
                          45, 10, -1, 105},
        server_value_case{"stamina_beyond_any_int", 1, 100, -100, 1e12, 45, 1.5, 1, 3},
        server_value_case{"max_power_beyond_any_int", 1, 1e12, -100, 4000, 45, 1.8, 1, 3},
        server_value_case{"min_power_beyond_any_int", 1, 100, -1e12, 4000, 45, 1.5, -1, 2},
        server_value_case{"recovery_beyond_any_int", 1, 100, -100, 0, 1e12, 1.5, 1, 4}),
    [](const auto& info) { return std::string(info.param.name); });

struct reach_case {
  const char* name;
  polar p;
  int goalie;
  int expected;
};

void PrintTo(const reach_case& c, std::ostream* os) { *os << c.name; }

class ReachTime : public ::testing::TestWithParam<reach_case> {
 protected:
  void SetUp() override { play_world(); }
};

TEST_P(ReachTime, OfARelativePoint) {
  const reach_case& c = GetParam();
  agent_record.goalie = c.goalie;
  EXPECT_EQ(get_time_to_pos(c.p), c.expected);
}

// Straight ahead the dashes alone; 10 m behind a field player is beyond
// the backward run, so a turn and the forward dashes; aside a turn cycle.
INSTANTIATE_TEST_SUITE_P(
    Estimators, ReachTime,
    ::testing::Values(reach_case{"ahead", {5.1, 0}, 0, 6},
                      reach_case{"far_behind", {10, pi}, 0, 12},
                      reach_case{"aside", {5, pi / 2}, 0, 7},
                      reach_case{"near_behind_backward", {3, pi}, 0, 4},
                      reach_case{"far_behind_goalie_backward", {10, pi}, 1, 10},
                      reach_case{"within_kick_reach", {1.0, 2}, 0, 0},
                      reach_case{"within_catch_area", {1.9, 0}, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct cross_case {
  const char* name;
  point me;
  point ball;
  point ball_vel;
  int safe;
  double x;
  int time;
  int outfield;
};

void PrintTo(const cross_case& c, std::ostream* os) { *os << c.name; }

class OptimalCross : public ::testing::TestWithParam<cross_case> {
 protected:
  void SetUp() override { play_world(); }
};

TEST_P(OptimalCross, MeetsTheRollingBall) {
  const cross_case& c = GetParam();
  play_world(c.me, 0);
  const polar pos = glob2polar(c.ball);
  const polar vel = global_vector_to_polar(c.ball_vel, 0);  // body frame
  cross_outfield = 1 - c.outfield;
  int time = -5;
  const point meet = get_optimal_cross(pos, vel, server_params.ball_decay, &time, c.safe);
  EXPECT_NEAR(meet.x, c.x, 0.001);
  EXPECT_NEAR(meet.y, c.ball.y, 1e-9);
  EXPECT_EQ(time, c.time);
  EXPECT_EQ(cross_outfield, c.outfield);
}

// A ball rolling back at 1 m per cycle from 10 m; with the safe margin
// the agent wants to be there two cycles before the ball, so he meets it
// nearer to himself and later. A ball rolling out over the goal line is
// met at its last place on the pitch.
INSTANTIATE_TEST_SUITE_P(
    Estimators, OptimalCross,
    ::testing::Values(cross_case{"coming_back", {0, 0}, {10, 0}, {-1, 0}, 0, 4.831, 6, 0},
                      cross_case{"coming_back_safe", {0, 0}, {10, 0}, {-1, 0}, 1, 4.141, 7, 0},
                      cross_case{"rolling_out", {40, 0}, {45, 0}, {2.5, 0}, 0, 52.059, 15, 1},
                      cross_case{"already_in_reach", {0, 0}, {1, 0}, {1, 0}, 0, 1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EstimatorsTest, CrossOfAStoppingBallIsWhereItStops) {
  // 0.1 m per cycle is below player_rand at once: the first step stops.
  const point meet =
      get_optimal_cross(polar{20, 0}, polar{0.09, 0}, server_params.ball_decay, nullptr, 0);
  EXPECT_NEAR(meet.x, 20.09, 1e-9);
  EXPECT_EQ(cross_outfield, 0);
}

TEST_F(EstimatorsTest, CrossWithoutBodyDirectionNeverLeavesThePitch) {
  agent_record.body_dir = DIR_ERR;
  agent_record.pos = {40, 0};
  int time = 0;
  get_optimal_cross(polar{5, 0}, polar{2.5, 0}, server_params.ball_decay, &time, 0);
  EXPECT_EQ(cross_outfield, 0);
}

TEST_F(EstimatorsTest, BetterControlDistance) {
  // o = 0.3 + 0.085 + 0.075 = 0.46; control radius 1.
  struct control_case {
    const char* name;
    double a;
    double b;
    int expected;
  };
  const control_case cases[] = {
      {"both_beyond_nearer_wins", 1.5, 2.0, 1},
      {"both_beyond_farther_loses", 2.0, 1.5, -1},
      {"only_a_beyond", 1.2, 0.8, -1},
      {"only_b_beyond", 0.8, 1.2, 1},
      {"both_at_the_body_farther_wins", 0.4, 0.3, 1},
      {"both_at_the_body_nearer_loses", 0.3, 0.4, -1},
      {"only_a_at_the_body", 0.4, 0.8, -1},
      {"only_b_at_the_body", 0.8, 0.4, 1},
      {"both_clear_nearer_wins", 0.6, 0.9, 1},
      {"both_clear_equal", 0.7, 0.7, -1},
      {"edge_of_the_radius_is_within", 1.0, 1.1, 1},
  };
  for (const control_case& c : cases)
    EXPECT_EQ(better_control_dist(c.a, c.b, 1.0), c.expected) << c.name;
}

}  // namespace
