/*
 * Carries a pass through the cycles it lasts, on the passing and on the receiving side. pass()
 * settles the target, pass_to starts or continues the pass, kick_pass plays the kicks and
 * after_passing checks the ball against the prediction kept in pass_mem. The agent's now_decide
 * flag ties the cycles together: set on entry it starts a new pass, clear it continues the one in
 * pass_mem, and raising it again gives the decision back. The receiver counts down recv_pass_state
 * while he runs to the announced point or to the ball.
 */
#include "play/pass.h"

#include <cmath>
#include <numbers>

#include "link/playmode.h"
#include "play/clearing.h"
#include "play/dispatch.h"
#include "play/draw.h"
#include "play/dribble.h"
#include "play/dribble_state.h"
#include "play/intercept.h"
#include "play/kick_estimates.h"
#include "play/kick_to_pos.h"
#include "play/movement.h"
#include "play/pass_estimate.h"
#include "play/pass_targets.h"
#include "play/positioning.h"
#include "play/race.h"
#include "play/set_plays.h"
#include "play/shoot_to.h"
#include "play/shooting.h"
#include "play/task.h"
#include "play/team_messages.h"
#include "play/watchdog.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "runtime/team_config.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/helpers.h"
#include "world/neck.h"
#include "world/queries.h"
#include "world/tracked.h"

pass_mem_t pass_mem;
recv_pass_state_t recv_pass_state;
// Raised on the first run of a pass and used up by the next run of pass(), which then rates the
// receivers once more before it goes on kicking.
int reestimate_request = 0;

namespace {

constexpr double pi = std::numbers::pi;

// Target areas of the passes into space.
constexpr double wing_x = 34.5;
constexpr double wing_y_centre = 20.16;
constexpr double wing_y_side = 12.096;
constexpr double centre_x = 37.5;
constexpr double centre_y = 6.048;
constexpr double cross_x = 36;
constexpr double cross_y = 20.16;
// Turns off the shot line of the anti-goalie kick.
constexpr double off_moving_goalie = 1.0053096491487339;   // 57.6 degrees
constexpr double off_standing_goalie = 1.0995574287564276; // 63 degrees
constexpr double off_no_goalie = 1.288052987971815;        // 73.8 degrees
constexpr double anti_goalie_dist = 5.0;

int role() { return current_task().role; }
int flank() { return current_task().flank; }

const polar no_motion{0, 0};


// A velocity without a direction counts as 0, so pass_completed cannot confirm a pass from it: 0
// is not within 10 percent of a predicted speed of 2.
double ball_speed() {
  const ball_t& b = field.ball;
  return unknown_dir(b.vel_polar.dir) ? 0 : b.vel_polar.dist;
}

void trace_candidate(const char* first_word, const pass_task& c) {
  if (tracing) {
    trace_text(first_word);
    trace_polar(c.vector);
    trace_text(" with endvel ");
    trace_double(c.endvel);
    trace_text(" for TM[");
    trace_int(c.unum);
    trace_text("]. Mode(");
    trace_text(c.on_go ? "on go).\n" : "std).\n");
  }
}

void trace_candidates() {
  trace_candidate("Pass: to ", pass_candidate1);
  if (pass_candidate2.valid) trace_candidate("Vice-pass: to ", pass_candidate2);
}

// Nothing more to repeat once the pass is over: without the prediction a
// repeat would name the receiver afresh and hand him back to "receive pass".
void end_pass() {
  pass_mem.stage = 0;
  pass_mem.mem_valid = 0;
  agent_record.pass_count = 0;
}

// Whether the stale candidate is better passed a little later: the play
// runs, an opponent is far enough and the neck can look at the receiver
// first (or there is time to spare anyway).
bool delay_wanted(const pass_task& c, int* seeable) {
  const agent_record_t& me = agent_record;
  const int t = Time_to_shoot();
  const int r = role();
  // Forwards, and midfielders from the halfway line on, may delay with a smaller time reserve than
  // the others.
  const int k = r == ROLE_F || (r == ROLE_M && me.pos.x >= 0) ? 2 : 3;
  if (field.playmode != PM_PLAY_ON) return false;
  // A ball still within two kickable radii of the set play spot is passed without delay.
  if (setplay_ball_known &&
      point_distance(field.ball.pos, setplay_ball_pos) <= 2 * server_params.kickable)
    return false;
  *seeable = is_possible_to_see(c.vector.dir, me.view_width, nullptr);
  // With k = 3 a receiver the neck can reach needs a time of at least 4, one out of its reach at
  // least 5. The value left in seeable also tells delay_pass whether it must aim the dribble.
  return (*seeable && t > k) || t > k + 1;
}

// Dribbles for one cycle while the neck turns to the receiver.
int delay_pass(const pass_task& c, int seeable) {
  agent_record_t& me = agent_record;
  if (tracing) trace_text("NEW: delay pass !!!\n");
  estimate_dribble();
  // When the neck alone cannot reach the receiver, the dribble itself is aimed half a kickable
  // radius in his direction.
  if (!seeable) set_dribble_local_task(polar{0.5 * server_params.kickable, c.vector.dir});
  set_dribble_delay_flag();
  me.now_decide = 1;
  dribble();
  // Raised again after dribble(), whatever that call left in the flag, so that the next cycle
  // decides afresh instead of continuing a dribble.
  me.now_decide = 1;
  // pass() returns right after this and skips its own reset, so the flag is dropped here.
  // Otherwise the same old candidate could be delayed again without a new estimate.
  cand_stale = 0;
  set_tracked_object(c.vector, no_motion, 0);
  return 0;
}

// The neck follows the receiver from the first run of a pass on.
void follow_receiver(const pass_task& c) {
  // A numbered receiver is looked up in the current records, since his index may differ from that
  // of the estimate. If he is not among them, neither the tracked object nor reestimate_request
  // changes. Without a number the pass point itself is tracked as a standing object.
  if (c.unum != -1) {
    for (int i = 0; i < field.view_ours && i < MAX_TEAMMATES; ++i) {
      const player_record& r = field.teammates[i];
      if (r.unum != c.unum) continue;
      set_tracked_object(r.polar, r.vel_polar, 0);
      reestimate_request = 1;
      return;
    }
    return;
  }
  set_tracked_object(c.vector, no_motion, 0);
  reestimate_request = 1;
}

// Near an end line or a side line a pass arrives slower, so that it stays
// on the pitch.
double corrected_endvel(polar target, double endvel) {
  // Needs the own body direction, which pass_to checks first. The distances are taken from the
  // target to the end line at 52.5 and the side line at 34.
  const point T = polar2glob(target);
  const double dx = 52.5 - std::fabs(T.x);
  const double dy = 34 - std::fabs(T.y);
  double a = std::fabs(norm_angle(target.dir + agent_record.body_dir));
  // Folds the angle against the long axis into 0 to 90 degrees, so that passes up and down the
  // pitch are treated alike.
  if (a > pi / 2) a = pi - a;
  // An end line counts only for passes within 60 degrees of the long axis, a side line only for
  // those more than 30 degrees off it. A pass running along a line is left alone.
  if ((dx < 9 && a < pi / 3) || (dy < 9 && a > pi / 6)) {
    if (tracing) trace_text("Correcting endvel.\n");
    return endvel / (2 - dmin(dx, dy) / 9);
  }
  return endvel;
}

// The prediction made right after the final kick: where the ball is one
// cycle later and how fast it left the foot.
void remember_final_kick(polar target) {
  pass_mem_t& m = pass_mem;
  // Without the own direction neither global point can be computed, so no prediction is kept and
  // pass_completed will answer false.
  if (!own_body_dir_known()) {
    m.mem_valid = 0;
    return;
  }
  // Power and direction are read back from the command slot, so this must run after the final kick
  // has been set there.
  const command_slot& kick = agent_record.motor_command;
  const polar K = polar_add(ball_motion(), polar{kick_accel(kick.kick_power), kick.kick_dir});
  m.mem_valid = 1;
  m.target_pos = polar2glob(target);
  m.vel = K.dist;
  m.np = polar2glob(polar_add(field.ball.polar, K));
}

// One kick toward the target. The answer of Shoot_to_vector decides the stage: after the final
// kick 2, so that the next run goes to after_passing; while preparing 1, so that the next run
// kicks again. Any other answer ends the pass and gives the decision back.
void kick_pass(polar target, double endvel) {
  agent_record_t& me = agent_record;
  pass_mem_t& m = pass_mem;
  const int r = Shoot_to_vector(target, endvel, m.first_kick);
  if (r == SHOOT_KICKED) {
    if (tracing) {
      trace_text("pass_to: shoot complite -> passing at vector =");
      trace_polar(target);
      trace_newline();
    }
    remember_final_kick(target);
    say_pass(1);
    m.stage = 2;
    return;
  }
  if (r == SHOOT_PREPARING) {
    if (tracing) trace_text("pass_to: shoot continues.\n");
    if (!kick_preparing) say_pass_candidate();
    m.stage = 1;
    return;
  }
  if (r == SHOOT_NOT_KICKABLE) {
    if (tracing) trace_text("pass_to: shoot lose ball.\n");
    intercept_ball();
  } else if (tracing) {
    trace_text("pass: unknown error on shoot.\n");
  }
  // Set after intercept_ball, so that the value that call leaves behind does not matter.
  me.now_decide = 1;
  end_pass();
}

// The ball is where the final kick sent it.
bool pass_completed() {
  // The prediction is for one cycle after the kick, so it only fits the run that follows directly.
  // With a predicted speed of 2 the seen speed must lie between 1.8 and 2.2, and the place may be
  // off by twice the summed player and ball noise.
  const pass_mem_t& m = pass_mem;
  const server_params_t& sp = server_params;
  return own_body_dir_known() && m.mem_valid &&
         point_distance(field.ball.pos, m.np) <= 2 * (sp.player_rand + sp.ball_rand) &&
         std::fabs(ball_speed() - m.vel) < 0.1 * m.vel;
}

// After the final kick: hand over to positioning when the ball is on its
// way, kick again while it is still at the foot, intercept when lost.
int after_passing(polar target, double endvel) {
  // Answers 1 when the pass is over, whether completed or lost, and 0 when it kicks again.
  agent_record_t& me = agent_record;
  if (tracing) trace_text(" after passing : ");
  say_pass(0);
  if (pass_completed()) {
    if (tracing) trace_text(" pass looks complited ");
    // The positioning behaviour is both stored and run in this cycle, starting as a new one.
    // Clearing the flag afterwards lets the next cycle continue it.
    me.now_decide = 1;
    const int r = role();
    if (r == ROLE_F || (r == ROLE_M && me.pos.x > 0)) {
      if (tracing) trace_text("fast attack.\n");
      me.behave = fast_attacking;
      fast_attacking();
    } else {
      if (tracing) trace_text("attack.\n");
      me.behave = offensive_pos;
      offensive_pos();
    }
    me.now_decide = 0;
    watchdog_decide = 0;
    end_pass();
    return 1;
  }
  if (ball_kickable()) {
    if (tracing) trace_text(" ball is under control - continue.\n");
    // The stage leaves 2 here if the ball has to be prepared again, and the run after that kicks
    // instead of checking the prediction.
    kick_pass(target, endvel);
    return 0;
  }
  if (tracing) trace_text("something wrong - intercept ball.\n");
  me.now_decide = 1;
  intercept_ball();
  me.now_decide = 1;
  end_pass();
  return 1;
}

int pass_into_space(point target, double endvel) {
  // With the candidate invalid, later runs of pass() come back to the fixed areas, unless a new
  // estimate finds a receiver. The global target is converted on each run because the agent moves
  // meanwhile.
  pass_candidate1.valid = 0;
  return pass_to(glob2polar(target), endvel, 1, -1);
}

}  // namespace

int pass() {
  agent_record_t& me = agent_record;
  // A reference, not a copy: the second estimate below replaces the candidate, and the rest of the
  // function then works with the new one.
  const pass_task& c = pass_candidate1;
  if (c.valid) {
    trace_candidates();
    if (cand_stale) {
      int seeable = 0;
      if (delay_wanted(c, &seeable)) return delay_pass(c, seeable);
    }
  }
  cand_stale = 0;
  if (reestimate_request) {
    // The request is used up even if the estimate is skipped because a new pass starts or the ball
    // is out of reach.
    reestimate_request = 0;
    if (me.now_decide == 0 && ball_kickable()) {
      if (tracing) trace_text("Pass: second step estimation.\n");
      estimate_pass();
    }
  }
  tracked_with_ball();
  // Without a receiver the middle of the pitch plays to a wing and the outer strips play to the
  // centre, split at 13.6 m from the long axis.
  if (!c.valid) return std::fabs(me.pos.y) < 13.6 ? pass_to_std_wing() : pass_to_std_center();
  trace_candidates();
  if (me.now_decide) follow_receiver(c);
  return pass_to(c.vector, c.endvel, c.on_go, c.unum);
}

int pass_to_std_wing() {
  double y;
  // A central player crosses over: from y = -5 the target is (34.5, 20.16). A player of FLANK_R
  // keeps to negative y, and the default takes positive y.
  switch (flank()) {
    case FLANK_C: y = agent_record.pos.y < 0 ? wing_y_centre : -wing_y_centre; break;
    case FLANK_R: y = -wing_y_side; break;
    default: y = wing_y_side; break;
  }
  return pass_into_space({wing_x, y}, server_params.player_max_speed);
}

int pass_to_std_center() {
  // The target lies across the long axis: from y = 20 it is (37.5, -6.048).
  const double y = agent_record.pos.y > 0 ? -centre_y : centre_y;
  return pass_into_space({centre_x, y}, 1.25 * server_params.player_max_speed);
}

int pass_to(polar target, double endvel, int on_go, int unum) {
  agent_record_t& me = agent_record;
  pass_mem_t& m = pass_mem;
  if (m.mem_valid && tracing) {
    trace_text(" pass_to: mem: stage = ");
    trace_int(m.stage);
    trace_text(", unum = ");
    trace_int(m.unum);
    trace_text(", on_go = ");
    trace_int(m.on_go);
    trace_text(", np = ");
    trace_point(m.np);
    trace_text(", vel = ");
    trace_double(m.vel);
    trace_newline();
  }
  if (me.now_decide) {
    if (tracing) {
      trace_text(" passing to vector");
      trace_polar(target);
      trace_newline();
    }
    // The first run clears the flag, so later runs continue. Stage and prediction are reset with
    // it, because a stage of 2 left from an earlier pass would skip the kick and go straight to
    // after_passing.
    me.now_decide = 0;
    m.stage = 1;
    m.first_kick = 1;
    m.mem_valid = 0;
  } else {
    if (tracing) {
      trace_text(" continue pass to vector");
      trace_polar(target);
      trace_text(" with pos ");
      trace_point(polar2glob(target));
      trace_newline();
    }
    m.first_kick = 0;
  }
  // Written on each run, since the second estimate may have changed the receiver.
  m.on_go = on_go;
  m.unum = unum;
  if (m.stage == 2) return after_passing(target, endvel);
  if (own_body_dir_known()) endvel = corrected_endvel(target, endvel);
  kick_pass(target, endvel);
  return 0;
}

int cross_pass() {
  const server_params_t& sp = server_params;
  agent_record_t& me = agent_record;
  pass_mem_t& m = pass_mem;
  if (tracing) trace_text("Shoot changed to crosspass by will of doom dice.\n");
  // For an evenly spread draw three of four go to the cross, the fourth past the goalie.
  const bool cross = (draw_rand() & 3) != 0;
  polar a;
  if (cross) {
    const point target{cross_x, me.pos.y <= 0 ? cross_y : -cross_y};
    const polar P = glob2polar(target);
    a = Accelkick_to_pos(P, sp.player_max_speed);
    // A kick beyond full power is replaced by the strongest one in the same direction, so the ball
    // may arrive slower than wanted.
    if (a.dist > kick_accel(sp.max_power)) a = max_kick_vector(P.dir);
    if (tracing) {
      trace_text("Cross pass to ");
      trace_polar(P);
      trace_newline();
    }
    m.mem_valid = 1;
    m.target_pos = target;
    m.unum = -1;
    m.on_go = 1;
  } else {
    // Past the goalie, to the side he is not moving to.
    const polar S = shoot_vector();
    const player_record* g = find_opponent_goalie();
    double dir;
    if (g && !unknown_dir(g->vel_polar.dir)) {
      const polar v = polar_rotate(g->vel_polar, g->polar.dir);
      dir = v.dir > 0 ? S.dir - off_moving_goalie : S.dir + off_moving_goalie;
    } else if (g) {
      dir = g->polar.dir > 0 ? S.dir - off_standing_goalie : S.dir + off_standing_goalie;
    } else {
      // For draws from 0 up this gives -2 to 2: three of the five values turn to the positive
      // side, two to the negative.
      const int r2 = draw_rand() % 5 - 2;
      dir = r2 >= 0 ? S.dir + off_no_goalie : S.dir - off_no_goalie;
    }
    const polar P{anti_goalie_dist, norm_angle(dir)};
    a = Accelkick_to_pos(P, 0.75 * sp.player_max_speed);
    if (tracing) {
      trace_text("Use antigoalie move to ");
      trace_polar(P);
      trace_newline();
    }
    // The agent plays the ball past the goalie to himself, so the following cycles continue as an
    // interception.
    me.behave = intercept_ball;
    me.now_decide = 0;
  }
  // A cross the kick setter refused is no pass to announce.
  if (com_kick(kick_power_for_accel(a.dist), a.dir) && cross) say_pass(1);
  return 0;
}

int receive_pass() {
  agent_record_t& me = agent_record;
  recv_pass_state_t& s = recv_pass_state;
  const server_params_t& sp = server_params;
  const ball_t& ball = field.ball;
  if (tracing) {
    trace_text("Recv pass: x_valid=");
    trace_int(s.x_valid);
    trace_text(" x_point=");
    trace_point(s.x_point);
    trace_text(" WaitPass=");
    trace_int(s.WaitPass);
    trace_newline();
  }
  me.now_decide = 0;
  // Counted before the early exits, so runs without a known ball use up the wait too. The count
  // may go below 0; the tests allow for that.
  --s.WaitPass;
  if (ball.time == UNKNOWN_TIME) {
    me.now_decide = 1;
    return 0;
  }
  const bool seen_now = ball.time == field.view_time;
  if (seen_now && ball_kickable_or_catchable()) {
    if (tracing) trace_text("Recv pass: ball kickable try control.\n");
    choose_ball_action();
    me.now_decide = 1;
    return 1;
  }
  set_tracked_object(ball.polar, ball.vel_polar, 1);

  if (s.x_valid && me.pos.x > -10.5) {
    if (tracing) trace_text("X_point.\n");
    // The run to the announced point is given up only for a ball seen in this view, with nobody at
    // it and tm1_itime above 1. Storing the behaviour makes the change last beyond this cycle.
    if (seen_now && tm1_itime > 1 && field.someone_at_ball == 0) {
      if (tracing) trace_text("Intercept.\n");
      me.now_decide = 1;
      intercept_ball();
      me.behave = intercept_ball;
      me.now_decide = 0;
    } else if (go_to_xy(s.x_point, sp.player_max_speed, sp.kickable, 0, 3, 1) > 0) {
      see_ball();
    }
    // A wait of 3 keeps the behaviour for two runs and gives the decision back on the third.
    if (s.WaitPass <= 0) me.now_decide = 1;
    return 0;
  }

  // While waiting, the interception starts anew on each run, but behave is left alone, so
  // receiving goes on. The last branch of the function stores it instead.
  if (s.WaitPass > 0) {
    me.now_decide = 1;
    intercept_ball();
    me.now_decide = 0;
    return 1;
  }
  // Nobody named as none is near the ball.
  const auto near_ball = [&](const player_record* p) {
    return p && polar_sub(p->polar, ball.polar).dist < sp.kickable;
  };
  if (near_ball(TM1)) {
    if (tracing) trace_text("Recv pass: Teammate with ball.\n");
    me.now_decide = 1;
    return 1;
  }
  if (near_ball(OPP)) {
    if (tracing) trace_text("Recv pass: Opponent with ball.\n");
    me.now_decide = 1;
    return 1;
  }
  if (tracing) trace_text("Recv pass: see ball -> intercept_ball.\n");
  me.now_decide = 1;
  intercept_ball();
  me.behave = intercept_ball;
  me.now_decide = 0;
  watchdog_decide = 4;
  return 1;
}

int run_for_on_go() {
  const server_params_t& sp = server_params;
  // Without the own direction the point ahead has no place: only look.
  if (!own_body_dir_known()) {
    see_ball();
    return 0;
  }
  const point T = polar2glob(ongo_target(agent_record.pos));
  double pace = sp.player_max_speed;
  // Within four cycles of full running to the offside line, the remaining distance is spread over
  // four cycles: 2 m give a pace of 0.5 per cycle, and on or past the line the pace is 0.
  const double ahead = get_offside_line() - T.x;
  if (ahead < 4 * sp.player_max_speed) pace = dmax(0, ahead / 4);
  if (point_distance(agent_record.pos, T) > sp.kickable)
    go_to_xy(T, pace, sp.kickable, 1, 3, 1);
  else
    see_ball();
  return 0;
}

void reset_pass() {
  // The candidates and cand_stale belong to the estimate and are cleared by reset_pass_estimate.
  pass_mem = pass_mem_t{};
  recv_pass_state = recv_pass_state_t{};
  reestimate_request = 0;
}
