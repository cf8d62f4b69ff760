// Kick'n'go: how far the ball goes ahead, and the run after it with its
// corrections, stage by stage on the motor slot.
#include "play/kick_n_go.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

#include "play/kick_estimates.h"
#include "play/multikick.h"
#include "play/play_world.h"
#include "play/race.h"
#include "runtime/log_capture.h"
#include "world/body_model.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180;

const command_slot& motor() { return agent_record.motor_command; }

// The agent at me facing +x, the ball at the relative ball_at with the
// global velocity vel.
ball_t& kick_scene(point me, polar ball_at = {0.5, 0}, point vel = {0, 0}) {
  play_world(me, 0);
  see_goalposts();
  return place_ball(polar2glob(ball_at), vel);
}

// The kick check_one_kick finds for the relative point dst at half the
// player's top speed.
polar one_kick_for(polar dst) {
  polar acc{};
  EXPECT_TRUE(check_one_kick(dst, 0.5 * server_params.player_max_speed, &acc));
  return acc;
}

void expect_kick(polar acc, const char* name = "") {
  ASSERT_EQ(motor().Command_ID, CMD_KICK) << name;
  EXPECT_NEAR(motor().kick_power, kick_power_for_accel(acc.dist), 1e-9) << name;
  EXPECT_NEAR(motor().kick_dir, acc.dir, 1e-9) << name;
}

TEST(KickNGo, KickDistance) {
  const struct {
    const char* name;
    double x;
    double opponent_ahead;  // 0: none
    double d;
  } cases[] = {
      {"own half of the way: 11 m", 10, 0, 11},
      {"up to x 21: 11 m", 21, 0, 11},
      {"beyond x 21: up to x 36", 21.01, 0, 14.99},
      {"x 30: 6 m", 30, 0, 6},
      {"near the goal line at least 1.5 m", 34.6, 0, 1.5},
      {"opponent 9 m ahead: a third of the way", 10, 9, 2.97},
      {"opponent 9 m ahead near the goal", 30, 9, 2.97},
      {"opponent 2 m ahead is ignored", 10, 2, 11},
  };
  for (const auto& c : cases) {
    kick_scene({c.x, 0});
    if (c.opponent_ahead > 0) place_opponent({c.x + c.opponent_ahead, 0});
    agent_record.now_decide = 0;
    EXPECT_EQ(kick_n_go(0, 1), 0) << c.name;
    EXPECT_TRUE(tracked_object.valid) << c.name;
    EXPECT_NEAR(tracked_object.pos.dist, c.d, 1e-9) << c.name;
    EXPECT_EQ(tracked_object.pos.dir, 0) << c.name;
    expect_kick(one_kick_for({c.d, 0}), c.name);
    EXPECT_EQ(agent_record.now_decide, 0) << c.name;  // the dribble runs again
  }
}

TEST(KickNGo, FirstStageFallbacks) {
  // The ball behind to the left rolling away along its line of sight: the
  // kick along +x has to take out its motion first.
  const polar behind_left{1.0, 135 * deg};
  auto away = [](double speed) {
    return point{speed * std::cos(135 * deg), speed * std::sin(135 * deg)};
  };
  polar acc{};

  // At 0.9 the full distance is too much for one kick, a third of it not.
  kick_scene({10, 0}, behind_left, away(0.9));
  ASSERT_FALSE(check_one_kick({11, 0}, 0.5, &acc));
  kick_n_go(0, 1);
  expect_kick(one_kick_for({11.0 / 3, 0}));

  // At 1.2 neither: the ball is stopped first, a kick against its motion.
  kick_scene({10, 0}, behind_left, away(1.2));
  ASSERT_FALSE(check_one_kick({11.0 / 3, 0}, 0.5, &acc));
  kick_n_go(0, 1);
  ASSERT_EQ(motor().Command_ID, CMD_KICK);
  EXPECT_NEAR(motor().kick_dir, -45 * deg, 1e-6);

  // A slow ball that one kick cannot move far enough (3 m behind, far
  // outside the reach): just a hard kick along a.
  kick_scene({10, 0}, {3, pi});
  ASSERT_FALSE(check_one_kick({11.0 / 3, 0.2}, 0.5, &acc));
  log_capture log;
  kick_n_go(0.2, 1);
  ASSERT_EQ(motor().Command_ID, CMD_KICK);
  EXPECT_EQ(motor().kick_power, server_params.max_power);
  EXPECT_NEAR(motor().kick_dir, 0.2, 1e-9);
  if (tracing) {
    EXPECT_NE(log.text().find("kick'n'go: one_kick impossible - use just hard_kick\n"),
              std::string::npos);
  }
}

TEST(KickNGo, FirstStageRunsWithABallLeavingTheReachAhead) {
  kick_scene({10, 0});
  place_ball(polar2glob({server_params.kickable, 0.1}), {0.5, 0.05});
  kick_n_go(0, 1);
  ASSERT_EQ(motor().Command_ID, CMD_DASH);
  EXPECT_EQ(motor().dash_power, server_params.max_power);
}

// The cone in which an opponent shortens the kick reaches 60 degrees to
// either side of the way to go, wherever the ball lies.
struct ConeCase {
  const char* name;
  double a;           // the way to go, degrees
  double opp_dir;     // the opponent 9 m away, degrees relative to the body
  polar ball_at;      // relative, degrees
  double d;           // the kick distance: 0.33 x 9 with him, 11 without
};

void PrintTo(const ConeCase& c, std::ostream* os) { *os << c.name; }

class KickNGoCone : public ::testing::TestWithParam<ConeCase> {};

TEST_P(KickNGoCone, OpponentInsideShortensTheKick) {
  const ConeCase& c = GetParam();
  kick_scene({10, 0}, {c.ball_at.dist, c.ball_at.dir * deg});
  place_opponent(polar2glob({9, c.opp_dir * deg}));
  agent_record.now_decide = 0;
  kick_n_go(c.a * deg, 1);
  ASSERT_TRUE(tracked_object.valid);
  EXPECT_NEAR(tracked_object.pos.dist, c.d, 1e-9);
  EXPECT_NEAR(tracked_object.pos.dir, c.a * deg, 1e-9);
  EXPECT_EQ(motor().Command_ID, CMD_KICK);
}

INSTANTIATE_TEST_SUITE_P(
    HalfWidth, KickNGoCone,
    ::testing::Values(ConeCase{"ahead_55_degrees_off_inside", 0, 55, {0.5, 0}, 2.97},
                      ConeCase{"ahead_65_degrees_off_outside", 0, 65, {0.5, 0}, 11},
                      ConeCase{"to_30_degrees_55_off_on_the_right", 30, -25, {0.6, -50}, 2.97},
                      ConeCase{"to_30_degrees_65_off_on_the_left", 30, 95, {0.6, -50}, 11}),
    [](const auto& info) { return std::string(info.param.name); });

// A ball at the edge of the reach that already rolls the way to go is run
// after instead of kicked, but only while the body faces within 45 degrees
// of that way and the ball moves within 45 degrees of it.
struct CanRunCase {
  const char* name;
  double a;            // degrees
  double ball_dir;     // where the ball lies at the reach's edge, degrees
  double motion;       // its global direction of motion at 0.5, degrees
  bool runs;
};

void PrintTo(const CanRunCase& c, std::ostream* os) { *os << c.name; }

class KickNGoCanRun : public ::testing::TestWithParam<CanRunCase> {};

TEST_P(KickNGoCanRun, RunsOnlyFacingTheWay) {
  const CanRunCase& c = GetParam();
  kick_scene({10, 0});
  // After the scene, which sets the parameters the reach comes from.
  place_ball(polar2glob({server_params.kickable, c.ball_dir * deg}),
             {0.5 * std::cos(c.motion * deg), 0.5 * std::sin(c.motion * deg)});
  agent_record.now_decide = 0;
  kick_n_go(c.a * deg, 1);
  if (c.runs) {
    ASSERT_EQ(motor().Command_ID, CMD_DASH);
    EXPECT_EQ(motor().dash_power, server_params.max_power);
    EXPECT_FALSE(tracked_object.valid);
  } else {
    // The first stage's kick 11 m along a.
    EXPECT_EQ(motor().Command_ID, CMD_KICK);
    ASSERT_TRUE(tracked_object.valid);
    EXPECT_NEAR(tracked_object.pos.dist, 11, 1e-9);
    EXPECT_NEAR(tracked_object.pos.dir, c.a * deg, 1e-9);
  }
  EXPECT_EQ(agent_record.now_decide, 0);
}

INSTANTIATE_TEST_SUITE_P(
    BodyLimit, KickNGoCanRun,
    ::testing::Values(CanRunCase{"way_40_degrees_off_the_body_runs", 40, 40, 40, true},
                      CanRunCase{"way_50_degrees_off_the_body_kicks", 50, 50, 50, false},
                      CanRunCase{"way_minus_40_ball_aside_runs", -40, 20, -40, true},
                      CanRunCase{"way_minus_50_ball_aside_kicks", -50, 20, -50, false},
                      CanRunCase{"ball_rolling_44_degrees_off_the_way_runs", 0, 30, 44, true},
                      CanRunCase{"ball_rolling_46_degrees_off_the_way_kicks", 0, 30, 46, false},
                      CanRunCase{"way_40_ball_rolling_80_runs", 40, 30, 80, true},
                      CanRunCase{"way_40_ball_rolling_straight_on_kicks", 40, 30, -10, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct StageCase {
  const char* name;
  double a;
  polar ball_at;
  double ball_motion;  // global direction of a rolling ball at 0.5
  bool unknown_velocity;
  int command;
  int now_decide;
};

void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }

class KickNGoNextStage : public ::testing::TestWithParam<StageCase> {};

TEST_P(KickNGoNextStage, Command) {
  const StageCase& c = GetParam();
  ball_t& ball = kick_scene({10, 0}, c.ball_at,
                            {0.5 * std::cos(c.ball_motion), 0.5 * std::sin(c.ball_motion)});
  if (c.unknown_velocity) ball.vel_polar = {0, DIR_ERR};
  agent_record.now_decide = 0;
  EXPECT_EQ(kick_n_go(c.a, 0), 0);
  ASSERT_EQ(motor().Command_ID, c.command);
  EXPECT_EQ(agent_record.now_decide, c.now_decide);
  if (c.command == CMD_DASH) {
    EXPECT_EQ(motor().dash_power, server_params.max_power);
  } else if (c.command == CMD_TURN) {
    EXPECT_NEAR(motor().turn_moment, turn_moment_for_angle(c.a), 1e-9);
  } else {
    expect_kick(one_kick_for({11, c.a}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stages, KickNGoNextStage,
    ::testing::Values(
        StageCase{"rolling_along_dash", 5 * deg, {0.5, 0}, 10 * deg, false, CMD_DASH, 1},
        StageCase{"rolling_along_turn", 20 * deg, {0.5, 0}, 10 * deg, false, CMD_TURN, 1},
        StageCase{"rolling_26_degrees_off_still_along", 0, {0.5, 0}, 26 * deg, false, CMD_DASH, 1},
        StageCase{"velocity_unknown_run", 5 * deg, {0.5, 0}, 0, true, CMD_DASH, 1},
        StageCase{"out_of_reach_run", 20 * deg, {3, 0}, 90 * deg, false, CMD_TURN, 1},
        StageCase{"rolling_40_degrees_off_kicks_again", 5 * deg, {0.5, 0}, 45 * deg, false,
                  CMD_KICK, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KickNGo, OpponentAtTheBallGetsTheStrongestKick) {
  kick_scene({10, 0}, {0.5, 0}, {0.5, 0});
  player_record& o = place_opponent(polar2glob({1.4, 0}));
  OPP = &o;
  log_capture log;
  kick_n_go(0.1, 0);
  expect_kick(max_kick_vector(0.1));
  if (tracing) {
    EXPECT_NE(log.text().find("kick'n'go: opponent can fail our kicks.\n"), std::string::npos);
  }

  // Farther than the kick reach from the ball he is no threat yet: run.
  kick_scene({10, 0}, {0.5, 0}, {0.5, 0});
  player_record& away = place_opponent(polar2glob({2.0, 0}));
  OPP = &away;
  kick_n_go(0.1, 0);
  EXPECT_EQ(motor().Command_ID, CMD_DASH);
}

TEST(KickNGo, TraceOfTheStages) {
  kick_scene({10, 0}, {0.5, 0}, {0.5 * std::cos(45 * deg), 0.5 * std::sin(45 * deg)});
  place_opponent({19, 0});
  log_capture log;
  kick_n_go(5 * deg, 0);
  // The corrected first kick, short of the opponent 9 m ahead.
  EXPECT_EQ(motor().Command_ID, CMD_KICK);
  ASSERT_TRUE(tracked_object.valid);
  EXPECT_NEAR(tracked_object.pos.dist, 2.97, 1e-9);
  if (!tracing) return;
  const std::string text = log.text();
  EXPECT_EQ(text.rfind("kick'n'go: angle   5.0 and is first stage = 0\n"
                       "kick'n'go: next stage.\n"
                       "kick'n'go: need correct first kick.\n"
                       "kick'n'go: opponent in cone at (  9.00,  0.00 )\n",
                       0),
            0u);
}

}  // namespace
