/*
 * Returns the decision layer to its start-up state by calling one reset function for each module
 * that remembers something between cycles, such as the race's cached result or the stage of the
 * ball search. A module that gains such memory needs its reset in this list, or what one test
 * leaves behind changes the outcome of the next.
 */
#include "play/play_reset.h"

#include "play/attack.h"
#include "play/clearing.h"
#include "play/cover.h"
#include "play/dispatch.h"
#include "play/draw.h"
#include "play/dribble_state.h"
#include "play/estimators.h"
#include "play/formation.h"
#include "play/goalie_behaviours.h"
#include "play/intercept.h"
#include "play/kick_estimates.h"
#include "play/movement.h"
#include "play/multikick.h"
#include "play/pass.h"
#include "play/pass_estimate.h"
#include "play/pass_targets.h"
#include "play/positioning.h"
#include "play/race.h"
#include "play/search.h"
#include "play/set_plays.h"
#include "play/shoot_to.h"
#include "play/shooting.h"
#include "play/watchdog.h"
#include "world/neck.h"

void reset_play() {
  reset_attack();
  reset_clearing();
  reset_cover();
  reset_dispatch();
  reset_draws();
  reset_dribble_state();
  reset_estimators();
  reset_formation();
  reset_goalie_behaviours();
  reset_intercept();
  reset_kick_estimates();
  reset_movement();
  reset_multikick();
  // The one reset here that belongs to the world layer rather than to play.
  reset_neck();
  reset_pass();
  reset_pass_estimate();
  reset_pass_targets();
  reset_positioning();
  reset_race();
  reset_search();
  reset_set_plays();
  reset_shoot_to();
  reset_shooting();
  reset_watchdog();
}
