/*
 * Checks the predictions of what a kick, turn or dash does, and the inverse functions that find
 * the power or moment for a wanted effect. Many of these functions read the globals server_params
 * and agent_record, so the fixture sets both before each test and a test then changes just the
 * fields it depends on. Most expected values are worked out by hand from the default parameters;
 * one test instead feeds the inverse's answer back into the forward formula.
 */
#include "world/body_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "runtime/agent_record.h"
#include "runtime/server_params.h"
#include "world/helpers.h"

namespace {

constexpr double pi = std::numbers::pi;

class BodyModel : public ::testing::Test {
 protected:
  // The defaults are loaded again for each test because server_params is global and one test
  // changes dash_rate. They must come first, since max_stamina is read from them.
  void SetUp() override {
    set_default_server_params();
    agent_record.stamina = server_params.max_stamina;
    agent_record.effort = 1.0;
    agent_record.speed = 0;
    agent_record.speed_dir = 0;
    math_error = 0;
  }
};

TEST_F(BodyModel, KickAcceleration) {
  ASSERT_NEAR(server_params.kickable, 1.1, 1e-12);
  // Power 100 on a ball 0.385 m straight ahead gives the full 2.7. The angle takes off 0.25 *
  // |dir| / pi and the distance 0.25 * (dist - 0.385) / 1.1, so {1.1, pi / 2} keeps 1 - 0.125 -
  // 0.1625 = 0.7125, and 2.7 * 0.7125 = 1.92375.
  EXPECT_NEAR(kick_accel(100, {0.385, 0}), 2.7, 1e-12);
  EXPECT_NEAR(kick_accel(100, {1.1, pi / 2}), 1.92375, 1e-12);
  EXPECT_NEAR(kick_accel_for_ball(1.1, -pi / 2, 100), 1.92375, 1e-12);
  EXPECT_NEAR(kick_accel(50, {0.385, pi}), 1.35 * 0.75, 1e-12);
  // Not clipped: far behind the player the kick pulls the ball back.
  EXPECT_LT(kick_accel_for_ball(5, pi, 100), 0);
}

TEST_F(BodyModel, KickPowerForAcceleration) {
  const polar touching{0.385, 0};
  EXPECT_NEAR(kick_power_for_accel(1.35, touching), 50, 1e-9);
  EXPECT_EQ(kick_power_for_accel(3.0, touching), server_params.max_power);
  EXPECT_EQ(kick_power_for_accel(-5.0, touching), server_params.min_power);
  // Effectiveness 0 (behind and 3.685 m away): max_power whatever is wanted.
  const polar useless{3.685, pi};
  // The angle costs 0.25 and the distance 0.25 * 3.3 / 1.1 = 0.75, which leaves nothing to divide
  // by.
  EXPECT_EQ(kick_power_for_accel(0.5, useless), server_params.max_power);
  EXPECT_EQ(kick_power_for_accel(-0.5, useless), server_params.max_power);
  const polar balls[] = {{0.4, 0.3}, {0.9, -1.2}, {1.1, 2.5}};
  for (const polar& b : balls) {
    // Asking for 0.8 of the strongest kick keeps the power at 80, inside the limits, so clipping
    // cannot hide an error in the inverse.
    const double a = 0.8 * kick_accel(server_params.max_power, b);
    EXPECT_NEAR(kick_accel(kick_power_for_accel(a, b), b), a, 1e-9) << b.dist << " " << b.dir;
  }
}

TEST_F(BodyModel, Turns) {
  // The turn is the moment divided by 1 + 5 * |speed|: 6 at speed 1, forward or backward, and 1 at
  // rest.
  EXPECT_NEAR(turn_for_moment(1.0, pi), pi / 6, 1e-12);
  EXPECT_NEAR(turn_for_moment(-1.0, pi), pi / 6, 1e-12);
  EXPECT_NEAR(turn_for_moment(0, -pi / 3), -pi / 3, 1e-12);
  agent_record.speed = 1.0;
  EXPECT_NEAR(effective_turn(-pi), -pi / 6, 1e-12);
  // At speed 1 this angle needs 6 * pi / 2 = 3 * pi, more than max_moment.
  EXPECT_EQ(turn_moment_for_angle(pi / 2), server_params.max_moment);
  EXPECT_NEAR(turn_moment_for_angle(pi / 12), pi / 2, 1e-12);
  // Only the upper bound: a negative moment goes out unclipped.
  EXPECT_NEAR(turn_moment_for_angle(-pi / 2), -3 * pi, 1e-12);
  agent_record.speed = 0;
  EXPECT_NEAR(turn_moment_for_angle(pi / 2), pi / 2, 1e-12);
}

TEST_F(BodyModel, ForwardSpeedAfterDash) {
  struct Case {
    const char* name;
    double speed, speed_dir, power, stamina, effort, want;
  };
  // The speed keeps its full size and gets a sign from its direction, with no cosine: 0.1 at 0.2
  // rad counts as 0.1, and 0.1 + 0.006 * 100 * 0.8 = 0.58. A backward dash costs double stamina,
  // so 50 pays for power 25 and gives -0.15.
  const Case cases[] = {
      {"backward at rest", 0, 0, -100, 4000, 1, -0.6},
      {"backward, little stamina", 0, 0, -100, 50, 1, -0.15},
      {"moving backward", 0.8, pi, 100, 4000, 1, -0.2},
      {"forward at rest", 0, 0, 100, 4000, 1, 0.6},
      {"power clipped", 0, 0, 250, 4000, 1, 0.6},
      {"speed limited", 0.9, 0, 100, 4000, 1, 1.0},
      {"backward speed limited", 0.9, -pi, -100, 4000, 1, -1.0},
      {"stamina limits power", 0, 0, 100, 30, 1, 0.18},
      {"reduced effort", 0.1, 0.2, 100, 4000, 0.8, 0.58},
      {"sideways counts as backward", 0.5, pi / 2, 0, 4000, 1, -0.5},
  };
  for (const Case& c : cases) {
    agent_record.stamina = c.stamina;
    agent_record.effort = c.effort;
    EXPECT_NEAR(forward_speed_after_dash(c.speed, c.speed_dir, c.power), c.want, 1e-12) << c.name;
  }
  // The acceleration is limited before the speed.
  server_params.dash_rate = 0.02;
  agent_record.stamina = 4000;
  agent_record.effort = 1;
  // Power 100 asks for 2.0, cut to 1.0, hence -0.5 + 1.0 = 0.5. Limiting just the speed would give
  // 1.0.
  EXPECT_NEAR(forward_speed_after_dash(-0.5, 0, 100), 0.5, 1e-12);
  agent_record.speed = 0.3;
  agent_record.speed_dir = pi;
  EXPECT_NEAR(speed_after_dash(10), -0.1, 1e-12);
}

TEST_F(BodyModel, VelocityAfterCommand) {
  const polar dashed = velocity_after_command({0, 0}, 100, CMD_DASH);
  EXPECT_NEAR(dashed.dist, 0.6, 1e-12);
  EXPECT_EQ(dashed.dir, 0);
  // -0.8 + 0.6 leaves -0.2, returned as a positive length with direction pi.
  const polar back = velocity_after_command({0.8, pi}, 100, CMD_DASH);
  EXPECT_NEAR(back.dist, 0.2, 1e-12);
  EXPECT_NEAR(back.dir, pi, 1e-12);

  agent_record.speed = 1.0;  // the widest turn is pi/6 either way
  // For a turn the number is an angle. Its limit comes from agent_record.speed, not from the
  // velocity passed in, whose 0.5 would allow pi / 3.5.
  const polar wide = velocity_after_command({0.5, 0.2}, 1.0, CMD_TURN);
  EXPECT_NEAR(wide.dist, 0.5, 1e-12);
  EXPECT_NEAR(wide.dir, 0.2 + pi / 6, 1e-12);
  const polar wide_right = velocity_after_command({0.5, 0.2}, -1.0, CMD_TURN);
  EXPECT_NEAR(wide_right.dir, 0.2 - pi / 6, 1e-12);
  const polar small = velocity_after_command({0.5, 0.2}, -0.1, CMD_TURN);
  EXPECT_NEAR(small.dir, 0.1, 1e-12);

  const polar kept = velocity_after_command({0.5, 0.2}, 100, CMD_KICK);
  EXPECT_EQ(kept.dist, 0.5);
  EXPECT_EQ(kept.dir, 0.2);
}

TEST_F(BodyModel, DashPowerForSpeed) {
  EXPECT_EQ(dash_power_for_speed(2), server_params.max_power);
  EXPECT_EQ(dash_power_for_speed(-2), server_params.min_power);
  // At rest 0.3 / 0.006 = 50; stopping needs the same power against the current motion.
  EXPECT_NEAR(dash_power_for_speed(0.3), 50, 1e-9);
  agent_record.speed = 0.3;
  EXPECT_NEAR(dash_power_to_stop(), -50, 1e-9);
  agent_record.speed = 0.5;
  agent_record.speed_dir = pi;
  EXPECT_NEAR(dash_power_to_stop(), 0.5 / 0.006, 1e-9);
}

TEST_F(BodyModel, Stamina) {
  EXPECT_EQ(stamina_enough(10), 1);
  agent_record.stamina = 550;
  // The boundary at stamina 550 lies between 9.9 and 10.
  EXPECT_EQ(stamina_enough(10), 0);
  EXPECT_EQ(stamina_enough(9.9), 1);

  struct Case {
    double stamina, effort;
    int strict, want;
  };
  // Low means strictly below 1400. The higher limit, under which 2000 is low and 2400 is not,
  // needs both the strict flag and an effort below 1.
  const Case cases[] = {
      {1400, 1, 0, 0}, {1399.9, 1, 0, 1}, {4000, 0.9, 1, 0}, {2000, 0.9, 1, 1},
      {2000, 0.9, 0, 0}, {2000, 1, 1, 0}, {2400, 0.9, 1, 0},
  };
  for (const Case& c : cases) {
    agent_record.stamina = c.stamina;
    agent_record.effort = c.effort;
    EXPECT_EQ(stamina_low(c.strict), c.want) << c.stamina << " " << c.effort << " " << c.strict;
  }
}

TEST_F(BodyModel, SustainableSpeed) {
  EXPECT_NEAR(sustainable_speed(), server_params.player_max_speed, 1e-12);
  // Up to 1200 the speed stays at 0.27. Above that it grows evenly to the maximum: 2600 is halfway
  // to 4000 and adds half of the remaining 0.73. Effort scales the result, 0.27 * 0.8 = 0.216.
  agent_record.stamina = 1200;
  EXPECT_NEAR(sustainable_speed(), 0.27, 1e-12);
  agent_record.stamina = 500;
  EXPECT_NEAR(sustainable_speed(), 0.27, 1e-12);
  agent_record.stamina = 2600;
  EXPECT_NEAR(sustainable_speed(), 0.27 + 0.5 * 0.73, 1e-12);
  agent_record.stamina = 1200;
  agent_record.effort = 0.8;
  EXPECT_NEAR(sustainable_speed(), 0.216, 1e-12);
}

TEST_F(BodyModel, BallCyclesRounded) {
  const double d = server_params.ball_decay;
  // 210 is the fixed answer for a distance too long for the ball's speed, and for a NaN speed as
  // well.
  EXPECT_EQ(ball_cycles_rounded(20, 1), 210);
  EXPECT_EQ(ball_cycles_rounded(50, 2.7), 210);
  EXPECT_EQ(ball_cycles_rounded(series_distance(2, d, 5), 2), 5);
  EXPECT_EQ(ball_cycles_rounded(series_distance(2, d, 5.4), 2), 5);
  EXPECT_EQ(ball_cycles_rounded(series_distance(2, d, 5.6), 2), 6);
  EXPECT_EQ(ball_cycles_rounded(0, 2), 0);
  EXPECT_EQ(ball_cycles_rounded(5, std::numeric_limits<double>::quiet_NaN()), 210);
}

}  // namespace
