#include "play/goalie_behaviours.h"

#include <cmath>
#include <numbers>

#include "play/clearing.h"
#include "play/estimators.h"
#include "play/intercept.h"
#include "play/movement.h"
#include "play/pass.h"
#include "play/pass_estimate.h"
#include "play/race.h"
#include "play/set_plays.h"
#include "play/task.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/geometry.h"
#include "world/hear.h"
#include "world/helpers.h"
#include "world/neck.h"
#include "world/pitch.h"
#include "world/queries.h"

after_catch_state_t after_catch_state;

namespace {

constexpr double pi = std::numbers::pi;
constexpr int view_narrow = 0;
constexpr int view_wide = 2;
constexpr int quality_high = 0;

// After_catch stages.
constexpr int stage_idle = 0;
constexpr int stage_move = 1;
constexpr int stage_wait = 2;
constexpr int stage_kick = 3;
constexpr int stage_back_off = 4;
constexpr int stage_turn = 5;

double sign_of(double v) { return v < 0 ? -1.0 : 1.0; }

// Where the attacker threatens to be: the meeting point of the faster of
// TM1 and OPP with the ball while nobody is at it and one of them still
// needs more than min_time cycles; the ball itself otherwise.
polar threat(int min_time) {
  if (!field.someone_at_ball && (OPP != nullptr || TM1 != nullptr) &&
      (opp_itime > min_time || tm1_itime > min_time))
    return glob2polar(opp_itime > tm1_itime ? tm1_intercept_pos : opp_intercept_pos);
  return field.ball.polar;
}

// The body direction is unknown: back to the own goal by its direction
// alone, and look at the ball once there.
void walk_back_blind() {
  agent_record_t& me = agent_record;
  const goalpost& goal = field.our_goal;
  if (goal.time == UNKNOWN_TIME) {
    observing();
  } else if (goal.polar.dist >= 0 && goal.polar.dist < 3) {
    see_ball();
  } else if (std::fabs(goal.polar.dir) <= pi / 18) {
    com_dash(server_params.max_power);
  } else {
    com_turn_toward(goal.polar.dir);
  }
  me.now_decide = 1;
}

}  // namespace

point goalie_base_target(point P) {
  const server_params_t& sp = server_params;
  const formation& task = current_task();
  const point G{-52.5, P.y * sp.goal_size / 68};
  const point B{-52.5, P.y < 0 ? -sp.goal_size * 0.5 : sp.goal_size * 0.5};
  const point D{-52.5 + task.Shootable, 0};
  if (tracing) {
    trace_text("goalie_base_pos: pos: base ");
    trace_point(G);
    trace_text(", int ");
    trace_point(P);
    trace_text(", line ");
    trace_point(B);
    trace_text(", deep ");
    trace_point(D);
    trace_newline();
  }

  point X = line_intersection(P.x, P.y, G.x, G.y, D.x, D.y, B.x, B.y);
  if (std::fabs(X.x) < 0.0001 && std::fabs(X.y) < 0.0001) {
    // The lines are parallel: just off the goal line, toward the ball's side.
    X = {-51.5, 0.9 * field.ball.pos.y * sp.goal_size / 68};
  } else {
    // A shallow deep point leaves room to step out by up to a kick reach.
    X.x += (1 - ramp(task.Shootable, 0, 3 * sp.catch_area_length)) * sp.kickable;
  }
  X.y = sign_of(X.y) * dmin(std::fabs(X.y), sp.goal_size * 0.5 - 0.9 * sp.catch_area_length);
  return X;
}

int goalie_base_pos() {
  agent_record_t& me = agent_record;
  const server_params_t& sp = server_params;
  const formation& task = current_task();

  point P = field.ball.pos;
  if (TM1 != nullptr && tm1_itime < opp_itime) P = tm1_intercept_pos;
  else if (OPP != nullptr) P = opp_intercept_pos;

  if (!own_body_dir_known()) {
    walk_back_blind();
    return 0;
  }
  const point X = goalie_base_target(P);

  const double r = ramp(point_distance(me.pos, P), task.active_radius, task.passive_radius);
  const double pace = (1 - 0.3 * r) * sp.player_max_speed;
  if (go_to_xy(X, pace, 3 * sp.player_size, 1, MOVE_WATCH_BALL | MOVE_BACKWARD, 1) ==
      GO_ARRIVED) {
    see_ball();
    me.now_decide = 1;
  }
  return 0;
}

int After_catch() {
  agent_record_t& me = agent_record;
  after_catch_state_t& s = after_catch_state;

  if (!own_body_dir_known()) {
    // Look around by a view cone's half until the body direction is known.
    com_turn(me.view_width == view_narrow ? pi / 8 : me.view_width == view_wide ? pi / 2 : pi / 4);
    return 0;
  }
  if (goalie_caught) {
    if (tracing) trace_text("After_catch: init stage.\n");
    s.stage = stage_move;
    s.stage_counter = 1;
    goalie_caught = 0;
  }
  // Each stage asks for its own view width.
  clear_view_change();

  switch (s.stage) {
    case stage_move:
      if (s.stage_counter > 0) {
        --s.stage_counter;
        if (tracing) trace_text("After_catch: move.\n");
        com_move(-38, 0);
      } else {
        if (tracing) trace_text("After_catch: switch stage to 2.\n");
        com_change_view(view_wide, quality_high);
        s.saved_view_time = field.view_time;
        s.stage_counter = 6;
        s.stage = stage_turn;
      }
      break;
    case stage_turn:
      --s.stage_counter;
      if (std::fabs(me.body_dir) > pi / 18) {
        if (tracing) trace_text("After_catch: turn.\n");
        com_turn(-me.body_dir);
      }
      // Done once a see of this cycle came after the turn stage began.
      if (s.stage_counter == 0 ||
          (field.view_time == me.current_time && field.view_time > s.saved_view_time)) {
        s.stage = stage_wait;
        s.stage_counter = 50;
      }
      break;
    case stage_wait:
      --s.stage_counter;
      if (!ball_kickable()) {
        me.now_decide = 1;
        me.behave = goalie_base_pos;
        return 1;
      }
      if (s.stage_counter == 0) {
        if (tracing) trace_text("After_catch: switch stage to 3.\n");
        com_change_view(view_narrow, quality_high);
        s.stage = stage_kick;
        s.stage_counter = 4;
        if (s.pass_estimate > 0.25) {
          me.now_decide = 1;
          pass();
          me.now_decide = 0;
        }
      } else if (s.stage_counter >= 1 && s.stage_counter <= 3) {
        if (tracing) trace_text("After_catch: prepare to switch to 3.\n");
        com_change_view(view_narrow, quality_high);
        s.pass_estimate = estimate_pass();
      }
      break;
    case stage_kick:
      if (s.pass_estimate > 0.5) pass();
      else shootout();
      --s.stage_counter;
      if (s.stage_counter == 0 || me.now_decide) {
        if (tracing) trace_text("After_catch: switch stage to 4.\n");
        s.stage = stage_back_off;
        s.stage_counter = 3;
      }
      break;
    case stage_back_off:
      if (s.stage_counter > 0) {
        --s.stage_counter;
        com_dash(server_params.min_power);
        if (tracing) trace_text("After_catch: dashing.\n");
      } else {
        s.stage = stage_idle;
        if (tracing) trace_text("After_catch: done .\n");
        me.behave = goalie_base_pos;
        me.now_decide = 1;
        return 1;
      }
      break;
    default:
      shootout();
      if (tracing) trace_text("After_catch: shootout ?\n");
      s.stage = stage_idle;
      me.behave = goalie_base_pos;
      me.now_decide = 1;
      return 1;
  }
  return 0;
}

int one_by_one() {
  agent_record_t& me = agent_record;
  const server_params_t& sp = server_params;
  const double pms = sp.player_max_speed;

  if (ball_kickable_or_catchable()) {
    goalie_catch_or_clear();
    return 0;
  }
  // With the attacker at the ball the ball must stay in view.
  int m = MOVE_WATCH_BALL | MOVE_BACKWARD;
  if (field.someone_at_ball || opp_itime <= 1) m |= MOVE_KEEP_BALL;
  const polar T = threat(0);
  // The part of the own penalty area the goalie comes out into.
  const double zone_x = -36 - 1.2 * pms;
  const double zone_y = 20.16 - 2 * pms;

  if (!own_body_dir_known()) {
    intercept_ball();
    me.now_decide = 1;
    return 0;
  }

  double a = 0;
  const point M = calc_one_by_one(&a);
  const double to_track = point_distance(me.pos, M);
  if (to_track >= pms &&
      (field.ball.polar.dist <= 2.5 * sp.ball_max_speed ||
       count_opponents_in_rect_ahead(-52.5, -zone_y, zone_x, zone_y, goal_vector(field.our_goal)) > 1)) {
    go_to_xy(M, pms, pms, 1, m, 0);
    return 0;
  }

  if (tracing) trace_text("one_by_one: on track.\n");
  // A point at most 3 m toward the threat, kept inside the zone.
  const polar V{dmin(3, T.dist), T.dir};
  point W = polar2glob(V);
  W.x = dmin(W.x, zone_x);
  if (std::fabs(W.y) > zone_y) W.y = sign_of(W.y) * zone_y;
  if (tracing) {
    trace_text("one_by_one: vec(target2) = ");
    trace_polar(V);
    trace_text(" , pos(target2) = ");
    trace_point(W);
    trace_newline();
  }

  // Step forward unless the attacker is close.
  if (opp_itime > 4 || (std::fabs(glob2polar(M).dir) < 0.1 * pi && opp_itime > 3) ||
      field.ball.polar.dist > 5 * sp.ball_max_speed) {
    if (tracing) trace_text("one_by_one: go on forward.\n");
    if (go_to_xy(W, pms, pms, 1, m, 0) == GO_ARRIVED) {
      if (tracing) trace_text("one_by_one: on edge of penalty_area.\n");
      see_ball();
      me.now_decide = 1;
    }
    return 0;
  }

  if (to_track >= pms) {
    go_to_xy(M, pms, pms, 1, m, 0);
    return 0;
  }
  if (tracing) trace_text("one_by_one: no time for go on - ");
  // Stand across the bisector, but keep the ball within a quarter turn.
  const double g1 = norm_angle(a + pi / 2);
  const double g2 = norm_angle(g1 + pi);
  double g = std::fabs(g2) < std::fabs(g1) ? g2 : g1;
  const double ball_dir = field.ball.polar.dir;
  const double L = dmin(std::fabs(ball_dir + pi / 2), std::fabs(ball_dir - pi / 2));
  g = sign_of(g) * dmin(std::fabs(g), L);
  if (std::fabs(g) < 0.1 * pi) {
    if (tracing) trace_text("dash to base target.\n");
    const polar q = glob2polar(M);
    com_dash(dash_power_for_speed(q.dist * std::cos(q.dir)));
  } else {
    if (tracing) {
      trace_text("turn to cross mediane with angle ");
      trace_angle(g);
      trace_newline();
    }
    com_turn_toward(g);
  }
  return 0;
}

point calc_one_by_one(double* angle) {
  const server_params_t& sp = server_params;
  const polar T = threat(1);
  const double h = sp.goal_size - sp.kickable;
  const polar rvp = polar_sub(glob2polar(point{-52.5, -h / 2}), T);
  const polar lvp = polar_sub(glob2polar(point{-52.5, h / 2}), T);
  if (tracing) {
    trace_text("calc_one_by_one: bt = ");
    trace_polar(T);
    trace_text(", rvp = ");
    trace_polar(rvp);
    trace_text(", lvp = ");
    trace_polar(lvp);
    trace_newline();
  }
  // The posts on either side of the back direction: the bisector points
  // the other way round.
  const bool same_sign = (rvp.dir >= 0) == (lvp.dir >= 0);
  const double a = norm_angle((rvp.dir + lvp.dir) * 0.5 + (same_sign ? 0 : pi));
  if (tracing) {
    trace_text("calc_one_by_one: mediana = ");
    trace_angle(a);
    trace_newline();
  }
  if (angle) *angle = a;

  const point Tg = polar2glob(T);
  const point E = polar2glob(polar_add(T, polar{T.dist, a}));
  point M = perpendicular_foot(Tg.x, Tg.y, E.x, E.y, agent_record.pos.x, agent_record.pos.y);
  if (std::fabs(M.x - 210) < 0.0001) {
    if (tracing) trace_text("calc_one_by_one: error in project.\n");
    M = field.ball.pos;
  } else {
    M.x = dmax(M.x, -52.5 + sp.kickable);
    if (tracing) {
      trace_text("calc_one_by_one: vec(target) = ");
      trace_polar(polar{T.dist, a});
      trace_text(" , vec(ftarget) = ");
      trace_polar(glob2polar(M));
      trace_text(" , pos(ftarget) = ");
      trace_point(M);
      trace_newline();
    }
  }
  return M;
}

void goalie_catch_or_clear() {
  const server_params_t& sp = server_params;
  const ball_t& ball = field.ball;
  // The server lets the goalie catch wherever he stands, as long as the
  // ball lies in his own penalty area, counted out to the ball's edge.
  if (in_own_penalty_area(ball.pos, sp.ball_size) && com_catch(ball.polar.dir)) return;
  if (ball.polar.dist <= sp.kickable) {
    shootout();
    return;
  }
  // Where the ball can be met; a ball of unknown motion is gone for where
  // it lies.
  point P = ball.pos;
  if (!unknown_dir(ball.vel_polar.dir)) {
    int time = 0;
    P = get_optimal_cross(ball.polar, polar_rotate(ball.vel_polar, ball.polar.dir), sp.ball_decay,
                          &time, 0);
  }
  go_to_xy(P, sp.player_max_speed, sp.kickable, 1, MOVE_BACKWARD, 0);
}

void reset_goalie_behaviours() { after_catch_state = after_catch_state_t{}; }
