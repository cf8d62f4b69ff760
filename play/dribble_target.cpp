// The dribbling picture of the cycle: the global task, the danger of the
// opponents within the danger distance in ten sectors around the player,
// the best sector and the local task derived from it.
#include <cmath>
#include <numbers>

#include "play/dribble_state.h"
#include "play/formation.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "runtime/team_config.h"
#include "world/field.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/pitch.h"

namespace {

constexpr double pi = std::numbers::pi;

dribble_sector_t& sector(int i) { return dribble_sector[wrap10(i)]; }

// Where the ball carrier heads, and the danger distance dd.
polar choose_global_task(double& dd) {
  const agent_record_t& me = agent_record;
  const server_params_t& sp = server_params;
  if (!own_body_dir_known()) {
    dd = 25;
    return field.opp_goal.polar;
  }
  dd = 20 - 5 * ramp(me.pos.x, -52.5, 52.5);
  const polar goal = field.opp_goal.polar;
  const point p = Calc_offense_pos(me.current_formation->attack_pos);
  const polar pp = glob2polar(p);
  const double k = ramp(p.x - me.pos.x, sp.player_max_speed, 52.5) * pi / 5 + pi / 10;
  // The plain difference of the two directions, as the offense position
  // is only taken when it lies well ahead and roughly toward the goal.
  if (me.pos.x < p.x - 2 * sp.player_max_speed && std::fabs(pp.dir - goal.dir) < k) return pp;
  if (std::fabs(me.pos.y) < 0.45 * sp.goal_size) return goal;
  return me.pos.y > 0 ? field.opp_right_post.polar : field.opp_left_post.polar;
}

void reset_sectors() {
  const double x = agent_record.pos.x;
  const double w = own_body_dir_known() ? 0.13 * (1.5 - 0.7 * ramp(x, -36.75, 21)) : 0.15;
  for (int i = 0; i < DRIBBLE_SECTORS; ++i) {
    dribble_sector[i] = dribble_sector_t{};
    dribble_sector[i].dir = sector_to_dir(i);
    dribble_sector[i].weight = w;
  }
}

// Danger counts more toward the global task and, near the opponent's
// corner, toward the nearer touch line.
void add_weights() {
  if (!own_body_dir_known()) return;
  const agent_record_t& me = agent_record;
  const int g = dir_to_sector(dribble_task.global_task.dir);
  sector(g).weight += 0.25;
  sector(g + 1).weight += 0.15;
  sector(g - 1).weight += 0.15;
  if (me.pos.x > 34.65 && std::fabs(me.pos.y) > 10.2) {
    // Toward the global +y or -y direction, whichever touch line is nearer.
    const bool upper = me.pos.y >= 0;
    const double a = norm_angle((upper ? pi / 2 : -pi / 2) - me.body_dir);
    const int s = dir_to_sector(a);
    const int step = upper ? 1 : -1;
    sector(s).weight += 0.2;
    sector(s + step).weight += 0.18;
    sector(s + 2 * step).weight += 0.15;
  }
}

double danger_of(const player_record& o, double d, double dd) {
  const server_params_t& sp = server_params;
  if (o.goalie) {
    if (d < sp.catch_area_length) return 2.0;
    return 2 * (dd - d) / (dd - sp.catch_area_length);
  }
  const int role = agent_record.current_formation->role;
  const double e = role == ROLE_M || role == ROLE_F
                       ? 2 * (sp.kickable + ramp(agent_record.pos.x, -52.5, 52.5))
                       : 5.0;
  const double h = 0.6 * dd;
  if (d > h) return 0.4 - 0.4 * ramp(d, h, dd);
  if (d > e) return 0.9 - 0.5 * ramp(d, e, h);
  double danger = 1.5 - 0.6 * ramp(d, 2.5 * sp.player_size, e);
  // Running at the player counts a little more, running away less.
  if (!unknown_dir(o.vel_polar.dir)) danger += 0.1 * ramp(std::fabs(o.vel_polar.dir), 0, pi) - 0.05;
  return danger;
}

void count_opponent(player_record& o, double dd) {
  const double d = o.polar.dist;
  const int s = dir_to_sector(o.polar.dir);
  dribble_sector_t& own = dribble_sector[s];
  own.count += 1;
  const double danger = danger_of(o, d, dd);
  if (own.fopp == nullptr || own.max < danger) {
    own.fopp = &o;
    own.max = danger;
  }
  own.avg = (own.avg * (own.count - 1) + danger) / own.count;
  // A neighbour gets the less of it the farther the opponent stands aside
  // of its centre line, measured against the kick reach.
  for (int n : {s + 1, s - 1}) {
    dribble_sector_t& nb = sector(n);
    const double side = std::fabs(std::sin(norm_angle(o.polar.dir - nb.dir)));
    const double r = ramp(d, server_params.kickable / side, dd / 2);
    nb.avg = (nb.avg * nb.count + danger * (1 - r)) / (nb.count + 1);
    nb.count += 1;
  }
}

void trace_sector(int i) {
  const dribble_sector_t& s = dribble_sector[i];
  trace_text("dribble_target: in ");
  trace_int(i);
  trace_text("(");
  trace_angle(s.dir);
  trace_text(") sector ");
  trace_int(s.count);
  trace_text(" opp's, dangerous (max ");
  trace_double(s.max);
  trace_text(", avg ");
  trace_double(s.avg);
  trace_text(") and estimate ");
  trace_double(s.estimate);
  trace_text(" with weight ");
  trace_double(s.weight);
}

// Rates every sector and picks the best: the lowest estimate, with 0.05 of
// penalty per 36 degrees away from the global task.
int best_sector() {
  const double g = dribble_task.global_task.dir;
  auto off_task = [g](int i) { return std::fabs(norm_angle(dribble_sector[i].dir - g)); };
  int b = 0;
  for (int i = 0; i < DRIBBLE_SECTORS; ++i) {
    dribble_sector_t& s = dribble_sector[i];
    s.estimate = s.weight * (0.5 * s.avg + 0.25 * sector(i + 1).avg + 0.25 * sector(i - 1).avg);
    if (tracing) trace_sector(i);
    if (i == 0) {
      if (tracing) trace_text("...\n");
      continue;
    }
    const dribble_sector_t& best = dribble_sector[b];
    const double di = off_task(i);
    const double db = off_task(b);
    const bool c1 = s.estimate + 0.05 * di / (pi / 5) < best.estimate + 0.05 * db / (pi / 5);
    const bool c2 = std::fabs(s.estimate - best.estimate) < 0.0001 && di < db;
    if (c1 || c2) {
      b = i;
      if (tracing) {
        trace_text("... (c1=");
        trace_int(c1 ? 1 : 0);
        trace_text(",c2=");
        trace_int(c2 ? 1 : 0);
        trace_text(")");
      }
    }
    if (tracing) trace_newline();
  }
  return b;
}

void choose_local_task(int b, double dd) {
  const dribble_sector_t& s = dribble_sector[b];
  if (tracing) {
    trace_text("dribble_target: best sector (");
    trace_angle(s.dir);
    trace_text(") sector ");
    trace_int(s.count);
    trace_text(" opp's");
  }
  polar& local = dribble_task.local_task;
  if (s.fopp != nullptr) {
    local.dist = s.fopp->polar.dist / 2;
    if (tracing) {
      trace_text("(fopp at ");
      trace_polar(s.fopp->polar);
      trace_text(")");
    }
  } else {
    local.dist = dmax(3, dmin(dd, 15)) * (1 - 0.7 * ramp(agent_record.pos.x, 0, 52.5));
  }
  if (tracing) {
    trace_text(", estimate ");
    trace_double(s.estimate);
    trace_text(" with weight ");
    trace_double(s.weight);
    trace_newline();
  }
  local.dir = s.dir;
  dribble_task.fopp = s.fopp;
}

// Keeps the local task on the pitch; without the own direction its global
// point is unknown and it stays as it is.
void keep_on_pitch() {
  if (!own_body_dir_known()) return;
  point l = polar2glob(dribble_task.local_task);
  if (on_pitch(l)) return;
  const double k = server_params.kickable;
  if (std::fabs(l.x) > 52.5) l.x = std::copysign(52.5 - k, l.x);
  if (std::fabs(l.y) > 34) l.y = std::copysign(34 - k, l.y);
  dribble_task.local_task = glob2polar(l);
  if (tracing) trace_text("dribble_target: local task not pitch, corrected.\n");
}

}  // namespace

void dribble_target() {
  dribble_task.cycle = agent_record.current_time;
  dribble_task.revision = world_revision;
  dribble_task.fopp = nullptr;
  dribble_task.local_task = {0, 0};

  double dd = 0;
  dribble_task.global_task = choose_global_task(dd);
  if (tracing) {
    trace_text("dribble_target: global task at vector ");
    trace_polar(dribble_task.global_task);
    trace_text(" and position ");
    trace_point(polar2glob(dribble_task.global_task));
    trace_text(" with danger dist ");
    trace_double(dd);
    trace_newline();
  }

  reset_sectors();
  add_weights();
  for (int i = 0; i < field.view_opps && i < MAX_OPPONENTS; ++i) {
    player_record& o = field.opponents[i];
    if (o.time == UNKNOWN_TIME || unknown_dir(o.polar.dir) || o.polar.dist > dd) continue;
    count_opponent(o, dd);
  }

  choose_local_task(best_sector(), dd);
  keep_on_pitch();
  if (tracing) {
    trace_text("dribble_target: local task at vector ");
    trace_polar(dribble_task.local_task);
    trace_newline();
  }
}
