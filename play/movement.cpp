#include "play/movement.h"

#include <cmath>
#include <numbers>

#include "link/playmode.h"
#include "play/formation.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/helpers.h"
#include "world/neck.h"
#include "world/queries.h"
#include "world/tracked.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr int view_wide = 2;

// Memory of go_to_xy.
// The first half of a collision avoidance (a turn) was made; the next call
// dashes.
int avoidance = 0;
// Cycle of the last turn toward or away from the target (only logged).
int TurnTime = 0;
// The agent was found near the target in a call that then still moved,
// in cycle ArriveTime.
int Arrived = 0;
int ArriveTime = 0;
// Target of the previous call.
point ArrivePoint = {105, 68};

// Memory of go_to_pos's look-around: the view time of the see at which the
// scan changed side last, and that side (+1 left, -1 right).
int prev_see_time = -2;
int last_dir_sign = 1;

// A far point walked at nearly full speed: worth facing even if the ball
// leaves the view.
bool far_and_fast(double dist, double pace) {
  const double pms = server_params.player_max_speed;
  return dist > (agent_record.goalie ? 11.0 : 5.0) * pms && pace > 0.9 * pms;
}

void forget_manoeuvre() {
  avoidance = 0;
  TurnTime = 0;
}

// The direction to face, forward to the point or with the back to it, by
// the default method or, with the ball in view to keep, by where the ball
// stays visible; true for backward.
bool backward_chosen(polar m, int move_param, double na, double l1, double l2, double e) {
  const ball_t& ball = field.ball;
  const bool may_back = move_param & MOVE_BACKWARD;
  const double back = std::fabs(norm_angle(m.dir + pi));
  if (!(move_param & MOVE_WATCH_BALL) || ball.polar.dist < 3.0) {
    if (tracing) trace_text("go_to_xy: default movement method.\n");
    return std::fabs(m.dir) > pi / 2 && may_back && back < e;
  }
  if (tracing) trace_text("go_to_xy: movement method then try to see ball.\n");
  if (na >= l1 && may_back)
    return ball.polar.dist <= 2.5 * server_params.ball_max_speed || std::fabs(m.dir) >= pi / 3;
  if (na > l2 && std::fabs(m.dir) > e && ball.polar.dist < 2.5 * server_params.ball_max_speed) {
    const bool backward = back < e || back < std::fabs(m.dir);
    if (tracing) {
      trace_text("go_to_xy: can not turn at one tick - use ");
      trace_text(backward ? "backward.\n" : "forward.\n");
    }
    return backward;
  }
  return false;
}

// The angle to turn by, from the facing chosen and the flags.
double turn_angle(polar m, int move_param, double pace, bool backward, double na, double h,
                  double l1, double l2) {
  if (move_param & MOVE_KEEP_BALL) {
    if (na < l1) {
      if (tracing) trace_text("go_to_xy: must see ball: use forward direction.\n");
      return m.dir;
    }
    if (na > l2) {
      if (tracing) trace_text("go_to_xy: must see ball: use backward direction.\n");
      return norm_angle(m.dir + pi);
    }
    if (tracing)
      trace_text(
          "go_to_xy: must see ball: can not use forward or backward direction. (impossible mode)\n");
    const double t = norm_angle(std::fabs(field.ball.polar.dir - m.dir) - h -
                                server_params.max_neck_dir);
    const double s = m.dir >= 0 ? 1.0 : -1.0;
    if (na < pi / 2) return m.dir + s * t;
    return norm_angle(m.dir - s * t + pi);
  }
  if (backward && (move_param & MOVE_BACKWARD) && !far_and_fast(m.dist, pace)) {
    if (tracing) trace_text("go_to_xy: use backward direction.\n");
    return norm_angle(m.dir + pi);
  }
  if (tracing) trace_text("go_to_xy: use forward direction.\n");
  return m.dir;
}

// The last stage of a call: avoid a player in the way by a turn, else dash
// toward the point's side at the wanted pace.
int move_on(polar m, double pace, int need_avoidance) {
  const server_params_t& sp = server_params;
  const agent_record_t& me = agent_record;
  avoidance = 0;
  const player_record* b = need_avoidance == 1 ? nearest_blocker_on_path(m.dir, sp.player_max_speed)
                                               : nullptr;
  polar r{};
  if (b) {
    if (tracing) {
      trace_text("go_to_xy: see obstacle at ");
      trace_polar(b->polar);
    }
    const polar v = unknown_dir(b->vel_polar.dir) ? polar{0, 0}
                                                   : polar_rotate(b->vel_polar, b->polar.dir);
    const polar q = polar_add(b->polar, v);
    const polar p{sp.player_max_speed, me.speed_dir};
    r = polar_sub(q, p);
    if (r.dist < 2 * (sp.player_size + sp.player_rand)) {
      if (tracing) trace_text(", so try avoid collision.\n");
      avoidance = 1;
    } else if (tracing) {
      trace_text(", believe no collision dangerous.\n");
    }
  }
  if (avoidance) {
    const polar s = polar_add(b->polar, r);
    const double side = norm_angle(m.dir - s.dir) >= 0 ? pi / 3 : -pi / 3;
    com_turn_toward(side);
  } else {
    const polar v = polar_sub(m, polar{me.speed, me.speed_dir});
    com_dash(dash_power_for_speed(m.dist * std::cos(v.dir)) * pace);
  }
  TurnTime = 0;
  return GO_MOVING;
}

}  // namespace

int go_to_xy(point pos, double pace, double need_dist, int allways_flag, int move_param,
             int need_avoidance) {
  const server_params_t& sp = server_params;
  const agent_record_t& me = agent_record;
  if (tracing) {
    trace_text("go_to_xy: called with pos ");
    trace_point(pos);
    trace_text(", pace ");
    trace_double(pace);
    trace_text(" and need dist ");
    trace_double(need_dist);
    trace_text(", allways flag = ");
    trace_int(allways_flag);
    trace_text(", move param = ");
    trace_int(move_param);
    trace_text(", need avoidance = ");
    trace_int(need_avoidance);
    trace_text(", avoidance = ");
    trace_int(avoidance);
    trace_text(", TurnTime = ");
    trace_int(TurnTime);
    trace_text(", Arrived = ");
    trace_int(Arrived);
    trace_text(", ArrivePoint = ");
    trace_point(ArrivePoint);
    trace_text(", ArriveTime = ");
    trace_int(ArriveTime);
    trace_newline();
  }

  // A target that moved only a little since an arrival found in the last
  // two cycles counts as reached.
  if (Arrived) {
    Arrived = 0;
    if (me.current_time - ArriveTime <= 2 && point_distance(pos, ArrivePoint) < need_dist) {
      ArriveTime = 0;
      return GO_ARRIVED;
    }
  }
  ArrivePoint = pos;

  if (std::fabs(pace) > sp.player_max_speed) {
    if (tracing) trace_text("WARNING> go_to_xy: huge pace passed.\n");
    pace = sp.player_max_speed;
  }
  if (stamina_low(1) && field.playmode != PM_PLAY_ON) pace = 0;

  // Written as "within" so that a coordinate that is not a number is refused.
  if (!(std::fabs(pos.x) <= 200) || !(std::fabs(pos.y) <= 200)) {
    if (tracing) trace_text("ERROR> go_to_xy: incorrect pos passed.\n");
    forget_manoeuvre();
    return GO_OUT_OF_RANGE;
  }
  if (!own_body_dir_known()) {
    if (tracing) trace_text("go_to_xy: global dir unknown.\n");
    forget_manoeuvre();
    return GO_NO_DIRECTION;
  }

  const polar m = glob2polar(pos);
  if (tracing) {
    trace_text("go_to_xy: move vector ");
    trace_polar(m);
    trace_newline();
  }

  if (avoidance) {
    if (tracing) trace_text("go_to_xy: second stage avoidance collision.\n");
    com_dash(std::fabs(m.dir) < pi / 2 ? sp.max_power : sp.min_power);
    forget_manoeuvre();
    return GO_MOVING;
  }

  if (allways_flag == 0 && count_teammates_near_point(m, 10 * sp.player_size) > 0) {
    if (tracing) trace_text("go_to_xy: teammate already in position.\n");
    forget_manoeuvre();
    return GO_OCCUPIED;
  }

  bool near = false;
  if (m.dist < need_dist) {
    if (tracing) trace_text("go_to_xy: already near target point.\n");
    ArriveTime = me.current_time;
    Arrived = 1;
    near = true;
    if (m.dist < 2.5 * sp.player_rand || field.playmode != PM_PLAY_ON) {
      if (tracing) trace_text("go_to_xy: we in target point.\n");
      forget_manoeuvre();
      Arrived = 0;
      ArriveTime = 0;
      return GO_ARRIVED;
    }
  }

  if (!stamina_enough(m.dist))
    pace = dmin((me.stamina * me.effort * sp.dash_rate + sp.inc_stamina) / m.dist,
                sp.player_max_speed);

  const double h = half_view_cone(agent_record.view_width);
  const double na = std::fabs(norm_angle(field.ball.polar.dir - m.dir));
  // Far off a small direction error is left alone; near by, the error that
  // still passes within need_dist of the point.
  const bool far = m.dist > 3 * (sp.player_max_speed + sp.ball_max_speed);
  double dif = 0;
  double crit = 0;
  bool turn_needed;
  if (far) {
    dif = norm_angle(pi / 8 * std::exp(-0.05 * m.dist));
    if (m.dist > 10 * sp.player_max_speed) dif = dmax(dif, pi / 20);
    if (tracing) {
      trace_text("go_to_xy: dif =");
      trace_double(dif);
    }
    turn_needed = std::fabs(m.dir) > dif;
  } else {
    crit = dmax(0, need_dist / (m.dist + 0.001));
    if (tracing) {
      trace_text("go_to_xy: abs(sin(critical)) =");
      trace_double(crit);
      trace_text(" abs(sin(dir)) =");
      trace_double(std::fabs(std::sin(m.dir)));
    }
    if (std::fabs(std::sin(m.dir)) > crit) turn_needed = true;
    else if (std::fabs(m.dir) > pi / 2 && !(move_param & MOVE_BACKWARD)) turn_needed = true;
    else if (na > sp.max_neck_dir + h) turn_needed = far_and_fast(m.dist, pace);
    else turn_needed = false;
  }
  // Whether a turn by a would leave the facing within that tolerance.
  auto within_tolerance = [&](double a) {
    if (far) return std::fabs(a) <= dif;
    return std::fabs(a) < pi / 2 && std::fabs(std::sin(a)) <= crit;
  };

  if (turn_needed && near) {
    Arrived = 0;
    ArriveTime = 0;
    return GO_ARRIVED;
  }

  if (turn_needed) {
    if (tracing) trace_text("go_to_xy: need turn.\n");
    const double l1 = sp.max_neck_dir + h;
    const double l2 = pi - h - sp.max_neck_dir;
    const double e = effective_turn(sp.max_moment);
    const bool backward = backward_chosen(m, move_param, na, l1, l2, e);
    const double angle = turn_angle(m, move_param, pace, backward, na, h, l1, l2);
    // A facing that is already right (the back to a point behind, or the
    // point ahead kept in view of the ball) asks for no turn: walk on.
    if (!within_tolerance(angle)) {
      com_turn_toward(angle);
      TurnTime = me.current_time;
      return GO_MOVING;
    }
  }
  return move_on(m, pace, need_avoidance);
}

int go_to_pos(point target, double pace, int can_observe) {
  const agent_record_t& me = agent_record;
  if (!own_body_dir_known()) {
    com_turn(pi / 2);
    return 0;
  }
  const int allways_flag =
      field.playmode == PM_PLAY_ON &&
              point_distance(target, me.pos) <= me.current_formation->active_radius
          ? 0
          : 1;
  const int move_param = MOVE_WATCH_BALL + (self_offside ? MOVE_BACKWARD : 0);

  if (can_observe) {
    if (tracing) {
      trace_text("go_to_pos: can observing, prev see time ");
      trace_int(prev_see_time);
      trace_text(" and last dir sign ");
      trace_int(last_dir_sign);
    }
    clear_view_change();
    com_change_view(view_wide, 0);
    if (field.view_time > prev_see_time) {
      prev_see_time = field.view_time;
      last_dir_sign = last_dir_sign <= 0 ? 1 : -1;
      if (tracing) {
        trace_text(", time to change new: prev see time ");
        trace_int(prev_see_time);
        trace_text(" and last dir sign ");
        trace_int(last_dir_sign);
        trace_newline();
      }
      // The neck looks to one side now and to the other after the next see.
      set_tracked_object(polar{9.0, last_dir_sign * pi / 2}, polar{0, 0}, 0);
    } else if (tracing) {
      trace_newline();
    }
  }

  const int r = go_to_xy(target, pace, server_params.kickable, allways_flag, move_param, 1);
  if (r <= 0) return 0;
  if (tracing) trace_text("Position reached.\n");
  if (me.speed > 0.25 * server_params.player_max_speed) {
    if (tracing) trace_text("Braking.\n");
    com_dash(dash_power_to_stop());
  } else {
    if (tracing) trace_text("Turn to ball.\n");
    com_turn_toward(field.ball.polar.dir);
  }
  return 1;
}

void reset_movement() {
  avoidance = 0;
  TurnTime = 0;
  Arrived = 0;
  ArriveTime = 0;
  ArrivePoint = {105, 68};
  prev_see_time = -2;
  last_dir_sign = 1;
}
