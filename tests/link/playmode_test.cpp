#include "link/playmode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct code_row {
  const char* name;
  const char* text;  // as the referee sends it
  int code;
};

void PrintTo(const code_row& r, std::ostream* os) { *os << r.text; }

class PlaymodeCode : public ::testing::TestWithParam<code_row> {};

TEST_P(PlaymodeCode, OfRefereeText) {
  const code_row& row = GetParam();
  EXPECT_EQ(playmode_code(row.text), row.code) << row.text;
}

const code_row code_rows[] = {
    {"goal_with_the_score", "goal_l_1", PM_GOAL_L},
    {"goal_of_the_right", "goal_r_3", PM_GOAL_R},
    {"goal_with_a_score_of_two_digits", "goal_l_12", PM_GOAL_L},
    {"free_kick_fault", "free_kick_fault_l", PM_FREE_KICK_FAULT_L},
    {"free_kick", "free_kick_r", PM_FREE_KICK_R},
    {"goal_kick", "goal_kick_l", PM_GOAL_KICK_L},
    {"kick_off", "kick_off_r", PM_KICK_OFF_R},
    {"before_kick_off", "before_kick_off", PM_BEFORE_KICK_OFF},
    {"play_on", "play_on", PM_PLAY_ON},
    {"time_over", "time_over", PM_TIME_OVER},
    {"back_pass", "back_pass_r", PM_BACK_PASS_R},
    {"offside", "offside_l", PM_OFFSIDE_L},
    // A fault of one side, the other side restarts: the free-kick fault of
    // the side that faulted.
    {"foul_charge_l", "foul_charge_l", PM_FREE_KICK_FAULT_L},
    {"foul_charge_r", "foul_charge_r", PM_FREE_KICK_FAULT_R},
    {"foul_push_l", "foul_push_l", PM_FREE_KICK_FAULT_L},
    {"foul_push_r", "foul_push_r", PM_FREE_KICK_FAULT_R},
    {"foul_multiple_attack_l", "foul_multiple_attack_l", PM_FREE_KICK_FAULT_L},
    {"foul_multiple_attack_r", "foul_multiple_attack_r", PM_FREE_KICK_FAULT_R},
    {"foul_ballout_l", "foul_ballout_l", PM_FREE_KICK_FAULT_L},
    {"foul_ballout_r", "foul_ballout_r", PM_FREE_KICK_FAULT_R},
    {"catch_fault_l", "catch_fault_l", PM_FREE_KICK_FAULT_L},
    {"catch_fault_r", "catch_fault_r", PM_FREE_KICK_FAULT_R},
    {"illegal_defense_l", "illegal_defense_l", PM_FREE_KICK_FAULT_L},
    {"illegal_defense_r", "illegal_defense_r", PM_FREE_KICK_FAULT_R},
    {"indirect_free_kick_l", "indirect_free_kick_l", PM_FREE_KICK_L},
    {"indirect_free_kick_r", "indirect_free_kick_r", PM_FREE_KICK_R},
    // Announcements and the modes of shoot-outs and human referees: no play
    // mode of this agent, whatever row name they contain.
    {"drop_ball", "drop_ball", PM_ERROR},
    {"empty_text", "", PM_ERROR},
    {"yellow_card", "yellow_card_r_11", PM_ERROR},
    {"red_card", "red_card_l_3", PM_ERROR},
    {"goalie_catch_ball", "goalie_catch_ball_l", PM_ERROR},
    {"half_time", "half_time", PM_ERROR},
    {"time_up", "time_up", PM_ERROR},
    {"time_extended", "time_extended", PM_ERROR},
    {"time_up_without_a_team", "time_up_without_a_team", PM_ERROR},
    {"penalty_kick", "penalty_kick_l", PM_ERROR},
    {"penalty_setup", "penalty_setup_r", PM_ERROR},
    {"penalty_ready", "penalty_ready_l", PM_ERROR},
    {"penalty_taken", "penalty_taken_r", PM_ERROR},
    {"penalty_miss", "penalty_miss_l", PM_ERROR},
    {"penalty_score", "penalty_score_r", PM_ERROR},
    {"first_half_over", "first_half_over", PM_ERROR},
    {"pause", "pause", PM_ERROR},
    {"human_judge", "human_judge", PM_ERROR},
    // A row's name inside a longer text, or followed by anything but "_"
    // and a number.
    {"name_behind_a_prefix", "xfree_kick_l", PM_ERROR},
    {"name_and_a_letter", "free_kick_lx", PM_ERROR},
    {"name_and_an_underscore_alone", "free_kick_l_", PM_ERROR},
    {"name_and_a_word", "play_on_r", PM_ERROR},
    {"score_and_more", "goal_l_1x", PM_ERROR},
};

INSTANTIATE_TEST_SUITE_P(Texts, PlaymodeCode, ::testing::ValuesIn(code_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Playmode, NameOfCode) {
  EXPECT_STREQ(playmode_name(PM_ERROR), "Error");
  EXPECT_EQ(playmode_name(22), nullptr);
  EXPECT_EQ(playmode_name(-1), nullptr);
  // Every code has a name that looks up to the same code again, so no row
  // hides another one behind it.
  for (int code = 0; code <= PM_ERROR; ++code) {
    const char* name = playmode_name(code);
    ASSERT_NE(name, nullptr) << code;
    EXPECT_EQ(playmode_code(name), code) << name;
  }
  EXPECT_EQ(playmode_table[playmode_rows].name, nullptr);
  // The server's other names do not rename a code.
  EXPECT_STREQ(playmode_name(PM_FREE_KICK_FAULT_R), "free_kick_fault_r");
  EXPECT_STREQ(playmode_name(PM_FREE_KICK_L), "free_kick_l");
}

}  // namespace
