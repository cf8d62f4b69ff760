#include "play/formation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "link/playmode.h"
#include "play/dispatch.h"
#include "play/race.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/field.h"
#include "world/hear.h"
#include "world/helpers.h"
#include "world/queries.h"

int self_offside = 0;

namespace {

constexpr double pi = std::numbers::pi;
// Distance the players of the side without the ball keep from a restart.
constexpr double setplay_distance = 11.0;

bool ball_lost() { return field.ball.time == UNKNOWN_TIME; }

bool near_zero(double v) { return std::fabs(v) < 0.0001; }

// The vector from a to b with its length set to len (along +x when a and b
// coincide).
point vector_of_length(point a, point b, double len) {
  const double dir = std::atan2(b.y - a.y, b.x - a.x);
  return {len * std::cos(dir), len * std::sin(dir)};
}

// from moved toward to by at most limit.
point moved_toward(point from, point to, double limit) {
  const double d = point_distance(from, to);
  if (d <= limit) return to;
  return point_add(from, vector_of_length(from, to, limit));
}

}  // namespace

// Keeps a point of the side without the ball out of the restart's circle:
// onto the line from the set-play ball to the own goal, 11 m back.
point setplay_distance_rule(point p) {
  if (!setplay_ball_known || field.playmode == PM_PLAY_ON) return p;
  const point bs = setplay_ball_pos;
  if (point_distance(p, bs) >= setplay_distance) return p;
  const double side_y = bs.y >= 0 ? bs.y - setplay_distance : bs.y + setplay_distance;
  if (bs.x <= -31.5) return {bs.x - 3.0, side_y};
  const point goal = field.our_goal.pos;
  point x;
  if (std::fabs(bs.y) < 26.25) {
    const double rx = bs.x - setplay_distance;
    x = line_intersection(bs.x, bs.y, goal.x, goal.y, rx, 34.0, rx, -34.0);
  } else {
    x = line_intersection(bs.x, bs.y, goal.x, goal.y, 34.0, side_y, -34.0, side_y);
  }
  if (near_zero(x.x) && near_zero(x.y)) x = {bs.x - setplay_distance, side_y};
  return x;
}

namespace {

// The pushes of the first count records on the offensive base point: each
// player within the active radius pushes it away from himself, the harder
// the nearer, and turned toward the flank the push already points to.
// with_cosine weighs that turn by how much the push runs along the body
// (teammates). The number of players that pushed is added to n.
point spreading_sum(const player_record* players, int count, point base, double w,
                    bool with_cosine, int& n) {
  const double radius = agent_record.current_formation->active_radius;
  point sum{0, 0};
  for (int i = 0; i < count; ++i) {
    const player_record& r = players[i];
    if (r.time == UNKNOWN_TIME) continue;
    const double dist = point_distance(r.pos, base);
    if (dist >= radius) continue;
    point v = vector_of_length(r.pos, base, (radius - dist) * w);
    if (tracing) {
      trace_text("Calc_offense_pos: was add ");
      trace_point(v);
    }
    const double s = v.y < 0 ? -1.0 : 1.0;
    double f = 1.0;
    if (with_cosine) {
      const double dir = std::atan2(v.y, v.x) - agent_record.body_dir;
      f = std::fabs(std::cos(norm_angle(dir + pi)));
    }
    v.y = dmin(v.y + s * 0.5 * v.x * f, radius);
    v.x = 0.5 * v.x;
    sum = point_add(sum, v);
    ++n;
    if (tracing) {
      trace_text(", now ");
      trace_point(v);
      trace_newline();
      trace_text(with_cosine ? "Calc_offense_pos: TM(" : "Calc_offense_pos: OPP(");
      trace_int(i);
      trace_text(")[");
      trace_int(r.unum);
      trace_text("] add ");
      trace_point(v);
      trace_text(" to sum ");
      trace_point(sum);
      trace_newline();
    }
  }
  return sum;
}

// The offensive cut at the offside line: on the line through the agent and
// the base, a little short of the line.
point offside_cut(point base) {
  const double l = get_offside_line();
  if (tracing) {
    trace_text("Calc_offense_pos: offside line at ");
    trace_double(l);
    trace_newline();
  }
  if (l >= base.x) return base;
  const double xl = l - (ramp(field.ball.pos.x, 26.25, 52.5) + server_params.kickable);
  const point me = agent_record.pos;
  const point x = line_intersection(xl, 10.0, xl, -10.0, base.x, base.y, me.x, me.y);
  if (tracing) {
    trace_text("Calc_offense_pos: cross point ");
    trace_point(x);
    trace_newline();
  }
  // The crossing is a point of the way from the agent to the base only
  // when xl lies between them; beyond the agent the line runs on to the
  // other wing. No crossing comes back as (0, 0); a crossing far off the
  // pitch (the agent and the base almost level in x) keeps the base's y.
  const bool on_the_way = dmin(me.x, base.x) <= xl && xl <= dmax(me.x, base.x);
  if (!on_the_way || near_zero(x.x) || near_zero(x.y) ||
      !point_in_rect(x.x, x.y, -52.5, -34.0, 52.5, 34.0))
    return {xl, base.y};
  return x;
}

}  // namespace

point calc_base_pos(point defence, point attack) {
  // Cleared on every call: without the ball or the own direction nobody can
  // tell offside, and a state left from an earlier call would make the
  // positioning run back at full pace on it.
  self_offside = 0;
  if (!own_body_dir_known() || ball_lost()) {
    if (tracing) trace_text("calc_work_pos: ball pos undefined, so return current.\n");
    return agent_record.pos;
  }
  formation& f = *agent_record.current_formation;
  if (f.PlayStyle < 0) f.PlayStyle = 1.0;

  const double k = std::clamp(std::pow(ramp(field.ball.pos.x, -36.75, 36.75), f.PlayStyle), 0.0, 1.0);
  point base{defence.x + (attack.x - defence.x) * k, defence.y + (attack.y - defence.y) * k};
  if (tracing) {
    trace_text("calc_base_pos: k =");
    trace_double(k);
    trace_text(", so pos  ");
    trace_point(base);
  }
  if (f.offside_aware) {
    const double l = get_offside_line();
    if (tracing) {
      trace_text(" and offside line = ");
      trace_double(l);
    }
    if (l < base.x) base.x = l;
    if (agent_record.pos.x > l) self_offside = 1;
  }
  if (field.playmode == PM_KICK_OFF_L || field.playmode == PM_KICK_OFF_R) base.x = dmin(0, base.x);
  if (setplay_ball_known && field.playmode != PM_PLAY_ON &&
      point_distance(base, setplay_ball_pos) < setplay_distance)
    base.x = setplay_ball_pos.x - setplay_distance;
  if (tracing) {
    trace_text("Calc_base_pos: finally pos ");
    trace_point(base);
    trace_newline();
  }
  return base;
}

point Calc_offense_pos(point base) {
  const formation& f = *agent_record.current_formation;
  const point me = agent_record.pos;
  const ball_t& ball = field.ball;
  if (tracing) {
    trace_text("Calc_offense_pos: base pos");
    trace_point(base);
  }

  if (f.role == ROLE_F) {
    if (me.x < ball.pos.x && field.who_with_ball != WWB_OPPONENT && base.x < ball.pos.x - 5.0) {
      if (tracing) trace_text("Correct for forward to support-1 attacks.\n");
      base.x = ball.pos.x;
    }
    if (ball.pos.x > 31.5 && std::fabs(ball.pos.y) > 17.0) {
      if (tracing) trace_text("Correct for forward to support-2 attacks.\n");
      const double dy = ball.pos.y - base.y;
      base.y += 0.3 * dy * ramp(std::fabs(dy), 0, f.active_radius);
    }
  }
  const bool own_free_kick = (field.playmode == PM_FREE_KICK_L && agent_record.side == 1) ||
                             (field.playmode == PM_FREE_KICK_R && agent_record.side == 2);
  if (own_free_kick && goalie_caught) base.x = dmax(-31.0, base.x + 5.0);
  if (tracing) {
    trace_text("Calc_offense_pos: corrected base pos");
    trace_point(base);
  }

  if (me.x > 10.5) {
    point goal = field.opp_goal.pos;
    if (std::fabs(me.y) >= 0.4 * server_params.goal_size)
      goal = me.y > 0 ? field.opp_right_post.pos : field.opp_left_post.pos;
    base = moved_toward(base, goal, 0.5 * f.active_radius);
    if (tracing) {
      trace_text("Calc_offense_pos: calc(opp-goal) base pos");
      trace_point(base);
    }
  }

  if (!ball_lost()) {
    const double d = point_distance(ball.pos, base);
    double koef;
    if (d > f.passive_radius) koef = ramp(ball.pos.x, -52.5, 52.5);
    else if (d > f.active_radius) koef = ramp(d, f.active_radius, f.passive_radius) - 1.0;
    else koef = 1.0 - ramp(d, 0, f.active_radius);
    const double a = std::fabs(norm_angle(ball.polar.dir + agent_record.body_dir));
    koef += ball.pos.x > me.x ? 1.0 - a / pi : -a / pi;
    const double sx = base.x >= ball.pos.x ? 1.0 : -1.0;
    const double sy = base.y >= ball.pos.y ? 1.0 : -1.0;
    base.x += sx * 0.25 * koef * dmin(std::fabs(ball.pos.x - base.x), f.active_radius);
    base.y += sy * 0.18 * koef * dmin(std::fabs(ball.pos.y - base.y), f.active_radius);
    if (tracing) {
      trace_text("Calc_offense_pos: calc(ball) base pos ");
      trace_point(base);
      trace_text(" koef = ");
      trace_double(koef);
      trace_newline();
    }
  }

  int n = 0;
  const double r = ramp(me.x, -52.5, 52.5);
  base = point_add(base, spreading_sum(field.teammates, field.view_ours, base, 0.3 + 0.3 * r,
                                       true, n));
  if (tracing) {
    trace_text("Calc_offense_pos: calc(tms) base pos");
    trace_point(base);
  }
  base = point_add(base, spreading_sum(field.opponents, field.view_opps, base,
                                       0.4 + 0.3 * (1.0 - r), false, n));
  if (tracing) {
    trace_text("Calc_offense_pos: calc(opps) base pos");
    trace_point(base);
  }

  if (f.offside_aware) base = offside_cut(base);
  if (tracing) {
    trace_text("Calc_offense_pos: calc(off) base pos");
    trace_point(base);
  }
  base = setplay_distance_rule(base);
  if (tracing) {
    trace_text("Calc_att_pos: pos ");
    trace_point(base);
    trace_text(" and related players ");
    trace_int(n);
    trace_newline();
  }
  return base;
}

point Calc_defense_pos(point base) {
  const formation& f = *agent_record.current_formation;
  const point me = agent_record.pos;
  if (tracing) {
    trace_text("Calc_defense_pos: base pos");
    trace_point(base);
  }
  point sum = base;
  int n = 1;
  auto mean = [&] { return point{sum.x / n, sum.y / n}; };

  for (int i = 0; i < field.view_ours; ++i) {
    const player_record& r = field.teammates[i];
    if (r.time == UNKNOWN_TIME) continue;
    const double d = point_distance(r.pos, base);
    if (d > f.passive_radius) continue;
    sum = point_add(sum, point_add(base, vector_of_length(r.pos, base, (f.passive_radius - d) * 0.5)));
    ++n;
  }
  if (tracing) {
    trace_text("Calc_defense_pos: calc(our) sum");
    trace_point(mean());
  }
  for (int i = 0; i < field.view_opps; ++i) {
    const player_record& r = field.opponents[i];
    if (r.time == UNKNOWN_TIME || point_distance(r.pos, base) > f.active_radius) continue;
    sum = point_add(sum, r.pos);
    ++n;
  }
  if (tracing) {
    trace_text("Calc_defense_pos: calc(our+opp) sum");
    trace_point(mean());
  }
  if (me.x < -21.0 && f.role != ROLE_F) {
    point goal = field.our_goal.pos;
    if (f.flank == FLANK_R) goal.y += 0.5 * server_params.goal_size;
    else if (f.flank == FLANK_L) goal.y -= 0.5 * server_params.goal_size;
    sum = point_add(sum, moved_toward(base, goal, f.active_radius));
    ++n;
  }
  if (!ball_lost()) {
    const point ball = field.ball.pos;
    sum = point_add(sum, moved_toward(base, ball, 0.5 * dmin(point_distance(base, ball), f.passive_radius)));
    ++n;
  }
  point result = moved_toward(base, mean(), f.passive_radius);
  if (tracing) {
    trace_text("Calc_defense_pos: calc(full) sum");
    trace_point(result);
  }
  if (f.offside_aware) {
    const double l = get_offside_line();
    if (l < result.x) result.x = l - 5.0;
  }
  result = setplay_distance_rule(result);
  if (tracing) {
    trace_text("Calc_def_pos: pos ");
    trace_point(result);
    trace_text(" and related objs ");
    trace_int(n);
    trace_newline();
  }
  return result;
}

void reset_formation() { self_offside = 0; }
