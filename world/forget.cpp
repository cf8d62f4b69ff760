#include "world/forget.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/field.h"

namespace {

constexpr double pi = std::numbers::pi;

// Memory horizons in cycles since an object was last seen.
constexpr int goalpost_horizon = 25;
constexpr int teammate_horizon = 15;
constexpr int opponent_horizon = 50;
constexpr int ufo_horizon = 25;

// Objects this near are reported whatever the view direction.
constexpr double feel_radius = 3.0;
// Age given to an object moved to the edge of the view cone: old enough to
// be forgotten at the next see (opponents a few sees later).
constexpr int edge_age = 47;

// Inner half-angles of the view cone (2.5 degrees inside the true ones):
// narrow, normal, wide.
double inner_half_angle(int width) {
  switch (width) {
    case 0: return 0.30543261909900765;
    case 1: return 0.6981317007977318;
    default: return 1.4835298641951802;
  }
}

double true_half_width(int width) {
  switch (width) {
    case 0: return pi / 8;
    case 1: return pi / 4;
    default: return pi / 2;
  }
}

void forget_players(player_record* records, int n, int horizon) {
  for (int i = 0; i < n; ++i) {
    player_record& r = records[i];
    if (r.polar.dist == UNKNOWN_DIST) r.time = UNKNOWN_TIME;
    if (field.view_time - r.time > horizon) r.time = UNKNOWN_TIME;
  }
}

void forget_goalpost(goalpost& post) {
  if (field.view_time - post.time > goalpost_horizon) post.time = UNKNOWN_TIME;
}

void mark_velocity_unknown(struct polar& vel_polar, point& global_vel) {
  vel_polar = {0, DIR_ERR};
  global_vel = {0, 0};
}

// An unknown velocity has no global vector either.
void forget_ball_velocity(ball_t& ball) {
  ball.vel_polar.dir = DIR_ERR;
  ball.global_vel = {0, 0};
}

// One remembered object that this see did not show although it should
// have: moved out of the feel radius, put at the edge of the cone, or
// deleted. Goals and posts keep their fixed positions.
template <typename Object>
void check_unseen(Object& object, bool fixed) {
  struct polar& rel = object.polar;
  // A goal seen only by its direction (distance -1) is far, not near.
  const bool near = rel.dist >= 0 && rel.dist < feel_radius;
  if (!object.view && !near) return;
  if (object.time == field.view_time || object.time == UNKNOWN_TIME) return;

  const double head = agent_record.head_angle;
  const double off = norm_angle(rel.dir - head);
  const double elapsed = agent_record.current_time - object.time;
  if (near && !object.view &&
      (feel_radius - rel.dist) < elapsed * 2 * server_params.player_max_speed) {
    // It had the time to walk out of the feel radius.
    rel.dist = feel_radius + 2 * server_params.player_size;
    if (!fixed) object.pos = polar2glob(rel);
    mark_velocity_unknown(object.vel_polar, object.global_vel);
  } else if (std::fabs(off) > inner_half_angle(field.view_width_at_see) &&
             rel.dist > feel_radius) {
    // Near the edge of the cone it may just have slipped out of it.
    object.time = std::max(0, field.time - edge_age);
    const double h = true_half_width(field.view_width_at_see);
    rel.dir = norm_angle(off >= 0 ? head + h : head - h);
    mark_velocity_unknown(object.vel_polar, object.global_vel);
  } else {
    if (tracing) {
      trace_text("Delete ghost object in pos");
      trace_point(object.pos);
      trace_text(" at vector ");
      trace_polar(rel);
      trace_newline();
    }
    object.time = UNKNOWN_TIME;
  }
}

void check_unseen_players(player_record* records, int n) {
  for (int i = 0; i < n; ++i) check_unseen(records[i], false);
}

}  // namespace

void forget_stale_objects() {
  if (field.ball.time == UNKNOWN_TIME) forget_ball_velocity(field.ball);
  forget_goalpost(field.our_goal);
  forget_goalpost(field.opp_goal);
  forget_goalpost(field.opp_right_post);
  forget_goalpost(field.opp_left_post);
  forget_players(field.teammates, MAX_TEAMMATES, teammate_horizon);
  forget_players(field.opponents, MAX_OPPONENTS, opponent_horizon);
  forget_players(field.ufos, MAX_UFOS, ufo_horizon);
  compact_all_players();
}

void delete_ghosts() {
  ball_t& ball = field.ball;
  // Near the agent the ball is felt: missing from the see while it was
  // near before as well, it is not there any more.
  const bool felt = ball.polar.dist < feel_radius && prev_field.ball.time != UNKNOWN_TIME &&
                    prev_field.ball.polar.dist < feel_radius;
  if ((ball.view || felt) && ball.time != field.view_time) ball.time = UNKNOWN_TIME;
  if (ball.time == UNKNOWN_TIME) forget_ball_velocity(ball);

  check_unseen(field.our_goal, true);
  check_unseen(field.opp_goal, true);
  check_unseen(field.opp_right_post, true);
  check_unseen(field.opp_left_post, true);
  check_unseen_players(field.teammates, MAX_TEAMMATES);
  check_unseen_players(field.opponents, MAX_OPPONENTS);
  check_unseen_players(field.ufos, MAX_UFOS);
  compact_all_players();
}
