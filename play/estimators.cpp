/*
 * Estimates motion by stepping it cycle by cycle. The dash count simulates speed and stamina from
 * the agent's present state, the reach estimate chooses between forward, backward and turning
 * first, and the meeting-point search repeats that estimate at each step of the object's path.
 * These three read the shared agent record and server parameters, so both must be current before a
 * call.
 */
#include "play/estimators.h"

#include <cmath>
#include <numbers>

#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/helpers.h"
#include "world/pitch.h"

int cross_outfield = 0;

namespace {

constexpr double pi = std::numbers::pi;

}  // namespace

double usable_max_speed() {
  const double pms = server_params.player_max_speed;
  return pms >= 0.01 ? pms : 0;
}

int bounded_count(double v) {
  // The negated test also catches NaN, which fails every comparison, so it never gets to the cast,
  // where the result would be undefined.
  if (!(v >= -count_bound)) return v < 0 ? -count_bound : count_bound;
  if (v > count_bound) return count_bound;
  return static_cast<int>(v);
}

int better_control_dist(double a, double b, double c) {
  const server_params_t& sp = server_params;
  // Below o the ball may touch the body.
  const double o = sp.player_size + sp.ball_size + (sp.player_rand + sp.ball_rand) / 2;
  const bool a_out = a > c;
  const bool b_out = b > c;
  if (a_out && b_out) return a < b ? 1 : -1;
  if (a_out) return -1;
  if (b_out) return 1;
  const bool a_close = a < o;
  const bool b_close = b < o;
  if (a_close && b_close) return a > b ? 1 : -1;
  if (a_close) return -1;
  if (b_close) return 1;
  return a < b ? 1 : -1;
}

int get_player_time_to(double dist, int fvel) {
  const server_params_t& sp = server_params;
  const agent_record_t& me = agent_record;
  double v = std::fabs(me.speed_dir) <= pi / 2 ? me.speed : -me.speed;
  int k = 1;
  int power = 0;
  switch (fvel) {
    case 0:
      // The turning cycle costs one decay of speed but is not counted in the result;
      // get_time_to_pos adds it.
      v *= sp.player_decay;
      [[fallthrough]];
    case 1:
      power = bounded_count(std::fabs(sp.max_power));
      break;
    case -1:
      // Backward dashes spend two units of stamina per unit of power, so used / k turns the
      // spending back into power: 5 left gives 2.
      k = 2;
      power = bounded_count(std::fabs(sp.min_power));
      break;
    default:
      if (tracing) {
        trace_text("ERROR> get_player_time_to: incorrect fvel = ");
        trace_int(fvel);
        trace_newline();
      }
      return 200;
  }
  if (dist <= 0) return 0;
  const bool forward = k == 1;
  // A speed limit that lets nobody move: the count then stops where the
  // default limit would stop it.
  const double pms = usable_max_speed();
  int st = bounded_count(me.stamina);
  double covered = 0;
  for (int n = 1;; ++n) {
    const int used = static_cast<int>(dmin(st, k * power));
    const double a = dmin(sp.dash_rate * (used / k) * me.effort, sp.player_max_accel);
    v = forward ? v + a : v - a;
    v = std::copysign(dmin(std::fabs(v), pms), v);
    covered += std::fabs(v);
    v *= sp.player_decay;
    st = static_cast<int>(dmax(0, st - used));
    st = bounded_count(st + sp.inc_stamina);
    // Ends the loop even when dist is not covered: with a limit of 1.0, n = 106 returns 105.
    const bool too_far = pms > 0 ? pms * n > 105 : n > 105;
    if (too_far) return n - 1;
    if (covered >= dist) return n;
  }
}

int get_time_to_pos(polar p) {
  const server_params_t& sp = server_params;
  const bool goalie = agent_record.goalie != 0;
  const double reach = goalie ? sp.catch_area_length : sp.kickable;
  const double d = p.dist - reach;
  if (d <= 0) return 0;
  const double q = dmax(0, reach - sp.player_rand) / (p.dist + sp.player_rand);
  int t;
  // The sine is small both ahead and behind, so the test on p.dir below tells them apart.
  if (std::fabs(std::sin(p.dir)) < q) {
    // Close enough to the body line to get there without turning.
    const double backward_limit = (goalie ? 11 : 5) * usable_max_speed();
    if (std::fabs(p.dir) < pi / 2) {
      t = get_player_time_to(d, 1);
    } else if (d <= backward_limit) {
      t = get_player_time_to(d, -1);
    } else {
      t = get_player_time_to(d, 0) + 1;
    }
  } else {
    t = get_player_time_to(d, 0) + 1;  // one cycle to turn
  }
  // Only longer trips get the extra cycle: 2 stays 2, 3 becomes 4.
  return t > 2 ? t + 1 : t;
}

point get_optimal_cross(polar pos, polar vel, double decay, int* time, int safe) {
  if (tracing) {
    trace_text("get_optimal_cross: calling with obj at ");
    trace_polar(pos);
    trace_text(", vel ");
    trace_polar(vel);
    trace_text(" and acceleration = ");
    trace_double(decay);
    trace_text(" safe = ");
    trace_int(safe);
    trace_newline();
  }
  cross_outfield = 0;
  const int margin = safe == 0 ? 0 : (agent_record.goalie ? 1 : 2);
  int t = get_time_to_pos(pos);
  if (time) *time = t;
  polar cur = pos;
  polar prev = pos;
  double s = vel.dist;
  double covered = s;
  int i = 1;
  // The bound moves, since t is recomputed for each position. With t = 0 and no margin the loop is
  // skipped and pos is the answer.
  while (i <= t + margin) {
    cur = polar_add(pos, polar{covered, vel.dir});
    t = get_time_to_pos(cur);
    // Global coordinates need the body direction, so the pitch test waits for it; on leaving, the
    // previous point is kept.
    if (own_body_dir_known() && !on_pitch(polar2glob(cur))) {
      if (tracing) {
        trace_text("get_optimal_cross: obj is outfield at tick ");
        trace_int(i);
        trace_newline();
      }
      cross_outfield = 1;
      cur = prev;
      break;
    }
    if (s < server_params.player_rand) {
      if (tracing) {
        trace_text("get_optimal_cross: obj is stopped at tick ");
        trace_int(i);
        trace_newline();
      }
      break;
    }
    s *= decay;
    covered += s;
    ++i;
    prev = cur;
  }
  if (tracing) {
    trace_text("get_optimal_cross: algo is stopped at tick ");
    trace_int(i);
    trace_text(", player time ");
    trace_int(t);
    trace_text(" and pos ");
    trace_polar(cur);
    trace_newline();
  }
  // An early agent waits for the object, while a stopped object may take longer to reach than the
  // steps made, so the larger count holds.
  if (time) *time = imax(t, i - 1);
  return polar2glob(cur);
}

void reset_estimators() { cross_outfield = 0; }
