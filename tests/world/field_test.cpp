/*
 * Checks how the player records in the shared world are packed, stripped of duplicate numbers and
 * reset, and where the goals are put by default. A slot is empty when its time is UNKNOWN_TIME,
 * whatever else it holds, so the tests fill slots, call one routine and read times, numbers and
 * positions back. The routines work on the globals field, prev_field and server_params, so the
 * fixture calls fresh_world() before each test to give it the same starting point.
 */
#include "world/field.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/agent_record.h"
#include "runtime/server_params.h"
#include "world/fresh_world.h"

namespace {

class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_world();
  }
};

// A unum of -1 keeps the record out of the comparison by number, and a time of UNKNOWN_TIME makes
// it an empty slot.
player_record seen(int time, int unum) {
  player_record r{};
  r.time = time;
  r.unum = unum;
  return r;
}

TEST_F(FieldTest, CompactionMovesRecordsToTheFrontAndCounts) {
  struct Case {
    const char* name;
    // The -2 has to equal UNKNOWN_TIME, because the check of the tail below compares with that
    // constant.
    std::vector<int> times;  // -2 empty
    int count;
    std::vector<int> front;  // times of the valid records in order after compaction
  };
  // Order is not preserved: in "gaps" the last valid record, 5, fills the hole at slot 1 while 3
  // stays in slot 2, which gives 1, 5, 3.
  const Case cases[] = {
      {"gaps", {1, -2, 3, -2, 5}, 3, {1, 5, 3}},
      {"full", {1, 2, 3}, 3, {1, 2, 3}},
      {"last empty", {1, 2, -2}, 2, {1, 2}},
      {"all empty", {-2, -2, -2}, 0, {}},
      {"single", {7}, 1, {7}},
  };
  for (const auto& c : cases) {
    std::vector<player_record> slots;
    for (int t : c.times) slots.push_back(seen(t, -1));
    // The second pointer is the last record itself, not one past it, so each case needs at least
    // one slot.
    EXPECT_EQ(compact_players(&slots.front(), &slots.back()), c.count) << c.name;
    for (size_t i = 0; i < c.front.size(); ++i) EXPECT_EQ(slots[i].time, c.front[i]) << c.name << " slot " << i;
    for (size_t i = c.front.size(); i < slots.size(); ++i) EXPECT_EQ(slots[i].time, UNKNOWN_TIME) << c.name;
  }
  EXPECT_EQ(compact_players(nullptr, nullptr), 0);
}

TEST_F(FieldTest, FullTeammateArrayCompactsToTwenty) {
  for (auto& r : field.teammates) r = seen(4, -1);
  for (auto& r : field.opponents) r.time = UNKNOWN_TIME;
  for (auto& r : field.ufos) r.time = UNKNOWN_TIME;
  // The final slot is valid for the first count and emptied for the second. The drop from 20 to 19
  // shows that the scan reaches the end of the array.
  field.teammates[MAX_TEAMMATES - 1].time = 5;
  compact_all_players();
  EXPECT_EQ(field.view_ours, 20);
  EXPECT_EQ(field.view_opps, 0);
  field.teammates[MAX_TEAMMATES - 1].time = UNKNOWN_TIME;
  compact_all_players();
  EXPECT_EQ(field.view_ours, 19);
}

TEST_F(FieldTest, SameNumberKeepsTheNewerRecord) {
  player_record r[4] = {seen(40, 7), seen(42, 7), seen(41, 3), seen(41, 3)};
  remove_same_unum(r, 4);
  EXPECT_EQ(r[0].time, UNKNOWN_TIME);  // older 7
  EXPECT_EQ(r[1].time, 42);
  EXPECT_EQ(r[2].time, UNKNOWN_TIME);  // equal times: the earlier slot goes
  EXPECT_EQ(r[3].time, 41);

  // A number of -1 identifies nobody, so two such records may be different players and both stay.
  player_record unknown[2] = {seen(40, -1), seen(41, -1)};
  remove_same_unum(unknown, 2);
  EXPECT_EQ(unknown[0].time, 40);
  EXPECT_EQ(unknown[1].time, 41);
}

TEST_F(FieldTest, EmptiedRecordWithAStaleNumberIsClearedNotTheValidOne) {
  // An emptied record keeps its old contents, its number among them.
  player_record stale = seen(UNKNOWN_TIME, 7);
  stale.pos = {12, 3};
  player_record r[3] = {stale, seen(40, 7), stale};
  // Slot 0 shares number 7 with slot 1 but has no valid time, so it loses to the record from cycle
  // 40 and its contents are wiped.
  remove_same_unum(r, 3);
  EXPECT_EQ(r[0].time, UNKNOWN_TIME);
  EXPECT_EQ(r[0].unum, 0) << "cleared";
  EXPECT_EQ(r[0].pos.x, 0);
  EXPECT_EQ(r[1].time, 40);
  EXPECT_EQ(r[1].unum, 7);
  // A later emptied record is not compared at all.
  EXPECT_EQ(r[2].unum, 7);
  EXPECT_EQ(r[2].pos.x, 12);
}

TEST_F(FieldTest, InitFieldForgetsObjectsAndKeepsTheGameState) {
  field.playmode = 1;
  field.half = 2;
  field.view_time = 33;
  field.time = 33;
  field.ball.time = 30;
  field.teammates[0] = seen(30, 4);
  field.opp_goal.time = 30;
  // A wrong position on purpose: reading 52.5 afterwards proves that init_field placed the goal
  // again and did not merely mark it unseen.
  field.opp_goal.pos = {1, 1};
  prev_field.time = 12;
  init_field();
  EXPECT_EQ(field.playmode, 1);
  EXPECT_EQ(field.half, 2);
  EXPECT_EQ(field.view_time, 33);
  EXPECT_EQ(field.time, 33);
  EXPECT_EQ(field.first_see, 1);
  EXPECT_EQ(field.from_see, 0);
  EXPECT_EQ(field.ball.time, UNKNOWN_TIME);
  EXPECT_EQ(field.teammates[0].time, UNKNOWN_TIME);
  EXPECT_EQ(field.who_with_ball, 12);
  EXPECT_EQ(prev_field.time, 0);
  EXPECT_EQ(field.opp_goal.time, UNKNOWN_TIME);
  EXPECT_DOUBLE_EQ(field.opp_goal.pos.x, 52.5);
  EXPECT_DOUBLE_EQ(field.opp_goal.pos.y, 0);
}

TEST_F(FieldTest, DefaultGoalpostsPlaceOnlyUnseenPosts) {
  init_field();
  EXPECT_DOUBLE_EQ(field.our_goal.pos.x, -52.5);
  EXPECT_DOUBLE_EQ(field.opp_left_post.pos.y, -7.01);
  EXPECT_DOUBLE_EQ(field.opp_right_post.pos.y, 7.01);
  // The agent stands at the origin, so the distance to either goal equals the goal's x without its
  // sign.
  EXPECT_NEAR(field.opp_goal.polar.dist, 52.5, 1e-9);
  EXPECT_NEAR(field.our_goal.polar.dist, 52.5, 1e-9);

  // A known time protects the post. With a goal size of 20 the unseen left post moves to -20 / 2 =
  // -10, while the right one keeps 7.01 and its measured distance of 3.
  field.opp_right_post.time = 10;
  field.opp_right_post.polar = {3, 0.2};
  server_params.goal_size = 20;
  default_goalposts();
  EXPECT_DOUBLE_EQ(field.opp_left_post.pos.y, -10);
  EXPECT_DOUBLE_EQ(field.opp_right_post.pos.y, 7.01);
  EXPECT_DOUBLE_EQ(field.opp_right_post.polar.dist, 3);
}

}  // namespace
