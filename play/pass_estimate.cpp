/*
 * Rates teammates as receivers and leaves the two best passes in shared globals for the pass
 * behaviour. estimate_pass walks the teammate records and calls estimate_teammate_pass for each
 * one. That call rates the teammate's own place through estimate_pass_pos, lets try_probes and
 * try_on_go improve on it in a running best, and finally scales the result by his stamina, the age
 * of his record and the distance he has to move. A new estimate invalidates both candidates first,
 * so readers must take them before the next call or accept the new ones.
 */
#include "play/pass_estimate.h"

#include <array>
#include <cmath>
#include <numbers>
#include <span>

#include "play/kick_estimates.h"
#include "play/pass.h"
#include "play/pass_point.h"
#include "play/pass_targets.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/field.h"
#include "world/helpers.h"
#include "world/queries.h"

pass_task pass_candidate1;
pass_task pass_candidate2;
int cand_stale = 0;

namespace {

constexpr double pi = std::numbers::pi;

// Added to the teammate's global position, so dx runs along the pitch, positive away from the own
// goal, and dy across it. The agent's own direction plays no part.
struct offset {
  double dx;
  double dy;
};

// Probe points around a teammate, tried in table order: few and close in
// front of the own goal, more and wider the farther up he stands.
constexpr std::array<offset, 11> probes_deep = {{
    {-3, -3}, {-4, 0}, {-3, 3}, {0, -5}, {0, -2.5}, {0, 2.5}, {0, 5}, {3, -3}, {4, 0}, {3, 3},
    {6, 0},
}};
constexpr std::array<offset, 19> probes_middle = {{
    {-3, -3}, {-4, 0}, {-3, 3}, {0, -9}, {0, -4}, {0, 4}, {0, 9}, {4, -9}, {4, -3}, {3, 0},
    {4, 3}, {4, 9}, {6, 0}, {8, -5}, {10, 0}, {8, 5}, {12, -10}, {15, 0}, {12, 10},
}};
constexpr std::array<offset, 27> probes_front = {{
    {-5, -4.5}, {-6.5, 0}, {-5, 4.5}, {-2.5, -3}, {-4.5, 0}, {-2.5, 3}, {0, -8},
    {0, -3.5},  {0, 3.5},  {0, 8},    {2.5, -2.5}, {3, 0},   {2.5, 2.5}, {4, -3},
    {4, 3},     {5.5, -8.5}, {5.5, -4}, {6, 0},   {5.5, 4},  {5.5, 8.5}, {9, -7},
    {10, 0},    {9, 7},    {17, -11}, {15, 0},   {17, 11},  {20, 0},
}};

// The table of probe offsets for a teammate standing at x.
std::span<const offset> probe_offsets(double x) {
  // A teammate exactly at -31.5 already gets the middle table, one exactly at 10.5 the front
  // table.
  if (x < -31.5) return probes_deep;
  if (x < 10.5) return probes_middle;
  return probes_front;
}

void trace_block_line() { trace_text("------------------------------------\n"); }

void trace_rejection(int i, const player_record& T, const char* reason) {
  trace_block_line();
  trace_text("--- TM(");
  trace_int(i);
  trace_text(")[");
  trace_int(T.unum);
  trace_text(reason);
  trace_block_line();
}

// The nearest opponent inside the part of the sector from the teammate's
// direction toward the point's, between their distances.
const player_record* opponent_in_part_sector(polar home, polar target, double* d1) {
  *d1 = norm_angle(home.dir + 0.25 * angle_diff(home.dir, target.dir));
  // The sector starts a quarter of the angle away from the teammate's direction, so an opponent
  // standing right on his line is not counted here. With the teammate at 10 m and the point at 14
  // m, only opponents between 10 and 14 m matter.
  return nearest_opponent_in_sector(
      *d1, target.dir, dmax(dmin(home.dist, target.dist), server_params.kickable),
      dmax(home.dist, target.dist));
}

void trace_part_sector(const player_record& o, double d1, double dir) {
  trace_text("OPP[");
  trace_int(o.unum);
  trace_text("] at ");
  trace_polar(o.polar);
  trace_text(" in part-sector ( ");
  trace_angle(d1);
  trace_text(", ");
  trace_angle(dir);
}

// The best of the probe points around T into the running best.
struct best_pass {
  double rating;
  polar vector;
  // Global place of a standing pass. try_on_go does not update it, which is fine because the
  // movement coefficient reads it only while on_go is 0.
  point place;
  double endvel;
  int on_go;
};

void try_probes(const player_record& T, polar home, int age, best_pass* best) {
  const server_params_t& p = server_params;
  // True until a probe has beaten the teammate's own place. Up to then an equal rating changes
  // nothing, so he is not sent away without gain.
  bool still_home = true;
  for (const offset& o : probe_offsets(T.pos.x)) {
    const point pt = {T.pos.x + o.dx, T.pos.y + o.dy};
    const polar pv = glob2polar(pt);
    if (tracing) {
      trace_text("===> Estimate with (dx,dy) (");
      trace_double(o.dx);
      trace_text(", ");
      trace_double(o.dy);
      trace_text(") at pos ");
      trace_point(pt);
      trace_text(" with vector ");
      trace_polar(pv);
      trace_newline();
    }
    // Skips a point if the teammate's way to it is longer than the agent's by more than one cycle
    // of running: at 8 m from the agent and a top speed of 1, a teammate 9.5 m away is too far.
    if (polar_sub(pv, home).dist > pv.dist + p.player_max_speed) {
      if (tracing) trace_text("---> I'm more nearest to point.\n");
      continue;
    }
    double d1;
    if (const player_record* opp = opponent_in_part_sector(home, pv, &d1)) {
      if (tracing) {
        trace_text("---> ");
        trace_part_sector(*opp, d1, pv.dir);
        trace_text(" )\n");
      }
      continue;
    }
    double vp = 0;
    const double e = estimate_pass_pos(pv, home, age, &vp);
    bool accept = e > best->rating;
    // Among equal ratings the point farther up, then the one nearer to
    // the teammate's line, once a probe has been taken.
    if (!accept && !still_home && std::fabs(e - best->rating) < 0.0001)
      accept = pt.x > best->place.x ||
               (pt.x == best->place.x &&
                std::fabs(pt.y - T.pos.y) < std::fabs(best->place.y - T.pos.y));
    if (!accept) continue;
    if (tracing) trace_text("New pos with max estimation.\n");
    best->rating = e;
    best->vector = pv;
    best->place = pt;
    best->endvel = vp;
    still_home = false;
  }
}

void try_on_go(const player_record& T, polar home, int age, best_pass* best) {
  const polar og = ongo_target(T.pos);
  // Only for teammates strictly between -10.5 and 31.5 whose way to the point ahead is free.
  if (!(T.pos.x > -10.5 && T.pos.x < 31.5 && is_corridor_free(T.pos, polar2glob(og)))) return;
  if (tracing) {
    trace_text("TM - <OnGo> to pos ");
    trace_point(polar2glob(og));
    trace_text(", pass reasonable.\n");
  }
  double vg = 0;
  double eg = estimate_pass_pos(og, home, age, &vg);
  // A point the estimate rejects earns nothing and never wins.
  if (eg <= 0) return;
  double d1;
  if (const player_record* opp = opponent_in_part_sector(home, og, &d1)) {
    const double spread = std::fabs(angle_diff(home.dir, og.dir));
    const double b = angle_bisector_ccw(home.dir, og.dir);
    // An opponent in the sector costs 0.05 to 0.10. The upper end is reached when he stands at the
    // far distance and at the edge of the sector, away from its bisector. A result below 0 needs
    // no clamp, since it cannot reach a running best that starts at 0 or more.
    eg -= 0.05 + 0.025 * ramp(opp->polar.dist, dmin(home.dist, og.dist), dmax(home.dist, og.dist)) +
          0.025 * ramp(std::fabs(norm_angle(opp->polar.dir - b)), 0, 0.5 * spread);
    if (tracing) {
      trace_part_sector(*opp, d1, og.dir);
      trace_text(") after penalty estimate ");
      trace_double(eg);
      trace_newline();
    }
  } else {
    const double x = T.pos.x;
    // The full bonus of 0.07 goes to teammates between -5.25 and 5.25. It fades on both sides:
    // about 0.047 at x = -10.5 and 0.035 at x = 21.
    eg += 0.07 * (1 - ramp(x, 5.25, 36.75)) - 0.07 * (1 - ramp(x, -21, -5.25));
    eg = ramp(eg, 0, 1);
    if (tracing) {
      trace_text("TM after adds some rewards, has estimate ");
      trace_double(eg);
      trace_newline();
    }
  }
  // On a tie the point ahead beats a probe; the caller afterwards gives a tie with the teammate's
  // own place back to that place.
  if (eg >= best->rating) {
    best->rating = eg;
    best->vector = og;
    best->endvel = vg;
    best->on_go = 1;
  }
}

// How much an old record of the teammate is still worth.
double memory_coeff(const player_record& T) {
  // A record up to view_width + 1 cycles behind the view counts in full. Beyond that the worth
  // sinks from 1 toward 0.67 and never below: with a top speed of 1, ten cycles more leave about
  // 0.79.
  const int k = agent_record.view_width + 1;
  if (T.time + k >= field.view_time) return 1;
  return 0.67 + 0.33 * std::exp(server_params.player_max_speed * (T.time - field.view_time + k) / 10);
}

}  // namespace

void pass_init() {}

void pass_stat(FILE*) {}

// Part of the behaviour dump, which its caller writes only when tracing.
void pass_print_params() {
  const pass_mem_t& m = pass_mem;
  trace_text("at stage ");
  trace_int(m.stage);
  if (!m.mem_valid) return;
  trace_text(" to vector ");
  // The stored target is global, so it is turned into a vector from where the agent stands now.
  trace_polar(glob2polar(m.target_pos));
  if (m.unum != -1) {
    trace_text(" for unum ");
    trace_int(m.unum);
  }
  if (m.on_go) trace_text(" <on go>");
}

double estimate_teammate_pass(int index, pass_task* out) {
  const server_params_t& p = server_params;
  pass_task scratch{};
  pass_task& task = out ? *out : scratch;
  // Cleared before the first test, so each rejection below leaves an invalid task. A null out is
  // allowed; the result then goes into the scratch task.
  task.valid = 0;
  if (tracing) {
    trace_text("Offside line at ");
    trace_double(get_offside_line());
    trace_newline();
  }
  if (index < 0 || index >= MAX_TEAMMATES) return 0;
  const player_record& T = field.teammates[index];
  if (!located(T)) {
    if (tracing) trace_rejection(index, T, "] without a known position.\n");
    return 0;
  }
  // Without the own direction the tests on global places and the search around the teammate are
  // left out, and only his present place is rated.
  const bool known = own_body_dir_known();
  const int age = agent_record.current_time - T.time;
  if (known && T.pos.x > get_offside_line()) {
    if (tracing) trace_rejection(index, T, "] in offside.\n");
    return 0;
  }
  const polar home = T.polar;
  if (tracing) {
    trace_text("Current TM pos at ");
    trace_polar(home);
    trace_newline();
  }
  // Rejects a teammate who stands farther behind the agent than a full kick in his direction
  // carries.
  if (known && agent_record.pos.x - polar2glob(home).x >
                   get_maxkick_dist(home.dir, p.player_max_speed)) {
    if (tracing) trace_rejection(index, T, "] home pos too deep.\n");
    return 0;
  }
  // The goalie passes only forward (the pass's global direction within
  // 45 degrees of +x); an unknown direction reduces to 0 and passes.
  if (agent_record.goalie && std::fabs(norm_angle(home.dir + agent_record.body_dir)) > pi / 4) {
    if (tracing) trace_rejection(index, T, "] home pos is dangerous.\n");
    return 0;
  }
  double vh = 0;
  const double e0 = estimate_pass_pos(home, home, age, &vh);
  best_pass best = {e0, home, T.pos, vh, 0};
  if (known) {
    try_probes(T, home, age, &best);
    try_on_go(T, home, age, &best);
  }
  // The teammate's own position wins every tie.
  if (e0 >= best.rating) best = {e0, home, T.pos, vh, 0};
  if (tracing) {
    trace_text("Final calc for TM(");
    trace_int(index);
    trace_text(")[");
    trace_int(T.unum);
    trace_text("] with max pos at vector ");
    trace_polar(best.vector);
    trace_text(" cur pos at vector ");
    trace_polar(home);
    trace_newline();
  }
  // Valid even with a rating of 0. estimate_pass drops such a task because it takes only ratings
  // above its start of 0.
  task.valid = 1;
  task.unum = T.unum;
  task.vector = best.vector;
  task.on_go = best.on_go;
  task.endvel = best.endvel;
  if (task.on_go) {
    // A pass at a slant is played harder, a long one harder still.
    const double th = std::fabs(norm_angle(task.vector.dir + agent_record.body_dir));
    // The factor rises to 1.5 at 36 degrees from the long axis and is back at 1 from 72 degrees
    // on; 18 and 54 degrees both give 1.25.
    task.endvel *= 1 + 0.5 * ramp(th, 0, pi / 5) - 0.5 * ramp(th, pi / 5, 2 * pi / 5);
    // A pass of 34 m gets another factor of 1.25, one of 47.6 m or more 1.5.
    task.endvel *= 1 + 0.5 * ramp(task.vector.dist, 20.4, 47.6);
  }
  const double M = memory_coeff(T);
  // A shifted point costs up to 10 percent. With a teammate 20 m away and a kickable radius of 1,
  // a point 10.5 m from him gives 0.95. A running receiver pays nothing.
  const double V = task.on_go ? 1
                              : 1 - 0.1 * ramp(point_distance(T.pos, best.place), p.kickable,
                                               home.dist);
  // Half of the full stamina or more counts as 1: of 4000, a rest of 1000 gives 0.8, and near 0 it
  // falls to 0.6. A value of 0 or less brings no deduction.
  const double S =
      T.stamina > 0 ? 1 - 0.4 * (1 - ramp(T.stamina, 0, p.max_stamina / 2)) : 1;
  if (tracing) {
    trace_block_line();
    trace_text("Calculation : summary=");
    trace_double(best.rating);
    trace_text(" memory coeff=");
    trace_double(M);
    trace_text(" stamina coeff=");
    trace_double(S);
    trace_text(" movement coeff=");
    trace_double(V);
    trace_newline();
  }
  // Together the three coefficients leave at least about 36 percent of the rating.
  const double result = best.rating * (S * M * V);
  if (tracing) {
    trace_text("--- TM(");
    trace_int(index);
    trace_text(")[");
    trace_int(T.unum);
    trace_text("] position estimate = ");
    trace_double(result);
    trace_newline();
    trace_block_line();
  }
  return result;
}

double estimate_pass() {
  double best1 = 0;
  double best2 = 0;
  pass_candidate1.valid = 0;
  pass_candidate2.valid = 0;
  cand_stale = 0;
  if (tracing) trace_text("********** Pass estimation ***********\n");
  for (int i = 0; i < field.view_ours && i < MAX_TEAMMATES; ++i) {
    pass_task task{};
    const double a = estimate_teammate_pass(i, &task);
    if (a > best1) {
      // The old best moves down before it is overwritten. With the first receiver this copies an
      // invalid task, so the second candidate stays invalid. Of equal ratings the earlier record
      // keeps its place.
      pass_candidate2 = pass_candidate1;
      best2 = best1;
      best1 = a;
      pass_candidate1 = task;
      const int age = agent_record.current_time - field.teammates[i].time;
      // Set with each new best, so at the end it describes the first candidate. The limit grows
      // from 3.5 cycles at x = -42 to 6 at x = 31.5; at -5.25 it is 4.75, so an age of 5 is old
      // and 4 is not.
      cand_stale = age > 3.5 + 2.5 * ramp(agent_record.pos.x, -42, 31.5) ? 1 : 0;
    } else if (a > best2) {
      best2 = a;
      pass_candidate2 = task;
    }
  }
  if (tracing) {
    const auto line = [](const char* title, const pass_task& c, double rating) {
      trace_text(title);
      trace_int(c.unum);
      trace_text("] with estimate ");
      trace_double(rating);
      trace_text(" in pos ");
      trace_point(polar2glob(c.vector));
      trace_text(" at vector ");
      trace_polar(c.vector);
      trace_newline();
    };
    if (pass_candidate1.valid) {
      line("=== PASS: #1 candidate TM[", pass_candidate1, best1);
      if (pass_candidate2.valid) line("=== PASS: #2 candidate TM[", pass_candidate2, best2);
    }
  }
  // 0 means that no receiver was found, and both candidates are invalid then.
  return best1;
}

void reset_pass_estimate() {
  pass_candidate1 = pass_task{};
  pass_candidate2 = pass_task{};
  cand_stale = 0;
}
