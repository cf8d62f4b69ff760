// The multi-kick planner: whether one kick suffices, and which step the
// planner takes from where the ball lies.
#include "play/multikick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "play/draw.h"
#include "play/kick_cycle.h"
#include "play/play_world.h"
#include "play/shoot_to.h"
#include "play/shooting.h"

namespace {

constexpr double pi = std::numbers::pi;

const command_slot& motor() { return agent_record.motor_command; }

TEST(CheckOneKick, Cases) {
  struct Case {
    const char* name;
    point ball;  // at rest
    bool shooting;
    polar dst;
    double speed;
    int result;
    bool written;  // acc_out was filled
  };
  const Case cases[] = {
      {"within one kick", {0.5, 0}, false, {10.5, 0}, 1.0, 1, true},
      {"more than one kick gives", {0.5, 0}, false, {3, 0}, 2.5, 0, true},
      {"beyond the reach for that speed", {0.5, 0}, false, {46, 0}, 0, 0, false},
      {"faster than the fastest ball", {0.5, 0}, false, {1, 0}, 2.8, 0, false},
      {"negative speed", {0.5, 0}, false, {1, 0}, -0.1, 0, false},
      // A shot takes the strongest kick as enough while it gives above 2.025.
      {"shooting, short of the ideal", {0.5, 0}, true, {3, 0}, 2.5, 1, true},
      {"shooting, but the kick is too weak", {0, 1.0}, true, {3, 0}, 2.5, 0, true},
  };
  for (const auto& c : cases) {
    play_world();
    place_ball(c.ball);
    if (c.shooting) agent_record.behave = shoot;
    polar acc{-1, -1};
    EXPECT_EQ(check_one_kick(c.dst, c.speed, &acc), c.result) << c.name;
    EXPECT_EQ(acc.dist != -1, c.written) << c.name;
  }
  play_world();
  place_ball({0.5, 0});
  EXPECT_EQ(check_one_kick({10.5, 0}, 1.0, nullptr), 0);
  polar acc{};
  check_one_kick({10.5, 0}, 1.0, &acc);
  EXPECT_NEAR(acc.dist, 1.6, 1e-9);
}

// Which step the planner takes toward (10, 0) at 2.0, for a ball at rest
// placed relative to the final-kick position (0.875, 0) of a standing
// agent: the final kick only within 0.675 of it while a sequence is
// active, the preparing kick only beyond 0.54.
enum class Step { final_kick, prepare, catapult };

TEST(FastKick, StepByDistanceFromTheFinalKickPosition) {
  struct Case {
    const char* name;
    bool active;
    double offset;  // sideways from the final-kick position
    Step step;
  };
  const Case cases[] = {
      {"active, 0.6 off: final kick", true, 0.6, Step::final_kick},
      {"active, 0.7 off: prepare again", true, 0.7, Step::prepare},
      {"not active, 0.6 off: prepare", false, 0.6, Step::prepare},
      {"not active, 0.5 off: catapult zones", false, 0.5, Step::catapult},
  };
  for (const auto& c : cases) {
    play_world();
    place_ball({0.875, -c.offset});
    multikick_state = {c.active ? 1 : 0, TEST_TIME};
    const int result = fast_kick({10, 0}, 2.0);
    EXPECT_EQ(motor().Command_ID, CMD_KICK) << c.name;
    EXPECT_EQ(result, c.step == Step::final_kick ? 1 : 0) << c.name;
    EXPECT_EQ(multikick_state.active, c.step == Step::prepare ? 1 : 0) << c.name;
    EXPECT_EQ(kick_preparing, c.step == Step::prepare ? 1 : 0) << c.name;
  }
}

// A sequence started at cycle 100 still expects its final kick at 102 and
// is dropped at 103.
TEST(FastKick, StateLastsTwoCycles) {
  for (int now : {TEST_TIME + 2, TEST_TIME + 3}) {
    play_world();
    agent_record.current_time = field.time = field.view_time = now;
    place_ball({0.875, 0}, {0, 0}, now);
    multikick_state = {1, TEST_TIME};
    const int result = fast_kick({10, 0}, 2.0);
    EXPECT_EQ(result, now == TEST_TIME + 2 ? 1 : 0) << now;
    EXPECT_EQ(multikick_state.active, 0) << now;
    EXPECT_EQ(motor().Command_ID, CMD_KICK) << now;
  }
}

// An unknown velocity passes the toward-the-target test; a ball known to
// roll away from the target does not.
TEST(FastKick, FinalKickNeedsTheBallGoingTowardTheTarget) {
  play_world();
  place_ball_unknown_velocity({0.875, 0});
  multikick_state = {1, TEST_TIME};
  EXPECT_EQ(fast_kick({10, 0}, 2.0), 1);

  play_world();
  place_ball({0.875, 0}, {-0.2, 0});
  multikick_state = {1, TEST_TIME};
  EXPECT_EQ(fast_kick({10, 0}, 2.0), 0);
}

// A moving agent aims one cycle ahead, with a wider margin: at 0.2 along
// the body the final-kick position is 1.1 - 2.0 x 0.15 = 0.8 m ahead of
// where the agent will be, 1.0 m ahead of where it is.
TEST(FastKick, MovingAgentPreparesAhead) {
  play_world();
  agent_record.speed = 0.2;
  agent_record.speed_dir = 0;
  place_ball({0, 0.5});
  EXPECT_EQ(fast_kick({10, 0}, 2.0), 0);
  EXPECT_EQ(multikick_state.active, 1);
  next_kick_cycle();  // the agent itself stays in the test
  EXPECT_NEAR(field.ball.pos.x, 1.0, 1e-6);
  EXPECT_NEAR(field.ball.pos.y, 0, 1e-6);
}

// In a catapult zone (within pi/4 of its direction) a ball still rolling
// faster than 0.15 is stopped; a slower one is kicked halfway toward the
// final-kick position, but never nearer the body than 0.535 m. At 0.98 m
// and 2.8 rad the ball is too far from the final-kick position for the
// preparing kick.
TEST(FastKick, InTheZoneStopOrKickHalfway) {
  const polar in_zone{0.98, 2.8};
  for (double speed : {0.2, 0.1}) {
    play_world();
    // From the agent's pose in this world.
    const point ball = polar2glob(in_zone);
    // Rolling along its line of sight, away from the player.
    place_ball(ball, {speed * std::cos(in_zone.dir), speed * std::sin(in_zone.dir)});
    EXPECT_EQ(fast_kick({10, 0}, 2.0), 0) << speed;
    EXPECT_EQ(multikick_state.active, 0) << speed;
    next_kick_cycle();
    const polar b = field.ball.polar;
    if (speed > 0.15) {
      EXPECT_NEAR(b.dist, in_zone.dist, 1e-6) << speed;  // stopped where it was
      EXPECT_NEAR(field.ball.vel_polar.dist, 0, 1e-6) << speed;
    } else {
      const point half = {(ball.x + 0.875) / 2, ball.y / 2};
      EXPECT_NEAR(b.dist, 0.535, 1e-6) << speed;
      EXPECT_NEAR(b.dir, std::atan2(half.y, half.x), 1e-6) << speed;
    }
  }
}

// An unknown velocity is no rolling ball in the zone (its stored speed
// counts, not the 0.27 taken for the kick): the ball is kicked on, not
// stopped with a full kick. The drawn direction 170 degrees points away
// from the final-kick position, too far for the preparing kick.
TEST(FastKick, UnknownVelocityInTheZoneIsKickedOn) {
  play_world();
  place_ball_unknown_velocity(polar2glob({0.98, 2.8}));
  queue_rand(350);
  queue_rand(350);
  EXPECT_EQ(fast_kick({10, 0}, 2.0), 0);
  EXPECT_EQ(multikick_state.active, 0);
  ASSERT_EQ(motor().Command_ID, CMD_KICK);
  EXPECT_LT(motor().kick_power, 90);
  EXPECT_GT(motor().kick_dir, 0.1);
}

}  // namespace
