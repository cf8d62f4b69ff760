// Between two calls of a kick skill: the ball moves by its velocity plus
// the kick in the motor slot, slows by ball_decay, and the next cycle
// starts with the ball seen where it is (the agent stands still).
#pragma once

#include <cmath>

#include "play/play_world.h"
#include "world/body_model.h"

inline void next_kick_cycle() {
  ball_t& ball = field.ball;
  point vel = ball.global_vel;
  const command_slot& kick = agent_record.motor_command;
  if (kick.Command_ID == CMD_KICK) {
    const double accel = kick_accel_for_ball(ball.polar.dist, ball.polar.dir, kick.kick_power);
    const double global_dir = kick.kick_dir + agent_record.body_dir;
    vel.x += accel * std::cos(global_dir);
    vel.y += accel * std::sin(global_dir);
  }
  const point pos{ball.pos.x + vel.x, ball.pos.y + vel.y};
  const double decay = server_params.ball_decay;
  agent_record.motor_command.Command_ID = CMD_NONE;
  agent_record.current_time += 1;
  field.time = field.view_time = agent_record.current_time;
  place_ball(pos, {vel.x * decay, vel.y * decay}, agent_record.current_time);
}
