/*
 * Puts every scene of cycle_scene_situations through two checks: the race must give the situation
 * the scene was built for, and Tick() must leave the heap alone after its first run. Both work on
 * the global agent and field that cycle_scene() sets up, so each starts by calling it.
 */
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
    // Asks for a new choice at cycles 3, 6, 9, 12, 15 and 18; the warm-up tick has the one asked
    // for by the scene.
    if (cycle % 3 == 0) agent_record.now_decide = 1;
    const std::size_t before = heap_allocations();
    Tick();
    EXPECT_EQ(heap_allocations(), before) << "cycle " << cycle;
    ASSERT_NE(find_behaviour(agent_record.behave), nullptr);
  }
}

// Googletest accepts only unique names of letters, digits and underscores; a code without a case
// becomes, say, situation_7.
std::string situation_name(int situation) {
  switch (situation) {
    case WWB_NOT_IN_MEMORY: return "ball_not_in_memory";
    case WWB_I_CONTROL: return "i_control_the_ball";
    case WWB_I_NEAR: return "i_alone_near";
    case WWB_I_MIDDLE: return "i_alone_at_middle_distance";
    case WWB_I_FAR: return "i_alone_far";
    case WWB_I_AND_TEAMMATE: return "i_and_a_teammate";
    case WWB_I_AND_OPPONENT: return "i_and_an_opponent";
    case WWB_TEAMMATE: return "teammate_with_the_ball";
    case WWB_OPPONENT: return "opponent_with_the_ball";
    case WWB_OPP_VS_ONE: return "opponent_and_one_teammate";
    case WWB_OPP_VS_MANY: return "opponent_and_two_teammates";
    case WWB_UNKNOWN: return "ball_unknown";
    default: return "situation_" + std::to_string(situation);
  }
}

INSTANTIATE_TEST_SUITE_P(Situations, WholeCycle, ::testing::ValuesIn(cycle_scene_situations),
                         [](const auto& info) { return situation_name(info.param); });

}  // namespace
