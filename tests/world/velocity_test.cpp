#include "world/velocity.h"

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

class VelocityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_world();
  }
  std::string logged() { return log.text(); }
  log_capture log;
};

seen_object near_object(double dist, double dir, double dist_change, double dir_change) {
  seen_object o = unseen_object();
  o.object_kind = OBJ_BALL;
  o.identified = 1;
  o.dist = dist;
  o.dir = dir;
  o.dist_change = dist_change;
  o.dir_change = dir_change;
  return o;
}

TEST_F(VelocityTest, CalcVelAddsOwnMotionToReportedChanges) {
  const double t = 2 * pi / 180 * 10;  // 0.349
  struct {
    double dir;        // degrees, body frame
    double speed;      // own
    double speed_dir;  // radians
    double want_dist, want_dir;
  } cases[] = {
      // Standing: radial -0.5, tangential 2 deg x 10 m = 0.349.
      {0, 0, 0, 0.61, 2.53},
      // Running at 0.5 straight at the object cancels the radial change.
      {0, 0.5, 0, t, pi / 2},
      // The same off to the side: the frame is the line of sight.
      {40, 0.5, 40 * pi / 180, t, pi / 2},
      // Running across the line of sight adds the whole own speed to the
      // tangential change and nothing to the radial one.
      {0, 0.5, pi / 2, std::hypot(0.5, t + 0.5), std::atan2(t + 0.5, -0.5)},
  };
  for (const auto& c : cases) {
    agent_record.speed = c.speed;
    agent_record.speed_dir = c.speed_dir;
    polar out{-1, -1};
    ASSERT_EQ(calc_vel(near_object(10, c.dir, -0.5, 2), &out, 0.94), 1);
    EXPECT_NEAR(out.dist, c.want_dist, 0.005) << c.dir << " " << c.speed_dir;
    EXPECT_NEAR(out.dir, c.want_dir, 0.005) << c.dir << " " << c.speed_dir;
  }
}

TEST_F(VelocityTest, CalcVelWithoutChangesLeavesVelocityAlone) {
  polar out{0, DIR_ERR};
  EXPECT_EQ(calc_vel(near_object(10, 0, SEEN_NO_DIST, SEEN_NO_DIST), &out, 0.94), 0);
  EXPECT_EQ(out.dist, 0);
  EXPECT_EQ(out.dir, DIR_ERR);
  EXPECT_EQ(calc_vel(near_object(10, 0, -0.5, 2), nullptr, 0.94), 0);
  if (tracing) {
    EXPECT_NE(logged().find("calc_vel : dist_chng unknown.\n"), std::string::npos);
  }
}

// Two sees one cycle apart (view times 40 and 41) with the ball seen at the
// first one.
void previous_see_with_ball(polar ball, int view_time = 40) {
  prev_field.time = view_time;
  prev_field.view_time = view_time;
  prev_field.ball.time = view_time;
  prev_field.ball.polar = ball;
}

TEST_F(VelocityTest, AltCalcVelFromBallDisplacement) {
  previous_see_with_ball({5, 0});
  polar out{};
  ASSERT_EQ(Alt_calc_vel({5, 0}, {5.5, 0}, &out, 1, 41), 1);
  // 0.5 m in a cycle, decayed once: 0.47 along the line of sight.
  EXPECT_NEAR(out.dist, 0.47, 1e-6);
  EXPECT_NEAR(out.dir, 0, 1e-6);

  // Rolling across the line of sight: from (5, 0) to (5, 0.1 rad).
  ASSERT_EQ(Alt_calc_vel({5, 0}, {5, 0.1}, &out, 1, 41), 1);
  EXPECT_NEAR(out.dist, 0.94 * 2 * 5 * std::sin(0.05), 1e-6);
  EXPECT_NEAR(out.dir, pi / 2 + 0.05 - 0.1, 1e-6);
}

TEST_F(VelocityTest, AltCalcVelRemovesOwnMoveAndTurn) {
  // The agent ran 1 m toward a ball lying still 10 m ahead: its speed is
  // now 0.4 after the decay of 0.4.
  previous_see_with_ball({10, 0});
  agent_record.speed = 0.4;
  agent_record.speed_dir = 0;
  polar out{};
  ASSERT_EQ(Alt_calc_vel({10, 0}, {9, 0}, &out, 1, 41), 1);
  EXPECT_NEAR(out.dist, 0, 1e-4);

  // Standing, turned by a moment of 0.5 sent in the cycle of the previous
  // see: a still ball 5 m away moves from direction 0 to -0.5.
  agent_record.speed = 0;
  agent_record.prev_motor_command.Command_ID = CMD_TURN;
  agent_record.prev_motor_command.turn_moment = 0.5;
  agent_record.prev_motor_command.send_time = 40;
  ASSERT_EQ(Alt_calc_vel({5, 0}, {5, -0.5}, &out, 1, 41), 1);
  EXPECT_NEAR(out.dist, 0, 1e-4);

  // The turn this see measured wins over the command's.
  agent_record.prev_motor_command.turn_moment = 1.2;
  turndir = 0.5;
  turndir_valid = 1;
  ASSERT_EQ(Alt_calc_vel({5, 0}, {5, -0.5}, &out, 1, 41), 1);
  EXPECT_NEAR(out.dist, 0, 1e-4);
  turndir_valid = 0;
  ASSERT_EQ(Alt_calc_vel({5, 0}, {5, -0.5}, &out, 1, 41), 1);
  EXPECT_GT(out.dist, 3);
}

TEST_F(VelocityTest, AltCalcVelAfterMoveFailsAfterKickEstimates) {
  previous_see_with_ball({5, 0});
  agent_record.prev_motor_command.Command_ID = CMD_MOVE;
  polar out{1, 1};
  EXPECT_EQ(Alt_calc_vel({5, 0}, {5.5, 0}, &out, 1, 41), 0);
  EXPECT_EQ(out.dist, 1);
  EXPECT_EQ(out.dir, 1);
  agent_record.prev_motor_command.Command_ID = CMD_KICK;
  EXPECT_EQ(Alt_calc_vel({5, 0}, {5.5, 0}, &out, 1, 41), 1);
  EXPECT_NEAR(out.dist, 0.47, 1e-6);
}

TEST_F(VelocityTest, AltCalcVelSeesTwoCyclesApart) {
  // A ball 2 m away may have been kicked in between: nothing is trusted.
  previous_see_with_ball({2, 0}, 39);
  polar out{0.3, 1.0};
  EXPECT_EQ(Alt_calc_vel({2, 0}, {2.5, 0}, &out, 1, 41), 0);
  EXPECT_EQ(out.dist, 0.3);
  if (tracing) {
    EXPECT_NE(logged().find("Possible any kicks ball, so analisys is helpless.\n"),
              std::string::npos);
  }

  // 5 m away only the direction is taken.
  previous_see_with_ball({5, 0}, 39);
  ASSERT_EQ(Alt_calc_vel({5, 0}, {5, 0.1}, &out, 1, 41), 1);
  EXPECT_EQ(out.dist, 0.3);
  EXPECT_NEAR(out.dir, pi / 2 + 0.05 - 0.1, 1e-6);
}

TEST_F(VelocityTest, UnknownVelocityStaysUnknown) {
  polar out{0, DIR_ERR};
  previous_see_with_ball({5, 0});
  // Either position known only by direction.
  EXPECT_EQ(Alt_calc_vel({5, DIR_ERR}, {5, 0}, &out, 1, 41), 0);
  EXPECT_EQ(Alt_calc_vel({5, 0}, {5, DIR_ERR}, &out, 1, 41), 0);
  // A direction alone does not make an unknown velocity a still ball.
  previous_see_with_ball({5, 0}, 39);
  EXPECT_EQ(Alt_calc_vel({5, 0}, {5, 0.1}, &out, 1, 41), 0);
  EXPECT_EQ(out.dist, 0);
  EXPECT_EQ(out.dir, DIR_ERR);
}

TEST_F(VelocityTest, AltCalcVelNeedsBallAtPreviousSee) {
  previous_see_with_ball({5, 0});
  prev_field.ball.time = 38;
  polar out{0.3, 1.0};
  EXPECT_EQ(Alt_calc_vel({5, 0}, {5.5, 0}, &out, 1, 41), 0);
  EXPECT_EQ(Alt_calc_vel({5, 0}, {5.5, 0}, nullptr, 1, 41), 0);
  EXPECT_EQ(out.dist, 0.3);
}

}  // namespace
