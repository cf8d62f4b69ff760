// Stopping the ball in the kickable area.
#include "play/clearing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "play/play_world.h"

namespace {

constexpr double pi = std::numbers::pi;

// Power for an acceleration of the ball lying straight ahead at dist.
double power_for(double accel, double dist) {
  return accel / (0.027 * (1 - 0.25 * (dist - 0.385) / 1.1));
}

TEST(StopBall, KnownVelocity) {
  struct Case {
    const char* name;
    point ball;
    point vel;
    double own_speed;  // forward
    double power;
    double dir;
  };
  const Case cases[] = {
      {"rolling away at the edge: 1.2 times harder", {1.0, 0}, {0.5, 0}, 0, 25.83, pi},
      {"rolling away well inside", {0.6, 0}, {0.5, 0}, 0, power_for(0.5, 0.6), pi},
      {"rolling toward the player at the edge", {1.0, 0}, {-0.5, 0}, 0, power_for(0.5, 1.0), 0},
      {"at rest, the player running", {0.6, 0}, {0, 0}, 0.4, power_for(0.4, 0.6), 0},
  };
  for (const auto& c : cases) {
    play_world();
    agent_record.speed = c.own_speed;
    place_ball(c.ball, c.vel);
    stop_ball();
    const command_slot& kick = agent_record.motor_command;
    ASSERT_EQ(kick.Command_ID, CMD_KICK) << c.name;
    EXPECT_NEAR(kick.kick_power, c.power, 0.005) << c.name;
    EXPECT_NEAR(std::fabs(norm_angle(kick.kick_dir - c.dir)), 0, 1e-6) << c.name;
  }
}

// An unknown velocity still gets a full kick: toward the global 0 while the
// own direction is known, else straight back from the ball.
TEST(StopBall, UnknownVelocityKicksFull) {
  play_world({0, 0}, 0.5);
  place_ball_unknown_velocity(polar2glob({0.6, 0.2}));
  stop_ball();
  EXPECT_EQ(agent_record.motor_command.kick_power, 100);
  EXPECT_NEAR(agent_record.motor_command.kick_dir, -0.5, 1e-9);

  play_world();
  place_ball_unknown_velocity({0.6, 0});
  agent_record.body_dir = DIR_ERR;
  field.ball.polar = {0.6, 0.2};
  stop_ball();
  EXPECT_EQ(agent_record.motor_command.kick_power, 100);
  EXPECT_NEAR(agent_record.motor_command.kick_dir, 0.2 - pi, 1e-9);
}

}  // namespace
