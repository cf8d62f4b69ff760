// The strongest kick along a direction and the ball travel estimates.
#include "play/kick_estimates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "play/draw.h"
#include "play/play_world.h"
#include "play/shoot_to.h"
#include "world/helpers.h"

namespace {

constexpr double pi = std::numbers::pi;

// The ball straight ahead at 0.385 m, where the strongest kick gives 2.7.
void ball_touching(point vel = {0, 0}) {
  play_world();
  place_ball({0.385, 0}, vel);
}

TEST(BallTravel, ReachCyclesAndSpeeds) {
  play_world();
  EXPECT_NEAR(max_speed_kick_reach(0), 45, 1e-9);
  EXPECT_EQ(max_speed_kick_reach(2.8), 0);
  EXPECT_EQ(max_speed_kick_reach(-0.1), 0);
  EXPECT_EQ(ball_cycles_for_dist(50, 2.7), 210);
  EXPECT_NEAR(ball_cycles_for_dist(10, 2.7), std::log(1 - 0.6 / 2.7) / std::log(0.94), 1e-9);
  EXPECT_NEAR(ball_speed_after_dist(10, 2.7), 2.1, 1e-9);
  EXPECT_NEAR(ball_dist_until_speed(2.7, 0), 45, 1e-9);
  EXPECT_EQ(ball_dist_until_speed(1, 2), 0);
}

// A ball that does not slow down never stops: its reach is the invalid
// distance, not a division by zero.
TEST(BallTravel, ReachWithoutDecayIsUnbounded) {
  play_world();
  server_params.ball_decay = 1;
  EXPECT_EQ(max_speed_kick_reach(1), 210);
  EXPECT_EQ(max_speed_kick_reach(3), 0);
}

TEST(BallVelocity, UnknownVelocityTakesADrawnDirection) {
  play_world();
  place_ball({0.5, 0}, {0.3, 0.4});
  const polar known = ball_velocity_rel();
  EXPECT_NEAR(known.dist, 0.5, 1e-9);
  EXPECT_NEAR(known.dir, std::atan2(0.4, 0.3), 1e-9);

  place_ball_unknown_velocity({0.5, 0});
  queue_rand(270);  // 270 mod 360 - 180 = 90 degrees
  queue_rand(359 + 720);
  const polar first = ball_velocity_rel();
  EXPECT_NEAR(first.dist, 0.27, 1e-12);
  EXPECT_NEAR(first.dir, pi / 2, 1e-12);
  EXPECT_NEAR(ball_velocity_rel().dir, 179 * pi / 180, 1e-12);
}

TEST(MaxKickVector, BallAtRestIsKickedAlongTheDirection) {
  ball_touching();
  const polar k = max_kick_vector(0.3);
  EXPECT_NEAR(k.dist, 2.7, 1e-9);
  EXPECT_NEAR(k.dir, 0.3, 1e-9);
}

// A ball rolling at 1.0 across the wanted direction: the kick turns against
// the motion by asin(1 / 2.7), and the ball leaves along the direction.
TEST(MaxKickVector, CancelsTheSidewaysMotion) {
  for (double side : {1.0, -1.0}) {
    const double across = 0.3 + side * pi / 2;
    ball_touching({std::cos(across), std::sin(across)});
    const polar k = max_kick_vector(0.3);
    EXPECT_NEAR(k.dist, 2.7, 1e-9) << side;
    EXPECT_NEAR(k.dir, 0.3 - side * std::asin(1 / 2.7), 1e-9) << side;
    const polar leaving = polar_add(ball_velocity_rel(), k);
    EXPECT_NEAR(leaving.dir, 0.3, 1e-9) << side;
  }
}

// A ball beyond the reach gives no negative kick.
TEST(MaxKickVector, NeverNegative) {
  play_world();
  place_ball({5, 0});
  EXPECT_EQ(max_kick_vector(0).dist, 0);
}

// Kept for the cycle and the reduced direction: a changed ball does not
// change the answer within the cycle, an unreduced direction misses the
// key, and the next cycle recomputes.
TEST(MaxKickVector, CachedPerCycleAndDirection) {
  ball_touching();
  const polar first = max_kick_vector(0.3);
  place_ball({0.385, 0}, {0, 1.0});
  const polar again = max_kick_vector(0.3);
  EXPECT_EQ(again.dist, first.dist);
  EXPECT_EQ(again.dir, first.dir);
  EXPECT_EQ(max_kick_cache.cycle, TEST_TIME);
  EXPECT_NEAR(max_kick_cache.dir, 0.3, 1e-12);

  const polar unreduced = max_kick_vector(0.3 + 2 * pi);
  EXPECT_GT(std::fabs(unreduced.dir - first.dir), 0.1);
  EXPECT_NEAR(max_kick_cache.dir, 0.3, 1e-12);  // stored reduced

  // The cache now holds the rolling ball's kick under 0.3; the next cycle
  // computes afresh for the ball at rest.
  agent_record.current_time = TEST_TIME + 1;
  place_ball({0.385, 0});
  EXPECT_NEAR(max_kick_vector(0.3).dir, 0.3, 1e-9);
}

// While the clock stands still the cycle stays, but a see can move the
// ball: a kick computed for the ball before it is not served for the ball
// after it.
TEST(MaxKickVector, ComputedAnewAfterAWorldUpdateInTheSameCycle) {
  ball_touching();
  const polar at_rest = max_kick_vector(0.3);
  EXPECT_NEAR(at_rest.dir, 0.3, 1e-9);
  // The ball now rolls at 1.0 across the wanted direction (to the left).
  const double across = 0.3 + pi / 2;
  place_ball({0.385, 0}, {std::cos(across), std::sin(across)});
  ++world_revision;  // the see that showed it
  const polar rolling = max_kick_vector(0.3);
  EXPECT_NEAR(rolling.dist, 2.7, 1e-9);
  EXPECT_NEAR(rolling.dir, 0.3 - std::asin(1 / 2.7), 1e-9);
  EXPECT_EQ(max_kick_cache.cycle, TEST_TIME);
}

// An opponent at the ball leaves one kick (Time_to_shoot 1).
void opponent_at_ball() { place_opponent({1.0, 0}); }

TEST(MaxKickEstimates, SeveralKicksReachFullSpeed) {
  ball_touching();
  EXPECT_GT(Time_to_shoot(), 1);
  EXPECT_NEAR(get_maxkick_endvel(10, 0), 2.1, 1e-9);
  // The speed after the first cycle of travel is the limit.
  EXPECT_NEAR(get_maxkick_endvel(0.2, 0), 2.7 * 0.94, 1e-9);
  EXPECT_NEAR(get_maxkick_endtime(10, 0), std::log(1 - 0.6 / 2.7) / std::log(0.94), 1e-9);
  EXPECT_EQ(get_maxkick_endtime(50, 0), 210);
}

TEST(MaxKickEstimates, OneKickWithAnOpponentAtTheBall) {
  ball_touching();
  opponent_at_ball();
  EXPECT_EQ(Time_to_shoot(), 1);
  EXPECT_NEAR(get_maxkick_endvel(0.2, 0), 2.7 - 0.2 * 0.06, 1e-9);
}

// The ball at (1.0, pi/2): its strongest single kick gives less than the
// several kicks allow, ahead (2.7) and behind (0.8 of it).
TEST(MaxKickEstimates, DistanceUntilASpeed) {
  struct Case {
    const char* name;
    bool opponent;
    double dir;
    double start_speed;
  };
  const double one_kick = 2.7 * (1 - 0.125 - 0.25 * (1.0 - 0.385) / 1.1);
  const Case cases[] = {
      {"several kicks ahead", false, 0, 2.7},
      {"several kicks behind", false, pi, 0.8 * 2.7},
      {"several kicks half behind", false, -pi / 2, 0.9 * 2.7},
      {"one kick", true, pi, one_kick},
  };
  for (const auto& c : cases) {
    play_world();
    place_ball({0, 1.0});
    if (c.opponent) place_opponent({0, 1.6});
    EXPECT_NEAR(get_maxkick_dist(c.dir, 0.5), (c.start_speed - 0.5) / 0.06, 1e-6) << c.name;
  }
}

// An unknown velocity counts as 0.27 in the drawn direction, in the kick and
// in the ball's velocity it is added to (one draw each, in that order).
TEST(MaxKickEstimates, UnknownVelocityIsTheDrawnOne) {
  play_world();
  place_ball_unknown_velocity({0.385, 0});
  opponent_at_ball();
  queue_rand(0);  // -180 degrees: the ball rolls at the player
  queue_rand(0);
  EXPECT_NEAR(get_maxkick_endvel(0.2, 0), 2.7 - 0.27 - 0.2 * 0.06, 1e-6);
}

}  // namespace
