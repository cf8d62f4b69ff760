#include "play/set_plays.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "link/playmode.h"
#include "play/cover.h"
#include "play/dispatch.h"
#include "play/formation.h"
#include "play/movement.h"
#include "play/pass.h"
#include "play/pass_estimate.h"
#include "play/positioning.h"
#include "play/race.h"
#include "play/search.h"
#include "play/watchdog.h"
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
#include "world/tracked.h"

kickin_state_t kickin_state;
observing_saved_t observing_saved = {-1, 0, 0};
int init_pos_reached = 0;

namespace {

constexpr double pi = std::numbers::pi;
constexpr int view_wide = 2;
constexpr int quality_high = 0;

bool ball_lost() { return field.ball.time == UNKNOWN_TIME; }

// A teammate's distance to the ball, from the two relative vectors.
double distance_to_ball(const player_record* p) {
  return polar_sub(field.ball.polar, p->polar).dist;
}

// A goal kick is given up to the teammate nearer the ball: play goes on.
void goal_kick_to_play_on() {
  if (field.playmode == PM_GOAL_KICK_L || field.playmode == PM_GOAL_KICK_R)
    field.playmode = PM_PLAY_ON;
}

// Whether a teammate stands clearly nearer the ball than the taker; asks
// for a new choice when one does.
bool teammate_nearer_ball() {
  const server_params_t& sp = server_params;
  const double mine = field.ball.polar.dist;
  bool asked = false;
  // Uses TM1 from the last race; a negative stamina is unknown and counts as enough. The 1.5
  // margin stops two players at similar distances from giving way to each other: at 6 from the
  // ball, a teammate at 4.4 takes over and one at 4.6 does not.
  if (TM1 && !TM1->goalie &&
      (TM1->stamina < 0 || TM1->stamina > sp.dec_thr_recovery * sp.max_stamina) &&
      distance_to_ball(TM1) + 1.5 < mine) {
    if (tracing) trace_text("TM1 (not goalie) near ball.\n");
    goal_kick_to_play_on();
    agent_record.now_decide = 1;
    asked = true;
  }
  if (TM2 && distance_to_ball(TM2) + 1.5 < mine) {
    if (tracing) trace_text("TM2 near ball.\n");
    goal_kick_to_play_on();
    agent_record.now_decide = 1;
    asked = true;
  }
  return asked;
}

// Where the taker stands to play the ball: behind it toward the own goal,
// off the line for a kick-in and a corner.
point take_point(point ball) {
  const server_params_t& sp = server_params;
  const double s = ball.y >= 0 ? 1.0 : -1.0;
  // With a player size of 0.3, a ball at (10, 34) is taken from (9.1, 33.7) and one at (52, 34)
  // from (51.4, 33.4). Elsewhere the taker stands one kick reach straight behind it.
  if (std::fabs(ball.y) > 30.6) {
    if (ball.x > 47.25) return {ball.x - 2 * sp.player_size, ball.y - 2 * sp.player_size * s};
    return {ball.x - 3 * sp.player_size, ball.y - sp.player_size * s};
  }
  return {ball.x - sp.kickable, ball.y};
}

// One step of the look-around with the ball at the foot: the wide view,
// two half turns at successive sees, then back to the ball.
void look_around() {
  kickin_state_t& k = kickin_state;
  switch (k.phase) {
    case 0:
      // Stays in this phase until the wide view is actually in force, so that no turn is wasted on
      // a narrower one.
      if (agent_record.view_width != view_wide) {
        com_change_view(view_wide, quality_high);
      } else {
        k.phase = 1;
        k.lasttime = field.view_time;
      }
      break;
    case 1:
    case 2:
      // Each half turn waits for a new see, or the view it opened would be turned away from before
      // it was used.
      if (field.view_time > k.lasttime) {
        com_turn(pi);
        ++k.phase;
        k.lasttime = field.view_time;
      }
      break;
    case 3:
      com_turn(field.ball.polar.dir);
      // The flag that lets kickin play the ball on its next call.
      k.Observed = 1;
      break;
    default: break;
  }
}

}  // namespace

int observing() {
  agent_record_t& me = agent_record;
  if (tracing) trace_text(" observing.\n");
  // Before the first see it turns by 30 degrees. Afterwards it turns only in a cycle that brought
  // a see, by slightly less than half_view_cone, so that successive views overlap.
  if (field.view_time <= 0) com_turn(pi / 6);
  else if (field.view_time == me.current_time) com_turn(0.9 * half_view_cone(me.view_width));
  me.now_decide = 1;
  return 0;
}

int see_ball() {
  const ball_t& ball = field.ball;
  if (tracing) trace_text(" see ball.\n");
  if (!unknown_dir(ball.vel_polar.dir)) {
    const polar next = polar_add(ball.polar, polar_rotate(ball.vel_polar, ball.polar.dir));
    com_turn_toward(next.dir);
  } else {
    com_turn_toward(ball.polar.dir);
  }
  agent_record.now_decide = 1;
  return 0;
}

int play_stopping() {
  if (tracing) trace_text(" play stopping.\n");
  return see_ball();
}

int observing_2() {
  agent_record_t& me = agent_record;
  observing_saved_t& s = observing_saved;
  if (tracing) {
    trace_text(" observing_2.\n");
    trace_text("Saved: Time = ");
    trace_int(s.Time);
    trace_text(", VTime = ");
    trace_int(s.VTime);
    trace_text(", Second = ");
    trace_int(s.Second);
    trace_newline();
  }
  const player_record* t = find_cover_target();
  if (t) {
    if (tracing) {
      trace_text("New object for covering at pos ");
      trace_polar(t->polar);
      trace_newline();
    }
    // Set on both sides of the call: cover_zone starts with the request pending, and it is pending
    // again afterwards whatever cover_zone does with it.
    me.now_decide = 1;
    cover_zone();
    me.now_decide = 1;
    return 1;
  }
  if (me.now_decide || std::abs(me.current_time - s.Time) > 1) {
    me.now_decide = 0;
    s.VTime = field.view_time;
    s.Second = 0;
  } else if (field.view_time - s.VTime > 1) {
    if (!s.Second) {
      s.VTime = field.view_time;
      s.Second = 1;
    } else {
      // Both sides seen.
      me.now_decide = 1;
      s.Second = 0;
      s.VTime = 0;
      s.Time = 0;
      return 1;
    }
  }
  look_aside_ball(s.Second ? -1 : 1);
  // The body stays within 10 degrees of the ball while the neck looks aside, so the player remains
  // ready to play.
  if (std::fabs(field.ball.polar.dir) > pi / 18) com_turn_toward(field.ball.polar.dir);
  s.Time = me.current_time;
  clear_view_change();
  com_change_view(view_wide, quality_high);
  return 0;
}

int kickin() {
  agent_record_t& me = agent_record;
  kickin_state_t& k = kickin_state;
  if (tracing) {
    trace_text(" kickin called with Comed=");
    trace_int(k.Comed);
    trace_text(", Observed=");
    trace_int(k.Observed);
    trace_text(", phase ");
    trace_int(k.phase);
    trace_text(", lasttime ");
    trace_int(k.lasttime);
    trace_newline();
  }
  if (me.now_decide) {
    // Chosen anew right after a run of its own under the same play mode,
    // the taker goes on with its restart: a teammate felt close behind asks
    // for a new choice at every see, and a look-around begun again at each
    // would never end. A restart that begins anew starts afresh.
    const bool same_restart = (k.lastrun == me.current_time || k.lastrun == me.current_time - 1) &&
                              k.lastmode == field.playmode;
    if (!same_restart) k = kickin_state_t{};
    me.now_decide = 0;
  }
  k.lastrun = me.current_time;
  k.lastmode = field.playmode;
  if (ball_lost()) return search_ball();

  // A teammate nearer the ball takes over from the next cycle on; this
  // cycle still acts, but keeps the request for a new choice.
  const bool handed_on = teammate_nearer_ball();
  clear_view_change();

  if (ball_kickable_or_catchable()) {
    if (k.Observed) {
      estimate_pass();
      me.now_decide = 1;
      pass();
      me.behave = pass;
      field.playmode = PM_PLAY_ON;
      k = kickin_state_t{};
      watchdog_decide = 0;
      return 0;
    }
    look_around();
    return 0;
  }

  if (!own_body_dir_known()) slowly_go_to_ball();
  if (!k.Comed) {
    const int r = go_to_xy(take_point(field.ball.pos), sustainable_speed(),
                           0.5 * server_params.kickable, 1, 0, 1);
    if (r == GO_MOVING) return 0;
  }
  k.Comed = 1;
  slowly_go_to_ball();
  if (!handed_on) me.now_decide = 0;
  return 0;
}

int kickin_helper() {
  const server_params_t& sp = server_params;
  const ball_t& ball = field.ball;
  // Without a body direction or a ball there is no spot beside the ball to work out, so the
  // ordinary formation position serves.
  if (!own_body_dir_known() || ball_lost()) {
    offensive_pos();
    agent_record.now_decide = 1;
    return 0;
  }
  // Beside the ball: away from the centre line in the own penalty area,
  // toward it elsewhere.
  const bool own_area = in_own_penalty_area(ball.pos);
  const double up = ball.pos.y >= 0 ? 1.0 : -1.0;
  const double s = own_area ? up : -up;
  // Outside the own area a ball at (0, 20) gives (7, 14.5), nearer the centre line; inside it,
  // (-45, 10) gives (-38, 15.5), farther out. Calc_offense_pos has the last word on the point.
  const point target = Calc_offense_pos(point{ball.pos.x + 7, ball.pos.y + 5.5 * s});
  double pace;
  if (stamina_low(1)) pace = 0.5 * sustainable_speed();
  else if (agent_record.stamina <
           dmax(1.5 * sp.dec_thr_recovery, sp.inc_thr_effort) * sp.max_stamina)
    pace = sustainable_speed();
  else pace = 0.5 * sp.player_max_speed;
  go_to_pos(target, pace, 1);
  return 0;
}

int init_position() {
  agent_record_t& me = agent_record;
  if (tracing) trace_text(" init position.\n");
  // Arrival counts only when field.from_see is set; otherwise the move is sent again on the next
  // call. At a maximum speed of 1, anything under 2 from the target is close enough.
  if (field.from_see &&
      point_distance(me.pos, kickoff_target) < 2 * server_params.player_max_speed) {
    me.now_decide = 1;
    init_pos_reached = 1;
  } else {
    com_move(kickoff_target.x, kickoff_target.y);
    init_pos_reached = 0;
  }
  clear_view_change();
  com_change_view(view_wide, quality_high);
  return 0;
}

void look_aside_ball(int side) {
  const double aside = side >= 0 ? pi / 2 : -pi / 2;
  // A made-up point 10 away at a right angle to the ball gives the neck something to follow. The
  // angle has to be wrapped: a ball at 120 degrees plus 90 becomes -150.
  set_tracked_object(polar{10, norm_angle(field.ball.polar.dir + aside)}, polar{0, 0}, 0);
}

void reset_set_plays() {
  kickin_state = kickin_state_t{};
  observing_saved = {-1, 0, 0};
  init_pos_reached = 0;
}
