/*
 * Chooses the goalie's behaviour by storing a run function in agent_record.behave; nothing is run
 * here. Each decision is a chain of early returns, so the first matching case wins, and a ball of
 * unknown time is dealt with before its position is used. A running After_catch is left in place
 * in play on, and at a restart only when the given side is our own.
 */
#include "play/goalie_decisions.h"

#include <cstdlib>

#include "play/goalie_behaviours.h"
#include "play/intercept.h"
#include "play/race.h"
#include "play/search.h"
#include "play/set_plays.h"
#include "play/task.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "world/field.h"
#include "world/helpers.h"
#include "world/pitch.h"
#include "world/queries.h"

namespace {

void choose(behave_fn behaviour) { agent_record.behave = behaviour; }

}  // namespace

void goalie_decide() {
  agent_record_t& me = agent_record;
  if (me.behave == After_catch) {
    if (tracing) trace_text("Continue after catch.\n");
    return;
  }
  if (field.ball.time == UNKNOWN_TIME) {
    choose(search_ball);
    return;
  }
  if (ball_kickable_or_catchable()) {
    choose(intercept_ball);
    return;
  }
  if (in_own_penalty_area(my_intercept_pos) && my_itime < tm1_itime && my_itime < opp_itime) {
    choose(intercept_ball);
    return;
  }
  const formation& task = current_task();
  if (field.ball.polar.dist > task.passive_radius) {
    choose(goalie_base_pos);
    return;
  }
  if (in_own_penalty_area(opp_intercept_pos)) {
    // Both differences must stay below 2: my_itime 5 against 4 and 6 goes for the ball, 5 against
    // 4 and 7 falls through to the one-by-one test.
    if (std::abs(my_itime - tm1_itime) < 2 && std::abs(my_itime - opp_itime) < 2) {
      choose(intercept_ball);
      return;
    }
    if (point_distance(me.pos, opp_intercept_pos) < task.active_radius && opp_itime <= 4) {
      choose(one_by_one);
      return;
    }
  }
  choose(goalie_base_pos);
}

void goalie_decide_freekick(int side) {
  if (field.ball.time == UNKNOWN_TIME) {
    choose(search_ball);
    return;
  }
  if (side == agent_record.side && agent_record.behave == After_catch) {
    if (tracing) trace_text("Just catch - continue special behave.\n");
    return;
  }
  choose(goalie_base_pos);
}

void goalie_decide_cornerkick(int side) { goalie_decide_freekick(side); }

void goalie_decide_pause() {
  choose(field.ball.time == UNKNOWN_TIME ? search_ball : play_stopping);
}
