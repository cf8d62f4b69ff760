// A crowded field in which Shoot_to_vector((10, 0), 2.0, 0) ends in the
// planner's kick into a catapult zone: the agent at the centre facing +x,
// the ball at rest at (0.6, 0.1) relative, ten teammates and eleven
// opponents, none within 8 m.
#pragma once

#include "play/play_world.h"

inline constexpr polar scene_target{10, 0};
inline constexpr double scene_end_speed = 2.0;

inline void crowded_catapult_scene() {
  play_world();
  place_ball(polar2glob(polar{0.6, 0.1}));
  for (int i = 0; i < 10; ++i) place_teammate({-40.0 + 4 * i, i % 2 ? 20.0 : -20.0}, i + 2);
  place_opponent({9, 0}, 1);
  for (int i = 0; i < 10; ++i) place_opponent({15.0 + 3 * i, i % 2 ? 12.0 : -12.0}, i + 2);
  see_goalposts();
}

// The next cycle of the same scene: the clock moves on, everything is seen
// again where it was, the motor slot is free.
inline void crowded_scene_next_cycle() {
  const int now = ++agent_record.current_time;
  field.time = field.view_time = now;
  field.ball.time = now;
  for (int i = 0; i < field.view_opps; ++i) field.opponents[i].time = now;
  for (int i = 0; i < field.view_ours; ++i) field.teammates[i].time = now;
  agent_record.motor_command.Command_ID = CMD_NONE;
}
