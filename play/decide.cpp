/*
 * Takes the agent through one cycle. Tick empties the command slots, compares the ball situation
 * and the race with the values of the last cycle, and raises now_decide when they differ. A raised
 * flag makes decide_by_playmode choose before run_behaviour calls me.behave, so a new choice acts
 * in the same cycle. The watchdogs are tested after the behaviour, so their request is served by
 * the next Tick.
 */
#include "play/decide.h"

#include <cstdio>

#include "link/playmode.h"
#include "play/dispatch.h"
#include "play/pass.h"
#include "play/race.h"
#include "play/search.h"
#include "play/set_plays.h"
#include "play/team_messages.h"
#include "play/watchdog.h"
#include "runtime/agent.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "runtime/state_dumps.h"
#include "world/field.h"
#include "world/helpers.h"
#include "world/neck.h"
#include "world/pitch.h"

namespace {

void trace_stars(int n) {
  char line[64];
  // Two bytes stay free for the newline and the terminator, so at most 62 stars go into the 64.
  if (n > static_cast<int>(sizeof line) - 2) n = sizeof line - 2;
  for (int i = 0; i < n; ++i) line[i] = '*';
  line[n] = '\n';
  line[n + 1] = '\0';
  trace_text(line);
}

// The cycles a behaviour may run without asking for a new choice, once the
// agent stands where the restart wants it.
int small_abort_limit() { return agent_record.goalie ? 5 : 7; }

void run_behaviour() {
  agent_record_t& me = agent_record;
  // With no behaviour set the cycle passes without one, and the raised flag makes the next Tick
  // choose.
  if (!me.behave) {
    std::fprintf(stderr, "Error in %s(%d): %s\n", "decide", 167, "Logic error: ptr to behave null !");
    me.now_decide = 1;
    return;
  }
  if (tracing && field.time > 1) dump_behaviour();
  change_sensor_state();
  if (tracing) trace_text("...... begin behavior local log ......\n");
  me.behave();
  if (tracing) trace_text("....... end behavior local log ......\n");
  change_neck_state();
  if (tracing && field.time > 1) dump_behaviour();
}

}  // namespace

int Tick() {
  agent_record_t& me = agent_record;
  if (tracing) {
    trace_text("Tick:");
    trace_int(watchdog_decide);
    trace_newline();
    trace_stars(58);
    trace_text("Now decide =");
    trace_int(me.now_decide);
    trace_newline();
  }

  me.motor_command = command_slot{};
  me.sensor_command = command_slot{};
  me.say_command = command_slot{};

  if (me.pass_count > 0) {
    if (tracing) {
      trace_text("Pass count = ");
      trace_int(me.pass_count);
      trace_newline();
    }
    --me.pass_count;
    say_pass(0);
  }

  const int situation = Who_control_ball();
  // Outside PM_PLAY_ON a change asks for no new choice, yet it is stored below and so does not
  // count as a change later.
  if (situation != field.who_with_ball && field.playmode == PM_PLAY_ON) {
    if (tracing) {
      trace_text("New WWB state (new=");
      trace_int(situation);
      trace_text(", old=");
      trace_int(field.who_with_ball);
      trace_text(")\n");
    }
    me.now_decide = 1;
  }
  // Without this test a lost ball would force a new choice in every cycle of a search already
  // running.
  const bool searching = me.behave == search_ball;
  if (field.ball.time == UNKNOWN_TIME && !searching && init_pos_reached) me.now_decide = 1;
  if (clock_stopped && special_formation && !searching && init_pos_reached) me.now_decide = 1;

  field.who_with_ball = situation;
  const int tm1_ahead = tm1_itime < my_itime;
  if (tm1_ahead != prev_tm1_ahead && !me.goalie && me.behave != receive_pass) me.now_decide = 1;
  prev_tm1_ahead = tm1_ahead;

  if (tracing) {
    dump_field();
    dump_ball_control();
  }

  if (me.now_decide) {
    if (tracing) {
      trace_text("!!!!!!!! NEW BEHAVE !!!!!!!!!!!!!\n");
      dump_formation();
    }
    watchdog_decide = 0;
    me.now_decide = 1;
    time_stat* stat = field.who_with_ball == 1 ? &me.decide_with_ball : &me.decide_free;
    time_stat_start(stat);
    decide_by_playmode();
    time_stat_stop(stat);
  }

  run_behaviour();

  if (me.ball_owner_pause > 0) --me.ball_owner_pause;

  ++me.communicate_counter;
  // The status message waits while the ball lies in the opponent penalty
  // area, where the say slot is better kept for passes.
  if (me.communicate_counter > 7 && !in_opponent_penalty_area(field.ball.pos)) {
    if (tracing) trace_text("Time for communicate.\n");
    // On a zero result the counter stays above the limit, so the message is tried again in the
    // next cycle.
    if (say_info() != 0) me.communicate_counter = 0;
  }

  // With the limit 7 and the clock running, a choice made in cycle 0 leaves the counter at 1;
  // cycle 8 finds 8 here, and cycle 9 chooses anew.
  if (watchdog_decide > small_abort_limit() && init_pos_reached) {
    if (tracing) trace_text("--> Small abort tick.\n");
    me.now_decide = 1;
    watchdog_decide = 0;
  }
  if (watchdog_mode > static_cast<unsigned>(server_params.drop_time) + 100u) {
    if (tracing) trace_text("--> Big abort tick.\n");
    field.playmode = PM_PLAY_ON;
    setplay_ball_known = 0;
    me.now_decide = 1;
    watchdog_mode = 0;
  }
  // A stopped clock brings neither abort nearer.
  if (!clock_stopped) {
    ++watchdog_decide;
    ++watchdog_mode;
  }

  // These marks last one cycle. special_formation is tested near the top of Tick, so a value set
  // during the choice is gone before the next test.
  turndir_valid = 0;
  collision_flag = 0;
  ball_collision_flag = 0;
  special_formation = 0;

  if (tracing) {
    trace_text("Now decide =");
    trace_int(me.now_decide);
    trace_newline();
    trace_text("End tick:");
    trace_int(watchdog_decide);
    trace_newline();
    trace_stars(54);
    trace_newline();
  }
  return 1;
}
