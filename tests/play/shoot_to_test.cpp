// The two kick entry points: the time before an opponent interferes, the
// choice between one kick, a stop first and the multi-kick planner, and
// whole sequences of calls with the ball moved between them.
#include "play/shoot_to.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>

#include "alloc_counter.h"
#include "link/playmode.h"
#include "play/estimators.h"
#include "play/kick_cycle.h"
#include "play/multikick.h"
#include "play/play_world.h"
#include "play/shoot_scene.h"
#include "play/shooting.h"
#include "runtime/commands.h"
#include "world/body_model.h"

namespace {

constexpr double pi = std::numbers::pi;

const command_slot& motor() { return agent_record.motor_command; }

// The ball's global velocity right after the kick in the motor slot.
point leaving_velocity() {
  const ball_t& ball = field.ball;
  point v = ball.global_vel;
  if (motor().Command_ID == CMD_KICK) {
    const double a = kick_accel_for_ball(ball.polar.dist, ball.polar.dir, motor().kick_power);
    v.x += a * std::cos(motor().kick_dir + agent_record.body_dir);
    v.y += a * std::sin(motor().kick_dir + agent_record.body_dir);
  }
  return v;
}

double speed_of(point v) { return std::hypot(v.x, v.y); }

// Time_to_shoot answers n in this cycle.
void time_left(int n) { shoot_time_cache = {agent_record.current_time, n}; }

// ---- Time_to_shoot ----

TEST(TimeToShoot, NoOpponentNearIsElevenAndNotCached) {
  play_world();
  place_ball({0.5, 0});
  place_opponent({20, 0});  // beyond 11 m of the ball
  EXPECT_EQ(Time_to_shoot(), 11);
  EXPECT_EQ(Time_to_shoot(), 11);
  EXPECT_EQ(shoot_time_cache.cycle, UNKNOWN_TIME);
}

TEST(TimeToShoot, OpponentTime) {
  struct Case {
    const char* name;
    point opponent;
    int seen;        // cycles since the opponent was seen
    point ball_vel;  // the ball lies at (0.5, 0)
    int expected;
  };
  // From (5, 0) the opponent needs 5.024 cycles to the ball; at rest and
  // behind the ball as seen from the goal, the tackle costs 0.848 more.
  const Case cases[] = {
      {"opponent at the ball: never below 1", {1.0, 0}, 0, {0, 0}, 1},
      {"opponent 4.5 m from a still ball", {5, 0}, 0, {0, 0}, 4},
      {"the same opponent seen 4 cycles ago", {5, 0}, 4, {0, 0}, 3},
      {"a rolling ball: the tackle by the own x", {5, 0}, 0, {0.5, 0}, 3},
  };
  for (const auto& c : cases) {
    play_world();
    see_goalposts();
    place_ball({0.5, 0}, c.ball_vel);
    place_opponent(c.opponent, 1, {0, 0}, TEST_TIME - c.seen);
    EXPECT_EQ(Time_to_shoot(), c.expected) << c.name;
    EXPECT_EQ(shoot_time_cache.cycle, TEST_TIME) << c.name;
  }
}

TEST(TimeToShoot, CachedWithinTheCycleInPlayOnOnly) {
  play_world();
  place_ball({0.5, 0});
  place_opponent({1.0, 0});
  EXPECT_EQ(Time_to_shoot(), 1);
  field.view_opps = 0;  // the opponent is gone
  EXPECT_EQ(Time_to_shoot(), 1);
  field.playmode = PM_KICK_OFF_L;
  EXPECT_EQ(Time_to_shoot(), 11);
  field.playmode = PM_PLAY_ON;
  agent_record.current_time = TEST_TIME + 1;
  EXPECT_EQ(Time_to_shoot(), 11);
}

struct ExtremeServerCase {
  const char* name;
  void (*set)(server_params_t&);
};
void PrintTo(const ExtremeServerCase& c, std::ostream* os) { *os << c.name; }

class TimeToShootWithExtremeServer : public ::testing::TestWithParam<ExtremeServerCase> {};

// Server values no sound server sends put the opponent's reach time, or
// the tackle's penalty taken from it, beyond any count of cycles: the
// opponent 4.5 m from a still ball then never comes.
TEST_P(TimeToShootWithExtremeServer, OpponentNeverComes) {
  play_world();
  see_goalposts();
  place_ball({0.5, 0});
  place_opponent({5, 0});
  GetParam().set(server_params);
  EXPECT_EQ(Time_to_shoot(), count_bound);
  EXPECT_EQ(shoot_time_cache.value, count_bound);
}

INSTANTIATE_TEST_SUITE_P(
    TimeToShoot, TimeToShootWithExtremeServer,
    ::testing::Values(
        // The penalty (2.5 - reach) / speed is -1e308.
        ExtremeServerCase{"KickReachBeyondAnyPitch", [](server_params_t& p) { p.kickable = 1e308; }},
        // Every dash slows him: after 100 cycles he is 1.6e30 m farther.
        ExtremeServerCase{"AccelerationBackward",
                          [](server_params_t& p) { p.player_max_accel = -1e30; }},
        // So does a full dash of -1e30 power.
        ExtremeServerCase{"FullPowerBackward", [](server_params_t& p) { p.max_power = -1e30; }}),
    [](const ::testing::TestParamInfo<ExtremeServerCase>& info) { return info.param.name; });

// ---- sequences, one call per cycle, the ball moved in between ----

// The ball at rest beside the player: a preparing kick to the final-kick
// position 0.875 m ahead, then the one kick that leaves along 0 at 2.5475.
TEST(ShootToVector, PreparingKickThenTheKick) {
  play_world();
  place_ball({0, 0.5});
  EXPECT_EQ(Shoot_to_vector({10, 0}, 2.0, 0), SHOOT_PREPARING);
  EXPECT_EQ(multikick_state.active, 1);
  EXPECT_EQ(multikick_state.start, TEST_TIME);
  EXPECT_EQ(kick_preparing, 1);
  next_kick_cycle();
  EXPECT_NEAR(field.ball.polar.dist, 0.875, 1e-6);
  EXPECT_NEAR(field.ball.polar.dir, 0, 1e-6);

  EXPECT_EQ(Shoot_to_vector({10, 0}, 2.0, 0), SHOOT_KICKED);
  const point v = leaving_velocity();
  EXPECT_NEAR(speed_of(v), 2.5475, 1e-6);
  EXPECT_NEAR(std::atan2(v.y, v.x), 0, 1e-6);
}

// The ball at rest just off the target line: into the catapult zone behind
// on its side, stopped there, swung to the final-kick position, kicked.
TEST(ShootToVector, CatapultStopPrepareKick) {
  play_world();
  place_ball(polar2glob({0.6, 0.1}));
  EXPECT_EQ(Shoot_to_vector({10, 0}, 2.0, 0), SHOOT_PREPARING);
  EXPECT_EQ(multikick_state.active, 0);
  next_kick_cycle();
  EXPECT_NEAR(field.ball.polar.dist, 0.685, 1e-6);
  EXPECT_NEAR(field.ball.polar.dir, 3 * pi / 4, 1e-6);

  EXPECT_EQ(Shoot_to_vector({10, 0}, 2.0, 0), SHOOT_PREPARING);  // still rolling: stop
  EXPECT_NEAR(speed_of(leaving_velocity()), 0, 1e-6);
  next_kick_cycle();

  EXPECT_EQ(Shoot_to_vector({10, 0}, 2.0, 0), SHOOT_PREPARING);
  EXPECT_EQ(multikick_state.active, 1);
  EXPECT_EQ(kick_preparing, 1);
  next_kick_cycle();
  EXPECT_NEAR(field.ball.polar.dist, 0.875, 1e-6);

  EXPECT_EQ(Shoot_to_vector({10, 0}, 2.0, 0), SHOOT_KICKED);
  const point v = leaving_velocity();
  EXPECT_NEAR(std::atan2(v.y, v.x), 0, 1e-6);
  EXPECT_NEAR(speed_of(v), 0.06 * 9.125 + 2.0, 1e-6);
}

// ---- routing ----

enum class Kick { none, stop, one_kick, max_kick, planner };

struct RouteCase {
  const char* name;
  std::function<void()> before;
  int n;  // the time left; 0: as Time_to_shoot finds it
  int init;
  int result;
  int preparing;
  Kick kick;
};

// The ball at 0.7 m ahead rolls at 0.3 toward the player, away from the
// target 10 m ahead.
void ball_coming_back() { place_ball({0.7, 0}, {-0.3, 0}); }

void check_kick(Kick kick, polar dst, double endvel, const char* name) {
  const point v = leaving_velocity();
  switch (kick) {
    case Kick::none:
      EXPECT_NE(motor().Command_ID, CMD_KICK) << name;
      return;
    case Kick::stop:
      ASSERT_EQ(motor().Command_ID, CMD_KICK) << name;
      EXPECT_NEAR(speed_of(v), 0, 1e-6) << name;
      return;
    case Kick::one_kick: {
      ASSERT_EQ(motor().Command_ID, CMD_KICK) << name;
      const point target = polar2glob(dst);
      const point from = field.ball.pos;
      const double way = std::hypot(target.x - from.x, target.y - from.y);
      EXPECT_NEAR(speed_of(v), 0.06 * way + endvel, 1e-6) << name;
      EXPECT_NEAR(std::atan2(v.y, v.x), std::atan2(target.y - from.y, target.x - from.x), 1e-6) << name;
      return;
    }
    case Kick::max_kick:
      ASSERT_EQ(motor().Command_ID, CMD_KICK) << name;
      EXPECT_EQ(motor().kick_power, 100) << name;
      return;
    case Kick::planner:
      ASSERT_EQ(motor().Command_ID, CMD_KICK) << name;
      EXPECT_GT(speed_of(v), 1e-3) << name;
      return;
  }
}

TEST(ShootToVector, Routing) {
  auto far_target = [] { place_ball({0.385, 0}); };
  const RouteCase cases[] = {
      // A kick of 1.0 at the end is possible at once.
      {"time left: stop first", ball_coming_back, 11, 1, SHOOT_PREPARING, 1, Kick::stop},
      {"no preparing allowed", ball_coming_back, 11, 0, SHOOT_KICKED, 0, Kick::one_kick},
      {"two cycles left: stop first", ball_coming_back, 2, 1, SHOOT_PREPARING, 1, Kick::stop},
      {"one cycle left", ball_coming_back, 1, 1, SHOOT_KICKED, 0, Kick::one_kick},
      {"in the opponent penalty area",
       [] { agent_record.pos = {40, 0}; place_ball({40.7, 0}, {-0.3, 0}); }, 11, 1, SHOOT_KICKED, 0,
       Kick::one_kick},
      {"while shooting", [] { ball_coming_back(); agent_record.behave = shoot; }, 11, 1, SHOOT_KICKED,
       0, Kick::one_kick},
      {"ball moving toward the target", [] { place_ball({0.7, 0}, {0.3, 0}); }, 11, 1, SHOOT_KICKED, 0,
       Kick::one_kick},
      {"setter refuses", [] { ball_coming_back(); com_dash(20); }, 11, 0, SHOOT_FAILED, 0, Kick::none},
      {"ball out of reach", [] { place_ball({3, 0}); }, 11, 1, SHOOT_NOT_KICKABLE, 0, Kick::none},
  };
  for (const auto& c : cases) {
    play_world();
    c.before();
    time_left(c.n);
    EXPECT_EQ(Shoot_to_vector({10, 0}, 1.0, c.init), c.result) << c.name;
    EXPECT_EQ(kick_preparing, c.preparing) << c.name;
    check_kick(c.kick, {10, 0}, 1.0, c.name);
  }

  // An end speed of 2.0 needs more than one kick here.
  const RouteCase strong[] = {
      {"planner with time", ball_coming_back, 3, 1, SHOOT_PREPARING, 0, Kick::planner},
      {"two cycles: stop first", ball_coming_back, 2, 1, SHOOT_PREPARING, 1, Kick::stop},
      {"two cycles, no preparing: the strongest kick", ball_coming_back, 2, 0, SHOOT_KICKED, 0,
       Kick::max_kick},
  };
  for (const auto& c : strong) {
    play_world();
    c.before();
    time_left(c.n);
    EXPECT_EQ(Shoot_to_vector({10, 0}, 2.0, c.init), c.result) << c.name;
    EXPECT_EQ(kick_preparing, c.preparing) << c.name;
    check_kick(c.kick, {10, 0}, 2.0, c.name);
  }

  play_world();
  place_ball({0.385, 0});
  EXPECT_EQ(Shoot_to_vector({10, DIR_ERR}, 1.0, 1), SHOOT_FAILED);
  EXPECT_EQ(motor().Command_ID, CMD_NONE);

  // Beyond the reach of the fastest ball: the strongest kick along the
  // direction, by Shoot_to_dir.
  play_world();
  far_target();
  EXPECT_EQ(Shoot_to_vector({50, 0}, 0, 1), SHOOT_KICKED);
  EXPECT_NEAR(motor().kick_power, 100, 1e-9);
  EXPECT_NEAR(motor().kick_dir, 0, 1e-9);
}

// The ball at (1.0, pi/2) rolls at 0.3 toward -x: one strongest kick along
// 0 leaves it at 1.685, between 0.1 and 0.7 of the fastest ball.
void ball_weak_side() { place_ball({0, 1.0}, {-0.3, 0}); }

TEST(ShootToDir, Routing) {
  const RouteCase cases[] = {
      {"weak kick with time: planner", ball_weak_side, 3, 1, SHOOT_PREPARING, 1, Kick::planner},
      {"two cycles: stop first", ball_weak_side, 2, 1, SHOOT_PREPARING, 1, Kick::stop},
      {"two cycles, no preparing", ball_weak_side, 2, 0, SHOOT_KICKED, 1, Kick::max_kick},
      {"two cycles while shooting", [] { ball_weak_side(); agent_record.behave = shoot; }, 2, 1,
       SHOOT_KICKED, 1, Kick::max_kick},
      {"a strong kick never plans", [] { place_ball({0.385, 0}); }, 11, 1, SHOOT_KICKED, 1,
       Kick::max_kick},
      {"ball out of reach", [] { place_ball({3, 0}); }, 11, 1, SHOOT_NOT_KICKABLE, 1, Kick::none},
  };
  for (const auto& c : cases) {
    play_world();
    c.before();
    time_left(c.n);
    kick_preparing = 1;  // left as it is, except by the planner
    EXPECT_EQ(Shoot_to_dir(0, c.init), c.result) << c.name;
    EXPECT_EQ(kick_preparing, c.preparing) << c.name;
    check_kick(c.kick, {10, 0}, 0, c.name);
  }
  play_world();
  place_ball({0.385, 0});
  EXPECT_EQ(Shoot_to_dir(DIR_ERR, 1), SHOOT_FAILED);
}

// The benchmark's call allocates nothing.
TEST(ShootToVector, CatapultStepAllocatesNothing) {
  crowded_catapult_scene();
  const std::size_t before = heap_allocations();
  const int result = Shoot_to_vector(scene_target, scene_end_speed, 0);
  EXPECT_EQ(heap_allocations(), before);
  EXPECT_EQ(result, SHOOT_PREPARING);
  EXPECT_EQ(motor().Command_ID, CMD_KICK);
  EXPECT_EQ(multikick_state.active, 0);
  EXPECT_EQ(kick_preparing, 0);
}

}  // namespace
