// The dribble behaviour: the way it holds the ball, which of its moves it
// makes, and the kick it gives.
#include "play/dribble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "play/draw.h"
#include "play/dribble_state.h"
#include "play/intercept.h"
#include "play/play_world.h"
#include "runtime/agent_record.h"
#include "runtime/log_capture.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/helpers.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180;

point at(point from, double dist, double degrees) {
  return {from.x + dist * std::cos(degrees * deg), from.y + dist * std::sin(degrees * deg)};
}

// What one call left behind.
struct run {
  int result;
  int now_decide;
  command_slot motor;
  std::string trace;
  bool traced(const char* line) const { return trace.find(line) != std::string::npos; }
  int count(const char* line) const {
    int n = 0;
    for (size_t p = trace.find(line); p != std::string::npos; p = trace.find(line, p + 1)) ++n;
    return n;
  }
};

run dribble_once(int now_decide = 1) {
  log_capture log;
  agent_record.now_decide = now_decide;
  run r{};
  r.result = dribble();
  r.now_decide = agent_record.now_decide;
  r.motor = agent_record.motor_command;
  r.trace = log.text();
  return r;
}

// The agent at me facing +x with the ball resting at dist straight ahead.
void scene(point me, double ball_dist = 0.6, point ball_vel = {0, 0}) {
  play_world(me, 0);
  see_goalposts();
  place_ball(at(me, ball_dist, 0), ball_vel);
}

// ---------------------------------------------------------------------------
// How the ball is held.

TEST(DribbleHold, AgainstTheDanger) {
  struct Case {
    const char* name;
    double opp_dist;  // < 0: no opponent
    double dist, dir_deg, buffer, danger_deg;
  };
  // The local task lies at +30 degrees; the opponent at -50 degrees.
  const Case cases[] = {
      {"no opponent: the danger straight behind the local task", -1, 0.8, 0, 0.545, -150},
      {"opponent within player_max_speed + kickable", 2.0, 0.8, 144, 0.62, -50},
      {"opponent at 5 m: the angle shrinks with the distance", 5.0, 0.8,
       144 * (1 - (5 - 2.1) / (9 - 2.1)), 0.545, -50},
      {"opponent at 9 m or farther: no angle", 9.5, 0.8, 0, 0.545, -50},
  };
  for (const Case& c : cases) {
    play_world();
    set_dribble_local_task({5, 30 * deg});
    const player_record* O = c.opp_dist < 0 ? nullptr : &place_opponent(at({0, 0}, c.opp_dist, -50));
    const careful_hold h = careful_hold_against(O);
    EXPECT_NEAR(h.dist, c.dist, 1e-9) << c.name;
    EXPECT_NEAR(h.dir, c.dir_deg * deg, 1e-9) << c.name;
    EXPECT_NEAR(h.buffer, c.buffer, 1e-9) << c.name;
    EXPECT_NEAR(norm_angle(h.danger_dir - c.danger_deg * deg), 0, 1e-9) << c.name;
  }
}

// ---------------------------------------------------------------------------
// Which move the dribble makes.

enum branch { KICK_N_GO, FAST, CAREFUL };

const char* marker(branch b) {
  switch (b) {
    case KICK_N_GO:
      return "dribble: possible kick'n'go.\n";
    case FAST:
      return "dribble: fast dribble, k1 = ";
    default:
      return "dribble: dist ";
  }
}

TEST(Dribble, ChoosesItsMove) {
  if (!tracing) GTEST_SKIP() << "the moves are told apart by their trace";
  struct Case {
    const char* name;
    point me;
    bool delay_pass;
    double local_dist;  // > 0: this local task straight ahead replaces the built one
    branch want;
  };
  // 0.88 x 0.85 of the local task's distance is the fast target here.
  const Case cases[] = {
      {"own half: fast", {-10, 0}, false, 0, FAST},
      {"x 10 in the middle: kick'n'go", {10, 0}, false, 0, KICK_N_GO},
      {"x 32, |y| 10: no kick'n'go", {32, 10}, false, 0, FAST},
      {"x 32, |y| 25: kick'n'go", {32, 25}, false, 0, KICK_N_GO},
      {"x 32, y -25: kick'n'go", {32, -25}, false, 0, KICK_N_GO},
      {"x 34.7, |y| 25: no kick'n'go", {34.7, 25}, false, 0, FAST},
      {"delay_pass: no kick'n'go", {10, 0}, true, 0, CAREFUL},
      {"delay_pass: no fast dribble", {-10, 0}, true, 0, CAREFUL},
      {"fast target 1.65 m: careful", {-10, 0}, false, 2.2, CAREFUL},
      {"fast target 1.72 m: fast", {-10, 0}, false, 2.3, FAST},
  };
  for (const Case& c : cases) {
    scene(c.me);
    if (c.local_dist > 0) {
      dribble_target();
      set_dribble_local_task({c.local_dist, 0});
    }
    if (c.delay_pass) set_dribble_delay_flag();
    const run r = dribble_once();
    for (branch b : {KICK_N_GO, FAST, CAREFUL}) {
      // The gate is passed on the way to the other moves where it is open.
      if (b == KICK_N_GO && c.want != KICK_N_GO) continue;
      EXPECT_EQ(r.traced(marker(b)), b == c.want) << c.name << ": " << marker(b);
    }
    if (c.want == KICK_N_GO) {
      // Toward the +x axis, its first stage: the kick ahead.
      EXPECT_TRUE(r.traced(" and is first stage = 1\n")) << c.name;
      EXPECT_EQ(r.motor.Command_ID, CMD_KICK) << c.name;
      EXPECT_NEAR(r.motor.kick_dir, 0, 0.01) << c.name;
      EXPECT_EQ(r.result, 0) << c.name;
      EXPECT_FALSE(r.traced(marker(FAST)) || r.traced(marker(CAREFUL))) << c.name;
    } else {
      EXPECT_EQ(r.motor.Command_ID, CMD_KICK) << c.name;
      EXPECT_EQ(r.result, 1) << c.name;
    }
  }
}

TEST(Dribble, GateClosedInOwnHalfAndWithoutDirection) {
  if (!tracing) GTEST_SKIP() << "the moves are told apart by their trace";
  scene({10, 0});
  agent_record.stamina = 800;  // below 15.75 full dashes
  EXPECT_FALSE(dribble_once().traced(marker(KICK_N_GO)));

  scene({-0.5, 0});
  EXPECT_FALSE(dribble_once().traced(marker(KICK_N_GO)));

  scene({10, 0});
  agent_record.body_dir = DIR_ERR;
  EXPECT_FALSE(dribble_once().traced(marker(KICK_N_GO)));
}

// An opponent ahead closes the way; one far toward the goal line only when
// it can have come near since it was seen.
TEST(Dribble, KickNGoNeedsAFreeWay) {
  if (!tracing) GTEST_SKIP() << "the moves are told apart by their trace";
  struct Case {
    const char* name;
    point opp;
    int age;
    bool kick_n_go;
  };
  const Case cases[] = {
      {"opponent 12 m ahead", {22, 5}, 0, false},
      {"opponent 39 m off, seen 24 cycles ago", {40, 25}, 24, true},
      {"opponent 39 m off, seen 25 cycles ago", {40, 25}, 25, false},
      {"opponent behind", {5, 0}, 0, true},
  };
  for (const Case& c : cases) {
    scene({10, 0});
    place_opponent(c.opp, -1, {0, 0}, TEST_TIME - c.age);
    const run r = dribble_once();
    ASSERT_TRUE(r.traced(marker(KICK_N_GO))) << c.name;
    EXPECT_EQ(!r.traced(marker(FAST)) && !r.traced(marker(CAREFUL)), c.kick_n_go) << c.name;
  }
}

// The dribble's first run after a choice makes kick'n'go's kick; a later
// run, the ball rolling ahead, runs after it and asks for a new choice.
TEST(Dribble, KickNGoStagesFollowTheChoice) {
  struct Case {
    const char* name;
    int now_decide;
    int command;
    int now_decide_after;
  };
  const Case cases[] = {
      {"first run: the kick", 1, CMD_KICK, 0},
      {"later run: the dash", 0, CMD_DASH, 1},
  };
  for (const Case& c : cases) {
    scene({10, 0}, 0.6, {1.0, 0});
    const run r = dribble_once(c.now_decide);
    EXPECT_EQ(r.result, 0) << c.name;
    EXPECT_EQ(r.motor.Command_ID, c.command) << c.name;
    EXPECT_EQ(r.now_decide, c.now_decide_after) << c.name;
  }
}

// An unknown velocity: stop_ball's full kick toward the global 0, and a
// new choice.
TEST(Dribble, UnknownBallVelocityStops) {
  play_world({-10, 0}, 0.4);
  place_ball_unknown_velocity(polar2glob({0.6, 0}));
  const run r = dribble_once();
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.now_decide, 1);
  ASSERT_EQ(r.motor.Command_ID, CMD_KICK);
  EXPECT_EQ(r.motor.kick_power, 100);
  EXPECT_NEAR(r.motor.kick_dir, -0.4, 1e-9);
}

// The careful dribble with nobody near, local task turned by the test:
// turn with the ball, dash with it, or correct it first.
TEST(Dribble, CarefulMoves) {
  struct Case {
    const char* name;
    double local_deg;
    polar ball;     // relative
    point vel;      // global, the agent facing +x
    int command;
    double value;   // turn moment (degrees) or dash power
    int result;
    int now_decide;
    const char* line;
  };
  const Case cases[] = {
      {"local task aside, ball stays in reach: turn", 60, {0.7, 0}, {0, 0}, CMD_TURN, 60, 1, 1,
       "dribble: turn to local target.\n"},
      {"local task aside, ball at the body but still: turn", 60, {0.3, 0}, {0, 0}, CMD_TURN, 60, 1,
       1, "dribble: ball stopped, turn to local target.\n"},
      {"local task aside, ball rolling off: stop it", 60, {0.3, 0}, {1.0, 0}, CMD_KICK, 0, 0, 0,
       "dribble: current ball pos is enough - stop ball.\n"},
      {"local task ahead, ball rolling along: dash", 0, {0.9, 0}, {0.3, 0}, CMD_DASH, 100, 1, 1,
       nullptr},
      {"local task ahead, ball at the body: kick it ahead", 0, {0.3, 0}, {0, 0}, CMD_KICK, 0, 1, 0,
       "dribble: need correct ball before dash (c1=0, c2=1, c3=0, c4=0).\n"},
  };
  for (const Case& c : cases) {
    scene({-10, 0});
    place_ball(polar2glob(c.ball), c.vel);
    dribble_target();
    set_dribble_local_task({10, c.local_deg * deg});
    set_dribble_delay_flag();
    const run r = dribble_once();
    ASSERT_EQ(r.motor.Command_ID, c.command) << c.name;
    if (c.command == CMD_TURN) {
      EXPECT_NEAR(r.motor.turn_moment / deg, c.value, 1e-6) << c.name;
    } else if (c.command == CMD_DASH) {
      EXPECT_NEAR(r.motor.dash_power, c.value, 1e-9) << c.name;
    }
    EXPECT_EQ(r.result, c.result) << c.name;
    EXPECT_EQ(r.now_decide, c.now_decide) << c.name;
    if (tracing && c.line) {
      EXPECT_TRUE(r.traced(c.line)) << c.name;
    }
  }
}

// A ball out of reach is left to intercept_ball, and a new choice follows.
TEST(Dribble, BallOutOfReachIsIntercepted) {
  scene({-10, 0}, 3.0);
  set_dribble_delay_flag();
  const run r = dribble_once();
  if (tracing) {
    EXPECT_TRUE(r.traced("dribble: cannot kick ball - get ball.\n"));
    EXPECT_TRUE(r.traced("Intercept_ball: call with saved"));
  }
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.now_decide, 1);
  EXPECT_TRUE(r.motor.Command_ID == CMD_DASH || r.motor.Command_ID == CMD_TURN);
}

// The ball on the side of a close opponent goes round to the other side,
// exactly opposite the danger with the middle draw.
TEST(Dribble, BallOnTheDangerSideGoesAcross) {
  scene({-10, 0});
  place_ball(at({-10, 0}, 0.6, 40));
  place_opponent(at({-10, 0}, 1.8, 90));
  set_dribble_delay_flag();
  queue_rand(50);
  const run r = dribble_once();
  if (tracing) {
    EXPECT_TRUE(r.traced("dribble: get ball on opposite side to front opponent.\n"));
  }
  ASSERT_EQ(r.motor.Command_ID, CMD_KICK);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.now_decide, 1);
  // The ball, at rest, goes from 40 degrees to 0.8 m at -90 degrees.
  const point from = polar2glob(field.ball.polar);
  const point to = polar2glob({0.8, -pi / 2});
  EXPECT_NEAR(r.motor.kick_dir, std::atan2(to.y - from.y, to.x - from.x), 1e-6);
}

// Running fast with the ball behind and an opponent behind that: the ball
// cannot be brought round in one kick, so it is rotated, and after the
// third rotation the fourth pass kicks at the holding distance's speed.
TEST(Dribble, SideSwitchEndsAfterFourPasses) {
  if (!tracing) GTEST_SKIP() << "the moves are told apart by their trace";
  scene({-10, 0});
  agent_record.speed = 1.0;
  place_ball(at({-10, 0}, 0.8, 180));
  place_opponent(at({-10, 0}, 4.0, 180));
  set_dribble_delay_flag();
  queue_rand(50);
  const run r = dribble_once();
  EXPECT_EQ(r.count("dribble: have time to rotate ball.\n"), 3) << r.trace;
  EXPECT_EQ(r.count("dribble: next ball pos "), 4);
  char speed[64];
  std::snprintf(speed, sizeof speed, " with speed %5.2f\n",
                series_last_speed(server_params.ball_decay, 0.8, 1));
  EXPECT_TRUE(r.traced(speed)) << r.trace;
  EXPECT_EQ(r.motor.Command_ID, CMD_KICK);
  EXPECT_EQ(r.now_decide, 1);
}

// A ball already rolling as the dribble wants needs no kick: the agent
// walks toward the target instead, and that command stands.
TEST(Dribble, KickTooSmallLeavesTheWalk) {
  const server_params_t& sp = server_params;
  scene({-10, 0});
  place_ball(at({-10, 0}, 0.4, 0));
  dribble_target();
  set_dribble_delay_flag();
  // The careful dribble puts the ball 0.8 m ahead of the agent's place
  // after a standing cycle and a dash: 1.4 m ahead, 1.0 m from the ball,
  // arriving after two cycles.
  const double way = 1.0;
  const double speed = (1 - sp.ball_decay) * way + series_last_speed(sp.ball_decay, way, 2);
  place_ball(at({-10, 0}, 0.4, 0), {speed, 0});
  const run r = dribble_once();
  if (tracing) {
    EXPECT_TRUE(r.traced("dribble: kick too small - move instead.\n"));
  }
  EXPECT_EQ(r.motor.Command_ID, CMD_DASH);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.now_decide, 1);
}

// An opponent not looked at for longer than the view width allows gets
// the neck: one in the cone of the local task sooner than the nearest one.
TEST(Dribble, LooksAtAnOpponentNotSeenForLong) {
  struct Case {
    const char* name;
    point opp;       // the agent at (-20, 0)
    bool delay_pass;  // careful, as the fast dribble may look at its target
    int width;
    int age;
    bool looked_at;
  };
  const Case cases[] = {
      {"in the cone, normal view, 4 cycles", {10, 0}, false, 1, 4, false},
      {"in the cone, normal view, 5 cycles", {10, 0}, false, 1, 5, true},
      {"in the cone, narrow view, 3 cycles", {10, 0}, false, 0, 3, true},
      {"in the cone, wide view, 6 cycles", {10, 0}, false, 2, 6, false},
      {"nearest, normal view, 6 cycles", {-12, 0}, true, 1, 6, false},
      {"nearest, normal view, 7 cycles", {-12, 0}, true, 1, 7, true},
      {"nearest, wide view, 10 cycles", {-12, 0}, true, 2, 10, true},
      {"nearest, behind the back, 10 cycles", {-28, 0}, true, 1, 10, false},
  };
  for (const Case& c : cases) {
    scene({-20, 0});
    agent_record.view_width = c.width;
    const player_record& o = place_opponent(c.opp, -1, {0, 0}, TEST_TIME - c.age);
    if (c.delay_pass) set_dribble_delay_flag();
    const run r = dribble_once();
    const bool at_opponent = tracked_object.valid && !tracked_object.is_ball &&
                             std::fabs(tracked_object.pos.dist - o.polar.dist) < 1e-9 &&
                             std::fabs(norm_angle(tracked_object.pos.dir - o.polar.dir)) < 1e-9;
    EXPECT_EQ(at_opponent, c.looked_at) << c.name;
  }
}

// The goalie's catch-or-clear comes back to intercept_ball through the
// shoot-out and the dribble when it cannot catch and does not know its own
// direction. With the ball already rolling as the dribble wants, the dribble
// walks instead of kicking, hands over to intercept_ball, and that inner
// call does nothing: the cycle ends with the walk's turn.
TEST(Dribble, GoalieBackIntoInterceptEndsWithOneCommand) {
  struct Case {
    const char* name;
    point me;
    int catchban;
  };
  const Case cases[] = {
      {"outside its area", {-30, 0}, 0},
      {"in its area with the catch banned", {-45, 0}, 5},
  };
  for (const Case& c : cases) {
    scene(c.me, 0.8);
    agent_record.goalie = 1;
    catchban = c.catchban;
    agent_record.body_dir = DIR_ERR;
    // The kick the dribble gives the ball at rest is the motion it wants.
    agent_record.now_decide = 1;
    dribble();
    ASSERT_EQ(agent_record.motor_command.Command_ID, CMD_KICK) << c.name;
    const double accel = kick_accel(agent_record.motor_command.kick_power);
    const double dir = agent_record.motor_command.kick_dir;
    agent_record.motor_command = command_slot{};
    // The ball lies straight ahead, so the line of sight is the body line,
    // which faced +x before the direction was lost.
    field.ball.vel_polar = {accel, dir};
    field.ball.global_vel = {accel * std::cos(dir), accel * std::sin(dir)};

    log_capture log;
    agent_record.now_decide = 1;
    EXPECT_EQ(intercept_ball(), 0) << c.name;
    const command_slot& motor = agent_record.motor_command;
    ASSERT_EQ(motor.Command_ID, CMD_TURN) << c.name;
    EXPECT_NEAR(motor.turn_moment, pi / 2, 1e-9) << c.name;
    if (tracing) {
      const std::string text = log.text();
      EXPECT_NE(text.find(" shootout.\n"), std::string::npos) << c.name;
      EXPECT_NE(text.find("dribble: kick too small - move instead.\n"), std::string::npos)
          << c.name;
      EXPECT_EQ(text.find("Intercept_ball: call with saved"),
                text.rfind("Intercept_ball: call with saved"))
          << c.name;
    }
  }
}

}  // namespace
