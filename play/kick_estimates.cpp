#include "play/kick_estimates.h"

#include <cmath>
#include <numbers>

#include "play/draw.h"
#include "play/shoot_to.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/helpers.h"

max_kick_cache_t max_kick_cache = {UNKNOWN_TIME, {0, 0}, 0, 0};

namespace {

constexpr double pi = std::numbers::pi;
constexpr double never = 210;

// The speed a ball is taken to have when its velocity is unknown.
double unknown_ball_speed() { return 0.1 * server_params.ball_max_speed; }

// Speed of the ball kicked as hard as possible along dir, with several
// kicks when there is time for them; *several tells which case it was.
double strongest_kick_speed(double dir, bool* several) {
  const double max_speed = server_params.ball_max_speed;
  const int n = Time_to_shoot();
  const polar k = max_kick_vector(dir);
  polar s = polar_add(ball_velocity_rel(), k);
  if (s.dist > max_speed) s.dist = max_speed;
  *several = n > 1;
  if (!*several) return s.dist;
  // Straight ahead the kicks reach the full speed, backward 0.8 of it.
  return dmax(s.dist, (1 - 0.2 * ramp(std::fabs(dir), 0, pi)) * max_speed);
}

}  // namespace

double max_speed_kick_reach(double v) {
  const server_params_t& p = server_params;
  if (v < 0 || v > p.ball_max_speed) return 0;
  if (p.ball_decay >= 1) return never;
  return (p.ball_max_speed - v) / (1 - p.ball_decay);
}

double ball_dist_until_speed(double u, double w) {
  return dmax(0, series_distance_to_speed(u, w, server_params.ball_decay));
}

double ball_cycles_for_dist(double dist, double u) {
  return series_steps(u, server_params.ball_decay, dist);
}

double ball_speed_after_dist(double dist, double u) {
  return dmax(0, u * std::pow(server_params.ball_decay, ball_cycles_for_dist(dist, u)));
}

double random_ball_direction() {
  const int degrees = draw_rand() % 360 - 180;
  return norm_angle(degrees * pi / 180);
}

polar ball_velocity_rel() {
  const ball_t& ball = field.ball;
  if (unknown_dir(ball.vel_polar.dir)) return polar{unknown_ball_speed(), random_ball_direction()};
  return polar_rotate(ball.vel_polar, ball.polar.dir);
}

polar ball_motion() {
  const ball_t& ball = field.ball;
  if (unknown_dir(ball.vel_polar.dir)) return polar{0, 0};
  return polar_rotate(ball.vel_polar, ball.polar.dir);
}

polar max_kick_vector(double dir) {
  max_kick_cache_t& cache = max_kick_cache;
  const int now = agent_record.current_time;
  // An unreduced direction does not match the reduced key.
  if (cache.cycle == now && cache.revision == world_revision && std::fabs(dir - cache.dir) < 0.0001)
    return cache.vector;
  const ball_t& ball = field.ball;
  polar v = ball.vel_polar;
  if (unknown_dir(v.dir)) v = polar{unknown_ball_speed(), random_ball_direction()};
  const double d = norm_angle(dir);
  // A ball beyond the reach gives no negative kick.
  const double a = dmax(kick_accel(server_params.max_power), 0);
  // The angle between the ball's present motion and the wanted direction,
  // and the turn of the kick that cancels its sideways part.
  const double e = norm_angle(norm_angle(ball.polar.dir - d) + v.dir);
  const double g = law_of_sines_angle(v.dist, a, e);
  cache.vector = polar{a, norm_angle(d - g)};
  cache.cycle = now;
  cache.dir = d;
  cache.revision = world_revision;
  return cache.vector;
}

double get_maxkick_endtime(double dist, double dir) {
  bool several;
  const double speed = strongest_kick_speed(dir, &several);
  const double t = ball_cycles_for_dist(dist, speed);
  if (tracing && several) {
    trace_text("get_maxkick_endtime: return ");
    trace_double(t);
    trace_newline();
  }
  return t;
}

double get_maxkick_endvel(double dist, double dir) {
  bool several;
  const double speed = strongest_kick_speed(dir, &several);
  double v = ball_speed_after_dist(dist, speed);
  if (several) {
    if (tracing) {
      trace_text("get_maxkick_endvel: return ");
      trace_double(v);
      trace_newline();
    }
    // No faster than after the first cycle of travel.
    v = dmin(v, server_params.ball_max_speed * server_params.ball_decay);
  }
  return v;
}

double get_maxkick_dist(double dir, double endvel) {
  bool several;
  const double speed = strongest_kick_speed(dir, &several);
  const double d = ball_dist_until_speed(speed, endvel);
  if (tracing && several) {
    trace_text("get_maxkick_dist: return ");
    trace_double(d);
    trace_newline();
  }
  return d;
}

void reset_kick_estimates() { max_kick_cache = {UNKNOWN_TIME, {0, 0}, 0, 0}; }
