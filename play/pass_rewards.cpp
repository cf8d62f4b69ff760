// Where passes are wanted and where not: the closing corrections of a
// pass point's rating.
#include <cmath>
#include <numbers>

#include "play/pass_point.h"
#include "play/shooting.h"
#include "play/task.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "runtime/team_config.h"
#include "world/helpers.h"
#include "world/pitch.h"

// Rectangles of the pitch the zone rules are made of.
namespace {

// Corrects a pass rating that has already been worked out by handing S through a chain of steps,
// each taking the rating so far and returning the new one. Some steps scale S, others add or
// subtract, and a step whose conditions fail returns S unchanged. They share the read-only context
// plus the agent's own record, and keep nothing from one call to the next. Relative angles become
// global by adding the agent's body direction, so that direction must be known before the chain is
// run.
constexpr zone_rect own_box_right = {-55, -17, -20, 0};
constexpr zone_rect own_box_left = {-55, 0, -20, 17};
constexpr zone_rect own_wing_right = {-55, -35, -15, -17};
constexpr zone_rect own_wing_left = {-55, 17, -15, 35};
constexpr zone_rect middle = {-20, -15, 10, 15};
constexpr zone_rect mid_wing_right = {-15, -35, 25, -15};
constexpr zone_rect mid_wing_left = {-15, 15, 25, 35};
constexpr zone_rect front_middle = {10, -15, 30, 15};
constexpr zone_rect opp_wing_right = {25, -35, 55, -17};
constexpr zone_rect opp_box = {30, -17, 55, 17};
constexpr zone_rect opp_wing_left = {25, 17, 55, 35};

}  // namespace

// Searched from the top, and the first pair that fits wins, so row order matters where rectangles
// share an edge. With the agent at (-30, -10) and the receiver at (-30, 0), the receiver lies in
// both own boxes, and the first row's -0.1 applies rather than the second's -0.05. A new row goes
// before the closing record and needs ZONE_RULES raised with it.
const std::array<zone_reward_rule, ZONE_RULES + 1> zone_reward_table = {{
    {own_box_right, own_box_left, -0.1, 0},
    {own_box_right, own_box_right, -0.05, 0},
    {own_box_right, own_wing_right, 0.05, 0},
    {own_box_left, own_box_right, -0.1, 0},
    {own_box_left, own_box_left, -0.05, 0},
    {own_box_left, own_wing_left, 0.05, 0},
    {own_wing_right, own_wing_left, -0.2, 0},
    {own_wing_right, own_box_left, -0.15, 0},
    {own_wing_right, own_box_right, -0.05, 0},
    {own_wing_right, mid_wing_right, 0.1, 0},
    {own_wing_left, own_wing_right, -0.2, 0},
    {own_wing_left, own_box_right, -0.15, 0},
    {own_wing_left, own_box_left, -0.05, 0},
    {own_wing_left, mid_wing_left, 0.1, 0},
    {middle, own_wing_right, -0.15, 0},
    {middle, own_wing_left, -0.15, 0},
    {middle, own_box_right, -0.1, 0},
    {middle, own_box_left, -0.1, 0},
    {middle, opp_wing_right, 0.12, 0},
    {middle, opp_box, 0.15, 0},
    {middle, opp_wing_left, 0.12, 0},
    {mid_wing_right, own_box_left, -0.2, 0},
    {mid_wing_right, own_box_right, -0.2, 0},
    {mid_wing_right, own_wing_right, -0.1, 0},
    {mid_wing_right, middle, -0.05, 0},
    {mid_wing_right, front_middle, 0.05, 0},
    {mid_wing_right, opp_wing_right, 0.1, 0},
    {mid_wing_right, opp_box, 0.1, 0},
    {mid_wing_left, own_box_right, -0.2, 0},
    {mid_wing_left, own_box_left, -0.2, 0},
    {mid_wing_left, own_wing_left, -0.1, 0},
    {mid_wing_left, middle, -0.05, 0},
    {mid_wing_left, front_middle, 0.05, 0},
    {front_middle, middle, -0.1, 0},
    {opp_wing_right, front_middle, -0.05, 0},
    {opp_wing_left, front_middle, -0.09, 0},
    {opp_box, front_middle, -0.1, 0},
    {opp_box, middle, -0.2, 0},
    {opp_box, mid_wing_left, -0.2, 0},
    {opp_box, mid_wing_right, -0.2, 0},
    {opp_box, opp_wing_left, -0.1, 0},
    {opp_box, opp_wing_right, -0.1, 0},
    {{0, 0, 0, 0}, {0, 0, 0, 0}, 0, 1},
}};

namespace {

constexpr double pi = std::numbers::pi;

bool in_zone(point p, const zone_rect& r) { return point_in_rect(p.x, p.y, r.x1, r.y1, r.x2, r.y2); }

// The opponent goal relative to the agent: as seen in the last see, else
// from its place.
polar opponent_goal_vector() {
  const goalpost& g = field.opp_goal;
  // The seen vector counts only if it dates from the latest view and has both a distance and a
  // direction; otherwise the goal's global position is converted.
  if (g.time == field.view_time && g.polar.dist >= 0 && !unknown_dir(g.polar.dir)) return g.polar;
  return glob2polar(g.pos);
}

// The goal-line share (a) counts fully for passes straight up or down the pitch and drops out
// between pi/4 and 3pi/4. The touchline share (d) doubles for a square pass. So a point on the
// touchline at x = 0 with th = pi/2 gives 1 - 0.22 * 2 = 0.56, and a corner point with th = 0
// gives 1 - 0.28 - 0.22 = 0.5.
double pitch_edge(const pass_point_context& c, double th, double S) {
  const double a = ramp(std::fabs(c.Pg.x), 43.05, 52.5);
  const double d = ramp(std::fabs(c.Pg.y), 29.24, 34);
  const double b = ramp(th, 0, pi / 4);
  const double cc = ramp(th, 3 * pi / 4, pi);
  const double e = ramp(th, pi / 4, pi / 2);
  const double f = ramp(th, pi / 2, 3 * pi / 4);
  const double prod = 1 - 0.28 * a * (1 - b + cc) - 0.22 * d * (1 - f + e);
  if (prod < 1) {
    if (tracing) {
      trace_text("Pass at edge of pitch penalty prod =");
      trace_double(prod);
      trace_newline();
    }
    S *= prod;
  }
  return S;
}

double own_half(const pass_point_context& c, double S) {
  const point me = agent_record.pos;
  if (me.x >= 0) return S;
  const double pen = 0.5 * (1 - ramp(c.P.dist, c.min, 0.5 * c.med - c.min));
  if (tracing) {
    trace_text("Penalty ");
    trace_double(pen);
    trace_text(" for short pass");
  }
  S -= pen;
  if (me.x < -26.25) {
    // Only passes whose global direction is near +pi/2 count.
    const double across =
        std::fabs(norm_angle(c.P.dir + agent_record.body_dir - pi / 2));
    const double pen2 = 0.3 * ramp(c.P.dist, 0.75 * c.med, c.max) * (1 - ramp(across, 0, pi / 4));
    if (tracing) {
      trace_text(", and ");
      trace_double(pen2);
      trace_text(" for long cross-pass in defense");
    }
    S -= pen2;
  }
  // Ends the trace line here because the second penalty, if there is one, continues the first
  // one's line.
  if (tracing) trace_newline();
  return S;
}

double run_back(const pass_point_context& c, double S) {
  if (!(c.Pg.x < c.Rg.x)) return S;
  // Costs the full 0.2 when the point lies at x = -26.25 or deeper and the receiver must come back
  // at least three cycles of top speed; fades to nothing toward the opponent goal line.
  const double amount = 0.2 * (1 - ramp(c.Pg.x, -26.25, 52.5)) *
                        ramp(c.Rg.x - c.Pg.x, 0, 3 * server_params.player_max_speed);
  if (tracing) {
    trace_text("Found reward ");
    trace_double(amount);
    trace_text(" for pass to backmove.\n");
  }
  return S - amount;
}

double backward(const pass_point_context& c, double S) {
  const double x = agent_record.pos.x;
  const double dx = c.Pg.x - x;
  double prod;
  // The two outer branches work on different measures: up to x = 31.5 the loss depends on how far
  // back the ball goes in x, beyond that on the angle away from the shooting direction. From x =
  // -42, a ball played back by med or more keeps 1 - 0.4 = 0.6 of S.
  if (x < -21) {
    const double K = 0.4 * (1 + ramp(x, -42, 31.5));
    prod = 1 - K * (1 - ramp(dx, -c.med, c.min));
  } else if (x < 31.5) {
    // The upper bound is med here, not min, so even a forward pass loses something until it gains
    // med in x.
    const double K = 0.3 * (1 + ramp(x, -42, 31.5));
    prod = 1 - K * (1 - ramp(dx, -c.max, c.med));
  } else {
    const polar sv = shoot_vector();
    prod = 1 - 0.2 * ramp(std::fabs(norm_angle(c.P.dir - sv.dir)), pi / 2, pi);
  }
  if (prod < 1) {
    if (tracing) {
      trace_text("Backward pass penalty prod =");
      trace_double(prod);
      trace_newline();
    }
    S *= prod;
  }
  return S;
}

double into_penalty_area(const pass_point_context& c, double S) {
  if (!in_opponent_penalty_area(c.Pg)) return S;
  // From the pass point to the goal centre, and its global direction.
  const polar v = polar_sub(opponent_goal_vector(), c.P);
  const double tg = std::fabs(norm_angle(v.dir + agent_record.body_dir));
  const double aw = 0.25 * ramp(tg, 0, pi / 2);
  if (tracing) {
    trace_text("Award for pass in penalty area ");
    trace_double(aw);
    trace_newline();
  }
  S += aw;
  // True for tg below pi/10, where the point is nearly straight in front of the goal. The
  // deduction then outweighs the award: at tg = 0 and 5.445 m or more from the goal centre, aw is
  // 0 and rw is 0.2 - 0 - 0.1 = 0.1.
  if (aw < 0.05) {
    const double rw = 0.2 - 0.1 * ramp(tg, 0, pi / 3) - 0.1 * ramp(v.dist, 0, 5.445);
    if (tracing) {
      trace_text("Reward for pass in penalty area ");
      trace_double(rw);
      trace_newline();
    }
    S -= rw;
  }
  return S;
}

double long_side(const pass_point_context& c, double S) {
  const double ta = std::fabs(c.P.dir);
  // Forms a triangle over the angle: 0 up to pi/4, 1 at pi/2, back to 0 at 3pi/4. Wider angles
  // match no branch and keep this 0.
  double side = 0;
  if (ta < pi / 4)
    side = 0;
  else if (ta < pi / 2)
    side = ramp(ta, pi / 4, pi / 2);
  else if (ta < 3 * pi / 4)
    side = 1 - ramp(ta, pi / 2, 3 * pi / 4);
  const double ls =
      side * ramp(c.P.dist, c.med, c.max) * 0.3 * (1 - ramp(agent_record.pos.x, -52.5, 31.5));
  if (tracing) {
    trace_text("Long-side pass penalty = ");
    trace_double(ls);
    trace_newline();
  }
  return S - ls;
}

double gate_cone(const pass_point_context& c, double S) {
  if (current_task().role != ROLE_D || (c.o1 <= 0 && c.o0 <= 0)) return S;
  // 10 m from the agent toward the pitch's long axis.
  const double toward_axis = agent_record.pos.y > 0 ? -pi / 2 : pi / 2;
  // Subtracting the body direction turns the global direction into a relative one, so that gate
  // and c.P are in the same frame for polar_sub.
  const polar gate = {10, norm_angle(toward_axis - agent_record.body_dir)};
  const polar w = polar_sub(gate, c.P);
  const double prod = 0.6 + 0.4 * ramp(std::fabs(w.dir), 0, pi / 3);
  if (tracing) {
    trace_text("Penalty-prod for play thru gate cone = ");
    trace_double(prod);
    trace_newline();
  }
  return S * prod;
}

double back_into_far_point(const pass_point_context& c, double S) {
  const double x = agent_record.pos.x;
  // Applies when the agent is ahead of the receiver, the point is less far ahead of the agent than
  // the receiver is behind, and the receiver's run is longer than his distance from the agent.
  if (!(x > c.Rg.x && c.Pg.x - x < x - c.Rg.x && c.d.dist > c.R.dist)) return S;
  // Two full ramps give 0.8 and three would give 1.2, hence the cap at 1. If all three are 0, with
  // both distances at most min and the receiver at x = -42 or deeper, the rating drops to 0.
  const double prod =
      dmin(1, 0.4 * (ramp(c.R.dist, c.min, c.med) + ramp(c.d.dist, c.min, c.med) +
                     ramp(c.Rg.x, -42, 0)));
  if (tracing) {
    trace_text("Penalty-prod for back pass into far pass point = ");
    trace_double(prod);
    trace_newline();
  }
  return S * prod;
}

double zones(const pass_point_context& c, double S) {
  const point me = agent_record.pos;
  for (const zone_reward_rule& rule : zone_reward_table) {
    // Must be tested before the rectangles: the closing record's zero-sized ones hold the centre
    // spot and could otherwise match.
    if (rule.end) break;
    if (!in_zone(me, rule.from_rect) || !in_zone(c.Rg, rule.to_rect)) continue;
    if (tracing) {
      trace_text("Found (a-|re-)ward = ");
      trace_double(rule.k);
      trace_newline();
    }
    // The floor at 0 applies only when a rule matches, and it also lifts a rating that earlier
    // subtractions had made negative. Without a match such a rating passes on as it is.
    return dmax(0, S + rule.k);
  }
  return S;
}

double around_goalie(const pass_point_context& c, double S) {
  const player_record* G = c.G;
  if (!G) return S;
  const point me = agent_record.pos;
  const point Pg = c.Pg;
  // Only a pass forward and outward, with the goalie between agent and point along x, is of
  // concern here.
  if (!(in_opponent_penalty_area(me) && in_opponent_penalty_area(Pg) && Pg.x > me.x &&
        std::fabs(Pg.y) > std::fabs(me.y) && me.x < G->pos.x && G->pos.x < Pg.x))
    return S;
  // From the goalie to the pass point.
  const polar g = polar_sub(c.P, G->polar);
  const double gd = g.dist;
  if (!(gd < c.P.dist)) return S;
  // By the pass's global direction: the steeper across the goal mouth, the
  // less it costs.
  const double u = ramp(std::fabs(norm_angle(c.P.dir + agent_record.body_dir)), pi / 6, pi / 3);
  // Stays below 1 because gd is less than c.P.dist at this point; that check also rules out a
  // division range of zero length.
  const double s = ramp(gd, 0, c.P.dist);
  const double t = ramp(std::fabs(norm_angle(c.P.dir - g.dir)), 0, pi / 4);
  // Two separate costs, one for a flat pass and one for a goalie close to the point or to the line
  // of the pass. Together they reach 2, more than the whole 0..1 scale. With u = 1, t = 1 and the
  // goalie at half the pass length, rw is 0.05 + 0.535 = 0.585.
  const double rw = (1 - 0.95 * u) + (1 - 0.93 * s * t);
  if (tracing) {
    trace_text("Reward ");
    trace_double(rw);
    trace_text(" for pass in opponent penalty area\n");
  }
  return S - rw;
}

}  // namespace

double pass_point_rewards(const pass_point_context& c, double S) {
  // The magnitude of the pass's global direction.
  const double th = std::fabs(norm_angle(c.P.dir + agent_record.body_dir));
  S = pitch_edge(c, th, S);
  S = own_half(c, S);
  S = run_back(c, S);
  S = backward(c, S);
  S = into_penalty_area(c, S);
  S = long_side(c, S);
  S = gate_cone(c, S);
  S = back_into_far_point(c, S);
  S = zones(c, S);
  return around_goalie(c, S);
}
