#include "play/pass_targets.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "play/kick_estimates.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/field.h"
#include "world/helpers.h"
#include "world/pitch.h"
#include "world/queries.h"

endvel_cache_t endvel_cache = {UNKNOWN_TIME, 0, 0, {0, 0}, {0, 0}};

namespace {

constexpr double pi = std::numbers::pi;

bool same_polar(polar a, polar b) { return points_equal(point{a.dist, a.dir}, point{b.dist, b.dir}); }

// Cycles the receiver needs to be at dest, with the own direction known.
double time_to_point(polar dest, polar src, int age, polar way, double th) {
  const double pms = server_params.player_max_speed;
  const point dg = polar2glob(dest);
  const point sg = polar2glob(src);
  // A receiver who runs back toward his goal is slower to count on than
  // one who runs forward.
  double k1 = 1 - 0.5 * ramp(dg.x - sg.x, -5 * pms, 5 * pms);
  // In front of the opponent goal the age counts as one cycle.
  if ((in_opponent_penalty_area(dg) || agent_record.pos.x > 36) && th < 0.4 * pi && age > 0)
    k1 = 1.0 / age;
  const double k2 =
      0.9 + 0.6 * ramp(std::fabs(angle_diff(dest.dir, src.dir)) * dmin(dest.dist, src.dist), 0,
                       5.5 * pi);
  const double k3 = 1.7 + 2 * (1 - ramp(dg.x, 0, 52.5));
  if (tracing) {
    trace_text("Endvel_pos: k(diftime) = ");
    trace_double(k1);
    trace_text(", k(time) = ");
    trace_double(k2);
    trace_text(", k(way) = ");
    trace_double(k3);
    trace_newline();
  }
  double t = k1 * age + std::pow(way.dist, k2) / pms + k3 * (1 - ramp(way.dist, 0, 15));
  if (dg.x < 10.5) {
    const double kmod = (0.4 + 0.3 * ramp(agent_record.pos.x - dg.x, -pms, 5 * pms)) *
                        (0.5 - 0.4 * ramp(dest.dist, pms, 15 * pms));
    if (tracing) {
      trace_text("Endvel_pos: correct with k(mod) = ");
      trace_double(kmod);
      trace_newline();
    }
    t += ramp(th, pi / 2, pi) * kmod * dest.dist;
  }
  if (way.dist < 2 * pms) {
    if (tracing) trace_text("Endvel_pos: correct with no way.\n");
    t += 2;
  }
  return t;
}

}  // namespace

double Endvel_pos(polar dest, polar src, int age, double* start) {
  const server_params_t& p = server_params;
  endvel_cache_t& cache = endvel_cache;
  if (cache.cycle == agent_record.current_time && same_polar(dest, cache.dest) &&
      same_polar(src, cache.src)) {
    if (tracing) {
      trace_text("Endvel_pos: return cached vel: start = ");
      trace_double(cache.start_speed);
      trace_text(", ended = ");
      trace_double(cache.end_speed);
      trace_newline();
    }
    if (start) *start = cache.start_speed;
    return cache.end_speed;
  }
  if (tracing) {
    trace_text("Endvel_pos: called with dest ");
    trace_polar(dest);
    trace_text(", src ");
    trace_polar(src);
    trace_text(" and diftime ");
    trace_int(age);
    trace_newline();
  }
  // From the receiver to the pass point.
  const polar way = polar_sub(dest, src);
  if (tracing) {
    trace_text("Endvel_pos: tm way ");
    trace_double(way.dist);
    trace_text(" and diftime ");
    trace_int(age);
    trace_newline();
  }
  const bool known = own_body_dir_known();
  // The pass's global direction (0 while the own direction is unknown).
  const double th = std::fabs(norm_angle(dest.dir + agent_record.body_dir));
  double t;
  if (known)
    t = time_to_point(dest, src, age, way, th);
  else
    t = 0.5 * age + way.dist / p.player_max_speed + ramp(way.dist, 0, 3);
  t = std::ceil(t);
  const double q = std::pow(p.ball_decay, t);
  if (tracing) {
    trace_text("Endvel_pos: evaluate time ");
    trace_double(t);
    trace_text(", q = ");
    trace_double(q);
    trace_newline();
  }
  // The start speed of a ball that covers the distance in t cycles; with
  // no cycle at all (q = 1) no speed is enough, and the cap below holds.
  const double needed =
      q < 1 ? dest.dist * (1 - p.ball_decay) / (1 - q) : std::numeric_limits<double>::infinity();
  if (tracing) {
    trace_text("Endvel_pos: need start speed ");
    trace_double(needed);
    trace_newline();
  }
  // Full speed where the pass is long against the receiver's way.
  const double cap =
      p.ball_max_speed *
      (0.7 + 0.3 * ramp(dest.dist, way.dist,
                        dmax(way.dist, get_maxkick_dist(dest.dir, p.player_max_speed))));
  const double vs = dmin(needed, cap);
  double v = vs * q;
  if (tracing) {
    trace_text("Endvel_pos: set start speed ");
    trace_double(vs);
    trace_text(" to endvel ");
    trace_double(v);
    trace_newline();
  }
  // A pass back past the receiver arrives slower.
  if (src.dist > dest.dist && th > 0.3 * pi) {
    v /= 1 + 0.25 * ramp(std::fabs(norm_angle(src.dir - dest.dir)), 0, pi / 2);
    if (tracing) {
      trace_text("Endvel_pos: after penalty (src>dst) endvel = ");
      trace_double(v);
      trace_newline();
    }
  }
  // Near the pitch edges; without the own direction the pass point has no
  // global position and the factor stays 1.
  if (known) {
    const point dg = polar2glob(dest);
    const double a = ramp(std::fabs(dg.x), 43.05, 52.5);
    const double d = ramp(std::fabs(dg.y), 29.24, 34);
    const double b = ramp(th, 0, pi / 4);
    const double c = ramp(th, 3 * pi / 4, pi);
    const double e = ramp(th, pi / 4, pi / 2);
    const double f = ramp(th, pi / 2, 3 * pi / 4);
    v *= 1 - 0.2 * a * (1 - b + c) - 0.2 * d * (1 - f + e);
  }
  if (tracing) {
    trace_text("Endvel_pos: after penalty (pitch edge) endvel = ");
    trace_double(v);
    trace_newline();
  }
  v = dmax(v, 0.1 * (p.ball_max_speed * ramp(dest.dist / 44.2, 0, 1) +
                     p.player_decay * p.player_max_speed));
  if (tracing) {
    trace_text("Endvel_pos: endvel = ");
    trace_double(v);
    trace_newline();
  }
  v = dmin(v, get_maxkick_endvel(dest.dist, dest.dir));

  cache.cycle = agent_record.current_time;
  cache.dest = dest;
  cache.src = src;
  cache.end_speed = v;
  cache.start_speed = dmin(p.ball_max_speed, v / q);
  if (tracing) {
    trace_text("Endvel_pos: result ended speed = ");
    trace_double(v);
  }
  if (start) {
    *start = cache.start_speed;
    if (tracing) {
      trace_text(", start speed = ");
      trace_double(cache.start_speed);
    }
  }
  if (tracing) trace_newline();
  return v;
}

polar ongo_target(point p) {
  const double x = p.x < 36 ? dmin(p.x + 15, 36) : 47;
  const double y = 30.6 * ramp(std::fabs(p.y), 0, 34);
  return glob2polar(point{x, p.y < 0 ? -y : y});
}

int is_corridor_free(point from, point to) {
  const double hw = std::fabs(to.x - from.x) / 2;
  const int n = count_opponents_in_rect_ahead(from.x, from.y - hw, to.x + hw, from.y + hw,
                                              glob2polar(from));
  return n <= 0 ? 1 : 0;
}

void reset_pass_targets() { endvel_cache = {UNKNOWN_TIME, 0, 0, {0, 0}, {0, 0}}; }
