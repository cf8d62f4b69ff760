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
#include "world/body_model.h"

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
// and rolls at 0.5 toward him.
void possible_collision() {
  place_ball({0.3, 0}, {-0.5, 0});
  field.view_time = TEST_TIME - 1;
  field.ball.view = 0;
  ball_collision_flag = 1;
}

// An opponent reaches the ball now; the ball lies at (0.6, 0) relative.
std::function<void()> opponent_at_ball(point me) {
  return [me] {
    agent_record.pos = me;
    place_ball({me.x + 0.6, me.y});
    opp_itime = 0;
  };
}

// The kick power that gives the ball at (dist, 0) the acceleration accel,
// with the default kick_rate and reach.
double power_for(double accel, double dist) {
  return accel / (0.027 * (1 - 0.25 * (dist - 0.385) / 1.1));
}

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
      {"collision: the kicked ball would leave the reach", possible_collision, 100, 0.6, 1,
       power_for(0.35, 0.3), 0.6601},
      {"collision: a soft kick stays in reach", possible_collision, 10, pi / 2, 1, 10, pi / 2},
      {"seen this cycle: no collision revision", [] { possible_collision(); field.view_time = TEST_TIME; },
       100, 0.6, 1, 100, 0.6},
      {"kick 0.3 m into the own body", [] { ball_at_rest({0.5, 0}); }, 11.41, pi, 1, power_for(0.2, 0.5),
       0},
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
      EXPECT_NEAR(std::fabs(norm_angle(motor().kick_dir - c.sent_dir)), 0, 0.0005) << c.name;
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
  const double accel = kick_accel(motor().kick_power);
  EXPECT_NEAR(accel, 0.2, 1e-6);
  EXPECT_NEAR(0.5 + accel * std::cos(motor().kick_dir), 0.7, 1e-6);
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
  double sent_power;  // from the body check's own formulas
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
  place_ball(polar2glob({c.ball.dist, c.ball.dir * deg}));
  const double power = c.accel / kick_accel(1);
  log_capture log;
  ASSERT_EQ(com_kick(power, c.direction * deg), 1);
  EXPECT_NEAR(motor().kick_power, c.sent_power, 0.005);
  EXPECT_NEAR(std::fabs(norm_angle(motor().kick_dir - c.sent_dir * deg)), 0, 0.0005);
  // Where the ball lies after the cycle, seen from where the player is then.
  const polar kicked{kick_accel(motor().kick_power), motor().kick_dir};
  const polar after =
      polar_sub(polar_add(field.ball.polar, kicked), polar{c.own.dist, c.own.dir * deg});
  if (c.revised) {
    EXPECT_NEAR(after.dist, 0.7, 1e-4);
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
  point ball_vel;     // global; the player faces +x
  double direction;   // requested, radians
  double ball_dir;    // where the kicked ball goes, radians global
};

void PrintTo(const OpponentKickCase& c, std::ostream* os) { *os << c.name; }

class KickSetterOpponentAtBall : public ::testing::TestWithParam<OpponentKickCase> {};

TEST_P(KickSetterOpponentAtBall, SendsTheBallTheChosenWay) {
  const OpponentKickCase& c = GetParam();
  play_world(c.me, 0);
  place_ball({c.me.x + 0.6, c.me.y}, c.ball_vel);
  opp_itime = 0;
  ASSERT_EQ(com_kick(50, c.direction), 1);
  ASSERT_EQ(motor().Command_ID, CMD_KICK);
  // The ball's velocity after the kick: the kick plus its own motion.
  const polar kicked = polar_add(polar{kick_accel(motor().kick_power), motor().kick_dir},
                                 polar_rotate(field.ball.vel_polar, field.ball.polar.dir));
  EXPECT_NEAR(norm_angle(kicked.dir - c.ball_dir), 0, 1e-6);
  EXPECT_LE(motor().kick_power, server_params.max_power);
}

// 0.2 pi x (1 - 5 / 27.2) = 0.512819 rad at |y| 5; the requested kick at
// the rolling ball accelerates it by 1.28403 along 0, so with its sideways
// 0.8 it would leave at atan2(0.8, 1.28403) = 0.557186 rad.
INSTANTIATE_TEST_SUITE_P(
    ByPlace, KickSetterOpponentAtBall,
    ::testing::Values(
        OpponentKickCase{"own_half_right_side_toward_the_right", {-10, -5}, {0, 0}, 0.5, -0.512819},
        OpponentKickCase{"before_x_26_25_aim_kept_within_pi_4", {26, 5}, {0, 0}, 0.5, 0.5},
        OpponentKickCase{"beyond_x_26_25_aim_beyond_pi_8_fixed", {26.5, 5}, {0, 0}, 0.5, 0.512819},
        OpponentKickCase{"beyond_x_26_25_aim_within_pi_8_kept", {30, 5}, {0, 0}, 0.3, 0.3},
        OpponentKickCase{"rolling_ball_kept_aim_is_its_way_out", {10, 5}, {0, 0.8}, 0, 0.557186},
        OpponentKickCase{"rolling_ball_fixed_way_on_the_right", {-10, -5}, {0, 0.8}, 0.5,
                         -0.512819}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
