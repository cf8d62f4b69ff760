// The kick setter: its checks and caps, and its revisions of a kick after a
// possible ball collision, into the own body, or with an opponent at the
// ball.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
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

}  // namespace
