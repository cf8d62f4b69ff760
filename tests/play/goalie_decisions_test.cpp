/*
 * Checks which behaviour the goalie's decision functions leave in agent_record.behave. The
 * table-driven test builds a world, writes the ball and the race results into globals, calls
 * goalie_decide and compares the name of the chosen behaviour. The two plain tests call several
 * decision functions in a row, so each call starts from the behaviour the previous one left, and
 * the order of calls matters.
 */
#include "play/goalie_decisions.h"

#include <gtest/gtest.h>

#include <string>

#include "play/goalie_behaviours.h"
#include "play/play_world.h"
#include "play/race.h"
#include "runtime/behaviour_table.h"

namespace {

std::string behaviour_name() {
  // A behaviour without a table entry reads as "none", so a failed check prints a name instead of
  // dereferencing null.
  const behaviour_entry* e = find_behaviour(agent_record.behave);
  return e ? e->name : "none";
}

struct goalie_row {
  const char* name;
  point ball;
  // Meeting points and times are copied straight into the race globals; for TM1 only a time is
  // given.
  point my_meet;
  int my_time;
  point opp_meet;
  int opp_time;
  int tm1_time;
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const goalie_row& r, std::ostream* os) { *os << r.name; }

class GoalieDecision : public ::testing::TestWithParam<goalie_row> {};

// The goalie at (-50, 0) with an active radius of 10 and a passive one of
// 15.
TEST_P(GoalieDecision, InPlayOn) {
  const goalie_row& r = GetParam();
  play_world({-50, 0}, 0);
  agent_record.goalie = 1;
  test_formation.role = ROLE_G;
  test_formation.active_radius = 10;
  test_formation.passive_radius = 15;
  place_ball(r.ball);
  my_intercept_pos = r.my_meet;
  my_itime = r.my_time;
  opp_intercept_pos = r.opp_meet;
  opp_itime = r.opp_time;
  tm1_itime = r.tm1_time;
  goalie_decide();
  EXPECT_EQ(behaviour_name(), r.expected);
}

// Distances count from the goalie at (-50, 0): a ball at (-40, 5) is about 11.2 m away, between
// the two radii, and one at (-30, 0) is 20 m away, beyond both. Meeting at x = -36 still counts as
// inside the area, at -35.9 no longer.
const goalie_row goalie_rows[] = {
    {"ball_in_reach_intercepts", {-49.5, 0}, {-49.5, 0}, 0, {-45, 0}, 3, 5, "intercept ball"},
    {"first_in_own_area_intercepts", {-40, 0}, {-42, 0}, 2, {-41, 0}, 3, 4, "intercept ball"},
    {"far_ball_base_position", {-30, 0}, {-35, 0}, 8, {-42, 0}, 3, 4, "goalie base position"},
    {"all_about_as_fast_intercepts", {-40, 5}, {-35, 5}, 4, {-42, 5}, 3, 5, "intercept ball"},
    {"attacker_close_one_by_one", {-40, 5}, {-33, 5}, 6, {-42, 5}, 3, 1, "goalie one by one"},
    {"attacker_far_base_position", {-40, 5}, {-33, 5}, 6, {-39, 10}, 3, 1, "goalie base position"},
    {"attacker_slow_base_position", {-40, 5}, {-33, 5}, 9, {-42, 5}, 5, 1, "goalie base position"},
    {"outside_area_base_position", {-40, 5}, {-33, 5}, 6, {-34, 5}, 3, 1, "goalie base position"},
    // The goalie leaves his base for a ball 20 m away only when he meets it
    // in his area before both TM1 and the opponents.
    {"fastest_into_own_area_leaves", {-30, 0}, {-36, 0}, 4, {-30, 0}, 5, 5, "intercept ball"},
    {"level_with_tm1_stays", {-30, 0}, {-40, 0}, 4, {-30, 0}, 6, 4, "goalie base position"},
    {"level_with_an_opponent_stays", {-30, 0}, {-40, 0}, 4, {-30, 0}, 4, 6,
     "goalie base position"},
    {"ahead_of_tm1_only_stays", {-30, 0}, {-40, 0}, 4, {-30, 0}, 3, 6, "goalie base position"},
    {"fastest_outside_own_area_stays", {-30, 0}, {-35.9, 0}, 4, {-30, 0}, 6, 6,
     "goalie base position"},
};

// Row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Situations, GoalieDecision, ::testing::ValuesIn(goalie_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GoalieDecisionRules, AfterCatchContinuesUntilAnOpponentRestart) {
  play_world({-50, 0}, 0);
  agent_record.goalie = 1;
  // The same ball makes the table's first row intercept; here the running After_catch has to win.
  place_ball({-49.5, 0});
  agent_record.behave = After_catch;
  goalie_decide();
  EXPECT_EQ(agent_record.behave, After_catch);
  goalie_decide_freekick(1);  // our own free kick after the catch
  EXPECT_EQ(agent_record.behave, After_catch);
  goalie_decide_cornerkick(2);
  EXPECT_EQ(behaviour_name(), "goalie base position");
}

TEST(GoalieDecisionRules, LostBallIsSearchedInEveryMode) {
  play_world({-50, 0}, 0);
  agent_record.goalie = 1;
  field.ball.time = UNKNOWN_TIME;
  goalie_decide();
  EXPECT_EQ(behaviour_name(), "search ball");
  // Set again because After_catch would survive this free kick if the ball were known.
  agent_record.behave = After_catch;
  goalie_decide_freekick(1);
  EXPECT_EQ(behaviour_name(), "search ball");
  goalie_decide_pause();
  EXPECT_EQ(behaviour_name(), "search ball");
  place_ball({-40, 0});
  goalie_decide_pause();
  EXPECT_EQ(behaviour_name(), "play stopping");
}

}  // namespace
