#include "play/shoot_to.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "link/playmode.h"
#include "play/clearing.h"
#include "play/estimators.h"
#include "play/kick_estimates.h"
#include "play/multikick.h"
#include "play/shooting.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "runtime/team_config.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/helpers.h"
#include "world/pitch.h"
#include "world/queries.h"

int kick_preparing = 0;
shoot_time_cache_t shoot_time_cache = {UNKNOWN_TIME, 0};

namespace {

constexpr double pi = std::numbers::pi;

// Whether the agent may stop the ball first and kick it better in the
// next cycle: there is time, the caller allows it, the agent is not in
// front of the opponent goal and not shooting, and the ball moves away
// from the target (the difference of directions is not reduced).
bool stop_first_allowed(int n, int init, double target_dir, double ball_dir) {
  return n > 1 && init && !in_opponent_penalty_area(agent_record.pos) && agent_record.behave != shoot &&
         std::fabs(target_dir - ball_dir) > pi / 2;
}

int kick_result(int accepted) { return accepted ? SHOOT_KICKED : SHOOT_FAILED; }

}  // namespace

int Time_to_shoot() {
  const server_params_t& p = server_params;
  const ball_t& ball = field.ball;
  if (tracing) trace_text("Time_to_shoot:");
  if (shoot_time_cache.cycle == agent_record.current_time && field.playmode == PM_PLAY_ON) {
    if (tracing) {
      trace_text(" return cached ");
      trace_int(shoot_time_cache.value);
      trace_newline();
    }
    return shoot_time_cache.value;
  }
  const player_record* o = nearest_opponent_to_point(ball.polar, 11 * p.player_max_speed);
  if (!o) {
    if (tracing) trace_text(" return 11 - no opponents.\n");
    return 11;
  }
  // From the opponent to the ball.
  const polar d = polar_sub(ball.polar, o->polar);
  double t = player_reach_time(o, d.dist, d.dir);
  if (tracing) {
    trace_text(" opponent have normal time ");
    trace_double(t);
    trace_newline();
  }
  // How far the opponent may have come since he was seen.
  const double pen_dist = dmin(0.5 * p.player_max_speed * std::abs(field.view_time - o->time),
                               std::fabs(o->polar.dist - 3 - p.player_max_speed));
  if (tracing) {
    trace_text("Time_to_shoot: pen_dist = ");
    trace_double(pen_dist);
    trace_newline();
  }
  t -= pen_dist / p.player_max_speed;
  // A tackle reaches farther than a kick.
  const double c = (2.5 - p.kickable) / p.player_max_speed;
  double penalty;
  if (!unknown_dir(ball.vel_polar.dir) && ball.vel_polar.dist < 0.1 * p.ball_max_speed &&
      std::fabs(norm_angle(d.dir - field.opp_goal.polar.dir)) > pi / 3)
    penalty = (1 - ramp(o->polar.dist, p.kickable, 11)) * c;
  else
    penalty = ramp(agent_record.pos.x, -52.5, 10.5) * c;
  if (tracing) {
    trace_text("Time_to_shoot: penalty for possible tackle ");
    trace_double(penalty);
    trace_newline();
  }
  t = dmax(t - penalty, 1);
  if (tracing) {
    trace_text("Time_to_shoot: finally opponent time ");
    trace_double(t);
    trace_newline();
  }
  shoot_time_cache.cycle = agent_record.current_time;
  // The reach time and the tackle's penalty divide by the speed limit and
  // grow with the kick reach: with a server's extreme values the time
  // lies beyond any count of cycles, which is an opponent who never comes.
  shoot_time_cache.value = bounded_count(t);
  return shoot_time_cache.value;
}

int Shoot_to_vector(polar dst, double endvel, int init) {
  const server_params_t& p = server_params;
  if (tracing) {
    trace_text("Shoot_to_vector: dst=");
    trace_polar(dst);
    trace_text(" endvel=");
    trace_double(endvel);
    trace_text(" init=");
    trace_int(init);
    trace_newline();
  }
  if (unknown_dir(dst.dir)) {
    if (tracing) trace_text("Shoot_to_vector: dst err.\n");
    return SHOOT_FAILED;
  }
  if (!ball_kickable_or_catchable()) {
    if (tracing) trace_text("Shoot_to_vector: loose ball.\n");
    return SHOOT_NOT_KICKABLE;
  }
  // Even the fastest ball would arrive slower than wanted.
  if (max_speed_kick_reach(endvel) < dst.dist) {
    if (tracing) trace_text("shoot_to_vector: dst too far for shoot.\n");
    return Shoot_to_dir(dst.dir, init);
  }
  const polar bv = ball_velocity_rel();
  const int n = Time_to_shoot();
  kick_preparing = 0;
  if (tracing) {
    trace_text("shoot_to_vector: have only ");
    trace_int(n);
    trace_text(" ticks.\n");
  }
  const bool stop_first = stop_first_allowed(n, init, dst.dir, bv.dir);

  polar acc;
  if (check_one_kick(dst, endvel, &acc)) {
    if (stop_first) {
      if (tracing) trace_text("shoot_to_vector: onekick possible, but have time, so before stop ball.\n");
      stop_ball();
      kick_preparing = 1;
      return SHOOT_PREPARING;
    }
    if (tracing) {
      trace_text("shoot_to_vector: try onekick = ");
      trace_polar(acc);
      trace_newline();
    }
    return kick_result(com_kick(kick_power_for_accel(acc.dist), acc.dir));
  }

  if (tracing) trace_text("shoot_to_vector: onekick impossible, so begin multikicking.\n");
  if (n > 2) {
    if (tracing) trace_text("shoot_to_vector: begin fastkick.\n");
    return fast_kick(dst, endvel) ? SHOOT_KICKED : SHOOT_PREPARING;
  }
  if (tracing) trace_text("shoot_to_vector: no have time to fastkick, so max available kick.\n");
  if (stop_first) {
    if (tracing) trace_text("shoot_to_vector: but have time to stop ball and kick them.\n");
    stop_ball();
    kick_preparing = 1;
    return SHOOT_PREPARING;
  }
  const polar k = max_kick_vector(dst.dir);
  return kick_result(com_kick(p.max_power, k.dir));
}

int Shoot_to_dir(double dir, int init) {
  const server_params_t& p = server_params;
  if (tracing) {
    trace_text("Shoot_to_dir: dstdir=");
    trace_angle(dir);
    trace_text(" init=");
    trace_int(init);
    trace_newline();
  }
  if (unknown_dir(dir)) {
    if (tracing) trace_text("Shoot_to_dir: dst err.\n");
    return SHOOT_FAILED;
  }
  if (!ball_kickable_or_catchable()) {
    if (tracing) trace_text("Shoot_to_dir: loose ball.\n");
    return SHOOT_NOT_KICKABLE;
  }
  // The point handed to the planner.
  const polar target{agent_record.current_formation->Shootable, dir};
  const polar k = max_kick_vector(dir);
  const polar bv = ball_velocity_rel();
  // The ball's velocity after one strongest kick.
  polar s = polar_add(bv, k);
  s.dist = dmin(s.dist, p.ball_max_speed);
  if (tracing) {
    trace_text("shoot_to_dir: after max avail onekick ball vel = ");
    trace_polar(s);
    trace_newline();
  }
  const int n = Time_to_shoot();
  if (tracing) {
    trace_text("shoot_to_dir: have only ");
    trace_int(n);
    trace_text(" ticks.\n");
  }
  if (n > 2 && s.dist <= 0.75 * p.ball_max_speed) {
    if (tracing) trace_text("shoot_to_dir: begin fastkicking.\n");
    return fast_kick(target, 0.7 * p.ball_max_speed) ? SHOOT_KICKED : SHOOT_PREPARING;
  }
  if (s.dist > 0.1 * p.ball_max_speed && s.dist < 0.7 * p.ball_max_speed &&
      stop_first_allowed(n, init, dir, bv.dir)) {
    if (tracing) trace_text("shoot_to_dir: onekick possible, but have time, so before stop ball.\n");
    stop_ball();
    return SHOOT_PREPARING;
  }
  if (tracing) {
    trace_text("shoot_to_dir: try onekick = ");
    trace_polar(k);
    trace_newline();
  }
  return kick_result(com_kick(kick_power_for_accel(k.dist), k.dir));
}

void reset_shoot_to() {
  kick_preparing = 0;
  shoot_time_cache = {UNKNOWN_TIME, 0};
}
