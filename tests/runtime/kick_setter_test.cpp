// The kick setter: its checks and caps, and its revisions of a kick after a
// possible ball collision, into the own body, or with an opponent at the
// ball.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>

#include "play/play_world.h"
#include "play/race.h"
#include "runtime/commands.h"
#include "runtime/log_capture.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

const command_slot& motor() { return agent_record.motor_command; }

struct KickCase {
  const char* name;
  std::function<void()> before;  // the world the kick meets; player still
  double power;
  double direction;
  int accepted;
  double sent_power;  // checked when accepted
  double sent_dir;
};

void ball_at_rest(point pos) { place_ball(pos); }

// The ball at (0.3, 0) was not seen this cycle, may have hit the player
// and rolls at vel (global; the player faces +x).
std::function<void()> possible_collision(point vel) {
  return [vel] {
    place_ball({0.3, 0}, vel);
    field.view_time = TEST_TIME - 1;
    field.ball.view = 0;
    ball_collision_flag = 1;
  };
}

// An opponent reaches the ball now; the ball lies at (0.6, 0) relative.
std::function<void()> opponent_at_ball(point me) {
  return [me] {
    agent_record.pos = me;
    place_ball({me.x + 0.6, me.y});
    opp_itime = 0;
  };
}

// The kick model written out for the checks, with the default kick_rate
// 0.027, player_size + ball_size 0.385 and kickable 1.1: the acceleration
// that a kick of the given power gives the ball at the relative (dist,
// dir), and the power that gives it accel.
double accel_of(double power, double dist, double dir = 0) {
  return 0.027 * power * (1 - 0.25 * std::fabs(dir) / pi - 0.25 * (dist - 0.385) / 1.1);
}
double power_for(double accel, double dist, double dir = 0) {
  return accel / accel_of(1, dist, dir);
}

double wrap(double angle) { return std::remainder(angle, 2 * pi); }

TEST(KickSetter, ChecksCapsAndRevisions) {
  const double fixed_dir = 0.2 * pi * (1 - 5 / 27.2);
  const KickCase cases[] = {
      {"slot holding a dash", [] { ball_at_rest({0.5, 0}); com_dash(30); }, 50, 0, 0, 0, 0},
      {"negative power kicks the other way", [] { ball_at_rest({0.5, 0}); }, -50, 0, 1, 50, pi},
      {"power capped", [] { ball_at_rest({0.5, 0}); }, 150, 0, 1, 100, 0},
      {"direction capped", [] { ball_at_rest({1.0, 0}); }, 20, 4, 1, 20, pi},
      {"power not a number", [] { ball_at_rest({0.5, 0}); }, nan, 0, 0, 0, 0},
      {"infinite power", [] { ball_at_rest({0.5, 0}); }, inf, 0, 0, 0, 0},
      {"direction not a number, opponent at the ball", opponent_at_ball({10, 5}), 50, nan, 0, 0, 0},
      // The kick of 2.752 at 0.6 and the ball's 0.5 toward the player leave
      // at 0.7202; halfway to the kick's 0.6 is 0.6601, with the power for
      // 0.7 x 0.5.
      {"collision: the kicked ball would leave the reach", possible_collision({-0.5, 0}), 100, 0.6,
       1, power_for(0.35, 0.3), 0.6601},
      {"collision: a soft kick stays in reach", possible_collision({-0.5, 0}), 10, pi / 2, 1, 10,
       pi / 2},
      // Rolling away at 0.5, the ball is judged a tenth of its motion on:
      // 0.3 + 0.77 + 0.05 = 1.12 is beyond the reach (without that tenth
      // 1.07 is not), and the kick becomes the power for 0.35 along the
      // ball's way; 0.3 + 0.72 + 0.05 = 1.07 stays within it (with the
      // whole motion 1.52 would not).
      {"collision: a tenth of the ball's motion takes it out of reach",
       possible_collision({0.5, 0}), power_for(0.77, 0.3), 0, 1, power_for(0.35, 0.3), 0},
      {"collision: a tenth of the ball's motion leaves it in reach", possible_collision({0.5, 0}),
       power_for(0.72, 0.3), 0, 1, power_for(0.72, 0.3), 0},
      {"seen this cycle: no collision revision",
       [] {
         possible_collision({-0.5, 0})();
         field.view_time = TEST_TIME;
       },
       100, 0.6, 1, 100, 0.6},
      // The ball at 0.5 m is sent back to 0.7 m in front: 0.2 along 0.
      {"kick 0.3 m into the own body", [] { ball_at_rest({0.5, 0}); }, 11.41, pi, 1, power_for(0.2, 0.5),
       0},
      // The body check's distance is player_size + ball_size + ball_rand =
      // 0.435: a ball left 0.41 m from the player is sent to 0.7 m, one left
      // 0.45 m off is not.
      {"kick leaving the ball 0.41 m from the body", [] { ball_at_rest({0.5, 0}); },
       power_for(0.09, 0.5), pi, 1, power_for(0.2, 0.5), 0},
      {"kick leaving the ball 0.45 m from the body", [] { ball_at_rest({0.5, 0}); },
       power_for(0.05, 0.5), pi, 1, power_for(0.05, 0.5), pi},
      {"unknown velocity: no body check", [] { place_ball_unknown_velocity({0.5, 0}); }, 11.41, pi, 1,
       11.41, pi},
      {"opponent at the ball, aim kept within pi/4 ahead", opponent_at_ball({10, 5}), 50, 0.5, 1, 100,
       0.5},
      {"opponent at the ball, aim beyond pi/8 in the own half", opponent_at_ball({-10, 5}), 50, 0.5, 1,
       100, fixed_dir},
      {"opponent at the ball, by the touch line", opponent_at_ball({-10, -30}), 50, 0.5, 1, 100, 0},
  };
  for (const auto& c : cases) {
    play_world();
    c.before();
    EXPECT_EQ(com_kick(c.power, c.direction), c.accepted) << c.name;
    if (c.accepted) {
      EXPECT_EQ(motor().Command_ID, CMD_KICK) << c.name;
      EXPECT_NEAR(motor().kick_power, c.sent_power, 0.005) << c.name;
      // pi and -pi are the same kick.
      EXPECT_NEAR(std::fabs(wrap(motor().kick_dir - c.sent_dir)), 0, 0.0005) << c.name;
    } else if (std::string(c.name) == "slot holding a dash") {
      EXPECT_EQ(motor().Command_ID, CMD_DASH);
      EXPECT_EQ(motor().dash_power, 30);
    } else {
      EXPECT_EQ(motor().Command_ID, CMD_NONE) << c.name;
    }
  }
}

// The revised kick into the own body brings the ball to 0.7 m, the nearest
// safe point, and the setter says why.
TEST(KickSetter, KickIntoTheBodyGoesToTheSafePoint) {
  play_world();
  place_ball({0.5, 0});
  log_capture log;
  ASSERT_EQ(com_kick(11.41, pi), 1);
  const double accel = accel_of(motor().kick_power, 0.5);
  EXPECT_NEAR(accel, 0.2, 1e-6);
  EXPECT_NEAR(0.5 + accel * std::cos(motor().kick_dir), 0.7, 1e-6);
  EXPECT_NEAR(accel * std::sin(motor().kick_dir), 0, 1e-6);
  if (tracing) {
    EXPECT_NE(log.text().find(" - softing.\n"), std::string::npos) << log.text();
  }
}

// A negative power is judged as sent: flipped toward the back it would hit
// the body, and is revised there.
TEST(KickSetter, NegativePowerIsRevisedAsSent) {
  play_world();
  place_ball({0.5, 0});
  ASSERT_EQ(com_kick(-11.41, 0), 1);
  EXPECT_NEAR(motor().kick_power, power_for(0.2, 0.5), 0.005);
  EXPECT_NEAR(motor().kick_dir, 0, 1e-6);
}


// ---------------------------------------------------------------------------
// The body check with the player moving: where the ball will lie is judged
// against where the player will be, and the kick that replaces a colliding
// one brings the ball to the safe distance from that new place.

struct MovingKickCase {
  const char* name;
  polar own;          // the player's velocity, direction relative to the body
  polar ball;         // the ball at rest, relative
  double accel;       // of the requested kick
  double direction;   // degrees
  double sent_power;  // worked from the body check's formulas
  double sent_dir;    // degrees
  bool revised;
};

void PrintTo(const MovingKickCase& c, std::ostream* os) { *os << c.name; }

class KickSetterMoving : public ::testing::TestWithParam<MovingKickCase> {};

TEST_P(KickSetterMoving, JudgesTheBallAgainstTheNextPlace) {
  const MovingKickCase& c = GetParam();
  constexpr double deg = pi / 180;
  play_world();
  agent_record.speed = c.own.dist;
  agent_record.speed_dir = c.own.dir * deg;
  const double ball_dir = c.ball.dir * deg;
  const double own_dir = c.own.dir * deg;
  place_ball({c.ball.dist * std::cos(ball_dir), c.ball.dist * std::sin(ball_dir)});
  log_capture log;
  ASSERT_EQ(com_kick(power_for(c.accel, c.ball.dist, ball_dir), c.direction * deg), 1);
  EXPECT_NEAR(motor().kick_power, c.sent_power, 0.005);
  EXPECT_NEAR(std::fabs(wrap(motor().kick_dir - c.sent_dir * deg)), 0, 0.0005);
  // Where the ball lies after the cycle, seen from where the player is then.
  const double accel = accel_of(motor().kick_power, c.ball.dist, ball_dir);
  const double x = c.ball.dist * std::cos(ball_dir) + accel * std::cos(motor().kick_dir) -
                   c.own.dist * std::cos(own_dir);
  const double y = c.ball.dist * std::sin(ball_dir) + accel * std::sin(motor().kick_dir) -
                   c.own.dist * std::sin(own_dir);
  if (c.revised) {
    EXPECT_NEAR(std::hypot(x, y), 0.7, 1e-4);
  } else {
    EXPECT_GE(std::hypot(x, y), 0.435);
  }
  if (tracing) {
    EXPECT_EQ(log.text().find(" - softing.\n") != std::string::npos, c.revised);
  }
}

INSTANTIATE_TEST_SUITE_P(
    OwnVelocity, KickSetterMoving,
    ::testing::Values(
        // 0.1 m ahead of a ball 0.7 m away is 0.3 m from a player that runs
        // 0.5 m: revised to a push of 0.5, so the ball keeps 0.7 m ahead.
        MovingKickCase{"running_onto_the_ball_ahead", {0.5, 0}, {0.7, 0}, 0.1, 0, 19.9465, 0, true},
        // The kick that would hit a standing player (0.2 m) misses one that
        // backs away at 0.5.
        MovingKickCase{"backing_away_from_a_kick_toward_the_body", {0.5, 180}, {0.5, 0}, 0.3, 180,
                       11.4093, 180, false},
        // The ball at the left, the player moving left at 0.4: the ball
        // would lie at 0.14 m at 45 degrees; it goes to 0.7 m there.
        MovingKickCase{"moving_sideways_onto_the_ball", {0.4, 90}, {0.5, 90}, 0.1, 0, 27.6295,
                       38.5888, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// With an opponent at the ball the kick becomes the strongest one: along
// the way the ball would leave (its own motion included) where the aim is
// kept, else toward the side of the pitch the player stands on.

struct OpponentKickCase {
  const char* name;
  point me;
  double body;        // radians
  point ball_vel;     // global
  double direction;   // requested, radians relative to the body
  double ball_dir;    // where the kicked ball goes, radians global
};

void PrintTo(const OpponentKickCase& c, std::ostream* os) { *os << c.name; }

class KickSetterOpponentAtBall : public ::testing::TestWithParam<OpponentKickCase> {};

TEST_P(KickSetterOpponentAtBall, SendsTheBallTheChosenWay) {
  const OpponentKickCase& c = GetParam();
  play_world(c.me, c.body);
  // 0.6 m along +x, at -body from the body's line.
  place_ball({c.me.x + 0.6, c.me.y}, c.ball_vel);
  opp_itime = 0;
  ASSERT_EQ(com_kick(50, c.direction), 1);
  ASSERT_EQ(motor().Command_ID, CMD_KICK);
  EXPECT_NEAR(motor().kick_power, 100, 0.005);
  // The ball's global velocity after the kick: the kick plus its own motion.
  const double accel = accel_of(motor().kick_power, 0.6, wrap(-c.body));
  const double kick_dir = motor().kick_dir + c.body;
  const double vx = c.ball_vel.x + accel * std::cos(kick_dir);
  const double vy = c.ball_vel.y + accel * std::sin(kick_dir);
  EXPECT_NEAR(wrap(std::atan2(vy, vx) - c.ball_dir), 0, 1e-6);
}

// 0.2 pi x (1 - 5 / 27.2) = 0.512819 rad at |y| 5; the requested kick at
// the rolling ball accelerates it by 50 x 0.027 x (1 - 0.25 x 0.215 / 1.1)
// = 1.28403 along 0, so with its sideways 0.8 it would leave at atan2(0.8,
// 1.28403) = 0.557186 rad. The cone and the fixed way are global: with the
// body at +-pi/2 the same kicks are asked for by other relative directions,
// and the ball 90 degrees off the body's line gets 1.35 x (1 - 0.125 -
// 0.048864) = 1.115284, leaving at atan2(0.8, 1.115284) = 0.622247.
constexpr double up = pi / 2;
constexpr double down = -pi / 2;

INSTANTIATE_TEST_SUITE_P(
    ByPlace, KickSetterOpponentAtBall,
    ::testing::Values(
        OpponentKickCase{"own_half_right_side_toward_the_right", {-10, -5}, 0, {0, 0}, 0.5,
                         -0.512819},
        OpponentKickCase{"before_x_26_25_aim_kept_within_pi_4", {26, 5}, 0, {0, 0}, 0.5, 0.5},
        OpponentKickCase{"beyond_x_26_25_aim_beyond_pi_8_fixed", {26.5, 5}, 0, {0, 0}, 0.5,
                         0.512819},
        OpponentKickCase{"beyond_x_26_25_aim_within_pi_8_kept", {30, 5}, 0, {0, 0}, 0.3, 0.3},
        OpponentKickCase{"rolling_ball_kept_aim_is_its_way_out", {10, 5}, 0, {0, 0.8}, 0, 0.557186},
        OpponentKickCase{"rolling_ball_fixed_way_on_the_right", {-10, -5}, 0, {0, 0.8}, 0.5,
                         -0.512819},
        OpponentKickCase{"facing_up_aim_within_pi_8_kept", {-10, 5}, up, {0, 0}, 0.3 - up, 0.3},
        OpponentKickCase{"facing_up_along_the_body_beyond_pi_4_fixed", {10, 5}, up, {0, 0}, 0,
                         0.512819},
        OpponentKickCase{"facing_down_aim_within_pi_4_kept", {10, -5}, down, {0, 0}, -0.6 - down,
                         -0.6},
        OpponentKickCase{"facing_down_along_the_body_fixed_toward_the_right", {-10, -5}, down,
                         {0, 0}, 0, -0.512819},
        OpponentKickCase{"facing_up_rolling_ball_kept_aim_is_its_way_out", {10, 5}, up, {0, 0.8},
                         -up, 0.622247}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
