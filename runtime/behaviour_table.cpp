/*
 * Ties each behaviour's run function to its log name and, where it has one, its parameter printer,
 * and looks entries up by that function. The run pointer is the key, so the behave value in the
 * agent's record can be turned into a name.
 */
#include "runtime/behaviour_table.h"

#include "play/attack.h"
#include "play/clearing.h"
#include "play/cover.h"
#include "play/dribble.h"
#include "play/goalie_behaviours.h"
#include "play/intercept.h"
#include "play/pass.h"
#include "play/pass_estimate.h"
#include "play/positioning.h"
#include "play/search.h"
#include "play/set_plays.h"
#include "play/shooting.h"

// Each run function appears once, while printers may be shared, as by the three pass rows. The
// closing null row ends the search and must stay last; a new behaviour also needs BEHAVIOURS
// raised, or the initialiser no longer fits.
const behaviour_entry behaviour_table[BEHAVIOURS + 1] = {
    {goalie_base_pos, "goalie base position", nullptr},
    {After_catch, "goalie after catch ball", nullptr},
    {one_by_one, "goalie one by one", nullptr},
    {pass, "pass", pass_print_params},
    {pass_to_std_center, "pass to std center", pass_print_params},
    {pass_to_std_wing, "pass to std wing", pass_print_params},
    {run_for_on_go, "run for on go", nullptr},
    {receive_pass, "receive pass", nullptr},
    {shoot, "shoot", kick_print_params},
    {shootout, "shoot out", kick_print_params},
    {Clear_ball, "clear ball", kick_print_params},
    {dribble, "dribble", nullptr},
    {search_ball, "search ball", nullptr},
    {intercept_ball, "intercept ball", intercept_print_params},
    {slowly_go_to_ball, "slowly go to ball", nullptr},
    {fast_attacking, "fast attacking", pos_print_params},
    {offensive_pos, "offensive pos", pos_print_params},
    {defensive_pos, "defensive pos", pos_print_params},
    {Attack_player, "attack player", attack_print_params},
    {cover_gate, "cover gate", nullptr},
    {cover_zone, "cover zone", cover_zone_print_params},
    {observing, "observing", nullptr},
    {observing_2, "observing_2", nullptr},
    {kickin, "kickin", nullptr},
    {kickin_helper, "kickin_helper", nullptr},
    {init_position, "init_position", nullptr},
    {play_stopping, "play stopping", nullptr},
    {see_ball, "see ball", nullptr},
    {nullptr, nullptr, nullptr},
};

// Compares function addresses in table order: dribble is found at the twelfth row. A function
// outside the table gives null, so callers must check before using the entry.
const behaviour_entry* find_behaviour(behave_fn run) {
  if (!run) return nullptr;
  for (const behaviour_entry* e = behaviour_table; e->run; ++e)
    if (e->run == run) return e;
  return nullptr;
}
