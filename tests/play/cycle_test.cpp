#include <gtest/gtest.h>

#include <string>

#include "alloc_counter.h"
#include "play/cycle_scene.h"
#include "play/decide.h"
#include "runtime/behaviour_table.h"
#include "runtime/commands.h"

namespace {

class WholeCycle : public ::testing::TestWithParam<int> {};

TEST_P(WholeCycle, SceneShowsItsSituation) {
  cycle_scene(GetParam());
  EXPECT_EQ(Who_control_ball(), GetParam());
}

// The decision cycle runs inside the alarm handler: after one cycle that
// warms up whatever it touches once, no cycle asks the heap for memory,
// whatever the situation and the behaviour it chooses.
TEST_P(WholeCycle, DecidesAndActsWithoutTheHeap) {
  cycle_scene(GetParam());
  Tick();
  for (int cycle = 1; cycle <= 20; ++cycle) {
    ++agent_record.current_time;
    if (cycle % 3 == 0) agent_record.now_decide = 1;
    const std::size_t before = heap_allocations();
    Tick();
    EXPECT_EQ(heap_allocations(), before) << "cycle " << cycle;
    ASSERT_NE(find_behaviour(agent_record.behave), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Situations, WholeCycle, ::testing::ValuesIn(cycle_scene_situations),
                         [](const auto& info) { return "situation_" + std::to_string(info.param); });

}  // namespace
