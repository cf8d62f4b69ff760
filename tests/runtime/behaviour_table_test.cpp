/*
 * Pins down the table that ties each behaviour function to its log name and optional parameter
 * printer. The first test checks the table's shape and the lookup by function, and the second
 * compares it with a written-out copy. The last drives dump_behaviour, which goes from
 * agent_record.behave to the entry's name and then to its parameters.
 */
#include "runtime/behaviour_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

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
#include "play/play_world.h"
#include "runtime/log_capture.h"
#include "runtime/state_dumps.h"

namespace {

// Has the signature of a behaviour but no table entry, so it serves as the unknown function for
// both the lookup and the dump.
int not_a_behaviour() { return 0; }

TEST(BehaviourTable, TwentyEightNamedEntriesClosedByAnEmptyOne) {
  std::set<behave_fn> runs;
  for (int i = 0; i < BEHAVIOURS; ++i) {
    ASSERT_NE(behaviour_table[i].run, nullptr) << i;
    ASSERT_NE(behaviour_table[i].name, nullptr) << i;
    EXPECT_LE(std::strlen(behaviour_table[i].name), 23u) << i;
    runs.insert(behaviour_table[i].run);
    // Comparing addresses shows that the lookup returns the entry inside the table, not a copy.
    // This relies on unique functions, as a repeated one would be found at a single index.
    EXPECT_EQ(find_behaviour(behaviour_table[i].run), &behaviour_table[i]);
  }
  EXPECT_EQ(runs.size(), static_cast<size_t>(BEHAVIOURS));  // no run function twice
  EXPECT_EQ(behaviour_table[BEHAVIOURS].run, nullptr);
  EXPECT_STREQ(behaviour_table[0].name, "goalie base position");
  EXPECT_STREQ(behaviour_table[13].name, "intercept ball");
  EXPECT_STREQ(behaviour_table[27].name, "see ball");
  // The closing entry has a null run too, so a lookup that compared before testing for the end
  // would return that entry here instead of null.
  EXPECT_EQ(find_behaviour(nullptr), nullptr);
  EXPECT_EQ(find_behaviour(not_a_behaviour), nullptr);
}

// The whole table, entry by entry: the log names each behaviour by it, and
// its print function writes the behaviour's parameters after the name.
TEST(BehaviourTable, EveryEntryInItsPlace) {
  // Position matters as well as content: the other tests use fixed indices, such as 27 for "see
  // ball". A null third member marks a behaviour without a parameter printer.
  const behaviour_entry expected[BEHAVIOURS] = {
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
  };
  for (int i = 0; i < BEHAVIOURS; ++i) {
    const behaviour_entry& e = behaviour_table[i];
    ASSERT_NE(e.name, nullptr) << i;
    EXPECT_STREQ(e.name, expected[i].name) << i;
    EXPECT_EQ(e.run, expected[i].run) << i << " " << expected[i].name;
    EXPECT_EQ(e.print_params, expected[i].print_params) << i << " " << expected[i].name;
  }
  EXPECT_EQ(behaviour_table[BEHAVIOURS].run, nullptr);
}

TEST(BehaviourTable, DumpNamesTheBehaviourWithItsParameters) {
  play_world();
  agent_record.current_time = 42;
  log_capture log;
  agent_record.behave = intercept_ball;
  std::snprintf(intercept_plan.target_text, sizeof intercept_plan.target_text, "%s", "direct to ball");
  intercept_plan.intercept_mode = INTERCEPT_DIRECT;
  // The capture keeps growing, so the length before each dump is used to cut off what was written
  // earlier.
  std::string before = log.text();
  dump_behaviour();
  std::string line = log.text().substr(before.size());
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. The parameter text after the colon is left open, apart from its closing newline.
  EXPECT_EQ(line.rfind("Time:42 BEHAVIOUR->intercept ball : ", 0), 0u) << line;
  EXPECT_EQ(line.back(), '\n');

  agent_record.behave = behaviour_table[27].run;  // "see ball": no parameters
  before = log.text();
  dump_behaviour();
  EXPECT_EQ(log.text().substr(before.size()), "Time:42 BEHAVIOUR->see ball\n");

  agent_record.behave = not_a_behaviour;
  before = log.text();
  dump_behaviour();
  EXPECT_EQ(log.text().substr(before.size()), "Time:42 ERROR: behave not found.\n");
}

}  // namespace
