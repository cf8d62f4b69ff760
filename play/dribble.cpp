#include "play/dribble.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "play/clearing.h"
#include "play/draw.h"
#include "play/dribble_state.h"
#include "play/estimators.h"
#include "play/intercept.h"
#include "play/kick_estimates.h"
#include "play/kick_n_go.h"
#include "play/kick_to_pos.h"
#include "play/movement.h"
#include "play/shoot_to.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/neck.h"
#include "world/queries.h"
#include "world/tracked.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double fifteen_degrees = 15 * pi / 180;

polar own_velocity() { return polar{agent_record.speed, agent_record.speed_dir}; }


int view_index() { return std::clamp(agent_record.view_width, 0, 2); }

int age_of(const player_record* p) { return agent_record.current_time - p->time; }

// An opponent not looked at for longer than the view width allows, and one
// the neck can bring into view, becomes what the neck follows.
bool look_at_if_stale(const player_record* p, const int (&limits)[3]) {
  if (p == nullptr || age_of(p) <= limits[view_index()]) return false;
  if (!is_possible_to_see(p->polar.dir, agent_record.view_width, nullptr)) return false;
  set_tracked_object(p->polar, polar{0, 0}, 0);
  return true;
}

void watch_opponents(const player_record* F, const player_record* C, const player_record* N) {
  static constexpr int near_limits[] = {2, 4, 6};
  static constexpr int far_limits[] = {3, 6, 9};
  if (look_at_if_stale(F, near_limits)) return;
  if (look_at_if_stale(C, near_limits)) return;
  look_at_if_stale(N, far_limits);
}

void trace_flags(const char* head, std::initializer_list<bool> flags) {
  trace_text(head);
  int i = 1;
  for (bool f : flags) {
    trace_formatted("%sc%d=%d", i == 1 ? "" : ", ", i, f ? 1 : 0);
    ++i;
  }
  trace_text(").\n");
}

// intercept_ball starts a new plan on the set flag and clears it; it is set
// again so that the next cycle makes a new choice.
int get_ball() {
  if (tracing) trace_text("dribble: cannot kick ball - get ball.\n");
  agent_record.now_decide = 1;
  intercept_ball();
  agent_record.now_decide = 1;
  return 0;
}

// Kicks the ball to the relative point G, arriving with speed v; a kick too
// small to matter becomes a step toward G.
int kick_to(polar G, double v) {
  const server_params_t& sp = server_params;
  if (tracing) {
    trace_text("dribble: target vector ");
    trace_polar(G);
    trace_text(" with speed ");
    trace_double(v);
    trace_newline();
  }
  const polar acc = Accelkick_to_pos(G, v);
  if (tracing) {
    trace_text("dribble: kick ");
    trace_polar(acc);
    trace_newline();
  }
  const double p = kick_power_for_accel(acc.dist);
  const polar bv = ball_motion();
  const double ball_speed = field.ball.vel_polar.dist;
  const double turned = std::fabs(norm_angle(polar_add(bv, acc).dir - bv.dir));
  if ((p < 0.05 * sp.max_power || acc.dist < 0.07 * ball_speed) && turned < fifteen_degrees) {
    if (tracing) trace_text("dribble: kick too small - move instead.\n");
    go_to_pos(polar2glob(G), sp.player_max_speed, 0);
    return get_ball();
  }
  return com_kick(p, acc.dir);
}

// The side opposite the danger, spread at random over up to 0.4 x dir
// either way.
double opposite_side(const careful_hold& h) {
  const int r = draw_rand() % 100;
  return norm_angle(h.danger_dir + pi + 0.4 * h.dir * (50 - r) / 50.0);
}

// The ball lies on the danger side: take it round to the other side, in
// one kick if there is no time, otherwise rotating it over a few passes.
int switch_side(const careful_hold& h) {
  const server_params_t& sp = server_params;
  const ball_t& ball = field.ball;
  if (tracing) trace_text("dribble: get ball on opposite side to front opponent.\n");
  if (!ball_kickable_or_catchable()) return get_ball();
  const polar bv = ball_motion();
  double w = opposite_side(h);
  constexpr int passes = 4;
  for (int pass = 1;; ++pass) {
    const polar D = polar_add(polar{h.dist, w}, own_velocity());
    if (tracing) {
      trace_text("dribble: next ball pos ");
      trace_polar(D);
      trace_text(" and player move ");
      trace_polar(own_velocity());
      trace_newline();
    }
    const polar K = polar_sub(D, ball.polar);
    const bool no_time = Time_to_shoot() <= 1 &&
                         kick_accel_for_ball(K.dist, K.dir, sp.max_power) >= K.dist * sp.ball_decay;
    if (!no_time && ball.vel_polar.dist > 0.65 * sp.ball_max_speed &&
        std::fabs(norm_angle(bv.dir - K.dir)) > pi / 3) {
      if (tracing) trace_text("dribble: have time to stop ball.\n");
      stop_ball();
      return 1;
    }
    const bool kick_now = no_time || K.dist <= 0.5 * sp.ball_max_speed;
    if (kick_now || pass == passes) {
      // The last pass kicks instead of rotating once more, with the speed
      // for the holding distance.
      const double v = series_last_speed(sp.ball_decay, kick_now ? K.dist : h.dist, 1);
      agent_record.now_decide = 1;
      return kick_to(D, v);
    }
    if (tracing) trace_text("dribble: have time to rotate ball.\n");
    w = angle_bisector_near(D.dir, ball.polar.dir);
  }
}

// Kicks the ball to where it should lie once the player has made its next
// two moves m1 and m2.
int kick_to_place(const careful_hold& h, polar m1, polar m2) {
  const server_params_t& sp = server_params;
  const double w = opposite_side(h);
  const polar D = polar_add(polar_add(polar{h.dist, w}, m1), m2);
  if (tracing) {
    trace_text("dribble: desired (related to current ppos) ball pos ");
    trace_polar(D);
    trace_text(" and player move 1: ");
    trace_polar(m1);
    trace_text(", 2: ");
    trace_polar(m2);
    trace_newline();
  }
  const polar K = polar_sub(D, field.ball.polar);
  return kick_to(D, series_last_speed(sp.ball_decay, K.dist, 2));
}

// Whether a kick of the ball at the relative nb could still take back a
// ball of velocity bv.
bool kick_can_take_back(polar nb, polar bv) {
  const server_params_t& sp = server_params;
  return kick_accel_for_ball(nb.dist, nb.dir, sp.max_power) >= bv.dist * sp.ball_decay;
}

// The local task lies well aside: turn to it with the ball, or first put
// the ball where it stays within reach.
int turn_with_ball(const careful_hold& h) {
  const server_params_t& sp = server_params;
  const ball_t& ball = field.ball;
  const polar local = dribble_task.local_task;
  if (tracing) trace_text("dribble: need turn.\n");
  const polar bv = ball_motion();
  const polar nb = polar_sub(polar_add(ball.polar, bv), own_velocity());
  if (tracing) {
    trace_text("dribble: next ball pos ");
    trace_polar(nb);
    trace_text(" and player move ");
    trace_polar(own_velocity());
    trace_newline();
  }
  const bool c1 = nb.dist > sp.kickable - sp.player_rand;
  const bool c2 = nb.dist < h.buffer;
  const bool c3 = !kick_can_take_back(nb, bv);
  if (!c1 && !c2 && !c3) {
    if (tracing) trace_text("dribble: turn to local target.\n");
    com_turn_toward(local.dir);
    agent_record.now_decide = 1;
    return 1;
  }
  if (!ball_kickable_or_catchable()) return get_ball();
  if (tracing) trace_flags("dribble: need correct ball before turn (", {c1, c2, c3});
  const polar m1 = own_velocity();
  const polar m2{agent_record.speed * sp.player_decay, agent_record.speed_dir};
  const polar X = polar_add(polar_add(ball.polar, m1), m2);
  if (X.dist < h.dist && std::fabs(norm_angle(X.dir - h.danger_dir)) >= h.dir) {
    const double slow =
        0.15 * sp.ball_max_speed * (1 - 0.5 * ramp(ball.vel_polar.dir, 0, 2 * pi / 3));
    if (ball.vel_polar.dist < slow) {
      if (tracing) trace_text("dribble: ball stopped, turn to local target.\n");
      com_turn_toward(local.dir);
      agent_record.now_decide = 1;
      return 1;
    }
    if (tracing) trace_text("dribble: current ball pos is enough - stop ball.\n");
    stop_ball();
    return 0;
  }
  return kick_to_place(h, m1, m2);
}

// The local task lies ahead: dash with the ball, or first put it where it
// stays within reach.
int go_with_ball(const careful_hold& h) {
  const server_params_t& sp = server_params;
  const ball_t& ball = field.ball;
  if (tracing) trace_text("dribble: can go.\n");
  const polar bv = ball_motion();
  const polar m = velocity_after_command(own_velocity(), sp.max_power, CMD_DASH);
  const polar nb = polar_sub(polar_add(ball.polar, bv), m);
  if (tracing) {
    trace_text("dribble: next ball pos ");
    trace_polar(nb);
    trace_text(" and player move ");
    trace_polar(m);
    trace_newline();
  }
  const bool c1 = nb.dist > sp.kickable - sp.player_rand;
  const bool c2 = nb.dist < h.buffer;
  const bool c3 = std::fabs(norm_angle(nb.dir - h.danger_dir)) < h.dir;
  const bool c4 = !kick_can_take_back(nb, bv);
  if (!c1 && !c2 && !c3 && !c4) {
    com_dash(sp.max_power);
    agent_record.now_decide = 1;
    return 1;
  }
  if (!ball_kickable_or_catchable()) return get_ball();
  if (tracing) trace_flags("dribble: need correct ball before dash (", {c1, c2, c3, c4});
  const polar m1 = own_velocity();
  const polar m2 = velocity_after_command(
      polar{agent_record.speed * sp.player_decay, agent_record.speed_dir}, sp.max_power, CMD_DASH);
  return kick_to_place(h, m1, m2);
}

// Keeps the ball within reach on the side away from the danger.
int careful_dribble(player_record* F, player_record* N) {
  const server_params_t& sp = server_params;
  const polar local = dribble_task.local_task;
  player_record* O = F != nullptr ? F : N;
  if (F != nullptr && N != nullptr && N->polar.dist < F->polar.dist &&
      (N->polar.dist < 2 * sp.kickable || std::fabs(norm_angle(N->polar.dir - local.dir)) < pi / 2))
    O = N;
  const careful_hold h = careful_hold_against(O);
  if (std::fabs(norm_angle(field.ball.polar.dir - h.danger_dir)) < h.dir) return switch_side(h);
  if (tracing) trace_text("dribble: opponent and ball on opposite sides.\n");
  if (std::fabs(local.dir) > pi / 8) return turn_with_ball(h);
  return go_with_ball(h);
}

bool careful_wanted(const player_record* F, const player_record* C) {
  const double k = server_params.kickable;
  const polar local = dribble_task.local_task;
  return (F != nullptr && F->polar.dist <= 5 * k) || (C != nullptr && C->polar.dist <= 4 * k) ||
         dribble_task.delay_pass || std::fabs(local.dir) >= pi / 2 ||
         std::fabs(norm_angle(local.dir - dribble_task.global_task.dir)) >= pi / 2;
}

// One kick well ahead and running after it; -1 when the target is too near
// for that and the careful dribble should run instead.
int fast_dribble(const player_record* C) {
  const server_params_t& sp = server_params;
  const agent_record_t& me = agent_record;
  const polar local = dribble_task.local_task;
  const bool straight = std::fabs(local.dir) < pi / 10;
  double k1 = straight ? 0.33 : 0.25;
  double k2 = straight ? 0.85 : 0.65;
  const double a = straight ? 0 : local.dir;
  const double f = 1 - 0.25 * ramp(local.dist, 3, 15) - 0.12 * ramp(me.pos.x, 0, 52.5) -
                   0.12 * (1 - ramp(std::fabs(me.pos.y), 0, 34));
  k1 *= f;
  k2 *= f;
  const double T = C != nullptr ? dmin(2 * local.dist, C->polar.dist) * k1 : k2 * local.dist;
  if (T <= 1.5 * sp.kickable) return -1;
  if (tracing) {
    trace_text("dribble: fast dribble, k1 = ");
    trace_double(k1);
    trace_text(", k2 = ");
    trace_double(k2);
    trace_text(", target = ");
    trace_polar(polar{T, a});
    trace_newline();
  }
  if (!ball_kickable_or_catchable()) return get_ball();
  const polar target{T, a};
  if (std::fabs(norm_angle(a - me.head_angle)) > half_view_cone(me.view_width))
    set_tracked_object(target, polar{0, 0}, 0);
  // One cycle more when the ball must be kicked across the body line.
  const double t =
      get_time_to_pos(target) + (std::fabs(std::sin(a)) <= sp.kickable / (T + 0.001) ? 2 : 3);
  const double v = series_last_speed(sp.ball_decay, T, t);
  agent_record.now_decide = 1;
  return kick_to(target, v);
}

bool kick_n_go_allowed() {
  const agent_record_t& me = agent_record;
  const double x = me.pos.x;
  return own_body_dir_known() && !dribble_task.delay_pass && x > 0 && stamina_enough(15.75) &&
         (x < 31.5 || (x < 34.65 && std::fabs(me.pos.y) > 20.4));
}

// Nobody ahead within reach, and the nearest opponent toward the goal line
// C cannot have come within 15 m since it was seen.
bool way_free(const player_record* C) {
  const agent_record_t& me = agent_record;
  const double x = me.pos.x;
  const double y = me.pos.y;
  if (count_opponents_in_rect_ahead(x - 1, y - 15, x + 20, y + 15, field.ball.polar) != 0)
    return false;
  if (C == nullptr) return true;
  return age_of(C) < dmax(0, (C->polar.dist - 15) / server_params.player_max_speed);
}

}  // namespace

int dribble() {
  agent_record_t& me = agent_record;
  if (tracing) trace_text(" dribbling.\n");
  tracked_with_ball();
  const int first = me.now_decide;
  me.now_decide = 0;

  if (unknown_dir(field.ball.vel_polar.dir)) {
    stop_ball();
    me.now_decide = 1;
    return 1;
  }
  if (!dribble_picture_current()) dribble_target();

  const polar local = dribble_task.local_task;
  player_record* F = dribble_fopp();
  player_record* N = nearest_opponent_to_point(polar{0, 0}, local.dist);
  player_record* C = nearest_opponent_in_cone(local.dir, pi / 4, 2.5 * local.dist);
  watch_opponents(F, C, N);

  if (kick_n_go_allowed()) {
    if (tracing) trace_text("dribble: possible kick'n'go.\n");
    const double ahead = norm_angle(-me.body_dir);
    C = nearest_opponent_in_cone(ahead, pi / 4, 52.5);
    if (way_free(C)) {
      kick_n_go(ahead, first);
      return 0;
    }
  }

  if (!careful_wanted(F, C)) {
    const int r = fast_dribble(C);
    if (r >= 0) return r;
  }
  return careful_dribble(F, N);
}

careful_hold careful_hold_against(const player_record* O) {
  const server_params_t& sp = server_params;
  const double s = sp.player_rand + sp.ball_rand;
  const double near = sp.player_max_speed + sp.kickable;
  careful_hold h{};
  if (O == nullptr) {
    h = {sp.kickable - 2 * s, 0, 1.7 * s, norm_angle(dribble_task.local_task.dir + pi)};
  } else if (O->polar.dist > near) {
    h = {sp.kickable - 2 * s, 0.8 * pi * (1 - ramp(O->polar.dist, near, 9)), 1.7 * s, O->polar.dir};
  } else {
    h = {sp.kickable - sp.player_size, 0.8 * pi, 1.2 * s, O->polar.dir};
  }
  h.buffer = dmax(sp.ball_collide_dist + s / 2, h.dist - h.buffer);
  if (tracing) {
    trace_text("dribble: dist ");
    trace_double(h.dist);
    trace_text(", dir ");
    trace_angle(h.dir);
    trace_text(", buffer ");
    trace_double(h.buffer);
    trace_text(", danger_dir ");
    trace_angle(h.danger_dir);
    trace_newline();
  }
  return h;
}
