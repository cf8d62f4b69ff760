#include "world/forget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/log_capture.h"
#include "runtime/server_params.h"
#include "world/field.h"
#include "world/fresh_world.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180;

class ForgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_world();
    init_field();
    agent_record.current_time = 100;
    field.time = field.view_time = 100;
    field.view_width_at_see = 1;  // normal
  }
  std::string logged() { return log.text(); }
  log_capture log;
};

// A remembered player at the relative position rel, last seen at time.
player_record& remember(player_record* records, short& count, int time, polar rel, int view) {
  player_record& r = records[count++];
  r = player_record{};
  r.time = time;
  r.unum = -1;
  r.polar = rel;
  r.pos = polar2glob(rel);
  r.vel_polar = {0.5, 0.2};
  r.global_vel = {0.4, 0.1};
  r.view = view;
  return r;
}

TEST_F(ForgetTest, MemoryHorizonsByKind) {
  // Measured against the view time of the previous see, 100.
  remember(field.teammates, field.view_ours, 85, {10, 0}, 0);   // 15 cycles: kept
  remember(field.teammates, field.view_ours, 84, {11, 0}, 0);   // 16: forgotten
  remember(field.opponents, field.view_opps, 50, {12, 0}, 0);   // 50: kept
  remember(field.opponents, field.view_opps, 49, {13, 0}, 0);   // 51: forgotten
  remember(field.opponents, field.view_opps, 99, {1000, 0.3}, 0);  // direction only
  remember(field.ufos, field.view_ufos, 75, {14, 0}, 0);        // 25: kept
  remember(field.ufos, field.view_ufos, 74, {15, 0}, 0);        // 26: forgotten
  field.our_goal.time = 75;
  field.opp_goal.time = 74;
  field.opp_left_post.time = 99;
  field.opp_right_post.time = 74;
  field.ball.vel_polar = {0.5, 0.1};

  forget_stale_objects();

  ASSERT_EQ(field.view_ours, 1);
  EXPECT_EQ(field.teammates[0].time, 85);
  ASSERT_EQ(field.view_opps, 1);
  EXPECT_EQ(field.opponents[0].time, 50);
  ASSERT_EQ(field.view_ufos, 1);
  EXPECT_EQ(field.ufos[0].time, 75);
  EXPECT_EQ(field.our_goal.time, 75);
  EXPECT_EQ(field.opp_goal.time, UNKNOWN_TIME);
  EXPECT_EQ(field.opp_left_post.time, 99);
  EXPECT_EQ(field.opp_right_post.time, UNKNOWN_TIME);
  // The ball not in memory has no velocity either.
  EXPECT_EQ(field.ball.vel_polar.dir, DIR_ERR);
}

TEST_F(ForgetTest, GhostInTheMiddleOfTheViewIsDeleted) {
  const player_record& r = remember(field.teammates, field.view_ours, 98, {20, 0.1}, 1);
  const point where = r.pos;
  delete_ghosts();
  EXPECT_EQ(field.view_ours, 0);
  EXPECT_EQ(field.teammates[0].time, UNKNOWN_TIME);
  if (tracing) {
    char line[128];
    std::snprintf(line, sizeof line, "Delete ghost object in pos[ %5.2f, %5.2f ] at vector ( %5.2f, %5.2f )\n",
                  where.x, where.y, 20.0, 0.1 / deg);
    EXPECT_NE(logged().find(line), std::string::npos) << logged();
  }
}

TEST_F(ForgetTest, SeenOrOutsideTheViewIsKeptUntilStale) {
  remember(field.teammates, field.view_ours, 100, {20, 0.1}, 1);  // in this see
  remember(field.opponents, field.view_opps, 90, {20, 2.0}, 0);   // behind
  delete_ghosts();
  ASSERT_EQ(field.view_ours, 1);
  EXPECT_EQ(field.teammates[0].time, 100);
  ASSERT_EQ(field.view_opps, 1);
  EXPECT_EQ(field.opponents[0].time, 90);
  EXPECT_EQ(field.opponents[0].polar.dist, 20);

  // Fifty cycles later the opponent behind is forgotten at the next see.
  field.view_time = 141;
  forget_stale_objects();
  EXPECT_EQ(field.view_opps, 0);
}

TEST_F(ForgetTest, AtTheEdgeOfTheConeMovedToTheEdgeAndAged) {
  agent_record.head_angle = 0.3;
  // Normal view: the inner half-angle is 40 degrees, the true one 45.
  player_record& left = remember(field.teammates, field.view_ours, 98, {20, 0.3 + 41 * deg}, 1);
  player_record& right = remember(field.opponents, field.view_opps, 98, {20, 0.3 - 41 * deg}, 1);
  const point kept = left.pos;
  delete_ghosts();
  ASSERT_EQ(field.view_ours, 1);
  EXPECT_EQ(left.time, 100 - 47);
  EXPECT_NEAR(left.polar.dir, 0.3 + pi / 4, 1e-12);
  EXPECT_EQ(left.polar.dist, 20);
  EXPECT_EQ(left.pos.x, kept.x);
  EXPECT_EQ(left.pos.y, kept.y);
  EXPECT_EQ(left.vel_polar.dir, DIR_ERR);
  EXPECT_EQ(left.global_vel.x, 0);
  ASSERT_EQ(field.view_opps, 1);
  EXPECT_EQ(right.time, 53);
  EXPECT_NEAR(right.polar.dir, 0.3 - pi / 4, 1e-12);

  // Not below 0 early in the game.
  right.time = 20;
  agent_record.current_time = field.time = field.view_time = 30;
  delete_ghosts();
  EXPECT_EQ(right.time, 0);
}

TEST_F(ForgetTest, NearPlayerMovedOutOfTheFeelRadiusOrDeleted) {
  // 2 m behind, last seen a cycle ago: with player_max_speed 1 he had the
  // time to leave the 3 m around the agent (1 < 1 x 2 x 1).
  player_record& r = remember(field.teammates, field.view_ours, 99, {2, pi}, 0);
  delete_ghosts();
  ASSERT_EQ(field.view_ours, 1);
  EXPECT_EQ(r.time, 99);
  EXPECT_NEAR(r.polar.dist, 3.6, 1e-12);
  EXPECT_NEAR(r.pos.x, -3.6, 1e-9);
  EXPECT_NEAR(r.pos.y, 0, 1e-9);
  EXPECT_EQ(r.vel_polar.dist, 0);
  EXPECT_EQ(r.vel_polar.dir, DIR_ERR);
  EXPECT_EQ(r.global_vel.x, 0);
  EXPECT_EQ(r.global_vel.y, 0);

  // At 0.4 m per cycle he could not (1 < 0.8 fails): a ghost.
  server_params.player_max_speed = 0.4;
  remember(field.opponents, field.view_opps, 99, {2, pi}, 0);
  delete_ghosts();
  EXPECT_EQ(field.view_opps, 0);
}

TEST_F(ForgetTest, BallInViewOrFeltTwiceIsForgotten) {
  field.ball.time = 98;
  field.ball.polar = {10, 0};
  field.ball.view = 1;
  field.ball.vel_polar = {1, 0.2};
  delete_ghosts();
  EXPECT_EQ(field.ball.time, UNKNOWN_TIME);
  EXPECT_EQ(field.ball.vel_polar.dir, DIR_ERR);

  // Behind the agent: forgotten only when it was near before the last
  // simulation step as well.
  field.ball.time = 98;
  field.ball.polar = {2, pi};
  field.ball.view = 0;
  prev_field.ball.time = 98;
  prev_field.ball.polar = {4, pi};
  delete_ghosts();
  EXPECT_EQ(field.ball.time, 98);
  prev_field.ball.polar = {2.5, pi};
  delete_ghosts();
  EXPECT_EQ(field.ball.time, UNKNOWN_TIME);

  // Seen in this see: kept.
  field.ball.time = 100;
  field.ball.view = 1;
  delete_ghosts();
  EXPECT_EQ(field.ball.time, 100);
}

TEST_F(ForgetTest, GoalsKeepTheirFixedPositions) {
  const point goal = field.opp_goal.pos;
  const point post = field.opp_left_post.pos;
  // The opponent goal in view but missing from the see: forgotten.
  field.opp_goal.time = 98;
  field.opp_goal.polar = {52.5, 0};
  field.opp_goal.view = 1;
  // A post felt nearby a while ago, now out of the view: moved out of the
  // feel radius without its position changing.
  field.opp_left_post.time = 90;
  field.opp_left_post.polar = {2, pi};
  field.opp_left_post.view = 0;
  // A goal seen only by its direction is far away, not within 3 m.
  field.our_goal.time = 90;
  field.our_goal.polar = {-1, pi};
  field.our_goal.view = 0;
  delete_ghosts();
  EXPECT_EQ(field.opp_goal.time, UNKNOWN_TIME);
  EXPECT_EQ(field.opp_goal.pos.x, goal.x);
  EXPECT_EQ(field.opp_goal.pos.y, goal.y);
  EXPECT_EQ(field.opp_left_post.time, 90);
  EXPECT_NEAR(field.opp_left_post.polar.dist, 3.6, 1e-12);
  EXPECT_EQ(field.opp_left_post.pos.x, post.x);
  EXPECT_EQ(field.opp_left_post.pos.y, post.y);
  EXPECT_EQ(field.our_goal.time, 90);
  EXPECT_EQ(field.our_goal.polar.dist, -1);
}

}  // namespace
