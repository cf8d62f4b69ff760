// Where the decision-layer tests start: an empty world and play layer, the
// agent at a known pose with full stamina in cycle 100 of play_on (the
// last see in the same cycle), a formation record of the test's own, and
// helpers that place the ball and players by their global positions.
#pragma once

#include "link/playmode.h"
#include "play/play_reset.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "runtime/events.h"
#include "runtime/server_params.h"
#include "runtime/team_config.h"
#include "world/field.h"
#include "world/fresh_world.h"
#include "world/geometry.h"
#include "world/hear.h"
#include "world/body_sense.h"
#include "world/tracked.h"

// The task the agent plays in the tests: a centre midfielder unless the
// test changes it.
inline formation test_formation;

inline formation default_test_formation() {
  formation f{};
  f.loaded = 1;
  std::snprintf(f.name, sizeof f.name, "%s", "Test");
  f.active_radius = 10;
  f.passive_radius = 20;
  f.Pressing = 1;
  f.Shootable = 20;
  f.Passable = 1;
  f.PlayStyle = 1;
  f.defence_pos = {-20, 0};
  f.attack_pos = {20, 0};
  f.our_kickoff_pos = {-10, 0};
  f.opp_kickoff_pos = {-15, 0};
  f.role = ROLE_M;
  f.flank = FLANK_C;
  f.offside_aware = 0;
  return f;
}

inline constexpr int TEST_TIME = 100;

inline void play_world(point me = {0, 0}, double body_dir = 0) {
  fresh_world();
  reset_play();
  reset_hear();
  reset_body_sense();
  reset_commands();
  reset_tracked_object();
  catchban = 0;
  agent_record.unum = 7;
  agent_record.side = 1;
  agent_record.opp_side = 2;
  agent_record.pos = me;
  agent_record.body_dir = body_dir;
  agent_record.stamina = server_params.max_stamina;
  agent_record.effort = 1;
  agent_record.recovery = 1;
  agent_record.view_width = 1;
  agent_record.current_time = TEST_TIME;
  test_formation = default_test_formation();
  for (auto& f : agent_record.formations) f = &test_formation;
  agent_record.current_formation = &test_formation;
  init_field();
  field.time = field.view_time = TEST_TIME;
  field.from_see = 1;
  field.first_see = 0;
  field.half = 1;
  field.playmode = PM_PLAY_ON;
}

// The goals and posts as seen at time (their polars from the agent's pose).
inline void see_goalposts(int time = TEST_TIME) {
  for (goalpost* g : {&field.our_goal, &field.opp_goal, &field.opp_left_post, &field.opp_right_post}) {
    g->time = time;
    g->view = time == field.view_time;
    g->polar = glob2polar(g->pos);
    g->vel_polar = {0, 0};
    g->global_vel = {0, 0};
  }
}

// The ball at the global pos moving with the global vel, seen at time.
inline ball_t& place_ball(point pos, point vel = {0, 0}, int time = TEST_TIME) {
  ball_t& b = field.ball;
  b.time = time;
  b.conf = 7;
  b.view = time == field.view_time;
  b.pos = pos;
  b.global_vel = vel;
  b.polar = glob2polar(pos);
  b.vel_polar = global_vector_to_polar(vel, b.polar.dir);
  return b;
}

// The ball at the global pos with its velocity unknown.
inline ball_t& place_ball_unknown_velocity(point pos, int time = TEST_TIME) {
  ball_t& b = place_ball(pos, {0, 0}, time);
  b.vel_polar = {0, DIR_ERR};
  return b;
}

inline player_record& place_player(player_record* records, short& count, point pos, int unum,
                                   point vel, int time) {
  player_record& r = records[count++];
  r = player_record{};
  r.time = time;
  r.view = time == field.view_time;
  r.unum = unum;
  r.pos = pos;
  r.global_vel = vel;
  r.polar = glob2polar(pos);
  r.vel_polar = global_vector_to_polar(vel, r.polar.dir);
  r.head_dir = DIR_ERR;
  r.body_dir = DIR_ERR;
  r.stamina = -1;
  return r;
}

inline player_record& place_teammate(point pos, int unum = -1, point vel = {0, 0},
                                     int time = TEST_TIME) {
  return place_player(field.teammates, field.view_ours, pos, unum, vel, time);
}

inline player_record& place_opponent(point pos, int unum = -1, point vel = {0, 0},
                                     int time = TEST_TIME) {
  return place_player(field.opponents, field.view_opps, pos, unum, vel, time);
}
