// The dribble behaviour: the way it holds the ball, which of its moves it
// makes, and the kick it gives.
#include "play/dribble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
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

// The moves are told apart by their trace, and in both builds by what
// they leave: kick'n'go's kick returns 0 and leaves the choice as it is,
// the fast dribble's kick asks for a new choice, the careful dribble's kick
// to the wanted place does not.
TEST(Dribble, ChoosesItsMove) {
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
    if (tracing) {
      for (branch b : {KICK_N_GO, FAST, CAREFUL}) {
        // The gate is passed on the way to the other moves where it is open.
        if (b == KICK_N_GO && c.want != KICK_N_GO) continue;
        EXPECT_EQ(r.traced(marker(b)), b == c.want) << c.name << ": " << marker(b);
      }
    }
    EXPECT_EQ(r.motor.Command_ID, CMD_KICK) << c.name;
    EXPECT_EQ(r.now_decide, c.want == FAST ? 1 : 0) << c.name;
    if (c.want == KICK_N_GO) {
      // Toward the +x axis, its first stage: the kick ahead.
      if (tracing) {
        EXPECT_TRUE(r.traced(" and is first stage = 1\n")) << c.name;
        EXPECT_FALSE(r.traced(marker(FAST)) || r.traced(marker(CAREFUL))) << c.name;
      }
      EXPECT_NEAR(r.motor.kick_dir, 0, 0.01) << c.name;
      EXPECT_EQ(r.result, 0) << c.name;
    } else {
      EXPECT_EQ(r.result, 1) << c.name;
    }
  }
}

// With the gate closed the fast dribble kicks instead: its kick returns 1
// and asks for a new choice.
TEST(Dribble, GateClosedInOwnHalfAndWithoutDirection) {
  const auto expect_no_kick_n_go = [](const run& r, const char* name) {
    if (tracing) {
      EXPECT_FALSE(r.traced(marker(KICK_N_GO))) << name;
    }
    EXPECT_EQ(r.motor.Command_ID, CMD_KICK) << name;
    EXPECT_EQ(r.result, 1) << name;
    EXPECT_EQ(r.now_decide, 1) << name;
  };
  scene({10, 0});
  agent_record.stamina = 800;  // below 15.75 full dashes
  expect_no_kick_n_go(dribble_once(), "stamina");

  scene({-0.5, 0});
  expect_no_kick_n_go(dribble_once(), "own half");

  scene({10, 0});
  agent_record.body_dir = DIR_ERR;
  expect_no_kick_n_go(dribble_once(), "own direction unknown");
}

// An opponent ahead closes the way; one far toward the goal line only when
// it can have come near since it was seen.
TEST(Dribble, KickNGoNeedsAFreeWay) {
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
    if (tracing) {
      ASSERT_TRUE(r.traced(marker(KICK_N_GO))) << c.name;
      EXPECT_EQ(!r.traced(marker(FAST)) && !r.traced(marker(CAREFUL)), c.kick_n_go) << c.name;
    }
    // kick'n'go's kick returns 0; the dribble's own kicks return 1.
    EXPECT_EQ(r.motor.Command_ID, CMD_KICK) << c.name;
    EXPECT_EQ(r.result, c.kick_n_go ? 0 : 1) << c.name;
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
    double own_speed = 0;  // along the body
  };
  const Case cases[] = {
      {"local task aside, ball stays in reach: turn", 60, {0.7, 0}, {0, 0}, CMD_TURN, 60, 1, 1,
       "dribble: turn to local target.\n"},
      // From behind on the left at 2.36 past a player running at 1.0: next
      // cycle (0.3, -0.9), 0.95 m at -71.6 degrees, within reach and beyond
      // the buffer, but a full kick there gives only 2.7 x (1 - 0.0994 -
      // 0.1281) = 2.086 against 2.36 x 0.94 = 2.218 to take it back (its
      // direction decides: straight ahead it would give 2.354). No turn:
      // the ball is kicked to its place first, as after the two moves it
      // would lie at (0.8, 0.5), 0.94 m off, beyond the 0.8 it is held at.
      {"local task aside, a fast ball passing from behind: no turn", 60,
       {std::hypot(0.6, 0.5), std::atan2(0.5, -0.6)}, {1.9, -1.4}, CMD_KICK, 0, 1, 0,
       "dribble: need correct ball before turn (c1=0, c2=0, c3=1).\n", 1.0},
      // The same next place for a ball of 2.147: 2.147 x 0.94 = 2.018 can
      // be taken back, so the player turns with it; at his speed of 1.0 the
      // 60 degrees need (1 + 5 x 1.0) x 60, capped at 180.
      {"local task aside, a fast ball that can just be taken back: turn", 60,
       {std::hypot(0.5, 0.27), std::atan2(0.27, -0.5)}, {1.8, -1.17}, CMD_TURN, 180, 1, 1,
       "dribble: turn to local target.\n", 1.0},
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
    agent_record.speed = c.own_speed;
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
  scene({-10, 0});
  agent_record.speed = 1.0;
  place_ball(at({-10, 0}, 0.8, 180));
  place_opponent(at({-10, 0}, 4.0, 180));
  set_dribble_delay_flag();
  queue_rand(50);
  const run r = dribble_once();
  if (tracing) {
    EXPECT_EQ(r.count("dribble: have time to rotate ball.\n"), 3) << r.trace;
    EXPECT_EQ(r.count("dribble: next ball pos "), 4);
    char speed[64];
    std::snprintf(speed, sizeof speed, " with speed %5.2f\n",
                  series_last_speed(server_params.ball_decay, 0.8, 1));
    EXPECT_TRUE(r.traced(speed)) << r.trace;
  }
  // The places (1.8, 0), (1.28, -38.66), (1.05, -45.76) and (1.01, -46.93),
  // each 0.8 m from the player's next place at the bisector of the last one
  // and the ball; the last is 1.66 m from the ball at -26.34, and the ball
  // is to arrive there at 0.94 x 0.8: 0.06 x 1.66 + 0.752 = 0.85168.
  ASSERT_EQ(r.motor.Command_ID, CMD_KICK);
  EXPECT_NEAR(kick_accel(r.motor.kick_power), 0.85168, 1e-5);
  EXPECT_NEAR(norm_angle(r.motor.kick_dir - (-26.3361 * deg)), 0, 1e-5);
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

// ---------------------------------------------------------------------------
// The fast dribble: one kick well ahead, timed for the run after it. The
// numbers come from the dribble's own rules for k1, k2, the target T and
// the cycles to it: the player's time to the target plus 2 when the ball
// stays near the body line, plus 3 when it must be kicked across it.

struct FastCase {
  const char* name;
  point me;
  double stamina;
  polar local;       // the local task, degrees
  double opp_dist;   // > 0: an opponent at this distance 20 degrees left
  double k1, k2;
  polar target;      // (T, a in degrees)
  double speed;      // the end speed at the target
  polar kick;        // the acceleration given to the ball at rest, degrees
};

void PrintTo(const FastCase& c, std::ostream* os) { *os << c.name; }

class DribbleFast : public ::testing::TestWithParam<FastCase> {};

TEST_P(DribbleFast, KicksAheadToRunAfter) {
  const FastCase& c = GetParam();
  scene(c.me);
  agent_record.stamina = c.stamina;
  if (c.opp_dist > 0) place_opponent(at(c.me, c.opp_dist, 20));
  dribble_target();
  set_dribble_local_task({c.local.dist, c.local.dir * deg});
  const run r = dribble_once();
  ASSERT_EQ(r.motor.Command_ID, CMD_KICK);
  EXPECT_NEAR(kick_accel(r.motor.kick_power), c.kick.dist, 1e-5);
  EXPECT_NEAR(norm_angle(r.motor.kick_dir - c.kick.dir * deg), 0, 1e-6);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.now_decide, 1);
  if (tracing) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "dribble: fast dribble, k1 = %5.2f, k2 = %5.2f, target = ( %5.2f, %5.2f )\n",
                  c.k1, c.k2, c.target.dist, c.target.dir);
    EXPECT_TRUE(r.traced(line)) << line << r.trace;
    std::snprintf(line, sizeof line, "dribble: target vector ( %5.2f, %5.2f ) with speed %5.2f\n",
                  c.target.dist, c.target.dir, c.speed);
    EXPECT_TRUE(r.traced(line)) << line << r.trace;
  }
}

// In the own half with |y| 0: f = 1 - 0.25 x ramp(L; 3, 15) - 0.12.
INSTANTIATE_TEST_SUITE_P(
    Targets, DribbleFast,
    ::testing::Values(
        FastCase{"local_17_degrees_counts_as_straight", {-10, 0}, 4000, {10, 17}, 0,
                 0.242275, 0.624042, {6.240417, 0}, 0.502438, {0.840863, 0}},
        FastCase{"local_19_degrees_is_followed_with_k2_0_65", {-10, 0}, 4000, {10, 19}, 0,
                 0.183542, 0.477208, {4.772083, 19}, 0.334252, {0.586811, 21.65987}},
        FastCase{"opponent_in_the_cone_k1_of_his_distance", {-10, 0}, 4000, {10, 0}, 8,
                 0.242275, 0.624042, {1.938200, 0}, 0.414114, {0.494406, 0}},
        FastCase{"up_field_on_the_wing_shorter", {20, 17}, 800, {10, 0}, 0,
                 0.246989, 0.636185, {6.361845, 0}, 0.512215, {0.857925, 0}},
        FastCase{"20_degrees_aside_ball_near_the_body_line_two_more_cycles", {-10, 0}, 4000,
                 {4, 20}, 0, 0.214792, 0.558458, {2.233833, 20}, 0.477278, {0.578233, 27.00540}},
        FastCase{"30_degrees_aside_kicked_across_three_more_cycles", {-10, 0}, 4000, {4, 30}, 0,
                 0.214792, 0.558458, {2.233833, 30}, 0.247254, {0.351671, 39.92663}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The careful dribble's opponent: the one of the chosen sector, unless the
// nearest one is nearer and either within twice the kick reach or not
// behind the way to go.

struct OpponentCase {
  const char* name;
  polar nearer;       // a second opponent, degrees; dist 0: none
  double danger_deg;  // the danger direction the dribble takes
  polar kick;         // the ball, at rest, goes to the other side
};

void PrintTo(const OpponentCase& c, std::ostream* os) { *os << c.name; }

class DribbleOpponent : public ::testing::TestWithParam<OpponentCase> {};

TEST_P(DribbleOpponent, ChoosesTheOpponentToKeepAwayFrom) {
  const OpponentCase& c = GetParam();
  scene({-10, 0});
  player_record& F = place_opponent(at({-10, 0}, 3, 60));
  if (c.nearer.dist > 0) place_opponent(at({-10, 0}, c.nearer.dist, c.nearer.dir));
  dribble_target();
  dribble_task.fopp = &F;
  set_dribble_local_task({10, 0});
  set_dribble_delay_flag();
  queue_rand(50);
  const run r = dribble_once();
  ASSERT_EQ(r.motor.Command_ID, CMD_KICK);
  EXPECT_NEAR(kick_accel(r.motor.kick_power), c.kick.dist, 1e-5);
  EXPECT_NEAR(norm_angle(r.motor.kick_dir - c.kick.dir * deg), 0, 1e-6);
  EXPECT_EQ(r.now_decide, 1);
  if (tracing) {
    char text[48];
    std::snprintf(text, sizeof text, ", danger_dir %5.1f\n", c.danger_deg);
    EXPECT_TRUE(r.traced(text)) << text << r.trace;
  }
}

// F at 3 m, 60 degrees; the ball at 0.6 m ahead goes to 0.8 m opposite the
// danger.
INSTANTIATE_TEST_SUITE_P(
    Opponent, DribbleOpponent,
    ::testing::Values(
        OpponentCase{"only_the_sector_opponent", {0, 0}, 60, {1.21655, -145.2850}},
        OpponentCase{"nearer_one_within_twice_the_reach_behind", {2.0, -120}, -120,
                   {0.72111, 106.1021}},
        OpponentCase{"nearer_one_beyond_twice_the_reach_ahead", {2.5, -60}, -60,
                   {1.21655, 145.2850}},
        OpponentCase{"nearer_one_beyond_twice_the_reach_behind_is_left", {2.5, -120}, 60,
                   {1.21655, -145.2850}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Going with the ball: a dash that would leave the ball on the danger side
// is not made; the ball is first kicked where it will lie well.

struct GoCase {
  const char* name;
  double opp_dist;  // the opponent at -90 degrees
  bool dashes;
};

void PrintTo(const GoCase& c, std::ostream* os) { *os << c.name; }

class DribbleGo : public ::testing::TestWithParam<GoCase> {};

TEST_P(DribbleGo, DashesOnlyWithTheBallAwayFromTheDanger) {
  const GoCase& c = GetParam();
  scene({-10, 0});
  // At 0.6 m, 50 degrees; after a full dash it lies at 0.7 m, 20 degrees:
  // within reach and beyond the buffer, and a kick could still take it back.
  place_ball(at({-10, 0}, 0.6, 50), {0.872112, -0.220213});
  place_opponent(at({-10, 0}, c.opp_dist, -90));
  dribble_target();
  set_dribble_local_task({10, 0});
  set_dribble_delay_flag();
  queue_rand(50);
  const run r = dribble_once();
  EXPECT_EQ(r.result, 1);
  if (c.dashes) {
    ASSERT_EQ(r.motor.Command_ID, CMD_DASH);
    EXPECT_EQ(r.motor.dash_power, server_params.max_power);
    EXPECT_EQ(r.now_decide, 1);
  } else {
    // To 0.8 m at 90 degrees of where the player is after standing and a
    // dash: (1.0, 53.13) now, reached in two cycles.
    ASSERT_EQ(r.motor.Command_ID, CMD_KICK);
    EXPECT_NEAR(kick_accel(r.motor.kick_power), 0.85827, 1e-5);
    EXPECT_NEAR(norm_angle(r.motor.kick_dir - 152.5485 * deg), 0, 1e-6);
    EXPECT_EQ(r.now_decide, 0);
    if (tracing) {
      EXPECT_TRUE(r.traced("dribble: need correct ball before dash (c1=0, c2=0, c3=1, c4=0).\n"))
          << r.trace;
    }
  }
}

// At 3 m the danger reaches 125.2 degrees round -90, so 20 degrees is on
// its side; from 9 m on it has no width.
INSTANTIATE_TEST_SUITE_P(Danger, DribbleGo,
                         ::testing::Values(GoCase{"opponent_at_3_m_ball_would_turn_to_him", 3.0, false},
                                           GoCase{"opponent_at_9_5_m_no_danger_side", 9.5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Taking the ball round to the side away from the danger: at once when the
// opponent leaves no time, a fast ball crossing the way is stopped first
// when there is time, and the random spread turns the place to either side.

struct SideCase {
  const char* name;
  double opp_dist;   // the opponent at 90 degrees
  polar ball;        // degrees
  point ball_vel;    // global, the player faces +x
  int draw;
  bool stops;
  double accel;      // of the kick given; < 0: the strongest, not checked
  double kick_deg;
};

void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

class DribbleSide : public ::testing::TestWithParam<SideCase> {};

TEST_P(DribbleSide, KicksOrStopsTheBall) {
  const SideCase& c = GetParam();
  scene({-10, 0});
  place_ball(at({-10, 0}, c.ball.dist, c.ball.dir), c.ball_vel);
  place_opponent(at({-10, 0}, c.opp_dist, 90));
  dribble_target();
  set_dribble_local_task({10, 0});
  set_dribble_delay_flag();
  queue_rand(c.draw);
  const run r = dribble_once();
  ASSERT_EQ(r.motor.Command_ID, CMD_KICK);
  EXPECT_EQ(r.result, 1);
  if (c.accel >= 0) {
    EXPECT_NEAR(kick_accel(r.motor.kick_power), c.accel, 1e-5);
  } else {
    EXPECT_EQ(r.motor.kick_power, server_params.max_power);
  }
  EXPECT_NEAR(std::fabs(norm_angle(r.motor.kick_dir - c.kick_deg * deg)), 0, 1e-6);
  // A stop is followed by the dribble again; a kick to the other side by a
  // new choice.
  EXPECT_EQ(r.now_decide, c.stops ? 0 : 1);
  if (tracing) {
    EXPECT_EQ(r.traced("dribble: have time to stop ball.\n"), c.stops) << r.trace;
  }
}

// The ball at 0.6 m, 40 degrees goes to 0.8 m at -90 (the middle draw), the
// way round (1.27164, -111.19); the opponent at 4 m needs 3 cycles to it,
// at 1.2 m one. 0.65 x ball_max_speed is 1.755. With the 1.8 m opponent (danger width 144 degrees) the draws 0,
// 50 and 99 put the resting ball at -90 + 57.6, -90 and -90 - 56.448.
INSTANTIATE_TEST_SUITE_P(
    Switch, DribbleSide,
    ::testing::Values(
        SideCase{"fast_ball_across_with_time_is_stopped", 4, {0.6, 40}, {1.9, 0}, 50, true, 1.9,
                 180},
        SideCase{"slower_ball_across_is_kicked_round", 4, {0.6, 40}, {1.7, 0}, 50, false, -1,
                 -151.2324},
        SideCase{"fast_ball_50_degrees_off_the_way_round_is_kicked", 4, {0.6, 40},
                 {0.915656, -1.664805}, 50, false, 1.45635, 160.7923},
        SideCase{"fast_ball_70_degrees_off_the_way_round_is_stopped", 4, {0.6, 40},
                 {1.429832, -1.251232}, 50, true, 1.9, 138.8111},
        SideCase{"fast_ball_across_without_time_is_kicked", 1.2, {0.6, 40}, {1.9, 0}, 50, false, -1,
                 -153.3212},
        SideCase{"draw_0_turns_the_place_toward_the_front", 1.8, {0.6, -170}, {0, 0}, 0, false,
                 1.30726, -14.3716},
        SideCase{"draw_50_exactly_opposite", 1.8, {0.6, -170}, {0, 0}, 50, false, 0.91285,
                 -49.6620},
        SideCase{"draw_99_turns_the_place_toward_the_back", 1.8, {0.6, -170}, {0, 0}, 99, false,
                 0.34637, -102.6450}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A kick too weak to matter becomes a walk only when it leaves the ball's
// way within 15 degrees.

struct SmallKickCase {
  const char* name;
  point ball_vel;  // global: the wanted motion turned by 14 or 16 degrees
  bool kicks;
};

void PrintTo(const SmallKickCase& c, std::ostream* os) { *os << c.name; }

class DribbleSmallKick : public ::testing::TestWithParam<SmallKickCase> {};

TEST_P(DribbleSmallKick, TurnsTheBallOrWalks) {
  const SmallKickCase& c = GetParam();
  scene({-10, 0});
  // The ball at 0.6 m, -40 degrees is to go to 0.8 m at -32.4 (the draw 0
  // with the opponent at 1.8 m, 90 degrees): 0.220075 m at -11.2644, the
  // speed it must have. It rolls that fast, 14 or 16 degrees to the left.
  place_ball(at({-10, 0}, 0.6, -40), c.ball_vel);
  place_opponent(at({-10, 0}, 1.8, 90));
  dribble_target();
  set_dribble_local_task({10, 0});
  set_dribble_delay_flag();
  queue_rand(0);
  const run r = dribble_once();
  EXPECT_EQ(r.now_decide, 1);
  if (c.kicks) {
    // 2 x 0.220075 x sin 8 degrees, power 2.53.
    ASSERT_EQ(r.motor.Command_ID, CMD_KICK);
    EXPECT_NEAR(kick_accel(r.motor.kick_power), 0.061257, 1e-5);
    EXPECT_NEAR(norm_angle(r.motor.kick_dir - (-93.2644 * deg)), 0, 1e-5);
    EXPECT_EQ(r.result, 1);
  } else {
    EXPECT_TRUE(r.motor.Command_ID == CMD_DASH || r.motor.Command_ID == CMD_TURN)
        << r.motor.Command_ID;
    EXPECT_EQ(r.result, 0);
  }
  if (tracing) {
    EXPECT_EQ(r.traced("dribble: kick too small - move instead.\n"), !c.kicks) << r.trace;
  }
}

INSTANTIATE_TEST_SUITE_P(
    FifteenDegrees, DribbleSmallKick,
    ::testing::Values(SmallKickCase{"turned_14_degrees_walks", {0.219824, 0.010503}, false},
                      SmallKickCase{"turned_16_degrees_kicks", {0.219324, 0.018169}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
