#include "play/clearing.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "play/draw.h"
#include "play/dribble.h"
#include "play/dribble_state.h"
#include "play/kick_estimates.h"
#include "play/pass.h"
#include "play/pass_estimate.h"
#include "play/set_plays.h"
#include "play/shoot_to.h"
#include "play/shooting.h"
#include "runtime/commands.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/geometry.h"
#include "world/helpers.h"

namespace {

constexpr double pi = std::numbers::pi;

point clearing_point(point me) {
  // Out to the wing on the own side, except close to the opponent goal,
  // where the ball goes across to the far wing.
  const double x = me.x < -31.5 ? 0 : me.x < 0 ? 26.25 : 88.5;
  const bool far_wing = me.x > 31.5;
  const bool above = me.y > 0;
  const double y = above != far_wing ? 22.44 : -22.44;
  return {x, y};
}

}  // namespace

int choose_guard = 0;

int Clear_ball() {
  agent_record_t& me = agent_record;
  if (me.now_decide == 1) {
    shoot_state.new_sequence = 1;
    me.now_decide = 0;
  }
  if (!own_body_dir_known()) return dribble();
  const point Q = clearing_point(me.pos);
  const polar V = glob2polar(Q);
  if (tracing) {
    trace_text("Clear_ball : to pos :");
    trace_point(Q);
    trace_newline();
  }
  shoot_state.vector = V;
  set_shoot_mode("clearing");
  const int r = Shoot_to_dir(V.dir, shoot_state.new_sequence);
  if (r == SHOOT_KICKED) {
    if (tracing) trace_text("Shoot complite.\n");
    // "see ball" runs next and asks for a new choice.
    me.behave = see_ball;
    return 1;
  }
  if (r == SHOOT_PREPARING) {
    shoot_state.new_sequence = 0;
    return 0;
  }
  me.now_decide = 1;
  return 1;
}

int shootout() {
  agent_record_t& me = agent_record;
  const server_params_t& sp = server_params;
  if (tracing) trace_text(" shootout.\n");
  me.now_decide = 0;
  if (!own_body_dir_known()) {
    dribble();
    me.now_decide = 1;
    return 0;
  }
  const goalpost& goal = field.our_goal;
  const polar G = goal.time == field.view_time ? goal.polar : glob2polar(goal.pos);
  // Straight away from the own goal.
  const double k0 = norm_angle(G.dir + pi);
  double k = k0;
  if (tracing) {
    trace_text("Our gate probably on vector=");
    trace_polar(G);
    trace_text(" then kick dir=");
    trace_angle(k);
    trace_newline();
  }
  // Turned aside, less in each try, while an opponent stands in the way.
  for (int j = 0; j < 5; ++j) {
    const int s = draw_random() % 2 == 0 ? 1 : -1;
    for (int i = 0; i < field.view_opps; ++i) {
      const polar o = field.opponents[i].polar;
      if (o.dist < sp.kickable || o.dist > 15 || std::fabs(o.dir - k) > pi / 6) continue;
      if (tracing) {
        trace_text("Opponent[");
        trace_int(i);
        trace_text("] on kick dir.\n");
      }
      k += s * pi / (4 + 0.5 * j);
      if (tracing) {
        trace_text("New kick dir=");
        trace_angle(k);
        trace_newline();
      }
      break;
    }
  }
  if (std::fabs(k - k0) > pi / 3) k = k > k0 ? k0 + pi / 3 : k0 - pi / 3;
  // Never back toward the own goal line: then along the field's x axis.
  if (std::fabs(norm_angle(k + me.body_dir)) > 5 * pi / 6) k = norm_angle(-me.body_dir);
  k = norm_angle(k);
  if (tracing) {
    trace_text("shootout: final kick dir=");
    trace_angle(k);
    trace_newline();
  }
  shoot_state.vector = polar{105, k};
  set_shoot_mode("out");
  const polar m = max_kick_vector(k);
  com_kick(sp.max_power, m.dir);
  me.now_decide = 1;
  return 0;
}

double clear_threshold() {
  if (!own_body_dir_known()) return 0.2;
  const double d = point_distance(agent_record.pos, field.our_goal.pos);
  return 0.35 * (1 - ramp(d, 16.5, 52.5));
}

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
void choose_ball_action() {
  if (choose_guard) return;
  choose_guard = 1;
  const double s = estimate_shoot();
  const double d = estimate_dribble();
  const double p = estimate_pass() * agent_record.current_formation->Passable;
  const behave_fn chosen = ball_action_rule(s, d, p);
  agent_record.behave = chosen;
  // The winner starts afresh.
  agent_record.now_decide = 1;
  chosen();
  choose_guard = 0;
}

behave_fn ball_action_rule(double s, double d, double p) {
  if (p > d) return s > p ? shoot : pass;
  return d > s ? dribble : shoot;
}

void reset_clearing() { choose_guard = 0; }
