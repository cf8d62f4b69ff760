#include "play/multikick.h"

#include <cmath>
#include <numbers>

#include "play/clearing.h"
#include "play/kick_estimates.h"
#include "play/kick_to_pos.h"
#include "play/shoot_to.h"
#include "play/shooting.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/helpers.h"

multikick_state_t multikick_state;

namespace {

constexpr double pi = std::numbers::pi;

// The own velocity as the planner sees it: forward or backward along the
// body.
polar planner_own_velocity() {
  const agent_record_t& me = agent_record;
  return polar{me.speed, me.speed_dir > pi / 2 ? pi : 0};
}

// Kicks the ball with the acceleration acc, as far as the power allows.
int kick_with(polar acc) { return com_kick(kick_power_for_accel(acc.dist), acc.dir); }

// Whether the ball lies within pi/4 of the zone's direction.
bool ball_in_zone(polar zone) {
  return std::fabs(norm_angle(zone.dir - field.ball.polar.dir)) < pi / 4;
}

// The ball lies in a catapult zone: stopped while it still rolls, else
// kicked halfway toward the final-kick position fp.
void work_in_zone(polar fp) {
  const server_params_t& p = server_params;
  const ball_t& ball = field.ball;
  if (ball.vel_polar.dist > p.player_rand + p.ball_rand) {
    if (tracing) trace_text("fast_kick: ball near that zone, so stop him.\n");
    stop_ball();
    return;
  }
  if (tracing) trace_text("fast_kick: kick to tmp pos.\n");
  polar half = polar_sub(fp, ball.polar);
  half.dist /= 2;
  polar tmp = polar_add(half, ball.polar);
  // Never into the own body.
  tmp.dist = dmax(tmp.dist, p.player_size + p.ball_size + p.player_rand + p.ball_rand);
  kick_with(Kick_to_pos(tmp));
}

}  // namespace

int check_one_kick(polar dst, double speed, polar* acc_out) {
  const server_params_t& p = server_params;
  if (tracing) {
    trace_text("check_one_kick: dst =");
    trace_polar(dst);
    trace_text(" and speed =");
    trace_double(speed);
    trace_newline();
  }
  if (!acc_out || speed < 0 || speed > p.ball_max_speed || dst.dist > max_speed_kick_reach(speed))
    return 0;
  const polar acc = Accelkick_to_pos(dst, speed);
  const double a = kick_accel(p.max_power);
  if (tracing) {
    trace_text("check_one_kick: need kick =");
    trace_polar(acc);
    trace_text(" and max avail accel by kick =");
    trace_double(a);
    trace_newline();
  }
  *acc_out = acc;
  // A shot accepts a kick somewhat short of the ideal.
  if (agent_record.behave == shoot && a > 0.75 * p.ball_max_speed) return 1;
  return acc.dist <= a + 1e-10 ? 1 : 0;
}

int fast_kick(polar dst, double speed) {
  const server_params_t& p = server_params;
  const agent_record_t& me = agent_record;
  const ball_t& ball = field.ball;
  multikick_state_t& state = multikick_state;
  if (tracing) {
    trace_text("fast_kick: called with dst ");
    trace_polar(dst);
    trace_text(", speed ");
    trace_double(speed);
    trace_text(" and final kick need = ");
    trace_int(state.active);
    trace_text(" in time = ");
    trace_int(state.start);
    trace_newline();
  }
  if (state.active && me.current_time - state.start > 2) state = multikick_state_t{};
  kick_preparing = 0;

  // The final-kick position: the edge of the reach toward the target, kept
  // inside by a margin for the noise that grows with the own speed.
  const double koeff = 1.5 + ramp(me.speed, 0, p.player_decay);
  polar fp{p.kickable - koeff * (p.player_rand + p.ball_rand), dst.dir};
  polar vb = polar_sub(fp, ball.polar);
  if (tracing) {
    trace_text("fast_kick: final kick pos ");
    trace_polar(fp);
    trace_text(" with koeff ");
    trace_double(koeff);
    trace_text(" and vector between ball and it ");
    trace_polar(vb);
    trace_newline();
  }

  // With the velocity unknown the reduction fails and gives 0, so such a
  // ball counts as moving toward the target.
  if (state.active && std::fabs(norm_angle(dst.dir - ball.polar.dir - ball.vel_polar.dir)) < pi / 2 &&
      vb.dist < 0.25 * p.ball_max_speed) {
    if (tracing) trace_text("fast_kick: it's final kick.\n");
    state = multikick_state_t{};
    polar acc;
    if (check_one_kick(dst, speed, &acc)) return kick_with(acc);
    if (tracing) trace_text("fast_kick: in final kick impossible get dst, so correct.\n");
    const polar k = max_kick_vector(dst.dir);
    return com_kick(p.max_power, k.dir);
  }

  // One cycle ahead: the final-kick position after the own motion, and the
  // ball relative to the agent's next position.
  const polar myv = planner_own_velocity();
  fp = polar_add(fp, myv);
  const polar nb = polar_sub(ball.polar, myv);
  if (tracing) {
    trace_text("fast_kick: calc next final kick pos ");
    trace_polar(fp);
    trace_text(", relative next player current pos ball pos ");
    trace_polar(nb);
    trace_text(" and vel ");
    trace_polar(ball.vel_polar);
    trace_newline();
  }

  const polar acc = Kick_to_pos(fp);
  vb = polar_sub(fp, ball.polar);
  const double a = kick_accel(p.max_power);
  if (acc.dist < a && vb.dist > 0.2 * p.ball_max_speed) {
    if (tracing) trace_text("fast_kick: try prepare for last kick.\n");
    state.active = 1;
    state.start = me.current_time;
    kick_preparing = 1;
    kick_with(acc);
    return 0;
  }

  // The catapult zones behind the player, just outside the collision
  // distance: L on the side where the ball lies against the target
  // direction, R on the other.
  state.active = 0;
  const double r = 2 * (p.player_rand + p.ball_rand) + p.player_size + p.ball_size;
  const bool ball_clockwise = norm_angle(dst.dir - nb.dir) >= 0;
  const polar behind_clockwise{r, norm_angle(dst.dir - 3 * pi / 4)};
  const polar behind_counter{r, norm_angle(dst.dir + 3 * pi / 4)};
  const polar zone_l = ball_clockwise ? behind_clockwise : behind_counter;
  const polar zone_r = ball_clockwise ? behind_counter : behind_clockwise;
  if (tracing) {
    trace_text("fast_kick: catapult zone(L) ");
    trace_polar(zone_l);
    trace_newline();
  }
  if (ball_in_zone(zone_l)) {
    work_in_zone(fp);
    return 0;
  }
  if (tracing) {
    trace_text("fast_kick: catapult zone(R) ");
    trace_polar(zone_r);
    trace_newline();
  }
  if (ball_in_zone(zone_r)) {
    work_in_zone(fp);
    return 0;
  }

  // Into the nearer zone.
  const bool choose_l = polar_sub(nb, zone_l).dist <= polar_sub(nb, zone_r).dist;
  if (tracing) trace_text(choose_l ? "fast_kick: select L-zone.\n" : "fast_kick: select R-zone.\n");
  const polar z = polar_add(choose_l ? zone_l : zone_r, myv);
  const polar to_zone = Kick_to_pos(z);
  if (to_zone.dist > a) {
    if (tracing) trace_text("fast_kick: one kick not enough for this.\n");
    const polar k = max_kick_vector(polar_sub(z, ball.polar).dir);
    com_kick(p.max_power, k.dir);
  } else {
    kick_with(to_zone);
  }
  return 0;
}

void reset_multikick() { multikick_state = multikick_state_t{}; }
