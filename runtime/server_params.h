// The simulator's parameters: built-in defaults, replaced by the server's
// own values, and the link record that holds them with the connection.
#pragma once

#include <cstdint>
#include <numbers>

#include "link/connection.h"

struct server_params_t {
  int sim_step;       // microseconds
  int drop_time;      // cycles
  double player_size;
  double player_decay;
  double player_rand;
  double player_max_speed;
  double player_max_accel;
  double max_stamina;
  double inc_stamina;
  double min_recovery;
  double dec_thr_recovery;
  double dec_recovery;
  double min_effort;
  double dec_thr_effort;
  double dec_effort;
  double inc_thr_effort;
  double inc_effort;
  double inertia;
  double player_collide_dist;  // derived: quantised 2 x player_size
  double ball_size;
  double ball_decay;
  double ball_rand;
  double ball_max_speed;
  double ball_max_accel;
  double ball_collide_dist;    // derived: quantised player_size + ball_size
  double goal_size;
  double q_step;
  double kickable;             // derived: quantised kick reach
  int use_offsides;
  int max_moves;
  int catch_ban_cycle;
  double catch_area_length;
  double catch_area_width;
  double kick_rate;
  double dash_rate;
  double max_power;
  double min_power;
  double max_moment;           // radians
  double min_moment;
  double max_neck_moment;
  double min_neck_moment;
  double max_neck_dir;
  double min_neck_dir;
};

// The catch directions (radians, relative to the body) that the current
// server takes: it turns one beyond them to the nearer edge. The server's
// own rule, not one of the values its server_param of protocol 7.0 carries.
inline constexpr double min_catch_dir = -std::numbers::pi / 2;
inline constexpr double max_catch_dir = std::numbers::pi / 2;

struct server_link_t {
  connection_t connection;
  char server_host[32];
  std::uint16_t server_port;
  server_params_t server_params;
};

extern server_link_t server_link;
// The connection the receive loop and the senders use: a port learnt from
// a datagram is used by the next send.
extern connection_t* server_connection;
// Shorthand for server_link.server_params, read by every model.
extern server_params_t& server_params;

// Seen distances as the server quantises them.
double quantise(double x);
// Defaults of server_params and the pauses derived from the step; needs
// the goalie flag and server_port from the command line.
void set_default_server_params();
