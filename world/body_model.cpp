/*
 * Predicts what dash, turn and kick commands do to the agent and the ball, and works backwards
 * from a wanted speed, angle or acceleration to the command value. The limits and rates come from
 * server_params, and the agent's speed, effort and stamina from agent_record. The kick overloads
 * without a ball position use field.ball. Nothing here writes to these globals, so an answer is
 * only as current as they are.
 */
#include "world/body_model.h"

#include <cmath>
#include <numbers>

#include "runtime/agent_record.h"
#include "runtime/server_params.h"
#include "world/field.h"
#include "world/helpers.h"

namespace {

constexpr double pi = std::numbers::pi;

double clip(double x, double lo, double hi) { return dmax(lo, dmin(x, hi)); }

// Share of the power that reaches a ball at (dist, dir): less the farther
// it lies behind the body line and beyond the touching distance.
double kick_effectiveness(double dist, double dir) {
  // A touching ball straight ahead gives 1.0, and one straight behind 0.75. Nothing bounds the
  // result, so a distant ball can bring it to zero or below.
  const server_params_t& p = server_params;
  return 1.0 - 0.25 * std::fabs(dir) / pi - 0.25 * (dist - p.player_size - p.ball_size) / p.kickable;
}

// Magnitude limited to bound, keeping the sign.
double limit_magnitude(double x, double bound) {
  if (std::fabs(x) > bound) return x < 0 ? -bound : bound;
  return x;
}

// Turns a speed and its direction from the body into one signed number; a quarter turn or more
// counts as backwards.
double forward_speed(double speed, double speed_dir) {
  return std::fabs(speed_dir) < pi / 2 ? speed : -speed;
}

}  // namespace

double kick_accel_for_ball(double dist, double dir, double power) {
  return server_params.kick_rate * power * kick_effectiveness(dist, dir);
}

double kick_accel(double power, polar ball) {
  return kick_accel_for_ball(ball.dist, ball.dir, power);
}

double kick_power_for_accel(double accel, polar ball) {
  const server_params_t& p = server_params;
  // The direction goes through degrees as the kick command carries it.
  const double dir = ball.dir * 180.0 / pi * pi / 180.0;
  const double e = kick_effectiveness(ball.dist, dir);
  // Near zero the division would blow up, so full power is returned instead.
  if (std::fabs(e) < 0.001) return p.max_power;
  return clip(accel / (e * p.kick_rate), p.min_power, p.max_power);
}

// Speed stiffens the turn: with inertia 5 and speed 0.4 the moment is divided by 3.
double turn_for_moment(double speed, double moment) {
  return norm_angle(moment / (1.0 + std::fabs(speed) * server_params.inertia));
}

double effective_turn(double moment) { return turn_for_moment(agent_record.speed, moment); }

double turn_moment_for_angle(double angle) {
  const double m = (1.0 + server_params.inertia * agent_record.speed) * angle;
  return m < server_params.max_moment ? m : server_params.max_moment;
}

// The result is signed, negative for backwards, and has no decay applied. With 100 stamina left,
// power -100 wants 200, gets 100 and so acts as -50.
double forward_speed_after_dash(double speed, double speed_dir, double power) {
  const server_params_t& sp = server_params;
  const double p = clip(power, sp.min_power, sp.max_power);
  const double stamina = agent_record.stamina;
  // A backward dash costs twice its power.
  const double e = p > 0 ? dmin(p, stamina) : -0.5 * dmin(2.0 * std::fabs(p), stamina);
  const double a = limit_magnitude(e * agent_record.effort * sp.dash_rate, sp.player_max_accel);
  return limit_magnitude(forward_speed(speed, speed_dir) + a, sp.player_max_speed);
}

double speed_after_dash(double power) {
  return forward_speed_after_dash(agent_record.speed, agent_record.speed_dir, power);
}

polar velocity_after_command(polar v, double value, int type) {
  if (type == CMD_DASH) {
    const double s = forward_speed_after_dash(v.dist, v.dir, value);
    return s >= 0 ? polar{s, 0.0} : polar{std::fabs(s), pi};
  }
  if (type == CMD_TURN) {
    // For a turn, value is an angle, not a moment, limited to what the agent can reach at its
    // recorded speed.
    const double turn = value < 0 ? dmax(value, effective_turn(server_params.min_moment))
                                  : dmin(value, effective_turn(server_params.max_moment));
    return {v.dist, norm_angle(v.dir + turn)};
  }
  return v;
}

// Effort and stamina are not counted. At a dash rate of 0.006, going from 0.4 to 1.0 takes power
// 100.
double dash_power_for_speed(double w) {
  const server_params_t& p = server_params;
  const double wanted = limit_magnitude(w, p.player_max_speed);
  const double now = forward_speed(agent_record.speed, agent_record.speed_dir);
  return clip((wanted - now) / p.dash_rate, p.min_power, p.max_power);
}

double dash_power_to_stop() { return dash_power_for_speed(0.0); }

int stamina_enough(double n) {
  // A full dash costs 100 and 45 comes back, so ten cycles need more than 550.
  return agent_record.stamina > (server_params.max_power - server_params.inc_stamina) * n ? 1 : 0;
}

double sustainable_speed() {
  const server_params_t& p = server_params;
  // The speed gain that one cycle's regained stamina pays for: 0.006 x 45 = 0.27 at full effort.
  const double c = p.dash_rate * p.inc_stamina * agent_record.effort;
  return c + ramp(agent_record.stamina, p.dec_thr_recovery * p.max_stamina, p.max_stamina) *
                 (p.player_max_speed - c);
}

int stamina_low(int strict) {
  const server_params_t& p = server_params;
  const double stamina = agent_record.stamina;
  // Two full dashes are kept in reserve above the recovery threshold: 2400 + 200 = 2600 of 8000.
  if (stamina - 2.0 * p.max_power < p.max_stamina * p.dec_thr_recovery) return 1;
  if (strict && agent_record.effort < 1.0 && stamina < p.max_stamina * p.inc_thr_effort) return 1;
  return 0;
}

int ball_cycles_rounded(double dist, double speed) {
  // The added half makes the truncating cast round to nearest: 3.6 becomes 4.1, then 4.
  const double n = series_steps(speed, server_params.ball_decay, dist) + 0.5;
  // A value no int can hold (or no number at all) is a ball that never
  // gets there.
  if (!(std::fabs(n) < 1e9)) return 210;
  return static_cast<int>(n);
}

double kick_accel(double power) { return kick_accel(power, field.ball.polar); }

double kick_power_for_accel(double accel) { return kick_power_for_accel(accel, field.ball.polar); }
