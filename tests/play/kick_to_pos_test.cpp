// Kick vectors to a relative point, and the zone of a direction against
// the ball's.
#include "play/kick_to_pos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "play/draw.h"
#include "play/play_world.h"
#include "runtime/log_capture.h"

namespace {

constexpr double pi = std::numbers::pi;

struct VectorCase {
  const char* name;
  point ball_vel;  // the ball lies at (0.5, 0)
  bool arrive;     // Accelkick_to_pos with end speed, else Kick_to_pos
  polar dst;
  double speed;
  polar expected;
};

TEST(KickToPos, Vectors) {
  const VectorCase cases[] = {
      {"arrive at rest 10 m on", {0, 0}, true, {10.5, 0}, 0, {0.6, 0}},
      {"arrive at 1.0 10 m on", {0, 0}, true, {10.5, 0}, 1.0, {1.6, 0}},
      {"arrive beyond the strongest kick", {0, 0}, true, {10.5, 0}, 2.5, {3.1, 0}},
      {"arrive with the ball rolling ahead", {0.2, 0}, true, {10.5, 0}, 0, {0.4, 0}},
      {"onto a point, ball at rest", {0, 0}, false, {1.0, 0}, 0, {0.5, 0}},
      {"onto a point, ball rolling away", {0.2, 0}, false, {1.0, 0}, 0, {0.3, 0}},
      {"onto a point beside", {0, 0}, false, {0.5, pi / 2}, 0, {0.5 * std::numbers::sqrt2, 3 * pi / 4}},
  };
  for (const auto& c : cases) {
    play_world();
    place_ball({0.5, 0}, c.ball_vel);
    const polar v = c.arrive ? Accelkick_to_pos(c.dst, c.speed) : Kick_to_pos(c.dst);
    EXPECT_NEAR(v.dist, c.expected.dist, 1e-6) << c.name;
    EXPECT_NEAR(v.dir, c.expected.dir, 1e-6) << c.name;
  }
}

// An unknown velocity is 0.27 in a drawn direction, a new one per call.
TEST(KickToPos, UnknownVelocityIsDrawnPerCall) {
  play_world();
  place_ball_unknown_velocity({0.5, 0});
  queue_rand(180);  // 0 degrees: rolling away
  queue_rand(0);    // -180 degrees: rolling toward the player
  EXPECT_NEAR(Kick_to_pos({1.0, 0}).dist, 0.5 - 0.27, 1e-9);
  EXPECT_NEAR(Kick_to_pos({1.0, 0}).dist, 0.5 + 0.27, 1e-9);
  queue_rand(180);
  EXPECT_NEAR(Accelkick_to_pos({10.5, 0}, 0).dist, 0.6 - 0.27, 1e-9);
}

TEST(KickZone, SideOfADirectionAgainstTheBall) {
  struct Case {
    const char* name;
    double ball_dir;
    double dir;
    int zone;
  };
  const Case cases[] = {
      {"unknown direction", 0, DIR_ERR, 0},
      {"behind, nearer the left back", 0, 2.6, 1},
      {"behind, nearer the right back", 0, -2.6, -1},
      {"before, left of the ball", 0, 0.2, 1},
      {"before, right of the ball", 0, -0.2, -1},
      {"left", 0, 1.0, 1},
      {"right", 0, -1.0, -1},
      {"across the seam", 3.0, -3.0, 1},
  };
  for (const auto& c : cases) {
    play_world();
    place_ball({0.5 * std::cos(c.ball_dir), 0.5 * std::sin(c.ball_dir)});
    EXPECT_EQ(kick_zone(c.dir), c.zone) << c.name;
  }
}

// 0.28 from the ball across the seam: the difference of directions is
// compared unreduced, so this is not "before" but "left".
TEST(KickZone, AcrossTheSeamIsASide) {
  play_world();
  place_ball({0.5 * std::cos(3.0), 0.5 * std::sin(3.0)});
  log_capture log;
  EXPECT_EQ(kick_zone(-3.0), 1);
  if (tracing) {
    EXPECT_EQ(log.text(), "Zone <left>.\n");
  }
}

}  // namespace
