// The rating of one pass point: its filters, the interceptors and the
// closing rewards and penalties.
#include "play/pass_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "play/pass_targets.h"
#include "play/play_world.h"
#include "play/shoot_to.h"
#include "play/shooting.h"
#include "runtime/log_capture.h"
#include "world/body_model.h"
#include "world/helpers.h"

namespace {

constexpr double pi = std::numbers::pi;

// The agent at me facing +x (or as given) with the ball at rest at its feet.
void rating_world(point me = {0, 0}, double body_dir = 0) {
  play_world(me, body_dir);
  place_ball({me.x + 0.5, me.y});
}

double rate(point pass_point, point receiver, double* endvel = nullptr) {
  double v = -7;
  const double r = estimate_pass_pos(glob2polar(pass_point), glob2polar(receiver), 0, &v);
  if (endvel) *endvel = v;
  return r;
}

struct opponent_at {
  point pos;
  int goalie;
};

struct rating_row {
  const char* name;
  point me;
  point pass_point;
  point receiver;
  std::vector<opponent_at> opponents;
  double expected;
  const char* log;  // a line that tells why, in the tracing build
};

class PassPointRating : public ::testing::TestWithParam<rating_row> {};

TEST_P(PassPointRating, RatesAsWorkedOut) {
  const rating_row& row = GetParam();
  rating_world(row.me);
  for (const opponent_at& o : row.opponents) place_opponent(o.pos, 5).goalie = o.goalie;
  log_capture log;
  EXPECT_NEAR(rate(row.pass_point, row.receiver), row.expected, 5e-5);
  if (tracing) {
    EXPECT_NE(log.text().find(row.log), std::string::npos) << log.text();
  }
}

const rating_row rating_rows[] = {
    {"no_opponent", {0, 0}, {15, 0}, {15, 0}, {}, 0.4486, "r0= 0.70 r1= 0.45 r2= 1.00 r3= 1.00"},
    {"one_harmless_opponent_behind", {0, 0}, {15, 0}, {15, 0}, {{{-20, 0}, 0}}, 0.9057,
     "r0= 1.00 r1= 1.00"},
    {"opponent_on_the_line_blocks", {0, 0}, {15, 0}, {15, 0}, {{{5, 0.5}, 0}}, 0,
     "---> Position blocked by OPP(0)[5]\n"},
    {"goalie_nearer_to_the_point", {0, 0}, {20, 0}, {15, 0}, {{{22, 0}, 1}}, 0,
     "---> Opponent goalie was early in pos.\n"},
    {"goalie_farther_than_the_receiver", {0, 0}, {20, 0}, {20, 0}, {{{22, 0}, 1}}, 0.0133,
     "r0= 1.00 r1= 0.00"},
    // Beyond the reach of the strongest kick, and nearer than two kick reaches.
    {"too_far", {0, 0}, {45, 0}, {45, 0}, {}, 0, "---> Pos too far, that max avail shoot.\n"},
    {"too_close", {0, 0}, {2, 0}, {2, 0}, {}, 0, "---> Pos too closely.\n"},
    {"in_own_penalty_area", {-30, 0}, {-40, 10}, {-40, 10}, {}, 0,
     "---> Pos in our penalty area.\n"},
    {"out_of_field", {0, 30}, {10, 35}, {10, 35}, {}, 0, "---> Pos out of field.\n"},
    {"back_from_the_corner", {40, 30}, {35, 32}, {35, 32}, {}, 0, "---> Fake this pos.\n"},
    {"toward_own_goal", {-30, 10}, {-35, 2}, {-35, 2}, {}, 0, "---> Pass dir to our gate.\n"},
    // The goalie between the agent and a pass point across the goal mouth:
    // the reward subtracted there leaves nothing.
    {"around_the_goalie", {40, 5}, {48, 8.73}, {48, 8.73}, {{{44, 11}, 1}}, 0,
     " for pass in opponent penalty area\n"},
};

INSTANTIATE_TEST_SUITE_P(Rows, PassPointRating, ::testing::ValuesIn(rating_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// A pass whose kick the strongest kick's arrival speed holds down: the ball
// leaves at 0.9 / 0.94^5 = 1.2263 and stops 20.44 m out, short of the point
// 30 m ahead. An opponent 27 m aside stands where his foot on the pass line
// lies a micrometre inside that run-out: the ball would need 272 cycles to
// get there, which is no arrival, so his margin is taken at the stop point
// one metre short (49 cycles for the ball, 28 for him): dif1 = -21 / 9.8,
// r1 = 0.2143, and with r0 = r2 = r3 = 1, the midfielder's weights at x 0
// and the zone rule toward the right wing (+0.1) the rating is 0.44760.
TEST(PassPoint, ABallThatBarelyReachesIsRatedAtItsStopPoint) {
  rating_world({0, -25});
  const point to{30, -25};
  double start = 0;
  Endvel_pos(glob2polar(to), glob2polar(to), 0, &start);
  ASSERT_NEAR(start, 0.9 / std::pow(0.94, 5), 1e-9);
  const double run_out = series_distance(start, server_params.ball_decay, -1);
  place_opponent({run_out - 1e-6, 2}, 5);
  ASSERT_GE(ball_cycles_rounded(run_out - 1e-6, start), 210);
  EXPECT_NEAR(rate(to, to), 0.44760, 5e-5);
}

// A rejected point leaves the end speed as it was; a rated one gets the
// end speed of the pass.
TEST(PassPoint, EndSpeedOnlyPastTheFilters) {
  rating_world();
  double v;
  EXPECT_EQ(rate({45, 0}, {45, 0}, &v), 0);
  EXPECT_EQ(v, -7);
  EXPECT_GT(rate({15, 0}, {15, 0}, &v), 0);
  EXPECT_GT(v, 0);
}

// Two opponents that can each meet the ball: both weigh on the rating, so
// it falls below that with either alone, and it does not depend on the
// order of their records.
TEST(PassPoint, TwoInterceptorsWeighMoreThanEither) {
  const point a = {7, -3};
  const point b = {8, 3.5};
  const auto with = [](std::vector<point> opponents) {
    rating_world();
    for (point o : opponents) place_opponent(o, 5);
    EXPECT_GT(Time_to_shoot(), 1);
    log_capture log;
    const double r = rate({15, 0}, {15, 0});
    if (tracing && opponents.size() == 2) {
      EXPECT_EQ(log.text().find("to r[0]"), std::string::npos);
      EXPECT_NE(log.text().find("o0=0 o1=2"), std::string::npos) << log.text();
    }
    return r;
  };
  const double alone_a = with({a});
  const double alone_b = with({b});
  const double both = with({a, b});
  EXPECT_GT(both, 0);
  EXPECT_LT(both, alone_a);
  EXPECT_LT(both, alone_b);
  EXPECT_NEAR(with({b, a}), both, 1e-12);
}

// Without the own direction only distances and angles count; the missing
// forwardness keeps every rating near 0.02 (no opponent in memory: too bad).
TEST(PassPoint, UnknownOwnDirectionRatesLow) {
  play_world({0, 0}, DIR_ERR);
  place_ball({0.5, 0});
  const polar p = {15, 0};
  double v = -7;
  EXPECT_EQ(estimate_pass_pos(p, p, 0, &v), 0);
  EXPECT_GT(v, 0);
  place_opponent({0, 0}, 5).polar = {20, pi};
  EXPECT_NEAR(estimate_pass_pos(p, p, 0, &v), 1.01 * 1.01 * 0.01 / 0.5, 1e-9);
  // The own penalty area is no filter without a global position.
  EXPECT_GT(estimate_pass_pos(polar{15, 0.3}, polar{15, 0.3}, 0, &v), 0);
}

// The own goal seen only by its direction has no distance: its place
// decides whether a pass goes toward it.
TEST(PassPoint, OwnGoalSeenByDirectionOnly) {
  rating_world();
  place_opponent({-20, 10}, 5);
  const double unseen = rate({-10, 0}, {-10, 0});
  EXPECT_GT(unseen, 0);
  field.our_goal.time = TEST_TIME;
  field.our_goal.polar = {-1, pi};
  EXPECT_EQ(rate({-10, 0}, {-10, 0}), unseen);
}

// The closing corrections alone, on a context of the test's own.
struct reward_row {
  const char* name;
  point me;
  double body_dir;  // NAN: facing the pass point
  point Pg;
  point Rg;
  double med;
  double max;
  double expected;  // from S = 0.5
};

class PassRewards : public ::testing::TestWithParam<reward_row> {};

TEST_P(PassRewards, CorrectTheRating) {
  const reward_row& row = GetParam();
  const double body = std::isnan(row.body_dir)
                          ? std::atan2(row.Pg.y - row.me.y, row.Pg.x - row.me.x)
                          : row.body_dir;
  play_world(row.me, body);
  pass_point_context c{};
  c.P = glob2polar(row.Pg);
  c.R = glob2polar(row.Rg);
  c.Pg = row.Pg;
  c.Rg = row.Rg;
  c.d = polar_sub(c.P, c.R);
  c.min = 2;
  c.med = row.med;
  c.max = row.max;
  EXPECT_NEAR(pass_point_rewards(c, 0.5), row.expected, 1e-4);
}

const reward_row reward_rows[] = {
    // At the end line a pass along the x axis keeps 0.72.
    {"end_line_along_x", {20, 25}, 0, {52.5, 25}, {52.5, 25}, 28, 38, 0.36},
    // At a side line along the x axis 0.78, straight across 0.56.
    {"side_line_along_x", {0, 34}, 0, {30, 34}, {30, 34}, 28, 38, 0.39},
    {"side_line_across", {10, 0}, NAN, {10, 34}, {10, 34}, 0, 38, 0.28},
    // Deep in the own half: no short-pass penalty for 30 m, the cross-pass
    // penalty toward +y, a backward factor and the long-side penalty.
    {"defence_cross_pass", {-30, -10}, 0, {-30, 20}, {-30, 20}, 28, 38, 0.28667},
    // The goal centre lies 9 degrees off +x from the pass point: a small
    // award and a larger penalty.
    {"penalty_area_straight_at_goal", {30, 0}, 0, {40, 2}, {40, 2}, 0, 38, 0.44041},
    // On the shared edge of two zones the first rule in table order holds;
    // the rule looks at the receiver, wherever the pass point lies.
    {"zone_shared_edge", {25, -20}, NAN, {30, 0}, {20, 0}, 0, 38, 0.55},
    {"zone_by_the_receiver", {25, -20}, NAN, {35, -25}, {20, 0}, 0, 38, 0.55},
};

INSTANTIATE_TEST_SUITE_P(Rows, PassRewards, ::testing::ValuesIn(reward_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// In front of the goal a pass opposite to the shot keeps 0.8 (and the zone
// rule from the box back to the front middle takes 0.1).
TEST(PassRewardsNearGoal, OppositeToTheShot) {
  play_world({38, 0}, 0);
  const polar sv = shoot_vector();
  pass_point_context c{};
  c.P = {10, norm_angle(sv.dir + pi)};
  c.R = c.P;
  c.Pg = c.Rg = polar2glob(c.P);
  c.min = 2;
  c.med = 28;
  c.max = 38;
  EXPECT_NEAR(pass_point_rewards(c, 0.5), 0.5 * 0.8 - 0.1, 1e-9);
}

// A goalie between the agent and the pass point in the penalty area costs
// at least 0.12. Here the pass leaves at 25 degrees from the +x direction
// and more than 45 degrees off the goalie's line to the point: 2 - 0.93 x
// (the goalie's distance to the point over the pass's length), whichever
// way the agent faces.
struct facing_row {
  const char* name;
  double body_dir;
};

class AroundTheGoalie : public ::testing::TestWithParam<facing_row> {};

TEST_P(AroundTheGoalie, CostsByThePassGlobalDirection) {
  play_world({40, 5}, GetParam().body_dir);
  player_record& g = place_opponent({44, 11}, 1);
  g.goalie = 1;
  pass_point_context c{};
  c.Pg = c.Rg = {48, 5 + 8 * std::tan(25 * pi / 180)};
  c.P = c.R = glob2polar(c.Pg);
  c.min = 2;
  c.med = 28;
  c.max = 38;
  const double without = pass_point_rewards(c, 0.5);
  c.G = &g;
  const double with = pass_point_rewards(c, 0.5);
  const double s = point_distance(g.pos, c.Pg) / c.P.dist;
  EXPECT_NEAR(without - with, 2 - 0.93 * s, 1e-9);
  EXPECT_GE(without - with, 0.12);
}

const facing_row facing_rows[] = {
    {"facing_plus_x", 0},
    {"facing_plus_y", pi / 2},
    {"facing_minus_y", -pi / 2},
    {"facing_the_pass", 25 * pi / 180},
};

INSTANTIATE_TEST_SUITE_P(BodyDirections, AroundTheGoalie, ::testing::ValuesIn(facing_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// A zone rule never takes the rating below 0.
TEST(PassRewardsZones, NeverBelowZero) {
  play_world({-30, -25}, 0);
  pass_point_context c{};
  c.Pg = c.Rg = {-30, 25};
  c.P = c.R = glob2polar(c.Pg);
  c.min = 2;
  c.med = 28;
  c.max = 38;
  // From the right wing to the left wing of the own half: -0.2.
  EXPECT_GE(pass_point_rewards(c, 0.01), 0);
}

}  // namespace
