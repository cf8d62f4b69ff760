// What the motor slot holds after a behaviour's run, and the check of it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "runtime/agent_record.h"
#include "world/geometry.h"

// none, a turn (degrees), a dash (power), a kick (power, direction in
// degrees), a move (x, y), or any turn or dash.
struct motor {
  int id;
  double a;
  double b;
};
inline constexpr int ANY_TURN_OR_DASH = -1;
inline constexpr motor none{CMD_NONE, 0, 0};
inline constexpr motor moving{ANY_TURN_OR_DASH, 0, 0};
constexpr motor turn(double degrees) { return {CMD_TURN, degrees, 0}; }
constexpr motor dash(double power) { return {CMD_DASH, power, 0}; }
constexpr motor kick(double power, double degrees) { return {CMD_KICK, power, degrees}; }
constexpr motor move(double x, double y) { return {CMD_MOVE, x, y}; }

inline void expect_motor(motor want) {
  constexpr double deg = std::numbers::pi / 180;
  const command_slot& slot = agent_record.motor_command;
  if (want.id == ANY_TURN_OR_DASH) {
    EXPECT_TRUE(slot.Command_ID == CMD_DASH || slot.Command_ID == CMD_TURN) << slot.Command_ID;
    return;
  }
  ASSERT_EQ(slot.Command_ID, want.id);
  switch (want.id) {
    case CMD_TURN: EXPECT_NEAR(slot.turn_moment / deg, want.a, 0.01); break;
    case CMD_DASH: EXPECT_NEAR(slot.dash_power, want.a, 0.01); break;
    case CMD_KICK:
      EXPECT_NEAR(slot.kick_power, want.a, 0.01);
      EXPECT_NEAR(std::fabs(norm_angle(slot.kick_dir - want.b * deg)), 0, 0.001);
      break;
    case CMD_MOVE:
      EXPECT_DOUBLE_EQ(slot.move_x, want.a);
      EXPECT_DOUBLE_EQ(slot.move_y, want.b);
      break;
    default: break;
  }
}
