#include "link/playmode.h"

#include <gtest/gtest.h>

namespace {

TEST(Playmode, CodeOfRefereeTexts) {
  struct {
    const char* text;
    int code;
  } cases[] = {
      {"goal_l_1", PM_GOAL_L},
      {"goal_r_3", PM_GOAL_R},
      {"free_kick_fault_l", PM_FREE_KICK_FAULT_L},
      {"free_kick_r", PM_FREE_KICK_R},
      {"goal_kick_l", PM_GOAL_KICK_L},
      {"kick_off_r", PM_KICK_OFF_R},
      {"before_kick_off", PM_BEFORE_KICK_OFF},
      {"play_on", PM_PLAY_ON},
      {"drop_ball", PM_ERROR},
      {"", PM_ERROR},
  };
  for (const auto& c : cases) EXPECT_EQ(playmode_code(c.text), c.code) << c.text;
}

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
}

}  // namespace
