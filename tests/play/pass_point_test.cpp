// The rating of one pass point: its filters, the interceptors and the
// closing rewards and penalties.
#include "play/pass_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "play/pass_targets.h"
#include "play/play_world.h"
#include "play/shoot_to.h"
#include "play/shooting.h"
#include "runtime/log_capture.h"
#include "world/body_model.h"
#include "world/helpers.h"
#include "world/queries.h"

namespace {

// A row of a table prints as its name when a case fails.
template <typename Row>
  requires requires(const Row& r) { std::string_view(r.name); }
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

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

// The weights of the four partial rates by the agent's role, at x 15
// passing 15 m straight ahead with nobody in memory: r0 0.7, r1 0.45, r2
// and r3 1, the correlation factor 0.71 x 0.46 x 1.01 / 0.5 and the
// backward factor 1 - 0.3 x (1 + 57/73.5) x 0.2 (med 28.33, max 38.33).
struct role_row {
  const char* name;
  int role;
  double expected;
};

class PassPointRoleWeights : public ::testing::TestWithParam<role_row> {};

TEST_P(PassPointRoleWeights, WeighThePartialRates) {
  rating_world({15, 0});
  test_formation.role = GetParam().role;
  EXPECT_NEAR(rate({30, 0}, {30, 0}), GetParam().expected, 5e-6);
}

const role_row role_rows[] = {
    {"goalie", ROLE_G, 0.406721},
    {"defender", ROLE_D, 0.420147},
    {"midfielder", ROLE_M, 0.434464},
    {"forward", ROLE_F, 0.446931},
    {"sweeper", ROLE_S, 0.456327},
    {"no_role", 0, 0.456327},
};

INSTANTIATE_TEST_SUITE_P(Roles, PassPointRoleWeights, ::testing::ValuesIn(role_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// A field player near the pass point but behind it (no interceptor by the
// back half-circle) counts only for r0, by his distance and by his angle
// from the receiver as seen from the point: 1 - exp(-1.8 x 5.4 / 8.3) -
// 0.3 x angle / pi. The agent at x 25 passes 5 m ahead to a receiver 2 m
// aside of the point; r1 and r2 are 1, r3 5/9, the backward factor 0.79929
// (and 0.73389 the rating with nobody near).
struct safety_row {
  const char* name;
  point opponent;
  double expected;
};

class PassPointSafety : public ::testing::TestWithParam<safety_row> {};

TEST_P(PassPointSafety, FieldPlayerNearThePoint) {
  rating_world({25, 0});
  place_opponent(GetParam().opponent, 5);
  log_capture log;
  EXPECT_NEAR(rate({30, 0}, {30, 2}), GetParam().expected, 5e-6);
  if (tracing) {
    EXPECT_NE(log.text().find("cannot be interceptor by rule 1"), std::string::npos);
  }
}

const safety_row safety_rows[] = {
    // Opposite the receiver: term 0.38997, and r0 below 0.48 brings in the
    // correlation factor 0.39997 x 1.01 x 1.01 / 0.5.
    {"opposite_the_receiver", {30, -6}, 0.496312},
    // 120 degrees off the receiver: term 0.48997, no correlation loss.
    {"at_120_degrees", {30 + 3 * std::numbers::sqrt3, -3}, 0.628813},
    {"nobody_near", {-20, 0}, 0.733885},
};

INSTANTIATE_TEST_SUITE_P(Opponents, PassPointSafety, ::testing::ValuesIn(safety_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// The margin of an interceptor against a pass from the own half straight
// ahead, by how long ago he was seen. His foot on the pass lies 10 m out, 6
// m from him: 7 cycles for him (a turn, two dashes, the rest at full
// speed). From x -35 the pass is 25 m long, kicked at 1.2 / 0.94^6 =
// 1.7395 and 7 cycles to his foot; from x -15.75 it is 15 m, kicked at
// 2.3188 and 5 cycles there. Below the offside line (0, from the opponents
// and the ball) an old record makes him more dangerous by 0.5 x (0.5 -
// ramp(x; -31.5, 31.5)) x ramp(age; 0, 7) x age cycles (0, 5 for the
// goalie), a negative margin divided by t_ball x (1 - 0.8 ramp(t_ball; 0,
// 5)); beyond it he is 0.05 x age cycles less dangerous. r1 = ramp(dif1;
// -3, 1), r0 = r3 = 1; from x -35 r2 is 1 and no correction applies, from
// x -15.75 r2 is 43.33/48.17 and the backward factor 1 - 0.40714 x 0.2.
struct margin_row {
  const char* name;
  double my_x;
  double length;  // of the pass
  int seen_ago;
  int goalie;
  bool risky;  // the offside line behind the pass point
  double expected;
};

class PassPointOnsideMargin : public ::testing::TestWithParam<margin_row> {};

TEST_P(PassPointOnsideMargin, ByTheAgeOfTheRecord) {
  const margin_row& row = GetParam();
  rating_world({row.my_x, 0});
  agent_record.goalie = row.goalie;
  place_opponent({row.my_x + 10, 6}, 5, {0, 0}, TEST_TIME - row.seen_ago);
  update_offside_line();
  ASSERT_NEAR(get_offside_line(), 0, 1e-12);
  if (row.risky) field.offside_line = row.my_x + 15;
  log_capture log;
  const point to{row.my_x + row.length, 0};
  EXPECT_NEAR(rate(to, to), row.expected, 5e-6);
  if (tracing) {
    const bool risky_line =
        log.text().find("Risky attack pass - time dif is good.\n") != std::string::npos;
    EXPECT_EQ(risky_line, row.risky);
  }
}

const margin_row margin_rows[] = {
    {"seen_now", -35, 25, 0, 0, false, 0.948718},
    {"seen_2_ago", -35, 25, 2, 0, false, 0.943485},
    {"seen_4_ago", -35, 25, 4, 0, false, 0.927786},
    // r1 0.39286: the correlation factor falls below 1.
    {"seen_8_ago", -35, 25, 8, 0, false, 0.719547},
    {"goalie_seen_4_ago", -35, 25, 4, 1, false, 0.919414},
    {"beyond_the_offside_line_seen_8_ago", -35, 25, 8, 0, true, 0.969231},
    // 2 - 0.125 x 12: a margin of 0.5 that still counts.
    {"nearer_the_centre_seen_12_ago", -15.75, 15, 12, 0, false, 0.864178},
};

INSTANTIATE_TEST_SUITE_P(Ages, PassPointOnsideMargin, ::testing::ValuesIn(margin_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// The angle beyond which an opponent is no interceptor: 0.3 pi from 6 m
// on, wider nearer (0.3556 pi, 64 degrees, at 4.5 m). The same deep pass
// as above, against an old record (seen 28 or 20 cycles ago) that is
// dangerous wherever the angle lets him count. Just outside the angle the
// rating is that of a pass nobody can meet (1); just inside, r1 falls to
// ramp(dif1; -3, 1): at 10 m and 53 degrees 7 m aside of a foot 6 m out
// (10 cycles against 4, less 0.25 x 28, over 4 x 0.36), at 4.5 m and 63
// degrees 4 m aside of a foot 2 m out (5 against 1.375 x 1, less 0.25 x
// 20, over 0.84).
struct angle_row {
  const char* name;
  double distance;
  double degrees;  // off the pass
  int seen_ago;
  double expected;
};

class PassPointInterceptorAngle : public ::testing::TestWithParam<angle_row> {};

TEST_P(PassPointInterceptorAngle, OnlyWithinTheAngle) {
  const angle_row& row = GetParam();
  rating_world({-35, 0});
  const double a = row.degrees * pi / 180;
  place_opponent({-35 + row.distance * std::cos(a), row.distance * std::sin(a)}, 5, {0, 0},
                 TEST_TIME - row.seen_ago);
  update_offside_line();
  log_capture log;
  EXPECT_NEAR(rate({-10, 0}, {-10, 0}), row.expected, 5e-6);
  if (tracing) {
    const bool excluded = log.text().find("by rule 2 (angle)") != std::string::npos;
    EXPECT_EQ(excluded, row.expected == 1) << log.text();
  }
}

const angle_row angle_rows[] = {
    {"at_10_m_inside", 10, 53, 28, 0.738980},
    {"at_10_m_outside", 10, 55, 28, 1},
    {"at_4_5_m_inside", 4.5, 63, 20, 0.618874},
    {"at_4_5_m_outside", 4.5, 65, 20, 1},
};

INSTANTIATE_TEST_SUITE_P(Angles, PassPointInterceptorAngle, ::testing::ValuesIn(angle_rows),
                         [](const auto& info) { return std::string(info.param.name); });

// A goalie's catch area widens the angle within which he counts, so that
// an old record of a goalie beside and a little behind the agent passes the
// angle rule; his foot on the pass then lies behind the agent, and he is
// no interceptor (were he one, his age alone would make the pass hopeless).
// He is a second record flagged goalie; the first, far off, is the goalie
// the filters look at. From x -35, 20 m ahead to a receiver 25 m aside:
// every partial rate is 1, and only the receiver's run back of 1 m costs,
// 0.2 x (1 - 11.25/78.75) / 3.
TEST(PassPoint, AnInterceptorWhoseFootLiesBehindTheAgent) {
  rating_world({-35, 0});
  place_opponent({20, 0}, 1).goalie = 1;
  const double a = 100 * pi / 180;
  place_opponent({-35 + 1.5 * std::cos(a), 1.5 * std::sin(a)}, 1, {0, 0}, TEST_TIME - 28).goalie =
      1;
  update_offside_line();
  log_capture log;
  EXPECT_NEAR(rate({-15, 0}, {-14, 25}), 1 - 0.2 * (1 - 11.25 / 78.75) / 3, 5e-6);
  if (tracing) {
    EXPECT_NE(log.text().find("OPP(1)[1] cannot be interceptor by rule 4 (xvec before me).\n"),
              std::string::npos)
        << log.text();
  }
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

// Without the own direction the margin comes from the opponent's place
// relative to the pass alone: his distance from its line against the way
// along it, |lat| - along^0.976 / 2.7 (the point lies at his foot, so the
// length term adds nothing). 20 m along and 7.5 m aside his margin is
// 0.60647, r1 0.90162; 8 m aside (1.10647) he no longer counts and r1 is 1.
// r0 and r3 are 1, r2 0; the weights are those of the table without the
// own direction, and the correlation factor (r0 + 0.01)(r1 + 0.01) 0.01 /
// 0.5 leaves every rating near 0.02.
struct blind_row {
  const char* name;
  int role;
  double lat;
  double expected;
};

class PassPointBlindMargin : public ::testing::TestWithParam<blind_row> {};

TEST_P(PassPointBlindMargin, FromTheAngleAlone) {
  const blind_row& row = GetParam();
  play_world({0, 0}, DIR_ERR);
  test_formation.role = row.role;
  place_ball({0.5, 0}).polar = {0.5, 0};
  place_opponent({0, 0}, 5).polar = {std::hypot(20, row.lat), std::atan2(row.lat, 20)};
  const polar p = {20, 0};
  double v = -7;
  EXPECT_NEAR(estimate_pass_pos(p, p, 0, &v), row.expected, 5e-7);
}

const blind_row blind_rows[] = {
    {"midfielder", ROLE_M, 7.5, 0.0179618},
    {"goalie", ROLE_G, 7.5, 0.0175089},
    {"defender", ROLE_D, 7.5, 0.0176900},
    {"forward", ROLE_F, 7.5, 0.0175089},
    {"sweeper", ROLE_S, 7.5, 0.0135811},
    {"midfielder_no_interceptor", ROLE_M, 8, 0.0204020},
};

INSTANTIATE_TEST_SUITE_P(Roles, PassPointBlindMargin, ::testing::ValuesIn(blind_rows),
                         [](const auto& info) { return std::string(info.param.name); });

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

// A defender's pass that crosses the cone toward the point 10 m from him
// on the side of the pitch's long axis, once an opponent counts for the
// rating, and a back pass to a point far from the receiver; from S = 0.5
// facing +x, with the backward factor 1 - 0.3 x (1 + ramp(x; -42, 31.5)) x
// (1 - ramp(dx; -38, 28)) as the only other correction.
struct cone_row {
  const char* name;
  int role;
  int counted;  // opponents that counted for r0
  point me;
  point Pg;
  point Rg;
  double expected;
};

class PassRewardsDefence : public ::testing::TestWithParam<cone_row> {};

TEST_P(PassRewardsDefence, GateConeAndFarBackPass) {
  const cone_row& row = GetParam();
  play_world(row.me, 0);
  test_formation.role = row.role;
  pass_point_context c{};
  c.P = glob2polar(row.Pg);
  c.R = glob2polar(row.Rg);
  c.Pg = row.Pg;
  c.Rg = row.Rg;
  c.d = polar_sub(c.P, c.R);
  c.min = 2;
  c.med = 28;
  c.max = 38;
  c.o0 = row.counted;
  EXPECT_NEAR(pass_point_rewards(c, 0.5), row.expected, 5e-6);
}

const cone_row cone_rows[] = {
    // From (5, 10) the gate point is (5, 0); seen from the pass point it lies
    // straight along +x: 0.6.
    {"defender_through_the_gate", ROLE_D, 1, {5, 10}, {-10, 0}, {-10, 0}, 0.203868},
    {"defender_below_the_axis", ROLE_D, 1, {5, -10}, {-10, 0}, {-10, 0}, 0.203868},
    // The gate point 30 degrees off +x from the pass point: 0.8.
    {"defender_at_30_degrees", ROLE_D, 1, {5, 10}, {-7.990381, -7.5}, {-7.990381, -7.5}, 0.277815},
    {"defender_nobody_counted", ROLE_D, 0, {5, 10}, {-10, 0}, {-10, 0}, 0.339780},
    {"midfielder_through_the_gate", ROLE_M, 1, {5, 10}, {-10, 0}, {-10, 0}, 0.339780},
    // The receiver 19.65 m away at x -19, the point 33.24 m from him: 0.4 x
    // (0.67873 + 1 + 23/42) = 0.89054.
    {"back_pass_far_from_the_receiver", ROLE_M, 0, {0, 0}, {5, -18}, {-19, 5}, 0.372118},
};

INSTANTIATE_TEST_SUITE_P(Rows, PassRewardsDefence, ::testing::ValuesIn(cone_rows),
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
