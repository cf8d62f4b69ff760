/*
 * Brings the player to the ball with one decision per cycle, keeping its plan in intercept_plan.
 * intercept_ball wraps intercept, which tries its cases in a fixed order: ball in reach, unknown
 * ball velocity, saved plan still usable, control within one move, ball coming straight in, ball
 * stopped or contested, ball rolling away, and last a crossing with the ball's path. Some cases
 * give their command directly, while the others set dst_pos and leave the movement to follow_plan.
 * A saved plan is reused only if the runs follow each other cycle by cycle, so a skipped cycle
 * forces a new one.
 */
#include "play/intercept.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string_view>

#include "play/clearing.h"
#include "play/estimators.h"
#include "play/goalie_behaviours.h"
#include "play/movement.h"
#include "play/pass_estimate.h"
#include "play/race.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/helpers.h"
#include "world/neck.h"
#include "world/pitch.h"
#include "world/queries.h"

// CalcNeed starts at 1, so the empty destination (0, 0) is replaced before anything can be steered
// to it.
intercept_plan_t intercept_plan = {1, {0, 0}, 0, "", 0, UNKNOWN_TIME};

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180;
// The ball's velocity direction is measured from the line player to ball: 180 degrees comes
// straight in, 0 rolls straight away. Both limits leave a cone of 7 degrees to either side.
constexpr double coming_at_me = 173 * deg;
constexpr double going_away = 7 * deg;

// Set while intercept_ball runs: the goalie's catch-or-clear can lead back
// here through the shoot-out and the dribble, and that inner call must
// leave everything as it is.
bool running = false;

void set_target_text(const char* text) {
  // snprintf cuts a text that is too long and still ends it with a zero, so any length may be
  // passed.
  std::snprintf(intercept_plan.target_text, sizeof intercept_plan.target_text, "%s", text);
}

// The player's move with one dash of the given power.
polar dash_move(double power) {
  const double s = speed_after_dash(power);
  // The length of a polar carries no sign, so a backward speed is turned into the opposite
  // direction: -0.4 becomes 0.4 at pi.
  return s > 0 ? polar{std::fabs(s), 0} : polar{std::fabs(s), pi};
}

// Where the ball will be next cycle relative to the player: staying (Vx),
// after a forward dash (Vxf), a backward dash (Vxb) or drifting (Vxd).
struct next_cycle {
  double r;  // control radius
  double c;  // safe distance from the body
  polar Vx, dec, fwd, Vxf, bwd, Vxb, Vxd;
};

next_cycle foresee() {
  const server_params_t& sp = server_params;
  const agent_record_t& me = agent_record;
  const ball_t& ball = field.ball;
  next_cycle n{};
  // This radius is what one_step must reach. The goalie works with the catch area instead of the
  // kicking distance, less player_rand as a margin.
  n.r = me.goalie ? sp.catch_area_length - sp.player_rand : sp.kickable;
  n.c = sp.player_size + sp.ball_size + sp.player_rand + sp.ball_rand;
  // The ball's velocity is stored relative to the direction of the ball, so it is rotated into the
  // body frame before the sum. A ball 2 m away at 90 degrees with velocity 0.5 at 180 degrees gets
  // 0.5 at 270 degrees, and its next distance is 1.5. The player's own motion is not part of Vx,
  // which therefore holds only if he stands still.
  n.Vx = polar_add(ball.polar, polar_rotate(ball.vel_polar, ball.polar.dir));
  n.dec = polar{me.speed * sp.player_decay, me.speed_dir};
  n.fwd = dash_move(sp.max_power);
  n.bwd = dash_move(sp.min_power);
  n.Vxf = polar_sub(n.Vx, n.fwd);
  n.Vxb = polar_sub(n.Vx, n.bwd);
  n.Vxd = polar_sub(n.Vx, n.dec);
  return n;
}

void trace_next_cycle(const next_cycle& n) {
  trace_text("intercept_ball: Vx = ");
  trace_polar(n.Vx);
  trace_text(", Vxf = ");
  trace_polar(n.Vxf);
  trace_text(", fwd = ");
  trace_polar(n.fwd);
  trace_text(", Vxb = ");
  trace_polar(n.Vxb);
  trace_text(", bwd = ");
  trace_polar(n.bwd);
  trace_text(", Vxd = ");
  trace_polar(n.Vxd);
  trace_text(", dec = ");
  trace_polar(n.dec);
  trace_newline();
}

// Refreshes the pass candidates and watches what matters with the ball.
void look_with_ball() {
  estimate_pass();
  tracked_with_ball();
}

// The order must match the arrays names, texts and next in one_step, which are indexed with these
// values.
enum near_choice { NEAR_FORWARD, NEAR_BACKWARD, NEAR_STOP, NEAR_NOTHING };

near_choice choose_one_step(const next_cycle& n) {
  // A positive result of better_control_dist is read as x being the better distance for the
  // control radius.
  auto B = [&](polar x, polar y) { return better_control_dist(x.dist, y.dist, n.r) > 0; };
  // A knock-out: the best of forward, stop and backward must finally beat drifting too, otherwise
  // no dash is chosen. When forward beats staying but not the backward dash, the code falls
  // through to the last line, where backward meets drifting.
  if (B(n.Vxf, n.Vx)) {
    if (B(n.Vxf, n.Vxb)) return B(n.Vxf, n.Vxd) ? NEAR_FORWARD : NEAR_NOTHING;
  } else if (B(n.Vx, n.Vxb)) {
    return B(n.Vx, n.Vxd) ? NEAR_STOP : NEAR_NOTHING;
  }
  return B(n.Vxb, n.Vxd) ? NEAR_BACKWARD : NEAR_NOTHING;
}

// The dash that keeps a ball close to the body off it: back from a ball in
// front, forward from one behind.
void step_off_ball(double ball_dir) {
  const server_params_t& sp = server_params;
  const double w = sp.player_size + sp.ball_size;
  com_dash(dash_power_for_speed(std::fabs(ball_dir) <= pi / 2 ? -w : w));
}

// The one move that puts the ball into the control radius next cycle; false
// when the best one does not.
bool one_step(const next_cycle& n) {
  const server_params_t& sp = server_params;
  const near_choice choice = choose_one_step(n);
  static constexpr const char* names[] = {"<forward>", "<backward>", "<stop>", "<nothing>"};
  static constexpr const char* texts[] = {
      "forward -> in next time control", "backward -> in next time control",
      "stop -> in next time control", "decay -> in next time control"};
  const polar next[] = {n.Vxf, n.Vxb, n.Vx, n.Vxd};
  // Written as a negated "less than", so a distance that is not a number also counts as out of
  // control. Nothing has been commanded or changed up to here, so the caller can go on with its
  // other cases.
  if (!(next[choice].dist < n.r)) return false;

  if (tracing) {
    trace_text("intercept_ball: near-mode = ");
    trace_text(names[choice]);
    trace_text(".\n");
  }
  switch (choice) {
    case NEAR_FORWARD:
      // From the distance c on the full dash leaves the ball clear of the body. Nearer than that
      // the dash is shortened.
      if (n.Vxf.dist >= n.c) {
        com_dash(sp.max_power);
      } else {
        // Doubled when the dash would carry the player past the ball.
        const double m = std::fabs(n.Vxf.dir) > pi / 2 ? 2 * sp.player_size : sp.player_size;
        // The margin m is taken off the full step: with a step of 0.6 and a player_size of 0.3 the
        // speed aimed for is 0.3, or 0 when the margin is doubled.
        com_dash(dash_power_for_speed(n.fwd.dist - m));
      }
      break;
    case NEAR_BACKWARD:
      if (n.Vxb.dist >= n.c) {
        com_dash(sp.min_power);
      } else {
        // The mirror image of the forward case: a ball in front after the backward dash means that
        // the player has backed past it.
        const double m = std::fabs(n.Vxb.dir) <= pi / 2 ? 2 * sp.player_size : sp.player_size;
        // bwd.dist is a length, so the subtraction runs the other way to give a backward speed: a
        // step of 0.4 and a margin of 0.3 aim for -0.1.
        com_dash(dash_power_for_speed(m - n.bwd.dist));
      }
      break;
    case NEAR_STOP:
      if (n.Vx.dist >= n.c) {
        // Vx assumed a player at rest, so his remaining speed has to be braked away for the
        // forecast to come true.
        com_dash(dash_power_to_stop());
      } else {
        step_off_ball(n.Vx.dir);
      }
      break;
    case NEAR_NOTHING:
      // When the drift already leaves the ball at c or farther, no dash is sent at all.
      if (n.Vxd.dist < n.c) step_off_ball(n.Vxd.dir);
      break;
  }
  // If still set at the next run, this makes intercept drop its plan and start afresh.
  agent_record.now_decide = 1;
  if (!agent_record.goalie) look_with_ball();
  intercept_plan.intercept_mode = INTERCEPT_ONE_STEP;
  set_target_text(texts[choice]);
  return true;
}

void trace_next_position(polar p, const char* where) {
  trace_text("intercept_ball: on next tick ball at ");
  trace_polar(p);
  trace_text(where);
}

// The dash of the straight-line cases; the ball may be in the control area
// after it.
int straight_dash(double power, polar chosen, const char* text) {
  const server_params_t& sp = server_params;
  // For the goalie this is the whole catch area, without the margin foresee takes off. With an
  // area of 2 and a player_rand of 0.1, a ball at 1.95 fails in one_step but counts as in control
  // here.
  const double area = agent_record.goalie ? sp.catch_area_length : sp.kickable;
  if (chosen.dist < area) {
    if (tracing) trace_text("intercept_ball: in control area on next tick.\n");
    agent_record.now_decide = 1;
    if (!agent_record.goalie && my_itime < opp_itime) look_with_ball();
  }
  com_dash(power);
  set_target_text(text);
  return 0;
}

// Ball coming straight at the player: the move with the nearest next
// ball wins.
int ball_coming_at_me(const next_cycle& n) {
  const server_params_t& sp = server_params;
  const char* text = "ball move direct to me";
  if (tracing) trace_text("intercept_ball: ball moving directly to me.\n");
  intercept_plan.intercept_mode = INTERCEPT_DIRECT_TO_US;
  if (n.Vxf.dist < n.Vxb.dist && n.Vxf.dist < n.Vx.dist) {
    if (tracing) trace_next_position(n.Vxf, " fwd pos.\n");
    return straight_dash(sp.max_power, n.Vxf, text);
  }
  // With forward and backward equally near the backward dash wins. A tie with staying goes to
  // staying, as both tests ask for a strictly nearer ball.
  if (n.Vxb.dist <= n.Vxf.dist && n.Vxb.dist < n.Vx.dist) {
    if (tracing) trace_next_position(n.Vxb, " bwd pos.\n");
    return straight_dash(sp.min_power, n.Vxb, text);
  }
  if (tracing) trace_next_position(n.Vx, " current pos.\n");
  // Staying is only what was forecast once the player has stopped, so speed above player_rand is
  // braked first. The turn comes in a later cycle.
  if (agent_record.speed > sp.player_rand) return straight_dash(dash_power_to_stop(), n.Vx, text);
  com_turn_toward(n.Vx.dir);
  set_target_text(text);
  return 0;
}

// Ball rolling slowly straight away from the player.
int ball_going_away(const next_cycle& n) {
  const server_params_t& sp = server_params;
  if (tracing) trace_text("intercept_ball: ball moving directly out of me.\n");
  intercept_plan.intercept_mode = INTERCEPT_DIRECT_OUT_US;
  // The sine times the distance is how far the ball lies off the body line; beyond the control
  // radius a straight dash would miss it. With r = 1, a distance of 1.9 and player_rand 0.1 the
  // limit is 0.5, so a ball more than 30 degrees off needs a turn. The sine treats a ball behind
  // like one in front, because the player can also dash backward.
  if (std::fabs(std::sin(n.Vx.dir)) > n.r / (n.Vx.dist + sp.player_rand)) {
    com_turn_toward(n.Vx.dir);
    set_target_text("ball slow move direct out me - need turn");
    return 0;
  }
  const char* text = "ball slow move direct out me";
  if (n.Vxb.dist >= n.Vxf.dist) {
    if (tracing) trace_next_position(n.Vxf, " fwd pos.\n");
    return straight_dash(sp.max_power, n.Vxf, text);
  }
  if (tracing) trace_next_position(n.Vxb, " bwd pos.\n");
  return straight_dash(sp.min_power, n.Vxb, text);
}

// A line through the point base along the body direction, 10 m long.
struct line {
  point a, b;
};

line body_parallel(point base) {
  const double dir = agent_record.body_dir;
  return {base, {base.x + 10 * std::cos(dir), base.y + 10 * std::sin(dir)}};
}

point crossing(line l, line m) {
  return line_intersection(l.a.x, l.a.y, l.b.x, l.b.y, m.a.x, m.a.y, m.b.x, m.b.y);
}

// Ball passing at the side: the better of running along the body line and
// running to the optimal crossing becomes the plan.
void plan_side_interception() {
  const server_params_t& sp = server_params;
  const agent_record_t& me = agent_record;
  const ball_t& ball = field.ball;
  if (tracing) trace_text("intercept_ball: ball moving at side of us.\n");

  // Nonturn candidate.
  const point way = polar_to_global_vector(polar{10, ball.vel_polar.dir}, ball.polar.dir);
  const line ball_line = {ball.pos, point_add(ball.pos, way)};
  // Lines the ball can cross within reach while the player runs without turning: one through his
  // centre and one to either side, both offset by less than the kicking distance.
  const line player_lines[] = {
      body_parallel(me.pos),
      body_parallel(polar2glob(polar{sp.kickable / 2, pi / 2})),
      body_parallel(polar2glob(polar{sp.kickable - 2 * (sp.player_rand + sp.ball_rand), -pi / 2})),
  };
  point X = crossing(ball_line, player_lines[0]);
  polar Xrel = glob2polar(X);
  int t = get_time_to_pos(Xrel);
  for (int i = 1; i < 3; ++i) {
    const point Y = crossing(ball_line, player_lines[i]);
    const polar Yrel = glob2polar(Y);
    // The crossing nearest to the player wins, and its time is recomputed so that t and X stay a
    // pair.
    if (Yrel.dist < Xrel.dist) {
      X = Y;
      Xrel = Yrel;
      t = get_time_to_pos(Xrel);
    }
  }
  const int tb = ball_cycles_rounded(point_distance(ball.pos, X), ball.vel_polar.dist);
  // Both directions in the body frame; their difference is kept as it is.
  const double to_X = polar_sub(Xrel, ball.polar).dir;
  const double motion = ball.vel_polar.dir + ball.polar.dir;
  // A crossing that lies against the ball's motion is one the ball has already left behind.
  const bool behind_ball = std::fabs(to_X - motion) > pi / 2;
  const bool parallel = std::fabs(X.x) < 0.0001 && std::fabs(X.y) < 0.0001;
  // The player may not arrive after the ball, nor more than 3 cycles before it: with t = 4 the
  // ball times 4 to 7 are accepted, 3 and 8 are not. A crossing at the origin is read as parallel
  // lines without a crossing.
  const int valid = !(behind_ball || t > tb || tb - t > 3 || parallel || !on_pitch(X));
  if (tracing) {
    trace_text("intercept_ball: nonturn path: at pos ");
    trace_point(X);
    trace_text(" on vector ");
    trace_polar(Xrel);
    trace_text(" and time ");
    trace_int(t);
    trace_text(" and ball time ");
    trace_int(tb);
    trace_text(" -> validity = ");
    trace_int(valid);
    trace_newline();
  }

  // Optimal candidate.
  const polar ball_vel = polar_rotate(ball.vel_polar, ball.polar.dir);
  int topt = 0;
  point O = get_optimal_cross(ball.polar, ball_vel, sp.ball_decay, &topt, 0);
  const double across = std::fabs(ball.vel_polar.dir);
  // The second crossing is only tried for a ball moving clearly sideways, between 22.5 and 157.5
  // degrees off the line to the player. It replaces O and topt together, and only when it lies on
  // the pitch.
  if ((!OPP || my_itime - opp_itime > 3) && across > pi / 8 && across < 7 * pi / 8) {
    int topt2 = 0;
    const point O2 = get_optimal_cross(ball.polar, ball_vel, sp.ball_decay, &topt2, 1);
    if (on_pitch(O2)) {
      if (tracing) trace_text("intercept_ball: use safe optimal cross.\n");
      O = O2;
      topt = topt2;
    }
  }
  if (tracing) {
    trace_text("intercept_ball: optimal path: at pos ");
    trace_point(O);
    trace_text(" on vector ");
    trace_polar(glob2polar(O));
    trace_text(" and time ");
    trace_int(topt);
    trace_newline();
  }

  // Running without a turn is accepted up to 2 cycles slower than the optimal crossing: with topt
  // = 5, t = 7 is taken and t = 8 is not. At topt of 2 or less the optimal crossing is used
  // without comparing.
  bool nonturn = false;
  if (topt <= 2) {
    if (tracing) trace_text("intercept_ball: on short dists allways use pseudo-optimal mode.\n");
  } else {
    if (tracing) trace_text("intercept_ball: shortest path unavailble.\n");
    if (!valid) {
      if (tracing) trace_text("intercept_ball: nonturn path unavailble.\n");
    } else if (t - topt <= 2) {
      if (tracing) trace_text("intercept_ball: nonturn path is better.\n");
      nonturn = true;
    } else {
      if (tracing) trace_text("intercept_ball: nonturn path too timed.\n");
    }
  }
  intercept_plan_t& plan = intercept_plan;
  if (nonturn) {
    plan.dst_pos = X;
    plan.time = t;
    plan.intercept_mode = INTERCEPT_NONTURN;
  } else {
    plan.dst_pos = O;
    plan.time = topt;
    plan.intercept_mode = INTERCEPT_OPTIMAL;
  }
  // follow_plan takes off another cycle in the same run, so a time of 6 is stored as 5 and ends
  // the run as 4. The lower bound of 1 lets a short plan end at 0, which makes the next run plan
  // again.
  plan.time = imax(1, plan.time - 1);
}

// One step toward the plan's destination; 1 on arrival.
int follow_plan() {
  const server_params_t& sp = server_params;
  agent_record_t& me = agent_record;
  intercept_plan_t& plan = intercept_plan;
  // Counted down before use, since the arrival radius depends on it. With 7 cycles left a field
  // player may stop at the full kicking distance; with 1 left, half of the summed noise is taken
  // off.
  plan.time -= 1;
  // The arrival radius shrinks as the plan runs out.
  const double arrive =
      me.goalie ? sp.catch_area_length - sp.player_rand - sp.ball_rand
                : sp.kickable - (1 - ramp(plan.time, 1, 7)) * (sp.player_rand + sp.ball_rand) / 2;
  const int avoid = std::fabs(me.pos.x) < 26.25 ? 1 : 0;
  // Any result other than GO_MOVING ends the plan, so the next run computes a new one.
  if (go_to_xy(plan.dst_pos, sp.player_max_speed, arrive, 1, MOVE_WATCH_BALL | MOVE_BACKWARD,
               avoid) != GO_MOVING) {
    if (tracing) trace_text("intercept_ball: go_to_xy complite.\n");
    plan.CalcNeed = 1;
    me.now_decide = 1;
    // On arrival this function gives the command itself: above 0.3 of the top speed it brakes, so
    // as not to run past the spot, and below that it turns to the ball.
    if (me.speed > 0.3 * sp.player_max_speed) {
      if (tracing) trace_text("intercept_ball: braking.\n");
      com_dash(dash_power_to_stop());
      set_target_text("in target pos - brake");
    } else {
      if (tracing) trace_text("intercept_ball: turning.\n");
      com_turn_toward(field.ball.polar.dir);
      set_target_text("in target pos - turn");
    }
    return 1;
  }
  // Allows the next run to go on with this destination, unless the ball is seen again, the time is
  // used up or a cycle was skipped.
  plan.CalcNeed = 0;
  const polar v = glob2polar(plan.dst_pos);
  std::snprintf(plan.target_text, sizeof plan.target_text, "target vector (%5.2f, %5.2f)", v.dist,
                to_degrees(v.dir));
  return 0;
}

int intercept() {
  const server_params_t& sp = server_params;
  agent_record_t& me = agent_record;
  const ball_t& ball = field.ball;
  intercept_plan_t& plan = intercept_plan;
  if (tracing) {
    trace_text("Intercept_ball: call with saved - CalcNeed = ");
    trace_int(plan.CalcNeed);
    trace_text(" dst pos = ");
    trace_point(plan.dst_pos);
    trace_text(" time = ");
    trace_int(plan.time);
    trace_newline();
  }
  // A request for a new decision is used up here, so it voids the saved plan exactly once.
  if (me.now_decide) {
    plan.CalcNeed = 1;
    plan.time = 0;
    me.now_decide = 0;
  }
  // A plan is followed only from one cycle to the next: after a pause (a
  // hand-over into this behaviour without a new choice, say) it was made
  // for a ball and a player long gone.
  const bool runs_on = plan.last_run == me.current_time - 1;
  // Must follow the comparison above; stored earlier, it would make every run look like one after
  // a pause.
  plan.last_run = me.current_time;

  if (ball_kickable_or_catchable()) {
    if (me.goalie) {
      if (tracing) trace_text("intercept_ball: for goalie complite.\n");
      goalie_catch_or_clear();
    } else {
      if (tracing) trace_text("intercept_ball: for player complite.\n");
      stop_ball();
    }
    me.now_decide = 1;
    plan.CalcNeed = 1;
    set_target_text("ball controlable");
    return 0;
  }

  // This has to come before foresee, whose sums need a known ball velocity.
  if (unknown_dir(ball.vel_polar.dir)) {
    if (tracing) trace_text("intercept_ball: ball velocity unknown.\n");
    // 30 degrees for a ball at the player, 12 from 20 x player_max_speed on.
    const double limit =
        (1 - 0.6 * ramp(ball.polar.dist, 0, 20 * sp.player_max_speed)) * pi / 6;
    if (std::fabs(ball.polar.dir) > limit) {
      com_turn_toward(ball.polar.dir);
    } else {
      com_dash(sp.inc_stamina);
    }
    plan.intercept_mode = INTERCEPT_DIRECT;
    set_target_text("direct to ball");
    return 0;
  }

  const bool ball_seen = ball.time == field.view_time;
  // A fresh sighting overrules the saved plan, because the plan rests on an older idea of the
  // ball. Between sightings the plan runs until its time is used up.
  if (ball_seen || plan.time <= 0 || !runs_on) plan.CalcNeed = 1;
  if (!plan.CalcNeed) {
    if (tracing) trace_text("intercept_ball: moving with previous plan.\n");
    return follow_plan();
  }

  const next_cycle n = foresee();
  if (tracing) trace_next_cycle(n);
  // Control in the next cycle goes before any longer plan, whatever way the ball is moving.
  if (one_step(n)) return 0;

  const double motion = std::fabs(ball.vel_polar.dir);
  const double speed = ball.vel_polar.dist;
  // The ball must be less than three cycles away at its present speed: at 1.5 per cycle that is
  // under 4.5 m. A resting ball never passes, since no distance is below 0.
  if (motion > coming_at_me && ball.polar.dist < 3 * speed) return ball_coming_at_me(n);
  // Only a ball seen in the current view is trusted to be at rest or contested; then its velocity
  // is no use for a forecast, and the player heads for where it lies.
  if (ball_seen && (speed < sp.player_rand || field.someone_at_ball)) {
    if (tracing) trace_text("Ball (seen) is stopped or anybody can change ball vel.\n");
    if (!field.someone_at_ball && ball.polar.dist < 2 * sp.player_max_speed) look_with_ball();
    plan.dst_pos = ball.pos;
    plan.intercept_mode = INTERCEPT_DIRECT;
    return follow_plan();
  }
  // Only a near ball slower than the player's top speed is chased along its own line; a faster one
  // is left to the crossing search.
  if (motion < going_away && ball.polar.dist < 3 * sp.player_max_speed &&
      speed < sp.player_max_speed)
    return ball_going_away(n);

  plan_side_interception();
  return follow_plan();
}

}  // namespace

int intercept_ball() {
  if (running) return 0;
  // Set and cleared around this one call, so none of the many returns inside intercept can leave
  // the flag standing.
  running = true;
  const int result = intercept();
  running = false;
  return result;
}

void intercept_print_params() {
  static constexpr const char* names[] = {"unknown",  "nonturn",      "shortest",
                                          "optimal",  "one_step",     "direct",
                                          "direct_to_us", "direct_out_us"};
  intercept_plan_t& plan = intercept_plan;
  const int mode = plan.intercept_mode;
  // Keeps the index within names: any value outside 1 to 7 is logged as entry 0, "unknown".
  const bool named = mode >= INTERCEPT_NONTURN && mode <= INTERCEPT_DIRECT_OUT_US;
  if (tracing) {
    trace_text(std::string_view(plan.target_text, strnlen(plan.target_text, sizeof plan.target_text)));
    trace_text(" mode <");
    trace_text(names[named ? mode : 0]);
    trace_text(">");
  }
  // Cleared even when tracing is off, so the text and mode of one cycle do not show up again in
  // the log of a later one that made no choice.
  set_target_text("no target");
  plan.intercept_mode = INTERCEPT_NONE;
}

void reset_intercept() {
  // Has to stay equal to the initial value at the top, as a field added there needs its start
  // value here too.
  intercept_plan = {1, {0, 0}, 0, "", 0, UNKNOWN_TIME};
  running = false;
}
