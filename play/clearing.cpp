#include "play/clearing.h"

#include <cmath>
#include <numbers>

#include "runtime/commands.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/geometry.h"

// placeholder until the clearing is built
int Clear_ball() {
  agent_record.now_decide = 0;
  return 0;
}
// placeholder until the shoot-out is built
int shootout() {
  agent_record.now_decide = 1;
  return 0;
}
// placeholder until the clearing is built
double clear_threshold() { return 0.2; }
// The kick that leaves the ball with the player's own velocity.
void stop_ball() {
  const ball_t& ball = field.ball;
  const agent_record_t& me = agent_record;
  if (tracing) {
    trace_text("stop_ball: called with ball pos");
    trace_polar(ball.polar);
    trace_text(" and  vel ");
    trace_polar(ball.vel_polar);
    trace_newline();
  }
  if (!unknown_dir(ball.vel_polar.dir)) {
    polar bv = polar_rotate(ball.vel_polar, ball.polar.dir);
    // Rolling away at the edge of the reach: a little harder, or it is lost.
    if (std::fabs(ball.vel_polar.dir) < std::numbers::pi / 6 &&
        ball.polar.dist > 0.9 * server_params.kickable) {
      if (tracing) trace_text("stop_ball: ball at danger edge - more hard kick.\n");
      bv.dist *= 1.2;
    }
    if (tracing) {
      trace_text("stop_ball: ball vel defined and be abs dir ");
      trace_angle(bv.dir);
      trace_newline();
    }
    // The ball takes the player's own velocity.
    const polar a = polar_sub(polar{me.speed, me.speed_dir}, bv);
    com_kick(kick_power_for_accel(a.dist), a.dir);
    return;
  }
  if (tracing) trace_text("stop_ball: ball vel unknown.\n");
  if (own_body_dir_known()) {
    if (tracing) trace_text("stop_ball: player location defined.\n");
    com_kick(server_params.max_power, norm_angle(-me.body_dir));
  } else {
    if (tracing) trace_text("stop_ball: player location unknown.\n");
    com_kick(server_params.max_power, norm_angle(ball.polar.dir + std::numbers::pi));
  }
}
// placeholder until the ball action is built
void choose_ball_action() {}
// placeholder until the ball action is built
behave_fn ball_action_rule(double, double, double) { return nullptr; }

void reset_clearing() {}
