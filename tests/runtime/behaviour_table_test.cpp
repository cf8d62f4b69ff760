#include "runtime/behaviour_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "play/intercept.h"
#include "play/play_world.h"
#include "runtime/log_capture.h"
#include "runtime/state_dumps.h"

namespace {

int not_a_behaviour() { return 0; }

TEST(BehaviourTable, TwentyEightNamedEntriesClosedByAnEmptyOne) {
  std::set<behave_fn> runs;
  for (int i = 0; i < BEHAVIOURS; ++i) {
    ASSERT_NE(behaviour_table[i].run, nullptr) << i;
    ASSERT_NE(behaviour_table[i].name, nullptr) << i;
    EXPECT_LE(std::strlen(behaviour_table[i].name), 23u) << i;
    runs.insert(behaviour_table[i].run);
    EXPECT_EQ(find_behaviour(behaviour_table[i].run), &behaviour_table[i]);
  }
  EXPECT_EQ(runs.size(), static_cast<size_t>(BEHAVIOURS));  // no run function twice
  EXPECT_EQ(behaviour_table[BEHAVIOURS].run, nullptr);
  EXPECT_STREQ(behaviour_table[0].name, "goalie base position");
  EXPECT_STREQ(behaviour_table[13].name, "intercept ball");
  EXPECT_STREQ(behaviour_table[27].name, "see ball");
  EXPECT_EQ(find_behaviour(nullptr), nullptr);
  EXPECT_EQ(find_behaviour(not_a_behaviour), nullptr);
}

TEST(BehaviourTable, DumpNamesTheBehaviourWithItsParameters) {
  play_world();
  agent_record.current_time = 42;
  log_capture log;
  agent_record.behave = intercept_ball;
  std::snprintf(intercept_plan.target_text, sizeof intercept_plan.target_text, "%s", "direct to ball");
  intercept_plan.intercept_mode = INTERCEPT_DIRECT;
  std::string before = log.text();
  dump_behaviour();
  std::string line = log.text().substr(before.size());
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
