/*
 * Dribbles by kicking the ball ahead and running after it. After the opening cycle, kick_n_go
 * kicks as hard as it can when an opponent is close to the ball, follows a ball that already rolls
 * the right way, and otherwise falls through to first_stage, which also serves the opening cycle.
 * There a distance is picked from the field position or the opponent ahead, and check_one_kick
 * supplies the acceleration. The stage is not remembered here; the caller passes it in first.
 */
#include "play/kick_n_go.h"

#include <cmath>
#include <numbers>

#include "play/clearing.h"
#include "play/kick_estimates.h"
#include "play/multikick.h"
#include "play/race.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/queries.h"
#include "world/tracked.h"

namespace {

constexpr double pi = std::numbers::pi;
// 27 and 10 degrees.
constexpr double rolling_along = 0.47123889803846897;
constexpr double dash_straight = 0.17453292519943295;

int kick_vector(polar v) { return com_kick(kick_power_for_accel(v.dist), v.dir); }

bool ball_velocity_known() { return !unknown_dir(field.ball.vel_polar.dir); }

// Kicks the ball some metres ahead along a: less far near the opponent
// goal line and short of an opponent in the way.
void first_stage(double a) {
  const agent_record_t& me = agent_record;
  const server_params_t& sp = server_params;
  const ball_t& ball = field.ball;
  if (ball_velocity_known() && std::fabs(ball.polar.dist - sp.kickable) < 0.0001 &&
      std::fabs(norm_angle(ball_motion().dir - a)) < pi / 4 && std::fabs(norm_angle(a)) < pi / 4) {
    // The ball leaves the reach the way the player faces: run with it.
    if (tracing) trace_text("kick'n'go: can run.\n");
    com_dash(sp.max_power);
    return;
  }

  const player_record* o = nearest_opponent_in_cone(a, pi / 3, 105);
  double d;
  if (o == nullptr || o->polar.dist < 3) {
    if (tracing) trace_text("kick'n'go: no opponents in cone.\n");
    // At x = 30 this gives 6, at x = 35 the floor of 1.5.
    d = me.pos.x + 15 > 36 ? dmax(1.5, 36 - me.pos.x) : 11;
  } else {
    if (tracing) {
      trace_text("kick'n'go: opponent in cone at ");
      trace_polar(o->polar);
      trace_newline();
    }
    // The limit of 3 above keeps this at 0.99 or more; an opponent at 9 gives 2.97.
    d = 0.33 * o->polar.dist;
  }
  set_tracked_object({d, a}, {0, 0}, 0);

  const double end_speed = 0.5 * sp.player_max_speed;
  polar acc{};
  // acc may be used only after a check succeeds, as a refusal can leave it zero or too strong. The
  // second try shortens 11 to about 3.67.
  if (check_one_kick({d, a}, end_speed, &acc) || check_one_kick({d / 3, a}, end_speed, &acc)) {
    kick_vector(acc);
  } else if (ball.vel_polar.dist > 0.2 * sp.ball_max_speed) {
    stop_ball();
  } else {
    if (tracing) trace_text("kick'n'go: one_kick impossible - use just hard_kick\n");
    // The present velocity is not subtracted here, so a slow roll still bends the path.
    kick_vector({0.7 * sp.ball_max_speed, a});
  }
}

}  // namespace

int kick_n_go(double a, int first) {
  agent_record_t& me = agent_record;
  const ball_t& ball = field.ball;
  if (tracing) {
    trace_text("kick'n'go: angle ");
    trace_angle(a);
    trace_text(" and is first stage = ");
    trace_int(first);
    trace_newline();
  }
  if (first == 0) {
    if (tracing) trace_text("kick'n'go: next stage.\n");
    const bool in_reach = ball_kickable_or_catchable() != 0;
    if (OPP != nullptr && in_reach &&
        polar_sub(ball.polar, OPP->polar).dist < server_params.kickable) {
      if (tracing) trace_text("kick'n'go: opponent can fail our kicks.\n");
      kick_vector(max_kick_vector(a));
      return 0;
    }
    // With a = 0, a ball rolling at 20 degrees is followed and one at 40 gets a correcting kick,
    // but only within reach and with its velocity known.
    if (!ball_velocity_known() || !in_reach ||
        std::fabs(norm_angle(ball_motion().dir - a)) < rolling_along) {
      if (std::fabs(a) <= dash_straight) com_dash(server_params.max_power);
      else com_turn_toward(a);
      me.now_decide = 1;
      return 0;
    }
    if (tracing) trace_text("kick'n'go: need correct first kick.\n");
  }
  first_stage(a);
  return 0;
}
