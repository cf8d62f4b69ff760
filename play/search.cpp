/*
 * Looks for a lost ball in stages, taking one step per call: turn toward the remembered direction,
 * widen the view, make a half turn, and at last walk to a formation point while looking. Saved
 * carries the stage from call to call, and a gap in the calls or a pending now_decide starts over.
 * search_ball returns 1 only once the ball is in the latest see. The slow walk to a known ball is
 * separate and keeps no state.
 */
#include "play/search.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "play/movement.h"
#include "play/task.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/neck.h"
#include "world/queries.h"
#include "world/tracked.h"

search_saved_t Saved = {-2, -2, 0, 0, 0};

namespace {

constexpr double pi = std::numbers::pi;
constexpr int view_narrow = 0;
constexpr int view_wide = 2;
constexpr int quality_high = 0;

// The neck looks straight ahead, dist metres in front of the body, instead
// of following the ball.
void look_ahead(double dist) { set_tracked_object(polar{dist, 0}, polar{0, 0}, 0); }

void trace_saved() {
  trace_text("Saved: Time = ");
  trace_int(Saved.Time);
  trace_text(", VTime = ");
  trace_int(Saved.VTime);
  trace_text(", Stage = ");
  trace_int(Saved.Stage);
  trace_text(", Second = ");
  trace_int(Saved.Second);
  trace_text(", Ticks = ");
  trace_int(Saved.Ticks);
  trace_newline();
}

// A defender, or a midfielder in its own half, looks from its attacking
// point; the others from their defending one.
point lookout_point() {
  const formation& task = current_task();
  const bool attack =
      task.role == ROLE_D || (task.role == ROLE_M && agent_record.pos.x < 0);
  if (tracing) trace_text(attack ? "offense_pos.\n" : "defense_pos.\n");
  return attack ? task.attack_pos : task.defence_pos;
}

}  // namespace

int search_ball() {
  agent_record_t& me = agent_record;
  const ball_t& ball = field.ball;
  if (tracing) {
    trace_text(" heuristic search ball.\n");
    trace_saved();
  }
  // The search sets the view itself.
  clear_view_change();

  // A difference of up to one cycle, including a second call in the same cycle, continues the
  // running search.
  if (me.now_decide || std::abs(me.current_time - Saved.Time) > 1) {
    if (tracing) trace_text("search_ball: turn to ball.\n");
    me.now_decide = 0;
    Saved.Stage = 1;
    Saved.Second = 0;
    Saved.Ticks = 0;
    com_change_view(view_narrow, quality_high);
    look_ahead(9);
    com_turn_toward(ball.polar.dir);
    Saved.Time = me.current_time;
    if (std::fabs(ball.polar.dir) < pi / 8) Saved.VTime = field.view_time;
    return 0;
  }
  ++Saved.Ticks;

  if (ball.time == field.view_time) {
    Saved.Stage = 0;
    Saved.Second = 0;
    Saved.VTime = 0;
    Saved.Time = 0;
    polar target = ball.polar;
    // Aims at the place the ball reaches next cycle when its motion is known. The velocity is
    // relative to the ball's direction and must be rotated before it is added.
    if (!unknown_dir(ball.vel_polar.dir))
      target = polar_add(ball.polar, polar_rotate(ball.vel_polar, ball.polar.dir));
    com_turn_toward(target.dir);
    me.now_decide = 1;
    return 1;
  }

  switch (Saved.Stage) {
    case 1:
      // Saved.Time is still the cycle of the previous call, so this waits for a see that arrived
      // after it. With the clock stopped the times may not advance, and the count of calls stands
      // in for them.
      if (field.view_time > Saved.Time || (clock_stopped && Saved.Ticks > 0)) {
        if (tracing) trace_text("search_ball: set view to wide.\n");
        com_change_view(view_wide, quality_high);
        look_ahead(9);
        Saved.VTime = field.view_time;
        Saved.Stage = 2;
        Saved.Ticks = 0;
        Saved.Second = 0;
      }
      break;
    case 2:
      // From a VTime of 100, a see at 102 is the first to pass. The stage is used twice: the first
      // time it makes the half turn, the second time it gives up on this spot.
      if (field.view_time - Saved.VTime > 1 || (clock_stopped && Saved.Ticks > 2)) {
        Saved.Ticks = 0;
        if (!Saved.Second) {
          if (tracing) trace_text("search_ball: turn at opposite_side.\n");
          look_ahead(9);
          com_turn_toward(pi);
          Saved.VTime = field.view_time;
          Saved.Second = 1;
        } else {
          if (tracing) trace_text("search_ball: dont saw ball, possible is too far.\n");
          Saved.Stage = 3;
          com_change_view(view_narrow, quality_high);
          com_turn_toward(pi / 5);
        }
      }
      break;
    default: {
      com_change_view(view_wide, quality_high);
      look_ahead(5);
      if (tracing) trace_text("Search ball: can not see ball at this pos -> go to ");
      const point target = lookout_point();
      const server_params_t& sp = server_params;
      // Within one cycle of ball travel the point counts as reached, and a new decision is
      // requested instead of more walking.
      if (point_distance(target, me.pos) < sp.ball_max_speed) {
        me.now_decide = 1;
      } else {
        go_to_xy(target, sustainable_speed(), sp.player_max_speed, 1, 0, 1);
      }
      break;
    }
  }
  // Must be written on each continued call, or the next one would take the gap for a new search.
  Saved.Time = me.current_time;
  return 0;
}

int slowly_go_to_ball() {
  if (tracing) trace_text("Go to ball.\n");
  if (ball_kickable_or_catchable()) return 1;
  // Ten degrees: near enough to walk on.
  const double dir = field.ball.polar.dir;
  // A call either turns or dashes: 12 degrees off turns, 8 degrees dashes. The power stays below
  // inc_stamina, the stamina regained in a cycle, so the walk does not tire the player.
  if (std::fabs(dir) > 0.17453292519943295) com_turn_toward(dir);
  else com_dash(0.85 * server_params.inc_stamina);
  return 0;
}

void reset_search() { Saved = {-2, -2, 0, 0, 0}; }
