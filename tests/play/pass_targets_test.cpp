// The end speed of a pass and its cache, the on-go point and the corridor
// toward it.
#include "play/pass_targets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <string_view>

#include "play/kick_estimates.h"
#include "play/play_world.h"
#include "runtime/log_capture.h"
#include "world/helpers.h"

namespace {

// A row of a table prints as its name when a case fails.
template <typename Row>
  requires requires(const Row& r) { std::string_view(r.name); }
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

constexpr double pi = std::numbers::pi;

// The agent at me facing +x, the ball at rest in reach, no opponents.
void pass_world(point me = {0, 0}, double body_dir = 0) {
  play_world(me, body_dir);
  place_ball({me.x + 0.5, me.y});
}

// To the receiver's own place 10 m ahead: 3.32 cycles of the way term
// and 2 for no way give 6 cycles, and the ball that covers 10 m in them.
TEST(EndvelPos, PassToTheReceiverAhead) {
  pass_world();
  log_capture log;
  double start = -1;
  const double end = Endvel_pos({10, 0}, {10, 0}, 0, &start);
  EXPECT_NEAR(end, 1.3347, 5e-5);
  EXPECT_NEAR(start, 1.9347, 5e-5);
  const double q = std::pow(0.94, 6);
  EXPECT_NEAR(start, 10 * 0.06 / (1 - q), 1e-9);
  EXPECT_NEAR(end, start * q, 1e-9);
  if (tracing) {
    EXPECT_NE(log.text().find("Endvel_pos: evaluate time  6.00"), std::string::npos) << log.text();
  }
}

// The same points in the same cycle come from the cache, whatever the age;
// the next cycle computes again.
TEST(EndvelPos, CachedForTheSamePointsInOneCycle) {
  pass_world();
  double start = -1;
  const double end = Endvel_pos({10, 0}, {10, 0}, 0, &start);
  {
    log_capture log;
    double again = -1;
    EXPECT_EQ(Endvel_pos({10, 0}, {10, 0}, 5, &again), end);
    EXPECT_EQ(again, start);
    EXPECT_EQ(Endvel_pos({10, 0}, {10, 0}, 5, nullptr), end);
    if (tracing) {
      EXPECT_NE(log.text().find("Endvel_pos: return cached vel: start =  1.93, ended =  1.33\n"),
                std::string::npos)
          << log.text();
      EXPECT_EQ(log.text().find("Endvel_pos: called with"), std::string::npos);
    }
  }
  EXPECT_EQ(endvel_cache.cycle, TEST_TIME);
  agent_record.current_time = TEST_TIME + 1;
  // Seen five cycles ago, the receiver needs longer: a slower ball.
  EXPECT_LT(Endvel_pos({10, 0}, {10, 0}, 5, nullptr), end);
  EXPECT_EQ(endvel_cache.cycle, TEST_TIME + 1);
}

// In the opponent penalty area a forward pass counts any age as one cycle;
// a receiver seen in this cycle adds none.
TEST(EndvelPos, AgeCountsOnceInFrontOfTheGoal) {
  const auto end_speed = [](point me, int age) {
    pass_world(me);
    return Endvel_pos(glob2polar({me.x + 12, 3}), glob2polar({me.x + 9, 6}), age, nullptr);
  };
  const point in_area = {30, 0};
  const double one = end_speed(in_area, 1);
  EXPECT_EQ(end_speed(in_area, 2), one);
  EXPECT_EQ(end_speed(in_area, 5), one);
  EXPECT_GT(end_speed(in_area, 0), one);
  // Farther out the age counts in full.
  const point midfield = {0, 0};
  EXPECT_LT(end_speed(midfield, 5), end_speed(midfield, 1));
}

// Without the own direction, a receiver seen in this cycle with no way to
// the pass point leaves no cycle at all (only both at the agent's own place
// give a way of exactly 0): the start speed is the cap, 0.7 x
// ball_max_speed for no distance, and the ball arrives with it.
TEST(EndvelPos, NoCycleWithoutOwnDirection) {
  pass_world({0, 0}, DIR_ERR);
  double start = -1;
  const double end = Endvel_pos({0, 0}, {0, 0}, 0, &start);
  EXPECT_NEAR(end, 0.7 * 2.7, 1e-12);
  EXPECT_EQ(start, end);
}

// Without the own direction the pass point has no global place, so no
// pitch edge slows the pass: the agent's remembered place changes nothing.
TEST(EndvelPos, NoPitchEdgeWithoutOwnDirection) {
  const auto end_speed = [](point me) {
    pass_world(me, DIR_ERR);
    return Endvel_pos({5, 0}, {8, 0.3}, 2, nullptr);
  };
  EXPECT_EQ(end_speed({45, 32}), end_speed({0, 0}));
}

// The end speed stays between the floor for the distance and the strongest
// kick's arrival speed; the start speed never exceeds the ball's maximum.
TEST(EndvelPos, BoundedSpeeds) {
  struct pass_case {
    point dest;
    point src;
    int age;
  };
  const pass_case cases[] = {
      {{40, 0}, {40, 0}, 0},    {{3, 0}, {3, 0}, 0},      {{5, 30}, {20, 25}, 3},
      {{-10, 5}, {-5, 20}, 1},  {{30, -33}, {25, -30}, 2}, {{44, 0}, {30, 0}, 8},
  };
  for (const pass_case& c : cases) {
    pass_world();
    double start = -1;
    const polar dest = glob2polar(c.dest);
    const double end = Endvel_pos(dest, glob2polar(c.src), c.age, &start);
    const double floor = 0.1 * (2.7 * ramp(dest.dist / 44.2, 0, 1) + 0.4);
    EXPECT_LE(end, get_maxkick_endvel(dest.dist, dest.dir) + 1e-12) << c.dest.x << " " << c.dest.y;
    EXPECT_GE(end, dmin(floor, get_maxkick_endvel(dest.dist, dest.dir)) - 1e-12);
    EXPECT_LE(start, 2.7);
    EXPECT_GE(start, end);
  }
}

struct ongo_case {
  const char* name;
  point from;
  point expected;
};

class OngoTarget : public ::testing::TestWithParam<ongo_case> {};

TEST_P(OngoTarget, PointAheadOfTheRunner) {
  play_world({-5, 3}, 0.4);
  const point got = polar2glob(ongo_target(GetParam().from));
  EXPECT_NEAR(got.x, GetParam().expected.x, 1e-9);
  EXPECT_NEAR(got.y, GetParam().expected.y, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Points, OngoTarget,
                         ::testing::Values(ongo_case{"x_20", {20, 0}, {35, 0}},
                                           ongo_case{"x_21", {21, 0}, {36, 0}},
                                           ongo_case{"x_35_9", {35.9, 0}, {36, 0}},
                                           ongo_case{"x_36", {36, 0}, {47, 0}},
                                           ongo_case{"y_minus_34", {0, -34}, {15, -30.6}},
                                           ongo_case{"y_10", {0, 10}, {15, 9}},
                                           ongo_case{"beyond_the_side_line", {0, 40}, {15, 30.6}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct corridor_case {
  const char* name;
  point opponent;
  int goalie;
  int free;
};

class CorridorFree : public ::testing::TestWithParam<corridor_case> {};

// From (10, 0) toward (25, 0): the rectangle from x 10 to 32.5, y -7.5 to 7.5.
TEST_P(CorridorFree, OpponentsAheadBlock) {
  play_world({0, 0}, 0);
  place_opponent(GetParam().opponent, 4).goalie = GetParam().goalie;
  EXPECT_EQ(is_corridor_free({10, 0}, {25, 0}), GetParam().free);
}

INSTANTIATE_TEST_SUITE_P(
    Opponents, CorridorFree,
    ::testing::Values(corridor_case{"ahead_inside", {20, 2}, 0, 0},
                      corridor_case{"at_the_far_corner", {32.5, 7.5}, 0, 0},
                      corridor_case{"beside_the_runner", {10.5, 7}, 0, 1},
                      corridor_case{"goalie_beside_the_runner", {10.5, 7}, 1, 0},
                      corridor_case{"beyond_the_rectangle", {33, 0}, 0, 1},
                      corridor_case{"wide_of_it", {20, 8}, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CorridorFreeWithoutOwnDirection, NothingBlocks) {
  play_world({0, 0}, DIR_ERR);
  place_opponent({20, 2}, 4);
  EXPECT_EQ(is_corridor_free({10, 0}, {25, 0}), 1);
}

}  // namespace
