/*
 * Holds the one link record and the simulator parameters that the models read through
 * server_params, a reference into that record. set_default_server_params fills in the built-in
 * values first, then derives the contact distances with quantise and the agent's pauses from the
 * step.
 */
#include "runtime/server_params.h"

#include <cmath>
#include <numbers>

#include "runtime/agent_record.h"
#include "runtime/init.h"

server_link_t server_link;
connection_t* server_connection = &server_link.connection;
server_params_t& server_params = server_link.server_params;

// Rounds on a logarithmic scale in steps of q_step, then to tenths: with q_step 0.1, 1.085 becomes
// exp(0.1) = 1.105 and then 1.1. The 1e-10 keeps the logarithm finite at x = 0.
double quantise(double x) {
  const double q = server_params.q_step;
  return 0.1 * std::rint(std::exp(std::rint(std::log(x + 1e-10) / q) * q) / 0.1);
}

void set_default_server_params() {
  if (server_link.server_port == 0) server_link.server_port = 6000;

  constexpr double pi = std::numbers::pi;
  server_params_t& p = server_params;
  p.sim_step = 100000;
  p.drop_time = 200;
  p.player_size = 0.3;
  p.player_decay = 0.4;
  p.player_rand = 0.1;
  p.player_max_speed = 1.0;
  p.player_max_accel = 1.0;
  p.max_stamina = 4000;
  p.inc_stamina = 45;
  p.min_recovery = 0.5;
  p.dec_thr_recovery = 0.3;
  p.dec_recovery = 0.002;
  p.min_effort = 0.6;
  p.dec_thr_effort = 0.3;
  p.dec_effort = 0.005;
  p.inc_thr_effort = 0.6;
  p.inc_effort = 0.01;
  p.inertia = 5.0;
  p.ball_size = 0.085;
  p.ball_decay = 0.94;
  p.ball_rand = 0.05;
  p.ball_max_speed = 2.7;
  p.ball_max_accel = 2.7;
  p.goal_size = 14.02;
  p.q_step = 0.1;
  p.use_offsides = 1;
  p.max_moves = 2;
  p.catch_ban_cycle = 5;
  p.catch_area_length = 2.0;
  p.catch_area_width = 1.0;
  p.kick_rate = 0.027;
  p.dash_rate = 0.006;
  p.max_power = 100;
  p.min_power = -100;
  p.max_moment = pi;
  p.min_moment = -pi;
  p.max_neck_moment = pi;
  p.min_neck_moment = -pi;
  p.max_neck_dir = pi / 2;
  p.min_neck_dir = -pi / 2;

  // These calls read p.q_step, so it must be set before them.
  p.kickable = quantise(1.085);
  p.ball_collide_dist = quantise(p.player_size + p.ball_size);
  p.player_collide_dist = quantise(2 * p.player_size);

  agent_record.pause_after_sense =
      static_cast<int>(p.sim_step * (agent_record.goalie ? 0.7 : 0.6));
  agent_record.absolute_pause = p.sim_step * 3;
  apply_sense_pause_option();
}
