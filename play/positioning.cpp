/*
 * Walks a player without the ball to a formation point. Each behaviour picks a target, derives a
 * pace from distance, role, ball situation and stamina, and hands both to go_to_pos. The offensive
 * and defensive versions also read the race's opp_itime and tm1_itime, so the race has to run
 * first for those to be current. The chosen target stays in pos_print until pos_print_params has
 * reported it.
 */
#include "play/positioning.h"

#include "link/playmode.h"
#include "play/formation.h"
#include "play/movement.h"
#include "play/race.h"
#include "play/task.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/helpers.h"

pos_print_t pos_print;
int can_observe = 0;

namespace {

// From 0.5 when the stamina is at the recovery threshold to 1 once it is
// well above it: a tired player walks to its position more slowly.
double stamina_factor() {
  const server_params_t& sp = server_params;
  const double lo = sp.max_stamina * sp.dec_thr_recovery;
  // The 1.5 keeps hi above lo for a positive threshold, so the ramp has width. With a maximum of
  // 4000 and thresholds 0.3 and 0.6, lo is 1200 and hi 2400; a stamina of 1800 then gives a factor
  // of 0.75.
  const double hi = sp.max_stamina * dmax(1.5 * sp.dec_thr_recovery, sp.inc_thr_effort);
  return 0.5 * (1 + ramp(agent_record.stamina, lo, hi));
}

// A restart while the player is tired.
bool tired_restart() {
  const agent_record_t& me = agent_record;
  return field.playmode != PM_PLAY_ON &&
         (me.stamina < 0.5 * server_params.max_stamina || me.recovery < 0.9);
}

// The ball is known and either far or not about to be played: the player
// may look around while it walks.
int may_observe(double far_balls, int quiet_cycles) {
  const ball_t& ball = field.ball;
  if (ball.time == UNKNOWN_TIME) return 0;
  // With a ball_max_speed of 2.7 and far_balls 6, a ball beyond 16.2 counts as far. A racer that
  // does not exist has time 100, so he never makes the ball look busy.
  return ball.polar.dist > far_balls * server_params.ball_max_speed ||
                 imin(opp_itime, tm1_itime) > quiet_cycles
             ? 1
             : 0;
}

void trace_k(const char* label, double k) {
  trace_text(label);
  trace_double(k);
  trace_newline();
}

}  // namespace

int fast_attacking() {
  const double pms = server_params.player_max_speed;
  if (tracing) trace_text("Go to fast attack position.\n");
  const point target = Calc_offense_pos(current_task().attack_pos);
  const double pace = stamina_low(0) ? 0 : pms;
  pos_print = {target, pms, 1};
  // Only a result of 1 asks for a new decision; until then this behaviour goes on, unlike the two
  // below, which ask on every call.
  if (go_to_pos(target, pace, 0) == 1) agent_record.now_decide = 1;
  return 0;
}

int offensive_pos() {
  agent_record_t& me = agent_record;
  const server_params_t& sp = server_params;
  const formation& task = current_task();
  const double pms = sp.player_max_speed;
  if (tracing) trace_text("Offensive position.\n");
  const point target = Calc_offense_pos(calc_base_pos(task.defence_pos, task.attack_pos));
  const double d = point_distance(me.pos, target);

  double pace;
  switch (task.role) {
    case ROLE_S:
    case ROLE_D: pace = pms * ramp(d, sp.kickable, task.passive_radius); break;
    case ROLE_M: pace = pms * ramp(d, sp.kickable, task.active_radius); break;
    default: pace = pms; break;
  }
  // The ramp falls to 0 close to the target, so this floor keeps the player moving. From here on a
  // later assignment overrides an earlier one, which makes the order of the steps part of the
  // rule.
  pace = dmax(pace, sustainable_speed());
  if (tired_restart()) pace = 0.1 * sustainable_speed();
  if (field.who_with_ball != WWB_TEAMMATE) {
    pace = task.role == ROLE_M ? dmax(0.5 * pace, sustainable_speed()) : sustainable_speed();
  }
  // Placed after the slowdowns so that a player standing offside still hurries; only the stamina
  // rules below can slow him again.
  if (self_offside) pace = pms;
  // A forward stops for stamina_low(0) alone, the other roles for stamina_low(1) as well.
  if (stamina_low(0) || (task.role != ROLE_F && stamina_low(1))) {
    pace = 0;
  } else {
    const double k = stamina_factor();
    if (tracing) trace_k("Offense pos: k = ", k);
    pace *= k;
  }

  can_observe = may_observe(6, 4);
  pos_print = {target, pace, 1};
  go_to_pos(target, pace, can_observe);
  me.now_decide = 1;
  return 0;
}

int defensive_pos() {
  agent_record_t& me = agent_record;
  const server_params_t& sp = server_params;
  const formation& task = current_task();
  const double pms = sp.player_max_speed;
  const ball_t& ball = field.ball;
  if (tracing) trace_text("Defensive position.\n");
  const point target = Calc_defense_pos(calc_base_pos(task.defence_pos, task.attack_pos));
  const double d = point_distance(me.pos, target);

  double pace;
  // The mirror of the offensive case: here the forwards ease off near the target, while defenders
  // run at full speed.
  switch (task.role) {
    case ROLE_F: pace = pms * ramp(d, sp.kickable, task.passive_radius); break;
    case ROLE_M: pace = pms * ramp(d, sp.kickable, task.active_radius); break;
    default: pace = pms; break;
  }
  pace = dmax(pace, sustainable_speed());
  // No hurry for a forward already beyond a point ahead of the ball, nor
  // for anyone behind a point that lies behind the ball or well behind the
  // ball itself.
  if (target.x > ball.pos.x) {
    if (me.pos.x > target.x && task.role == ROLE_F) pace = sustainable_speed();
  } else if (target.x < ball.pos.x) {
    // With an active radius of 10 and the ball at x = 0, a player at x = -6 is already far enough
    // back, since -6 + 5 < 0.
    if (me.pos.x < target.x || me.pos.x + 0.5 * task.active_radius < ball.pos.x)
      pace = sustainable_speed();
  }
  if (tired_restart()) pace = 0.9 * sustainable_speed();
  if (field.who_with_ball != WWB_OPPONENT) {
    if (task.role == ROLE_F) pace = sustainable_speed();
    else if (task.role == ROLE_M) pace = dmax(0.5 * pace, sustainable_speed());
  }
  // Standing offside calls for haste only while the opponents do not have the ball.
  if (self_offside && field.who_with_ball != WWB_OPPONENT) pace = pms;
  if (stamina_low(1)) {
    pace = 0;
  } else {
    const double k = stamina_factor();
    if (tracing) trace_k("Defense pos: k = ", k);
    pace *= k;
  }

  can_observe = may_observe(7, 5);
  pos_print = {target, pace, 1};
  go_to_pos(target, pace, can_observe);
  me.now_decide = 1;
  return 0;
}

void pos_print_params() {
  if (tracing) {
    if (pos_print.valid) {
      trace_text("to ");
      trace_point(pos_print.target);
      trace_text(" with vel ");
      trace_double(pos_print.pace);
    } else {
      trace_text("undefined");
    }
  }
  // Cleared even when tracing is off, so a target is reported once and a cycle that sets none
  // prints "undefined".
  pos_print.valid = 0;
}

void reset_positioning() {
  pos_print = pos_print_t{};
  can_observe = 0;
}
