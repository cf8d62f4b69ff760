/*
 * Picks a point of the opponent goal mouth to aim at, rates a shot at it from 0 to 1, and carries
 * the shot out over one or more cycles. The rating and the behaviour both take their target from
 * shoot_vector, which keeps its answer for the cycle, so they agree on it. shoot hands that target
 * and a wanted arrival speed to Shoot_to_vector and turns the result into now_decide and its own
 * return value. shoot_state carries the target, the first-run mark and the mode text from one
 * cycle to the next.
 */
#include "play/shooting.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "play/draw.h"
#include "play/kick_estimates.h"
#include "play/pass.h"
#include "play/shoot_to.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "runtime/team_config.h"
#include "world/field.h"
#include "world/helpers.h"
#include "world/pitch.h"
#include "world/queries.h"

shoot_cache_t shoot_cache = {{0, 0}, -1};
shoot_state_t shoot_state = {{0, 0}, 0, "null"};

namespace {

constexpr double pi = std::numbers::pi;

// Needs a formation in use: current_formation is dereferenced here.
double shootable() { return agent_record.current_formation->Shootable; }

// Whether the three records of the goal mouth are, together, younger than
// the given number of cycles.
int goal_mouth_age() {
  // The sum of the three ages: records 1, 2 and 3 cycles old give 6.
  return 3 * agent_record.current_time -
         (field.opp_goal.time + field.opp_left_post.time + field.opp_right_post.time);
}

void trace_goalpost(const char* name, polar p, point q) {
  trace_text(name);
  trace_polar(p);
  trace_text(" in coords ");
  trace_point(q);
  trace_newline();
}

}  // namespace

// Locates the centre and both posts, then aims inside the post that is farther in angle from the
// goalie. With no goalie known it takes the goal centre or the nearer post.
polar shoot_vector() {
  const server_params_t& sp = server_params;
  const agent_record_t& me = agent_record;
  // The first call in a cycle fixes the target; changes to the field later in that cycle do not
  // move it.
  if (shoot_cache.cycle == me.current_time) {
    if (tracing) {
      trace_text("shoot_vector: return cached ");
      trace_polar(shoot_cache.vector);
      trace_newline();
    }
    return shoot_cache.vector;
  }
  const double half_goal = sp.goal_size / 2;

  polar pc, pl, pr;
  point C, L, R;
  if (goal_seen_now(field.opp_goal)) {
    pc = field.opp_goal.polar;
    C = polar2glob(pc);
  } else {
    C = field.opp_goal.pos;
    pc = glob2polar(C);
  }
  if (goal_seen_now(field.opp_left_post)) {
    pl = field.opp_left_post.polar;
    L = polar2glob(pl);
  } else {
    // A post not seen now is placed from C, so the centre has to be settled first. Left is the
    // side of smaller y.
    L = {C.x, C.y - half_goal};
    pl = glob2polar(L);
  }
  if (goal_seen_now(field.opp_right_post)) {
    pr = field.opp_right_post.polar;
    R = polar2glob(pr);
  } else {
    R = {C.x, C.y + half_goal};
    pr = glob2polar(R);
  }
  if (tracing) {
    trace_goalpost("Right goalpost at ", pr, R);
    trace_goalpost("Center goalpost at ", pc, C);
    trace_goalpost("Left goalpost at ", pl, L);
  }

  // Pulled toward the middle of the mouth: most close to the goal.
  const double d = dmin(dmin(pl.dist, pr.dist), pc.dist);
  double reserve = 0.5 + 0.5 * (1 - ramp(d, 0, shootable()));
  const polar bv = ball_motion();
  const player_record* g = find_opponent_goalie();

  polar vector;
  // The post moved toward y = 0 by the reserve, never across it.
  auto moved_post = [&](bool left) {
    // reserve is captured by reference, so what is added to it below counts at the call. With L.y
    // = -7 a reserve of 1 gives y = -6, and a reserve of 9 stops at 0.
    if (left) return glob2polar(point{L.x, dmin(L.y + reserve, 0)});
    return glob2polar(point{R.x, dmax(R.y - reserve, 0)});
  };
  if (g) {
    if (tracing) {
      trace_text("See probably goalie at");
      trace_polar(g->polar);
      trace_newline();
    }
    const double aL = std::fabs(norm_angle(g->polar.dir - pl.dir));
    const double aR = std::fabs(norm_angle(g->polar.dir - pr.dir));
    const bool left = aL > aR;
    if (tracing) trace_text(left ? "Shoot in left angle.\n" : "Shoot in right angle.\n");
    const polar P = left ? pl : pr;
    // Ball motion that deviates from the shot adds up to 1. At top speed and a right angle the
    // product is 0.5 * ball_max_speed, already past the limit of about 0.47 * ball_max_speed.
    reserve += ramp(ramp(std::fabs(bv.dir - P.dir), 0, pi) * std::fabs(bv.dist), 0,
                    0.15 * pi * sp.ball_max_speed);
    // Far off the x axis the mouth looks narrow: more reserve the farther
    // the goalie stands from the post.
    if (std::fabs(norm_angle(P.dir + me.body_dir)) > pi / 3) {
      const double w = std::fabs(norm_angle(pr.dir - pl.dir));
      // The addition grows from 0 to half_goal as the goalie's angle from the post goes from 0.8
      // to 1.5 mouth widths. The full amount brings a post half_goal off the axis to y = 0.
      reserve += ramp(std::fabs(norm_angle(g->polar.dir - P.dir)), 0.8 * w, 1.5 * w) * half_goal;
    }
    vector = moved_post(left);
  } else {
    if (tracing) trace_text("No see goalie candidate, so shoot to nearest corner.\n");
    const double go = field.opp_goal.polar.dir;
    if (goal_mouth_age() < 7 && std::fabs(go + me.body_dir) < pi / 4) {
      if (tracing) trace_text("Shoot to goal center.\n");
      vector = goal_vector(field.opp_goal);
      // Only the trace reads reserve on this branch; the vector is already final.
      reserve = half_goal;
    } else {
      const bool left = !(pl.dist > pr.dist);
      if (tracing) trace_text(left ? "Shoot in left angle.\n" : "Shoot to right angle.\n");
      const polar P = left ? pl : pr;
      double a = std::fabs(bv.dir - P.dir);
      // Motion toward and away from the post count alike: 150 degrees is folded to 30.
      if (a > pi / 2) a = pi - a;
      // A resting ball gives 1.5 to 3, a fast one crossing the shot up to 12, where the stop at y
      // = 0 in moved_post takes over.
      reserve = 3 * (3 * ramp(ramp(a, 0, pi) * std::fabs(bv.dist), 0, 0.1 * pi * sp.ball_max_speed) +
                     reserve);
      vector = moved_post(left);
    }
  }
  if (tracing) {
    trace_text("Reserve to target ");
    trace_double(reserve);
    trace_newline();
    trace_text("Shoot vector = ");
    trace_polar(vector);
    trace_newline();
  }
  shoot_cache.vector = vector;
  shoot_cache.cycle = me.current_time;
  return vector;
}

// Leaves early with 0 when the target is out of range, and with 1 when the goalie cannot be in
// time or the mouth was seen lately without one. Otherwise it is a weighted sum of distance, angle
// to the goal and goalie ratings, scaled by prod.
double estimate_shoot() {
  const server_params_t& sp = server_params;
  const agent_record_t& me = agent_record;
  const double bms = sp.ball_max_speed;
  double e[3] = {0, 0, 0};
  double w[3] = {0, 0, 0};
  if (tracing) trace_text("*********** Shoot estimation ***********\n");
  const polar v = shoot_vector();
  if (tracing) {
    trace_text("Shoot orientir at ");
    trace_polar(v);
    trace_newline();
  }
  if (v.dist > shootable()) {
    if (tracing) trace_text("Gate too far\n");
    return 0;
  }
  // Computed in both builds: it fills the per-cycle kick caches (and may
  // draw for an unknown ball velocity) exactly as the tracing build does.
  const double goal_line_speed = get_maxkick_endvel(v.dist, v.dir);
  if (tracing) {
    trace_text("Ball speed on goalline may be ");
    trace_double(goal_line_speed);
    trace_newline();
  }
  const player_record* g = find_opponent_goalie();
  // Two slopes added: 2 within bms of the target, and 0.3 at shootable() when that lies beyond 3.5
  // * bms.
  e[0] = (1 - 0.7 * ramp(v.dist, 2.5 * bms, shootable())) + (1 - ramp(v.dist, bms, 3.5 * bms));
  // 1 when the goal lies straight along the x axis, 0.5 when seen from the side.
  e[1] = 0.5 + 0.5 * std::fabs(std::cos(norm_angle(field.opp_goal.polar.dir + me.body_dir)));
  double prod;
  if (g) {
    if (tracing) {
      trace_text("Probably goalie at ");
      trace_polar(g->polar);
      trace_newline();
    }
    e[2] = ramp(std::fabs(norm_angle(v.dir - g->polar.dir)), 0, pi / 5);
    const point T = polar2glob(v);
    const point B = field.ball.pos;
    const point F = perpendicular_foot(B.x, B.y, T.x, T.y, g->pos.x, g->pos.y);
    // With F.x at 210 the race to the crossing point is skipped and e[2] stays the plain angle
    // rating.
    if (std::fabs(F.x - 210) >= 0.0001) {
      polar cross = glob2polar(F);
      if (tracing) {
        trace_text("Cross point at ");
        trace_polar(cross);
        trace_newline();
      }
      if (!on_pitch(F)) {
        if (tracing)
          trace_text("Current cross point already in goal - set shoot vector as cross point.\n");
        cross = v;
      }
      const double ev = get_maxkick_endvel(cross.dist, cross.dir);
      if (tracing) {
        trace_text("Avail ball speed at cross point ");
        trace_double(ev);
        trace_newline();
      }
      if (std::fabs(norm_angle(cross.dir - v.dir)) < pi / 2) {
        const polar to_cross = polar_sub(cross, g->polar);
        const double gt = player_reach_time(g, to_cross.dist, to_cross.dir);
        // Positive when the ball passes the crossing point before the goalie gets there.
        double timdif = gt - get_maxkick_endtime(cross.dist, cross.dir);
        if (tracing) {
          trace_text("Goalie time ");
          trace_double(gt);
          trace_text(" timdif ");
          trace_double(timdif);
          trace_newline();
        }
        // The ball's lead beats whatever the goalie did since he was seen.
        if (timdif > field.view_time - g->time + 1) {
          if (tracing) trace_text("Goalie haven't chances to catch ball.\n");
          return 1;
        }
        // A goalie up to 3 cycles ahead of the ball still leaves the shot some value. The test for
        // a negative result also keeps pow from a negative base, which would give NaN.
        timdif += 3;
        if (timdif < 0) {
          e[2] = 0;
        } else {
          const double c = g->goalie ? 2.5 : 2.0;
          // The power lifts small values: for a goalie 2 cycles ahead, timdif is 1 and the factor
          // about 0.53, where a straight line to 2.5 would give 0.4.
          e[2] *= ramp(std::pow(timdif, 0.7), 0, std::pow(c, 0.7));
        }
      } else if (ev > sp.player_max_speed) {
        if (tracing) trace_text("Goalie haven't chances to catch ball.\n");
        return 1;
      }
    }
    w[0] = 0.3;
    w[1] = 0.25;
    w[2] = 0.45;
    // Punishes only shots poor in both distance and angle: 0.3 * 0.5 = 0.15 gives prod 0.5, and
    // from 0.3 up nothing is lost.
    prod = ramp(e[0] * e[1], 0, 0.3);
  } else {
    if (tracing) trace_text("Not see candidate to goalie.\n");
    if (goal_mouth_age() <= 6) {
      if (tracing) trace_text("See goal cone recently - so ... SHOOT.\n");
      return 1;
    }
    e[2] = 1;
    w[0] = 0.5;
    w[1] = 0.5;
    w[2] = 0;
    prod = 1;
  }
  if (tracing) {
    trace_text("Estimates:");
    for (int i = 0; i < 3; ++i) {
      trace_formatted(" e[%d] =", i);
      trace_double(e[i]);
    }
    trace_text(" prod =");
    trace_double(prod);
    trace_newline();
    trace_text("Weights:");
    for (int i = 0; i < 3; ++i) {
      trace_formatted(" w[%d] =", i);
      trace_double(w[i]);
    }
    trace_newline();
  }
  // The bound is needed because e[0] reaches 2: without a goalie the sum can be 1.5.
  return ramp((e[0] * w[0] + e[1] * w[1] + e[2] * w[2]) * prod, 0, 1);
}

// Returns 1 when the behaviour is over and 0 when it goes on next cycle. A now_decide of 1 on
// entry marks a new sequence, which Shoot_to_vector receives as init.
int shoot() {
  const server_params_t& sp = server_params;
  agent_record_t& me = agent_record;
  if (me.now_decide == 1) {
    shoot_state.new_sequence = 1;
    me.now_decide = 0;
  }
  const polar v = shoot_vector();
  const player_record* g = find_opponent_goalie();
  double speed;
  if (g) {
    const point T = polar2glob(v);
    const point F = perpendicular_foot(me.pos.x, me.pos.y, T.x, T.y, g->pos.x, g->pos.y);
    const double gd = point_distance(F, g->pos);
    // The goalie stands close to the line of the shot: two times in three
    // a cross instead, while the ball is still at the foot.
    if (gd < sp.catch_area_length && ball_kickable_or_catchable() && draw_rand() % 3 != 0) {
      cross_pass();
      shoot_state.vector = v;
      set_shoot_mode("crossing");
      return 0;
    }
    if (tracing) {
      const polar P = glob2polar(F);
      const double bd = polar_sub(P, field.ball.polar).dist;
      const double gd2 = dmax(gd + 1 - sp.catch_area_length, 0);
      // Used by the trace alone. The ball's path is a geometric sum, solved for its first speed:
      // 10 m in 5 cycles at decay 0.94 needs 10 * 0.06 / 0.266, about 2.25. The zero case avoids
      // dividing by zero.
      const double need =
          gd2 == 0 ? sp.ball_max_speed
                   : dmin(bd * (1 - sp.ball_decay) /
                              (1 - std::pow(sp.ball_decay, gd2 / sp.player_max_speed)),
                          sp.ball_max_speed);
      trace_text("To intercept point goalie dist ");
      trace_double(gd2);
      trace_text(" ball dist ");
      trace_double(bd);
      trace_text(" and needed ball speed ");
      trace_double(need);
      trace_newline();
    }
    speed = dmax(0.2 * sp.ball_max_speed, get_maxkick_endvel(v.dist, v.dir));
  } else {
    speed = dmax(0.1 * sp.ball_max_speed, get_maxkick_endvel(v.dist, v.dir));
  }
  shoot_state.vector = v;
  set_shoot_mode("std");
  const int r = Shoot_to_vector(v, speed, shoot_state.new_sequence);
  if (r == SHOOT_KICKED) {
    if (tracing) trace_text("Shoot complite.\n");
    me.now_decide = 1;
    return 1;
  }
  if (r == SHOOT_PREPARING) {
    // Later cycles of this sequence pass init 0, so the preparing stop is allowed on the first run
    // only.
    shoot_state.new_sequence = 0;
    return 0;
  }
  // A ball out of reach or a refused kick ends the behaviour as a kick does, and the next run
  // starts a new sequence.
  me.now_decide = 1;
  return 1;
}

// Keeps at most 31 characters and the terminator. mode must not point into shoot_state.mode, as
// snprintf may not copy between overlapping buffers.
void set_shoot_mode(const char* mode) {
  std::snprintf(shoot_state.mode, sizeof shoot_state.mode, "%s", mode);
}

// The mode is cleared even when tracing is off, so a later print does not repeat an old kick's
// mode; the vector stays.
void kick_print_params() {
  if (tracing) {
    trace_text(" on vector ");
    trace_polar(shoot_state.vector);
    trace_text(" mode ");
    trace_text(shoot_state.mode);
  }
  set_shoot_mode("null");
}

// Without emptying the cache, a test that reuses a cycle number would get the previous test's
// target.
void reset_shooting() {
  shoot_cache = {{0, 0}, -1};
  shoot_state = {{0, 0}, 0, "null"};
}
