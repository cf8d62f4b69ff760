/*
 * Keeps the shared dribbling picture and rates from it how good dribbling is. estimate_dribble has
 * dribble_target fill dribble_task and dribble_sector, adds up the sector dangers, and turns the
 * sum into a value that task shift, stamina and pitch position then scale or raise. dribble()
 * builds the picture itself when dribble_picture_current finds it out of date.
 */
#include "play/dribble_state.h"

#include <cmath>
#include <numbers>

#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/helpers.h"
#include "world/queries.h"

dribble_task_t dribble_task;
dribble_sector_t dribble_sector[DRIBBLE_SECTORS];

namespace {

constexpr double pi = std::numbers::pi;
// The count queries give for a bad question.
constexpr int no_count = 210;

}  // namespace

void set_dribble_delay_flag() { dribble_task.delay_pass = 1; }

void set_dribble_global_task(polar p) { dribble_task.global_task = p; }

void set_dribble_local_task(polar p) { dribble_task.local_task = p; }

int wrap10(int n) {
  if (n > 100 || n < -100) return 0;
  // The remainder keeps the sign of n, so -1 becomes 9 only through the added ten.
  n %= DRIBBLE_SECTORS;
  return n < 0 ? n + DRIBBLE_SECTORS : n;
}

double sector_to_dir(int i) { return norm_angle(wrap10(i) * pi / 5); }

int dir_to_sector(double a) {
  const double turned = a < 0 ? a + 2 * pi : a;
  // The extra half sector centres sector 0 on straight ahead: -10 degrees becomes 350, then 368 /
  // 36 = 10.2, which wraps to 0.
  const double n = (turned + pi / 10) / (pi / 5);
  // Tested on the double, so that a huge or NaN direction never reaches
  // the int conversion.
  if (!(std::fabs(n) <= 100)) return 0;
  return wrap10(static_cast<int>(n));
}

int dribble_picture_current() {
  return dribble_task.cycle == agent_record.current_time && dribble_task.revision == world_revision;
}

player_record* dribble_fopp() {
  player_record* f = dribble_task.fopp;
  return f != nullptr && f->time != UNKNOWN_TIME ? f : nullptr;
}

double estimate_dribble() {
  const agent_record_t& me = agent_record;
  const server_params_t& sp = server_params;
  if (tracing) trace_text("*********** Dribble estimation ***********\n");
  // Cleared even when the call returns early below, so a flag from set_dribble_delay_flag lasts
  // only if it is set after this call.
  dribble_task.delay_pass = 0;

  const double half_area = 0.65 * sp.goal_size;
  if (own_body_dir_known() && point_in_rect(me.pos.x, me.pos.y, 46.725, -half_area, 52.5, half_area)) {
    if (tracing) trace_text("estimate_dribble: in keeper area -> dribbling is blocked.\n");
    return 0;
  }

  dribble_target();
  const polar local = dribble_task.local_task;
  const polar global = dribble_task.global_task;

  // Sectors near the chosen direction count more.
  double sum = 0;
  for (const dribble_sector_t& s : dribble_sector)
    sum += s.estimate * (1.2 - 0.4 * ramp(std::fabs(norm_angle(s.dir - local.dir)), 0, pi / 2));
  if (tracing) {
    trace_text("estimate_dribble: sum of dangerous = ");
    trace_double(sum);
  }
  double v = 1 - ramp(sum, 0, 1);

  // Leaving the way to the global task costs more in the own half.
  const double p = (1 - ramp(me.pos.x, -10.5, 52.5)) * pi / 2 + pi / 2;
  // A shift of 90 degrees costs 10 percent at x = 52.5 but 5 percent at x = -10.5.
  v *= 1 - 0.1 * ramp(std::fabs(norm_angle(global.dir - local.dir)), 0, p);
  if (tracing) {
    trace_text(", after task shift penalty ");
    trace_double(v);
  }

  const double m = sp.max_power - sp.inc_stamina;
  // Stamina at or below m makes the value zero, and from 5 * m on nothing is lost.
  v *= ramp(me.stamina, m, 5 * m);

  if (own_body_dir_known()) {
    int n = count_opponents_in_cone(global.dir, pi / 4, field.opp_goal.polar.dist);
    // The query answers 210 when no opponent is remembered at all: none in
    // the way.
    if (n == no_count && field.view_opps == 0) n = 0;
    const double x = me.pos.x;
    const double y = std::fabs(me.pos.y);
    const bool alone_lane = (x < 42 && y < 0.5 * sp.goal_size) || y > 0.55 * sp.goal_size;
    if (x > 10.5 && alone_lane && n <= 1) {
      // Added rather than multiplied, so it can lift even a zero: from x = 42 on it gives 0.5 with
      // no opponent in the cone and 0.25 with one.
      v += 0.25 * (2 - n) * ramp(x, 10.5, 42);
      if (tracing) {
        trace_text(", after one-by-one award ");
        trace_double(v);
      }
    }
    if (x > 31.5) {
      // The cut reaches one half at x = 52.5 where y is at most 6.8, and vanishes from y = 23.8
      // outward.
      v *= 1 - 0.5 * ramp(x, 31.5, 52.5) * (1 - ramp(y, 6.8, 23.8));
      if (tracing) {
        trace_text(", and after close-to-goal ");
        trace_double(v);
      }
    }
  }

  v = ramp(v, 0, 1);
  if (tracing) {
    trace_text(" and finally ===> ");
    trace_double(v);
    trace_newline();
  }
  return v;
}

void reset_dribble_state() {
  dribble_task = dribble_task_t{};
  for (auto& s : dribble_sector) s = dribble_sector_t{};
}
