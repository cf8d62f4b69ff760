/*
 * Turns the play mode into one behaviour for a field player, or hands the choice to the
 * goalkeeper's own decisions. decide_by_playmode picks the branch and the side that restarts. Free
 * kicks and corner kicks then pass through restart_preliminaries, which settles the cases that
 * need no comparison with teammates, and only what is left reaches choose_restart_role. The ball
 * position of a restart stays latched in setplay_ball_pos across calls until setplay_ball_known is
 * cleared.
 */
#include "play/dispatch.h"

#include "link/playmode.h"
#include "play/clearing.h"
#include "play/cover.h"
#include "play/decisions.h"
#include "play/goalie_decisions.h"
#include "play/positioning.h"
#include "play/race.h"
#include "play/search.h"
#include "play/set_plays.h"
#include "play/task.h"
#include "runtime/agent.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/hear.h"

point kickoff_target;
int kickoff_pending = 0;
point setplay_ball_pos;
int setplay_ball_known = 0;

namespace {

void choose(behave_fn behaviour) { agent_record.behave = behaviour; }

bool ball_lost() { return field.ball.time == UNKNOWN_TIME; }
bool ball_seen_now() { return field.ball.time == field.view_time; }

// The first decision of a restart that sees the ball fixes where it lies.
void memorise_setplay_ball(point where) {
  // A ball that is only remembered is not latched, so a later call can still store the first
  // position actually seen; after that, further calls change nothing.
  if (setplay_ball_known || !ball_seen_now()) return;
  setplay_ball_pos = where;
  setplay_ball_known = 1;
}

// A teammate's distance to the ball, from the two relative vectors.
double distance_to_ball(const player_record* p) {
  return polar_sub(field.ball.polar, p->polar).dist;
}

bool is_goal_kick(int mode) { return mode == PM_GOAL_KICK_L || mode == PM_GOAL_KICK_R; }

// Who takes the restart: the nearest fit teammate within the margin, a
// helper next to the taker, or a free attacking position.
void choose_restart_role(bool tm1_usable, double margin, bool corner) {
  const double mine = field.ball.polar.dist;
  if (tm1_usable) {
    // The margin favours the agent: with 1.5, a ball 6 m away and TM1 5 m from it, 6 <= 6.5 makes
    // the agent the taker.
    if (mine <= distance_to_ball(TM1) + margin) {
      if (tracing) trace_text("I nearest to ball.\n");
      choose(kickin);
      return;
    }
    if (tracing) trace_text("TM1 (not goalie) near ball.\n");
    // TM1 takes the kick here. A tie between my_itime and tm2_itime leaves the helper place to TM2
    // and sends the agent into attack.
    if (TM2 && my_itime >= tm2_itime) {
      // The shared play mode is overwritten before offensive_pos is stored, so code that reads it
      // afterwards sees play on instead of a goal kick.
      if (!corner && is_goal_kick(field.playmode)) field.playmode = PM_PLAY_ON;
      choose(offensive_pos);
    } else {
      if (tracing) trace_text("I'm kickin helper.\n");
      choose(kickin_helper);
    }
    return;
  }
  if (!TM2) {
    if (corner) {
      if (tracing) trace_text("I'm kickin helper.\n");
      choose(kickin_helper);
    } else {
      if (tracing) trace_text("I nearest to ball.\n");
      choose(kickin);
    }
    return;
  }
  // The margin works for the agent again: at 1.5 with TM2 4 m from the ball, it goes into attack
  // from beyond 5.5 m and helps from nearer.
  if (distance_to_ball(TM2) + margin < mine) {
    if (tracing) trace_text("TM2 near ball.\n");
    if (!corner && is_goal_kick(field.playmode)) field.playmode = PM_PLAY_ON;
    choose(offensive_pos);
    return;
  }
  if (tracing) trace_text("I'm kickin helper.\n");
  choose(kickin_helper);
}

// The restart decision shared by free kicks and corner kicks up to the
// choice of the taker.
bool restart_preliminaries(int side, bool corner) {
  // This test comes first, for the goalkeeper too, because the later steps rely on the ball's
  // position.
  if (ball_lost()) {
    choose(search_ball);
    return true;
  }
  if (agent_record.goalie) {
    if (corner) goalie_decide_cornerkick(side);
    else goalie_decide_freekick(side);
    return true;
  }
  // A tired player just watches the ball at either side's restart and leaves without latching its
  // position.
  if (stamina_low(1)) {
    if (tracing) trace_text("Save stamina.\n");
    choose(see_ball);
    return true;
  }
  if (side != agent_record.side) {
    memorise_setplay_ball(field.ball.pos);
    choose(cover_zone);
    return true;
  }
  if (!corner && goalie_caught) {
    choose(offensive_pos);
    return true;
  }
  memorise_setplay_ball(field.ball.pos);
  return false;
}

}  // namespace

void decide_by_playmode() {
  switch (field.playmode) {
    case PM_BEFORE_KICK_OFF:
      if (field.half == 1 || field.half == 3) decide_kickoff(1);
      else if (field.half == 2) decide_kickoff(2);
      else {
        if (tracing) trace_text("Error half.\n");
        decide_pause();
      }
      break;
    case PM_PLAY_ON: decide(); break;
    case PM_TIME_OVER:
      stop_flag = 1;
      decide_pause();
      break;
    case PM_KICK_OFF_L:
    case PM_KICK_IN_L:
    case PM_FREE_KICK_L:
    case PM_GOAL_KICK_L:
    case PM_FREE_KICK_FAULT_R:
    case PM_BACK_PASS_R:
    // Faults, back passes and offsides carry the side that committed them, so these _R modes give
    // the restart to side 1.
    case PM_OFFSIDE_R: decide_freekick(1); break;
    case PM_KICK_OFF_R:
    case PM_KICK_IN_R:
    case PM_FREE_KICK_R:
    case PM_GOAL_KICK_R:
    case PM_FREE_KICK_FAULT_L:
    case PM_BACK_PASS_L:
    case PM_OFFSIDE_L: decide_freekick(2); break;
    case PM_CORNER_KICK_L: decide_cornerkick(1); break;
    case PM_CORNER_KICK_R: decide_cornerkick(2); break;
    case PM_GOAL_L: decide_kickoff(2); break;
    case PM_GOAL_R: decide_kickoff(1); break;
    default:
      if (tracing) trace_text("Unknown playmode.\n");
      decide_pause();
      break;
  }
}

void decide_pause() {
  if (tracing) trace_text("Decide game in pause.\n");
  if (agent_record.goalie) goalie_decide_pause();
  else choose(play_stopping);
}

void decide_kickoff(int side) {
  if (tracing) {
    trace_text("Decide kickoff by side ");
    trace_int(side);
    trace_newline();
  }
  if (!own_body_dir_known()) {
    if (tracing) trace_text("Try orients.\n");
    choose(observing);
    return;
  }
  kickoff_pending = 1;
  if (side == agent_record.side) {
    if (tracing) trace_text(" our kickoff.\n");
    kickoff_target = current_task().our_kickoff_pos;
  } else {
    if (tracing) trace_text(" opp kickoff.\n");
    memorise_setplay_ball(point{0, 0});
    kickoff_target = current_task().opp_kickoff_pos;
  }
  // kickoff_pending stays 1 until the agent is within 3 m of its target and view_time is not
  // negative.
  if (field.view_time < 0 || point_distance(agent_record.pos, kickoff_target) > 3) {
    choose(init_position);
    return;
  }
  kickoff_pending = 0;
  choose(ball_lost() ? observing : see_ball);
}

void decide_freekick(int side) {
  if (tracing) {
    trace_text("Decide freekick by side ");
    trace_int(side);
    trace_newline();
  }
  if (restart_preliminaries(side, false)) return;
  // A negative stamina passes, so TM1 is ruled out for tiredness only by a non-negative value at
  // or below the threshold.
  const bool tm1_usable = TM1 && !TM1->goalie &&
                          (TM1->stamina < 0 ||
                           TM1->stamina > server_params.dec_thr_recovery * server_params.max_stamina);
  choose_restart_role(tm1_usable, 1.5, false);
}

void decide_cornerkick(int side) {
  if (tracing) {
    trace_text("Decide cornerkick by side ");
    trace_int(side);
    trace_newline();
  }
  if (restart_preliminaries(side, true)) return;
  choose_restart_role(TM1 && !TM1->goalie, 2.0, true);
}

void reset_dispatch() {
  kickoff_target = point{};
  kickoff_pending = 0;
  setplay_ball_pos = point{};
  setplay_ball_known = 0;
}
