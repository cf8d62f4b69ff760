#include "runtime/commands.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "link/playmode.h"
#include "play/goalie_behaviours.h"
#include "play/kick_estimates.h"
#include "play/race.h"
#include "runtime/agent_record.h"
#include "runtime/events.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/codec.h"
#include "world/field.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/queries.h"

int moves_after_catch;

namespace {

constexpr double one_degree = 0.017453292519943295;

bool is_finite(double v) { return !std::isnan(v) && !std::isinf(v); }

double clamp_to(double v, double lo, double hi) { return dmax(lo, dmin(v, hi)); }

}  // namespace

int com_move(double x, double y) {
  command_slot& slot = agent_record.motor_command;
  if (slot.Command_ID != CMD_NONE) return 0;
  // Written as "inside" so that a value that is not a number is refused.
  if (!(x >= -52.5 && x <= 52.5) || !(y >= -34.0 && y <= 34.0)) return 0;
  if (agent_record.behave == After_catch && ++moves_after_catch > server_params.max_moves)
    return 0;
  slot.move_x = x;
  slot.move_y = y;
  slot.Command_ID = CMD_MOVE;
  return 1;
}

int com_dash(double power) {
  command_slot& slot = agent_record.motor_command;
  if (slot.Command_ID != CMD_NONE || !is_finite(power) || std::fabs(power) < 0.0001) return 0;
  const server_params_t& p = server_params;
  const agent_record_t& me = agent_record;
  // The speed after the dash stays within the limit.
  const double carried = me.speed * p.player_decay;
  if (carried + std::fabs(power) * me.effort * p.dash_rate > p.player_max_speed) {
    // Already at or past the limit, the dash adds nothing rather than
    // turning into one the other way. With room left the test above makes
    // the divisor positive, so no effort gives an infinite power.
    const double room = p.player_max_speed - carried;
    const double limited = room > 0 ? room / (me.effort * p.dash_rate) : 0;
    power = power < 0 && limited > 0 ? -limited : limited;
  }
  slot.dash_power = clamp_to(power, p.min_power, p.max_power);
  slot.Command_ID = CMD_DASH;
  return 1;
}

int com_turn(double moment) {
  command_slot& slot = agent_record.motor_command;
  if (slot.Command_ID != CMD_NONE || !is_finite(moment) || std::fabs(moment) < one_degree) return 0;
  slot.turn_moment = clamp_to(moment, server_params.min_moment, server_params.max_moment);
  slot.Command_ID = CMD_TURN;
  return 1;
}

int com_turn_toward(double angle) { return com_turn(turn_moment_for_angle(angle)); }

namespace {

// The kick's revisions, in front of its checks: a ball that may have
// collided with the player, a ball kicked into the own body, an opponent
// that reaches the ball in this very cycle. power and direction come in as
// sent (finite, power not negative) and leave revised.
void revise_kick(double& power, double& direction) {
  const server_params_t& p = server_params;
  const agent_record_t& me = agent_record;
  const ball_t& ball = field.ball;
  const bool velocity_known = !unknown_dir(ball.vel_polar.dir);
  // The ball's velocity in the body frame.
  const polar w = velocity_known ? polar_rotate(ball.vel_polar, ball.polar.dir) : polar{0, 0};
  const polar own_velocity{me.speed, me.speed_dir};

  if (field.view_time != me.current_time && ball_collision_flag && velocity_known) {
    if (tracing) trace_text("com_kick: possible ball collision - ");
    const polar kv{kick_accel(power), direction};
    // Where the ball would lie after the kick.
    const polar after = polar_add(kv, polar_add(ball.polar, polar{0.1 * w.dist, w.dir}));
    if (after.dist < p.kickable) {
      if (tracing) trace_text("softing isn't required.\n");
    } else {
      if (tracing) trace_text("softing.\n");
      const polar d = polar_add(kv, w);
      power = kick_power_for_accel(0.7 * ball.vel_polar.dist);
      direction = angle_bisector_near(d.dir, direction);
    }
  } else if (velocity_known) {
    polar kv{kick_accel(power), direction};
    // The ball relative to the player one cycle after the kick.
    const polar q = polar_sub(polar_add(polar_add(kv, w), ball.polar), own_velocity);
    if (q.dist < p.player_size + p.ball_size + p.ball_rand) {
      if (tracing) {
        trace_text("com_kick: kick with norm = ");
        trace_polar(kv);
        trace_text(" goto collide at vector ");
        trace_polar(q);
        trace_text(" - softing.\n");
      }
      // The nearest safe point in the same direction.
      const polar r{2 * (p.player_rand + p.ball_rand) + p.ball_collide_dist, q.dir};
      kv = polar_sub(polar_sub(polar_add(r, own_velocity), ball.polar), w);
      power = kick_power_for_accel(kv.dist);
      direction = kv.dir;
    }
  }

  if (opp_itime == 0) {
    if (tracing) trace_text("com_kick: opponent can kick ball too.\n");
    const polar kv{kick_accel(power), direction};
    // The direction in which the ball would leave.
    const polar v = velocity_known ? polar_add(kv, w) : kv;
    const double g = std::fabs(norm_angle(direction + me.body_dir));
    polar strongest;
    if ((g < std::numbers::pi / 4 && me.pos.x > 0 && me.pos.x < 26.25) || g < std::numbers::pi / 8) {
      if (tracing) {
        trace_text("com_kick: try max kick to defined dir ");
        trace_angle(v.dir);
        trace_newline();
      }
      strongest = max_kick_vector(v.dir);
    } else {
      // Away to the wing on the own side, straighter the nearer the line.
      double a = 0.2 * std::numbers::pi * (1 - ramp(std::fabs(me.pos.y), 0, 27.2));
      if (me.pos.y < 0) a = -a;
      const double fixed = norm_angle(a - me.body_dir);
      if (tracing) {
        trace_text("com_kick: try max kick to fixed(by_pos) dir ");
        trace_angle(fixed);
        trace_newline();
      }
      strongest = max_kick_vector(fixed);
    }
    power = kick_power_for_accel(strongest.dist);
    direction = strongest.dir;
  }
}

// A negative power kicks the other way.
void flip_negative(double& power, double& direction) {
  if (power < 0) {
    direction = norm_angle(direction - std::numbers::pi);
    power = -power;
  }
}

}  // namespace

int com_kick(double power, double direction) {
  command_slot& slot = agent_record.motor_command;
  if (slot.Command_ID != CMD_NONE) return 0;
  // Refused before the revisions, which could otherwise turn a kick that
  // is no number into a valid one; they judge the kick as it would be sent.
  if (!is_finite(power) || !is_finite(direction)) return 0;
  flip_negative(power, direction);
  power = dmin(power, server_params.max_power);
  revise_kick(power, direction);
  if (!is_finite(power) || !is_finite(direction)) return 0;
  flip_negative(power, direction);
  power = dmin(power, server_params.max_power);
  direction = clamp_to(direction, server_params.min_moment, server_params.max_moment);
  slot.kick_power = power;
  slot.kick_dir = norm_angle(direction);
  slot.Command_ID = CMD_KICK;
  return 1;
}

int com_catch(double direction) {
  command_slot& slot = agent_record.motor_command;
  if (slot.Command_ID != CMD_NONE || !is_finite(direction)) return 0;
  if (catchban > 0 || field.playmode != PM_PLAY_ON) return 0;
  direction = norm_angle(direction);
  if (direction < min_catch_dir || direction > max_catch_dir) {
    // The server reaches along the nearer edge instead; a ball that lies
    // outside the catch area from there would only be missed, and the
    // miss would still ban catching for the next cycles.
    direction = clamp_to(direction, min_catch_dir, max_catch_dir);
    const server_params_t& p = server_params;
    const polar ball = field.ball.polar;
    const double along = ball.dist * std::cos(ball.dir - direction);
    const double across = ball.dist * std::sin(ball.dir - direction);
    const bool inside = along >= 0 && along <= p.catch_area_length &&
                        std::fabs(across) <= 0.5 * p.catch_area_width;
    if (!inside) return 0;
  }
  slot.catch_dir = direction;
  catchban = server_params.catch_ban_cycle;
  slot.Command_ID = CMD_CATCH;
  return 1;
}

int com_turn_neck(double angle) {
  command_slot& slot = agent_record.neck_command;
  if (slot.Command_ID != CMD_NONE || !is_finite(angle) || std::fabs(angle) < one_degree) return 0;
  const server_params_t& p = server_params;
  const double head = agent_record.head_angle;
  double a = clamp_to(angle, p.min_neck_moment, p.max_neck_moment);
  a = dmin(a, p.max_neck_dir - head);
  a = dmax(p.min_neck_dir - head, a);
  slot.neck_angle = a;
  slot.Command_ID = CMD_TURN_NECK;
  return 1;
}

int com_change_view(int width, int quality) {
  command_slot& slot = agent_record.sensor_command;
  agent_record_t& me = agent_record;
  if (width < 0 || width > 2 || quality != 0 || slot.Command_ID != CMD_NONE) return 0;
  // With the ball at the foot a narrow view loses too much around it.
  if (width == 0 && !me.goalie && ball_kickable_or_catchable()) width = 1;
  if (width == me.view_width) return 0;
  if (width == 0 || (width == 1 && me.view_width == 2)) me.narrowing_requested = 1;
  slot.slot_view_width = width;
  slot.slot_view_quality = quality;
  slot.Command_ID = CMD_CHANGE_VIEW;
  return 1;
}

int Com_Say(const char* text) {
  command_slot& slot = agent_record.say_command;
  if (!text) {
    trace_text("WARNING> Com_Say: null msg.\n");
    return 0;
  }
  if (strnlen(text, 10) > 9) {
    trace_text("WARNING> Com_Say: too long msg.\n");
    return 0;
  }
  if (slot.Command_ID != CMD_NONE) return 0;
  char stamp[3];
  encode_time(agent_record.current_time, stamp);
  std::snprintf(slot.say_text, sizeof slot.say_text, "%s%s", stamp, text);
  slot.Command_ID = CMD_SAY;
  return 1;
}

void reset_commands() { moves_after_catch = 0; }
