/*
 * Rates a single pass point for a given receiver between 0 and 1, where 0 also stands for a
 * rejected point. estimate_pass_pos fills a pass_point_context, drops impossible places, and walks
 * the opponents once to collect the pressure around the point and the two smallest interception
 * margins. It then mixes four partial ratings with weights by role and hands the sum to
 * pass_point_rewards. Nothing is kept between calls. If the own direction is unknown, the tests on
 * global places fall away and blind_margin replaces interceptor_margin.
 */
#include "play/pass_point.h"

#include <cmath>
#include <numbers>

#include "play/kick_estimates.h"
#include "play/pass_targets.h"
#include "play/task.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "runtime/team_config.h"
#include "world/body_model.h"
#include "world/helpers.h"
#include "world/pitch.h"
#include "world/queries.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr int never = 210;

// "OPP(j)[unum]", which opens every trace line about one opponent.
void trace_opp(int j, const player_record& o) {
  trace_text("OPP(");
  trace_int(j);
  trace_text(")[");
  trace_int(o.unum);
}

int role() { return current_task().role; }

// Weights in the order of the partial ratings: room around the point, margin against interception,
// gain toward the opponent's goal, length of the pass. They need not add up to 1, since the sum is
// divided by their total.
struct weights {
  double w0, w1, w2, w3;
};

weights role_weights(bool known, double x) {
  // Without the own direction no gain forward can be measured, so the four named roles give it no
  // weight here.
  if (!known) {
    switch (role()) {
      case ROLE_G: return {0.5, 0.5, 0, 0};
      case ROLE_D: return {0.4, 0.4, 0, 0.2};
      case ROLE_M: return {0.5, 0.25, 0, 0.25};
      case ROLE_F: return {0.25, 0.5, 0, 0.25};
      default: return {0.23, 0.24, 0.21, 0.21};
    }
  }
  switch (role()) {
    case ROLE_G: return {0.3, 0.4, 0.3, 0};
    case ROLE_D: return {0.22, 0.35, 0.23, 0.1};
    case ROLE_M:
      // As a midfielder moves up from -31.5 to 21, the interception weight grows from 0.16 to
      // 0.29, while the weight of the forward gain falls from 0.26 to 0.18, and to 0.10 at 42.
      return {0.21, 0.16 + 0.13 * ramp(x, -31.5, 21),
              0.1 + 0.08 * (1 - ramp(x, -31.5, -10.5)) + 0.08 * (1 - ramp(x, 21, 42)), 0.15};
    case ROLE_F:
      // For a forward the length of the pass gains weight on the way up, from 0.15 to 0.25 at 42,
      // while the other three lose some.
      return {0.17 + 0.09 * (1 - ramp(x, 0, 52.5)), 0.17 + 0.09 * (1 - ramp(x, 0, 31.5)),
              0.11 + 0.15 * (1 - ramp(x, -10.5, 31.5)), 0.15 + 0.1 * ramp(x, 10.5, 42)};
    default: return {0.23, 0.24, 0.21, 0.21};
  }
}

// The filters on the place of the pass point; the message of the first
// that rejects it, or null.
const char* place_rejection(const pass_point_context& c, bool known) {
  const point me = agent_record.pos;
  if (c.P.dist > c.max) return "---> Pos too far, that max avail shoot.\n";
  if (c.P.dist < c.min) return "---> Pos too closely.\n";
  // The remaining filters compare global places, which are not filled in without the own
  // direction.
  if (!known) return nullptr;
  const point Pg = c.Pg;
  if (me.x - Pg.x > c.max) return "---> Pos too deep.\n";
  if (in_own_penalty_area(Pg)) return "---> Pos in our penalty area.\n";
  if (!on_pitch(Pg)) return "---> Pos out of field.\n";
  // From near the opponent's corners no pass goes both backward and closer to the side line: from
  // (40, 30) the point (38, 31) is refused, while (38, 25) passes.
  if (me.x > 31.5 && std::fabs(me.y) > 27.2 && Pg.x < me.x && std::fabs(Pg.y) > std::fabs(me.y))
    return "---> Fake this pos.\n";
  return nullptr;
}

// Whether the opponent o, at the angle beta off the pass, stands in the
// way of the kick so closely that the pass cannot get past him.
bool blocks_pass(const player_record& o, double beta, const pass_point_context& c) {
  const server_params_t& p = server_params;
  const double kickable = p.kickable;
  const polar O = o.polar;
  // The sine gives his distance from the line of the pass: 10 m away and 5 degrees off it is about
  // 0.87 m. Its fold beyond 90 degrees does no harm, because the caller has already dropped larger
  // angles.
  if (!(std::fabs(std::sin(beta)) * O.dist < kickable && O.dist < dmax(c.P.dist, c.R.dist)))
    return false;
  const ball_t& ball = field.ball;
  // From the ball to the opponent.
  const polar g = polar_sub(O, ball.polar);
  bool in_way;
  if (O.dist > 2 * kickable) {
    in_way = true;
  } else {
    const polar kv = make_polar(0.75 * p.ball_max_speed, c.P.dir);
    in_way = polar_add(g, kv).dist < kickable;
  }
  if (!in_way) return false;
  return g.dist > 2 * kickable || std::fabs(norm_angle(O.dir - c.P.dir)) < pi / 2 ||
         std::fabs(norm_angle(O.dir - ball.polar.dir)) < pi / 2;
}

// The time margin of the opponent o against the kicked ball at the point
// of the pass where he can meet it (own direction known) into *dif1;
// false when the foot of his perpendicular on the pass lies too far aside
// for him to be an interceptor. lim2 as in the angle rule.
bool interceptor_margin(int j, const player_record& o, double lim2, double start,
                        const pass_point_context& c, double* dif1) {
  const server_params_t& p = server_params;
  const point me = agent_record.pos;
  const polar P = c.P;
  // The foot of the perpendicular from the opponent on the line of the pass.
  const point Xg = perpendicular_foot(me.x, me.y, c.Pg.x, c.Pg.y, o.pos.x, o.pos.y);
  polar X = glob2polar(Xg);
  // The foot lies on the line through the agent, so its direction is either that of the pass or
  // the reverse. The limit of 54 degrees only tells ahead from behind.
  if (std::fabs(norm_angle(X.dir - P.dir)) > 0.3 * pi) {
    if (tracing) {
      trace_opp(j, o);
      trace_text("] cannot be interceptor by rule 4 (xvec before me).\n");
    }
    return false;
  }
  if (tracing) {
    trace_opp(j, o);
    trace_text("]Xvector = ");
    trace_polar(X);
  }
  // If the foot lies past the pass point, the ball is not expected to get there, so the race is
  // run to the pass point itself.
  bool beyond = false;
  if (X.dist > P.dist) {
    if (tracing) trace_text(" use vpos as Xvector");
    X = P;
    beyond = true;
  }
  polar to_x = polar_sub(X, o.polar);
  double t_opp = player_reach_time(&o, to_x.dist, to_x.dir);
  int t_ball = ball_cycles_rounded(X.dist, start);
  // Answers from 210 up are no real arrival: the ball barely reaches, or
  // not at all.
  if (t_ball >= never) {
    // Where the ball stops, one metre short.
    X.dist = series_distance(start, p.ball_decay, -1) - 1;
    // Both times are taken again for the nearer place; otherwise opponent and ball would be
    // compared at different points.
    to_x = polar_sub(X, o.polar);
    t_opp = player_reach_time(&o, to_x.dist, to_x.dir);
    t_ball = ball_cycles_rounded(X.dist, start);
    if (tracing) {
      trace_text(" and new Xvector = ");
      trace_polar(X);
    }
  }
  if (beyond) {
    const polar q = polar_sub(P, c.R);
    double ang = std::fabs(norm_angle(q.dir - c.R.dir));
    if (ang > pi / 2) ang = pi - ang;
    // Share of the opponent's lead that is taken from him, from 1 down to 0.09. It is largest when
    // he stands in the receiver's direction and the point lies on the receiver's line.
    const double pk = (1 - 0.7 * ramp(std::fabs(norm_angle(o.polar.dir - c.R.dir)), 0, lim2)) *
                      (1 - 0.7 * ramp(ang, 0, pi / 2));
    t_opp = std::ceil(t_opp);
    // With the ball there after 10 cycles, the opponent after 6 and a share of 0.5, he is charged
    // 2 more cycles and counts as arriving after 8. An opponent later than the ball is charged
    // nothing.
    const double pt = dmax(0, t_ball - t_opp) * pk;
    if (tracing) {
      trace_text("\nOPP behind the xvec, so penalty koef = ");
      trace_double(pk);
      trace_text(" and penalty time = ");
      trace_double(pt);
    }
    t_opp += pt;
  }
  t_opp = std::ceil(t_opp);
  if (tracing) {
    trace_text("\n");
    trace_opp(j, o);
    trace_text("] has time ");
    trace_double(t_opp);
    trace_text(" and ball has time ");
    trace_int(t_ball);
    trace_newline();
  }
  const int oage = agent_record.current_time - o.time;
  const double own_x = me.x;
  double kf;
  if (c.Pg.x > get_offside_line()) {
    if (tracing) trace_text("Risky attack pass - time dif is good.\n");
    // Negative, so each cycle of age of the opponent's record adds to the margin, from 0.05 deep
    // in the own half up to 0.5 from 31.5 on.
    kf = -0.5 * (0.1 + 0.9 * ramp(own_x, -21, 31.5));
  } else {
    const double h = agent_record.goalie ? 5 : 7;
    // An old record lowers the margin in the own half and raises it in the other: by up to 0.25
    // per cycle of age at either end, by nothing at the halfway line.
    kf = 0.5 * (0.5 - ramp(own_x, -31.5, 31.5)) * ramp(oage, 0, h);
  }
  // The ball's time counts 1.5 times against an opponent within 3 m, 1.25 times at 6 m and singly
  // from 9 m on.
  const double kb = 1.5 - 0.5 * ramp(o.polar.dist, 3, 9);
  if (tracing) {
    trace_text("Koeff: ball_time = ");
    trace_double(kb);
    trace_text(", opp_time_dif = ");
    trace_double(kf);
    trace_newline();
  }
  // In cycles, positive when the ball is first: an opponent needing 8 against a ball needing 5,
  // far away and freshly seen, leaves a margin of 3.
  double m = t_opp - kb * t_ball - kf * oage;
  // A lead won beyond the medium distance counts for less, in proportion to how far beyond it
  // lies.
  if (X.dist > c.med && m > 0) m *= c.med / X.dist;
  // A deficit is weighed against the ball's time: with 5 cycles the divisor is 1, with 10 it is 2,
  // so -4 becomes -2. The test on t_ball keeps the divisor from being 0.
  if (t_ball > 0 && m < 0) m /= t_ball * (1 - 0.8 * ramp(t_ball, 0, 5));
  *dif1 = m;
  return true;
}

// The margin from the angle alone, while the own direction is unknown.
double blind_margin(const player_record& o, double beta, const pass_point_context& c) {
  const server_params_t& p = server_params;
  const double along = std::fabs(std::cos(beta)) * o.polar.dist;
  const double lat = std::sin(beta) * o.polar.dist;
  // A length instead of a time: how far aside he stands, less about the way he can run while the
  // ball comes level with him. The caller compares it with the same limits as the margins in
  // cycles.
  return std::fabs(lat) * (1 + 0.2 * ramp(c.P.dist, along, along + c.med)) -
         std::pow(along, 1 - 0.4 * (1 - p.ball_decay)) * p.player_max_speed / p.ball_max_speed;
}

// The own goal relative to the agent; its place when it was never seen
// or seen by its direction only.
polar own_goal_vector() {
  const goalpost& g = field.our_goal;
  if (g.time == UNKNOWN_TIME || g.polar.dist < 0 || unknown_dir(g.polar.dir))
    return glob2polar(g.pos);
  return g.polar;
}

}  // namespace

double estimate_pass_pos(polar P, polar R, int age, double* endvel) {
  // P and R are relative to the agent, and age is that of the receiver's record. endvel may be
  // null. It is written only after the filters on the place and on the goalie, so callers should
  // start it with a value of their own.
  const server_params_t& p = server_params;
  const double pms = p.player_max_speed;
  const bool known = own_body_dir_known();
  const point me = agent_record.pos;

  pass_point_context c{};
  c.P = P;
  c.R = R;
  c.d = polar_sub(P, R);
  c.min = 2 * p.kickable;
  // The factors of 1.1 keep the three distances in rising order even if the kick estimates are
  // small: with a kickable radius of 1 they are at least 2, 2.2 and 2.42.
  c.med = dmax(1.1 * c.min, get_maxkick_dist(P.dir, pms));
  c.max = dmax(1.1 * c.med, get_maxkick_dist(P.dir, pms * p.player_decay));
  if (tracing) {
    trace_text("Dists: min ");
    trace_double(c.min);
    trace_text(", med ");
    trace_double(c.med);
    trace_text(" and max ");
    trace_double(c.max);
    trace_newline();
  }
  // Radius around the point in which opponents count as pressure. It grows with the pass and with
  // the receiver's run, and by up to half for points in the own half. The clamp to 8 to 15 comes
  // last, so the growth cannot exceed it.
  double area = dmin(dmax(P.dist, R.dist) * pms / p.ball_max_speed, 1.5 * c.d.dist);
  if (known) {
    c.Rg = polar2glob(R);
    c.Pg = polar2glob(P);
    area *= 1 + 0.5 * (1 - ramp(c.Pg.x, 0, 52.5));
  }
  area = dmax(8, dmin(area, 15));

  if (const char* why = place_rejection(c, known)) {
    if (tracing) trace_text(why);
    return 0;
  }
  // The opponent goalie takes a point he reaches before the receiver; one
  // with only a direction has no distance to compare.
  double gk = 0;
  const player_record* G = find_opponent_goalie();
  if (G && !located(*G)) G = nullptr;
  c.G = G;
  if (G) {
    const double a = c.d.dist;
    const double b = polar_sub(P, G->polar).dist;
    if (b < a) {
      if (tracing) trace_text("---> Opponent goalie was early in pos.\n");
      return 0;
    }
    // A goalie only a little slower than the receiver lowers the interception rating: at a top
    // speed of 1, being 1.5 m farther away costs 0.25, and 3 m or more nothing.
    gk = 0.5 * (1 - ramp(b - a, 0, 3 * pms));
  }

  double start = 0;
  // This also fills the start speed, from which interceptor_margin computes the ball's times, so
  // it has to come before the loop.
  const double v_end = Endvel_pos(P, R, age, &start);
  if (endvel) *endvel = v_end;
  if (tracing) {
    trace_text("Ball vel: start ");
    trace_double(start);
    trace_text(" end ");
    trace_double(v_end);
    trace_newline();
  }

  // From the pass point to the receiver, wanted only once an opponent
  // stands near enough to count.
  bool e_known = false;
  polar e = {0, 0};
  double s0 = 0;
  // Both smallest margins start at 1, so an opponent with a margin of 1 or more is never recorded
  // as an interceptor.
  double gama1 = 1;
  double gama2 = 1;
  int first = -1;
  int second = -1;
  for (int j = 0; j < field.view_opps; ++j) {
    const player_record& o = field.opponents[j];
    // A direction alone gives no place to measure from.
    if (!located(o)) continue;
    const polar O = o.polar;
    // From the pass point to the opponent.
    const polar to_o = polar_sub(O, P);
    // Pressure is added before the rules about interceptors, because an opponent who cannot cut
    // off the ball may still crowd the receiver.
    if (to_o.dist < 3 * area) {
      // His distance is shortened by most of the receiver's run, during which he can close in: 10
      // m away, with a run of 5 m and a top speed of 1, he counts as 7 m away.
      const double c1 = dmax(to_o.dist - 0.8 * c.d.dist + pms, 2 * p.player_size);
      if (c1 < area) {
        if (!e_known) {
          e = polar_sub(R, P);
          e_known = true;
        }
        const double alpha = std::fabs(norm_angle(to_o.dir - e.dir));
        const double term = o.goalie ? 2 - 2 * c1 / (P.dist + p.player_size)
                                     : 1 - std::exp(-1.8 * c1 / (area + p.player_size)) -
                                           0.3 * alpha / pi;
        if (tracing) {
          trace_opp(j, o);
          trace_text("] add ");
          trace_double(term);
          trace_text(" to r[0].\n");
        }
        s0 += term;
        ++c.o0;
      }
    }
    // Drops an opponent who is farther from the point than the agent and has no shorter way to it
    // than the receiver, give or take one cycle of running.
    if (to_o.dist > P.dist && to_o.dist > c.d.dist - pms) {
      if (tracing) {
        trace_opp(j, o);
        trace_text("] cannot be interceptor by rule 1 (back half-circle).\n");
      }
      continue;
    }
    double beta = std::fabs(norm_angle(O.dir - P.dir));
    // The goalie's reach with his hands narrows the angle, so he is tested as if he stood closer
    // to the line.
    if (o.goalie) beta = dmax(0, beta - p.catch_area_length / (O.dist + p.player_size));
    // The limit is 90 degrees for an opponent almost touching the agent and 54 degrees from 6 m
    // on.
    const double lim2 = pi * (0.5 - 0.2 * ramp(O.dist, 2 * p.player_size, 6));
    if (beta > lim2) {
      if (tracing) {
        trace_opp(j, o);
        trace_text("] cannot be interceptor by rule 2 (angle).\n");
      }
      continue;
    }
    if (blocks_pass(o, beta, c)) {
      if (tracing) {
        trace_text("---> Position blocked by OPP(");
        trace_int(j);
        trace_text(")[");
        trace_int(o.unum);
        trace_text("]\n");
      }
      return 0;
    }
    double dif1;
    if (known) {
      if (!interceptor_margin(j, o, lim2, start, c, &dif1)) continue;
    } else {
      dif1 = blind_margin(o, beta, c);
    }
    if (tracing) {
      trace_opp(j, o);
      trace_text("] has dif1 = ");
      trace_double(dif1);
      trace_newline();
    }
    if (dif1 < gama1) {
      // The former smallest margin moves down before it is replaced, so the two stay in rising
      // order.
      gama2 = gama1;
      second = first;
      gama1 = dif1;
      first = j;
      ++c.o1;
      if (tracing) {
        trace_opp(j, o);
        trace_text("] has Gama(dif1) = ");
        trace_double(gama1);
        trace_newline();
      }
    } else if (dif1 < gama2) {
      gama2 = dif1;
      second = j;
      ++c.o1;
      if (tracing) {
        trace_opp(j, o);
        trace_text("] has Gama(dif2) = ");
        trace_double(gama2);
        trace_newline();
      }
    }
  }
  if (tracing && first >= 0) {
    trace_text("Most danger interceptor OPP(");
    trace_int(first);
    trace_text(")[");
    trace_int(field.opponents[first].unum);
    trace_text("] with ");
    trace_double(gama1);
    if (second >= 0) {
      trace_text(", second OPP(");
      trace_int(second);
      trace_text(")[");
      trace_int(field.opponents[second].unum);
      trace_text("] with ");
      trace_double(gama2);
    }
    trace_newline();
  }

  if (known) {
    const polar gv = own_goal_vector();
    // Refuses a pass within 45 degrees of the own goal's direction while that goal is closer than
    // 26.25 m.
    if (std::fabs(norm_angle(P.dir - gv.dir)) < pi / 4 && gv.dist < 26.25) {
      if (tracing) trace_text("---> Pass dir to our gate.\n");
      return 0;
    }
  }

  // The farther back the agent stands, the more ground the pass must gain for full credit: none
  // beyond 21, 0.4 of the medium distance in the middle, 0.7 behind -10.5. At x = 0 with distances
  // of 25 and 30, a square pass gets 0.75. Without the own direction this stays 0.
  double r2 = 0;
  if (known) {
    const double dx = c.Pg.x - me.x;
    if (me.x > 21)
      r2 = ramp(dx, -c.max, 0);
    else if (me.x > -10.5)
      r2 = ramp(dx, -c.max, 0.4 * c.med);
    else
      r2 = ramp(dx, -c.med, 0.7 * c.med);
  }
  const double r3 = ramp(P.dist, 0, 9 * pms);
  // Mean of the pressure terms. No opponent near gives full marks, but only 0.7 if none is
  // recorded at all.
  double r0;
  if (c.o0 > 0)
    r0 = ramp(s0, 0, c.o0);
  else
    r0 = field.view_opps > 0 ? 1 : 0.7;
  // A second interceptor takes away up to 1 more: margins of 0 and 0 give -0.25. With no opponents
  // recorded -1.2 is used, which the next step turns into a cautious 0.45.
  double r1;
  if (c.o1 > 1)
    r1 = gama1 - (1 - ramp(gama2, -3, 1));
  else if (c.o1 == 1)
    r1 = gama1;
  else
    r1 = field.view_opps > 0 ? 1 : -1.2;
  // Maps -3 to 1 onto 0 to 1, so -0.25 becomes about 0.69. The goalie's share is taken off only
  // after that, on the new scale.
  r1 = ramp(r1, -3, 1);
  r1 = ramp(r1 - gk, 0, 1);
  r2 = ramp(r2, 0, 1);
  if (tracing) {
    trace_text("Num opps influenced to estimate: o0=");
    trace_int(c.o0);
    trace_text(" o1=");
    trace_int(c.o1);
    trace_newline();
    trace_text("Normalize estimates: r0=");
    trace_double(r0);
    trace_text(" r1=");
    trace_double(r1);
    trace_text(" r2=");
    trace_double(r2);
    trace_text(" r3=");
    trace_double(r3);
    trace_newline();
  }

  const weights w = role_weights(known, me.x);
  double S = (w.w0 * r0 + w.w1 * r1 + w.w2 * r2 + w.w3 * r3) / (w.w0 + w.w1 + w.w2 + w.w3);
  if (tracing) {
    trace_text("First sum = ");
    trace_double(S);
  }
  // Ties the ratings together, so that a good one cannot make up for a bad one: three times 0.8
  // keeps the whole sum, three times 0.5 about a quarter. If one of them is 0, at most about 2
  // percent remain.
  S *= ramp((r0 + 0.01) * (r1 + 0.01) * (r2 + 0.01), 0, 0.5);
  if (tracing) {
    trace_text(" with corelation - sum = ");
    trace_double(S);
    trace_newline();
  }
  // Stops here before the rewards could lift a point that failed on the basic ratings.
  if (S < 0.01) {
    if (tracing) trace_text("---> Pos too bad by basics criteries.\n");
    return 0;
  }
  // The rewards work with global places and are meant for field players, so a goalie keeps the
  // plain sum. The clamp afterwards holds the result within 0 to 1 whatever they add.
  if (known && !agent_record.goalie) S = pass_point_rewards(c, S);
  S = ramp(S, 0, 1);
  if (tracing) {
    trace_text("---> Estimation of pass for pos ");
    trace_polar(P);
    trace_text(" in coords ");
    trace_point(c.Pg);
    trace_text(" is set ===> ");
    trace_double(S);
    trace_newline();
  }
  return S;
}
