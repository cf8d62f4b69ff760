// The pass behaviours: the pass to a candidate run by run (kick, message,
// completion, a lost ball), the delay of a stale pass, the passes into a
// fixed area, the end speed near the lines, the cross and the anti-goalie
// kick, receiving a pass and running for an on-go pass.
#include "play/pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "alloc_counter.h"

#include "link/playmode.h"
#include "play/dispatch.h"
#include "play/decide.h"
#include "play/draw.h"
#include "play/dribble.h"
#include "play/dribble_state.h"
#include "play/intercept.h"
#include "play/kick_estimates.h"
#include "play/kick_cycle.h"
#include "play/pass_estimate.h"
#include "play/pass_targets.h"
#include "play/play_world.h"
#include "play/positioning.h"
#include "play/race.h"
#include "play/shoot_scene.h"
#include "play/shoot_to.h"
#include "play/shooting.h"
#include "play/watchdog.h"
#include "runtime/agent_record.h"
#include "runtime/log_capture.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/tracked.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double eps = 1e-6;

// The payload of this cycle's say slot (its time stamp cut off), or "" when
// nothing was said.
std::string said() {
  const command_slot& s = agent_record.say_command;
  if (s.Command_ID != CMD_SAY) return "";
  return std::string(s.say_text).substr(2);
}

void next_cycle() {
  next_kick_cycle();
  agent_record.say_command.Command_ID = CMD_NONE;
}

void expect_point(point got, point want, double tol = eps) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
}

// The passer: number 2 at me facing body_dir, the ball at rest 0.5 m
// straight ahead, the goals seen, the offside line at 30, teammate 7 seen
// 10 m ahead along the body line and rated as the first candidate (a
// direct pass to him).
void passer(point me = {0, 0}, double body_dir = 0) {
  play_world(me, body_dir);
  agent_record.unum = 2;
  field.offside_line = 30;
  see_goalposts();
  place_ball(polar2glob({0.5, 0}));
  const player_record& tm = place_teammate(polar2glob({10, 0}), 7);
  pass_candidate1 = {1, 0, tm.polar, Endvel_pos(tm.polar, tm.polar, 0, nullptr), 7};
  agent_record.behave = pass;
  agent_record.now_decide = 1;
}

// ---- "pass", first run ----

struct FirstRunCase {
  const char* name;
  std::function<void()> scene;
  int motor;           // Command_ID of the motor slot
  const char* say;     // payload prefix, "" for nothing said
  int stage;
  int mem_valid;
  int pass_count;
  int now_decide;
};

TEST(Pass, FirstRun) {
  const FirstRunCase cases[] = {
      {"one kick to 7: P named 7, the ball travels", [] { passer(); }, CMD_KICK, "P7", 2, 1, 2, 0},
      {"own direction unknown: no prediction, S from 2 to 7",
       [] {
         passer();
         agent_record.body_dir = DIR_ERR;
       },
       CMD_KICK, "S27", 2, 0, 2, 0},
      {"ball rolling away from the target: stopped first, nothing said",
       [] {
         passer();
         place_ball(polar2glob({0.5, 0}), {-0.6, 0});
       },
       CMD_KICK, "", 1, 0, 0, 0},
      {"the planner kicks into a catapult zone: the candidate is announced",
       [] {
         crowded_catapult_scene();
         agent_record.unum = 2;
         pass_candidate1 = {1, 0, scene_target, scene_end_speed, 9};
         agent_record.behave = pass;
         agent_record.now_decide = 1;
       },
       CMD_KICK, "B2", 1, 0, 0, 0},
      {"ball out of reach: an intercept move, a new choice",
       [] {
         passer();
         place_ball({5, 3});
       },
       -1, "", 0, 0, 0, 1},
      {"target without a direction: the pass ends",
       [] {
         passer();
         pass_candidate1.vector.dir = DIR_ERR;
         pass_candidate1.unum = -1;
       },
       CMD_NONE, "", 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    c.scene();
    const int r = pass();
    EXPECT_EQ(r, 0) << c.name;
    const int id = agent_record.motor_command.Command_ID;
    if (c.motor == -1) {
      EXPECT_TRUE(id == CMD_DASH || id == CMD_TURN) << c.name << ": " << id;
    } else {
      EXPECT_EQ(id, c.motor) << c.name;
    }
    EXPECT_EQ(said().rfind(c.say, 0), 0u) << c.name << ": said " << said();
    if (!*c.say) {
      EXPECT_EQ(said(), "") << c.name;
    }
    EXPECT_EQ(pass_mem.stage, c.stage) << c.name;
    EXPECT_EQ(pass_mem.mem_valid, c.mem_valid) << c.name;
    EXPECT_EQ(agent_record.pass_count, c.pass_count) << c.name;
    EXPECT_EQ(agent_record.now_decide, c.now_decide) << c.name;
    EXPECT_EQ(agent_record.behave, pass) << c.name;
  }
}

TEST(Pass, FinalKickPrediction) {
  passer();
  pass();
  ASSERT_EQ(pass_mem.stage, 2);
  // The kicked ball one cycle on, as the server moves it.
  const command_slot kick = agent_record.motor_command;
  const double a = kick_accel(kick.kick_power);
  const point ball = field.ball.pos;
  const point np{ball.x + a * std::cos(kick.kick_dir), ball.y + a * std::sin(kick.kick_dir)};
  expect_point(pass_mem.np, np);
  EXPECT_NEAR(pass_mem.vel, a, eps);
  expect_point(pass_mem.target_pos, {10, 0});
  EXPECT_EQ(pass_mem.unum, 7);
  EXPECT_EQ(pass_mem.on_go, 0);
  EXPECT_EQ(pass_mem.first_kick, 1);
  // The neck follows the receiver, and the next run estimates once more.
  EXPECT_EQ(tracked_object.is_ball, 0);
  EXPECT_NEAR(tracked_object.pos.dist, 10, eps);
  EXPECT_EQ(reestimate_request, 1);
}

TEST(Pass, UnknownBallVelocityCountsAsAtRest) {
  passer();
  place_ball_unknown_velocity(polar2glob({0.5, 0}));
  // The kick skill takes the unknown motion along the body line (draw 180
  // gives 0 degrees); the prediction takes none.
  queue_rand(180);
  pass();
  ASSERT_EQ(pass_mem.stage, 2);
  const command_slot& kick = agent_record.motor_command;
  const double a = kick_accel(kick.kick_power);
  EXPECT_NEAR(pass_mem.vel, a, eps);
  EXPECT_TRUE(std::isfinite(pass_mem.np.x) && std::isfinite(pass_mem.np.y));
  EXPECT_NEAR(pass_mem.np.x, field.ball.pos.x + a * std::cos(kick.kick_dir), eps);
}

TEST(Pass, TheRunAfterTheFirstRatesThePassOnceMore) {
  struct Case {
    const char* name;
    int now_decide;
    bool ball_at_foot;
    bool rated_again;
  };
  const Case cases[] = {
      {"a continued pass with the ball at the foot: rated again", 0, true, true},
      {"a new choice: not rated again", 1, true, false},
      {"the ball out of reach: not rated again", 0, false, false},
  };
  for (const auto& c : cases) {
    passer();
    if (!c.ball_at_foot) place_ball({3, 3});
    // A candidate the estimate would not give: slightly off the receiver.
    pass_candidate1.vector = {10, 0.3};
    reestimate_request = 1;
    agent_record.now_decide = c.now_decide;
    pass();
    EXPECT_EQ(pass_candidate1.vector.dir != 0.3, c.rated_again) << c.name;
    EXPECT_EQ(pass_candidate1.unum, 7) << c.name;
    // Only a new pass asks for it again.
    EXPECT_EQ(reestimate_request, c.now_decide) << c.name;
  }
}

TEST(Pass, AWholePassAllocatesNothing) {
  passer();
  const std::size_t before = heap_allocations();
  pass();
  next_cycle();
  pass();
  EXPECT_EQ(heap_allocations(), before);
}

// ---- "pass", the run after the final kick ----

struct SecondRunCase {
  const char* name;
  int role;
  double my_x;
  // The ball one cycle after the kick, as the server moved it, may be
  // changed here.
  std::function<void()> after_kick;
  behave_fn behave;  // the current behaviour after the run
  int result;
  int stage;
  int motor;         // -1 any turn or dash
  int now_decide;
  int pass_count;    // repeats of the pass message left for Tick
};

void ball_moved_by(point offset, double speed_factor) {
  ball_t& b = field.ball;
  place_ball({b.pos.x + offset.x, b.pos.y + offset.y},
             {b.global_vel.x * speed_factor, b.global_vel.y * speed_factor},
             agent_record.current_time);
}

TEST(Pass, AfterTheFinalKick) {
  const SecondRunCase cases[] = {
      {"defender, ball where predicted: offensive pos", ROLE_D, 0, [] {}, offensive_pos, 1, 0,
       -2, 0, 0},
      {"forward, ball where predicted: fast attacking", ROLE_F, 0, [] {}, fast_attacking, 1, 0,
       -2, 0, 0},
      {"midfielder at the centre line: offensive pos", ROLE_M, 0, [] {}, offensive_pos, 1, 0, -2,
       0, 0},
      {"midfielder ahead of it: fast attacking", ROLE_M, 5, [] {}, fast_attacking, 1, 0, -2, 0,
       0},
      {"ball 0.25 m off the prediction: completed", ROLE_D, 0,
       [] { ball_moved_by({0, 0.25}, 1); }, offensive_pos, 1, 0, -2, 0, 0},
      {"ball 0.35 m off the prediction: lost, intercept", ROLE_D, 0,
       [] { ball_moved_by({0, 0.35}, 1); }, pass, 1, 0, -1, 1, 0},
      {"ball 20 % slower than kicked: lost, intercept", ROLE_D, 0,
       [] { ball_moved_by({0, 0}, 0.8 / server_params.ball_decay); }, pass, 1, 0, -1, 1, 0},
      {"ball still at the foot: kicked again", ROLE_D, 0,
       [] { place_ball(polar2glob({0.5, 0}), {0, 0}, agent_record.current_time); }, pass, 0, 2,
       CMD_KICK, 0, 2},
  };
  for (const auto& c : cases) {
    passer({c.my_x, 0});
    test_formation.role = c.role;
    pass();
    ASSERT_EQ(pass_mem.stage, 2) << c.name;
    next_cycle();
    c.after_kick();
    const int r = pass();
    EXPECT_EQ(r, c.result) << c.name;
    EXPECT_EQ(agent_record.behave, c.behave) << c.name;
    EXPECT_EQ(pass_mem.stage, c.stage) << c.name;
    if (c.stage == 0) {
      EXPECT_EQ(pass_mem.mem_valid, 0) << c.name;
    }
    // Every run after the kick repeats the pass message.
    EXPECT_EQ(said().rfind("P7", 0), 0u) << c.name << ": said " << said();
    EXPECT_EQ(agent_record.now_decide, c.now_decide) << c.name;
    EXPECT_EQ(agent_record.pass_count, c.pass_count) << c.name;
    EXPECT_EQ(reestimate_request, 0) << c.name;
    const int id = agent_record.motor_command.Command_ID;
    if (c.motor == -1) {
      EXPECT_TRUE(id == CMD_DASH || id == CMD_TURN) << c.name << ": " << id;
    } else if (c.motor >= 0) {
      EXPECT_EQ(id, c.motor) << c.name;
    }
    if (c.behave != pass) {
      EXPECT_EQ(watchdog_decide, 0) << c.name;
    }
  }
}

// The kick, then cycle by cycle through Tick: the run after the kick in
// which the pass ends, and the cycle after that. Tick repeats the pass
// message while the pass lasts, and never names the receiver again once it
// is over (an "S" would put him back into "receive pass").
TEST(Pass, TheMessageIsRepeatedOnlyWhileThePassLasts) {
  struct Case {
    const char* name;
    std::function<void()> after_kick;
  };
  const Case cases[] = {
      {"completed", [] {}},
      {"lost", [] { ball_moved_by({0, 0.35}, 1); }},
  };
  // Nothing but the pass's own course asks for another behaviour.
  const auto tick_keeping_the_choice = [] {
    field.who_with_ball = Who_control_ball();
    prev_tm1_ahead = tm1_itime < my_itime;
    Tick();
  };
  for (const auto& c : cases) {
    passer();
    agent_record.communicate_counter = 0;
    pass();
    ASSERT_EQ(pass_mem.stage, 2) << c.name;
    EXPECT_EQ(said().rfind("P7", 0), 0u) << c.name << ": said " << said();

    next_cycle();
    c.after_kick();
    tick_keeping_the_choice();
    EXPECT_EQ(said().rfind("P7", 0), 0u) << c.name << ": said " << said();
    ASSERT_EQ(pass_mem.stage, 0) << c.name;

    next_cycle();
    Tick();
    EXPECT_NE(said().rfind("S", 0), 0u) << c.name << ": said " << said();
    EXPECT_EQ(agent_record.pass_count, 0) << c.name;
  }
}

// ---- the delay of a stale candidate ----

struct DelayCase {
  const char* name;
  std::function<void()> scene;
  bool delayed;
  bool half_step = false;  // the dribble is given half a kick reach toward the receiver
};

// A stale candidate for a passer of the role at (my_x, 0), an opponent
// behind him giving Time_to_shoot cycles (3 or 4), the candidate ahead or
// straight behind (out of the neck's reach).
void stale_passer(int role, int cycles, bool behind, double my_x = -10) {
  passer({my_x, 0});
  test_formation.role = role;
  cand_stale = 1;
  // The distances behind that give 3 and 4 cycles there.
  const double back = my_x < 0 ? (cycles == 3 ? 3 : 4.5) : (cycles == 3 ? 4 : 5);
  place_opponent({my_x - back, 0}, 4);
  ASSERT_EQ(Time_to_shoot(), cycles);
  if (behind) pass_candidate1.vector.dir = pi;
}

TEST(Pass, DelayOfAStaleCandidate) {
  const DelayCase cases[] = {
      {"midfielder behind the centre (k 3), 4 cycles, receiver in reach of the neck: delayed",
       [] { stale_passer(ROLE_M, 4, false); }, true},
      {"midfielder behind the centre, 4 cycles, receiver out of the neck's reach: not delayed",
       [] { stale_passer(ROLE_M, 4, true); }, false},
      {"midfielder behind the centre, 3 cycles: not delayed",
       [] { stale_passer(ROLE_M, 3, false); }, false},
      {"midfielder ahead of the centre (k 2), 3 cycles, receiver in reach: delayed",
       [] { stale_passer(ROLE_M, 3, false, 5); }, true},
      {"forward (k 2), 3 cycles, receiver in reach: delayed",
       [] { stale_passer(ROLE_F, 3, false); }, true},
      {"forward, 3 cycles, receiver out of reach: not delayed",
       [] { stale_passer(ROLE_F, 3, true); }, false},
      {"forward, 4 cycles, receiver out of reach: delayed, a half step toward him",
       [] { stale_passer(ROLE_F, 4, true); }, true, true},
      {"defender (k 3), 4 cycles, receiver out of reach: not delayed",
       [] { stale_passer(ROLE_D, 4, true); }, false},
      {"fresh candidate: never delayed", [] { passer(); }, false},
      {"stale, play on, no opponent: delayed",
       [] {
         passer();
         cand_stale = 1;
       },
       true},
      {"stale, no opponent, receiver out of reach: delayed, a half step toward him",
       [] {
         passer();
         cand_stale = 1;
         pass_candidate1.vector.dir = -2.5;
       },
       true, true},
      {"stale in a free kick: not delayed",
       [] {
         passer();
         cand_stale = 1;
         field.playmode = PM_FREE_KICK_L;
       },
       false},
      {"stale, the ball still on its restart spot: not delayed",
       [] {
         passer();
         cand_stale = 1;
         setplay_ball_known = 1;
         setplay_ball_pos = field.ball.pos;
       },
       false},
      {"stale, the ball played away from its restart spot: delayed",
       [] {
         passer();
         cand_stale = 1;
         setplay_ball_known = 1;
         setplay_ball_pos = {field.ball.pos.x - 3, field.ball.pos.y};
       },
       true},
      {"stale, an opponent at the ball: not delayed",
       [] {
         passer();
         cand_stale = 1;
         place_opponent(polar2glob({1.5, 0.5}), 4);
       },
       false},
  };
  for (const auto& c : cases) {
    c.scene();
    const int r = pass();
    EXPECT_EQ(r, 0) << c.name;
    EXPECT_EQ(cand_stale, 0) << c.name;
    EXPECT_EQ(agent_record.behave, pass) << c.name;
    if (c.delayed) {
      // The pass waits a cycle: nothing kicked by the pass, nothing said,
      // the choice made again, the neck on the receiver's point.
      EXPECT_EQ(pass_mem.stage, 0) << c.name;
      EXPECT_EQ(said(), "") << c.name;
      EXPECT_EQ(agent_record.now_decide, 1) << c.name;
      EXPECT_EQ(tracked_object.is_ball, 0) << c.name;
      EXPECT_NEAR(tracked_object.pos.dist, pass_candidate1.vector.dist, eps) << c.name;
      EXPECT_NEAR(tracked_object.vel.dist, 0, eps) << c.name;
      EXPECT_EQ(reestimate_request, 0) << c.name;
      EXPECT_EQ(dribble_task.delay_pass, 1) << c.name;
      const polar half{0.5 * server_params.kickable, pass_candidate1.vector.dir};
      const bool half_step = std::fabs(dribble_task.local_task.dist - half.dist) < eps &&
                             std::fabs(dribble_task.local_task.dir - half.dir) < eps;
      EXPECT_EQ(half_step, c.half_step) << c.name;
    } else {
      EXPECT_EQ(agent_record.motor_command.Command_ID, CMD_KICK) << c.name;
      EXPECT_GE(pass_mem.stage, 1) << c.name;
    }
  }
}

// ---- the passes into a fixed area ----

struct AreaCase {
  const char* name;
  behave_fn run;
  int flank;
  point me;
  point target;
};

TEST(Pass, IntoAFixedArea) {
  const AreaCase cases[] = {
      {"no candidate, centre flank at y 0: the right wing", pass, FLANK_C, {0, 0}, {34.5, -20.16}},
      {"no candidate, centre flank below the axis: the left wing", pass, FLANK_C, {0, -5},
       {34.5, 20.16}},
      {"no candidate, right flank", pass, FLANK_R, {0, 5}, {34.5, -12.096}},
      {"no candidate, left flank", pass, FLANK_L, {0, -5}, {34.5, 12.096}},
      {"no candidate, out on the left: the centre, to the right", pass, FLANK_C, {0, 20},
       {37.5, -6.048}},
      {"no candidate, out on the right: the centre, to the left", pass, FLANK_C, {0, -13.6},
       {37.5, 6.048}},
      {"std wing chosen itself", pass_to_std_wing, FLANK_C, {0, 20}, {34.5, -20.16}},
      {"std center chosen itself at y 0", pass_to_std_center, FLANK_C, {0, 0}, {37.5, 6.048}},
  };
  for (const auto& c : cases) {
    passer(c.me);
    pass_candidate1.valid = 1;
    if (c.run == pass) pass_candidate1.valid = 0;
    test_formation.flank = c.flank;
    const polar t = glob2polar(c.target);
    c.run();
    EXPECT_EQ(pass_candidate1.valid, 0) << c.name;
    ASSERT_EQ(agent_record.motor_command.Command_ID, CMD_KICK) << c.name;
    EXPECT_EQ(pass_mem.stage, 2) << c.name;
    expect_point(pass_mem.target_pos, c.target);
    EXPECT_EQ(pass_mem.unum, -1) << c.name;
    EXPECT_EQ(pass_mem.on_go, 1) << c.name;
    // Too far for its end speed: the strongest kick toward the target.
    EXPECT_NEAR(agent_record.motor_command.kick_dir, t.dir, 1e-9) << c.name;
    EXPECT_EQ(said().rfind("p", 0), 0u) << c.name << ": said " << said();
  }
}

// ---- the end speed near the lines ----

struct EndvelCase {
  const char* name;
  point me;
  double body_dir;
  point target;
  double factor;  // the end speed is divided by it
};

// A ball at rest counts as moving along the field's x axis; a ball barely
// rolling toward the target keeps the kick skill from stopping it first.
void roll_toward(point target) {
  const point b = field.ball.pos;
  const double d = point_distance(b, target);
  place_ball(b, {0.01 * (target.x - b.x) / d, 0.01 * (target.y - b.y) / d});
}

TEST(PassTo, EndSpeedNearTheLines) {
  const EndvelCase cases[] = {
      {"along the x axis, 5 m before the end line", {37.5, 0}, 0, {47.5, 0}, 2 - 5.0 / 9},
      {"back toward the own end line, 5 m before it", {-37.5, 0}, pi, {-47.5, 0}, 2 - 5.0 / 9},
      {"across toward a side line, 4 m before it", {10, 20}, pi / 2, {10, 30}, 2 - 4.0 / 9},
      {"20 m from every line", {-5, 0}, 0, {15, 0}, 1},
      {"near the end line but steeply across", {47.5, -5}, pi / 2, {47.5, 5}, 1},
      {"near a side line but along it", {0, 30}, 0, {10, 30}, 1},
  };
  constexpr double endvel = 1.0;
  for (const auto& c : cases) {
    passer(c.me, c.body_dir);
    roll_toward(c.target);
    const polar t = glob2polar(c.target);
    pass_to(t, endvel, 0, 7);
    ASSERT_EQ(agent_record.motor_command.Command_ID, CMD_KICK) << c.name;
    const double power = agent_record.motor_command.kick_power;
    // The same kick asked of the kick skill directly.
    passer(c.me, c.body_dir);
    roll_toward(c.target);
    ASSERT_EQ(Shoot_to_vector(t, endvel / c.factor, 1), SHOOT_KICKED) << c.name;
    EXPECT_NEAR(power, agent_record.motor_command.kick_power, 1e-9) << c.name;
  }
}

// ---- the cross and the anti-goalie kick ----

// Before the goal at (40, y) facing +x, the ball at rest ahead.
void crosser(double y = 0) {
  play_world({40, y}, 0);
  agent_record.unum = 9;
  see_goalposts();
  place_ball(polar2glob({0.5, 0}));
  agent_record.behave = shoot;
  agent_record.now_decide = 0;
}

player_record& place_goalie(point pos, point vel = {0, 0}) {
  player_record& g = place_opponent(pos, 1, vel);
  g.goalie = 1;
  return g;
}

TEST(CrossPass, TheCrossByTheDice) {
  struct Case {
    const char* name;
    int draw;
    double my_y;
    point target;
  };
  const Case cases[] = {
      {"from y 0 to the left", 1, 0, {36, 20.16}},
      {"from below the axis to the left", 2, -3, {36, 20.16}},
      {"from above the axis to the right", 7, 3, {36, -20.16}},
  };
  for (const auto& c : cases) {
    crosser(c.my_y);
    queue_rand(c.draw);
    const polar P = glob2polar(c.target);
    EXPECT_EQ(cross_pass(), 0) << c.name;
    ASSERT_EQ(agent_record.motor_command.Command_ID, CMD_KICK) << c.name;
    EXPECT_NEAR(agent_record.motor_command.kick_dir, polar_sub(P, field.ball.polar).dir, 1e-3)
        << c.name;
    EXPECT_EQ(said().rfind("p", 0), 0u) << c.name << ": said " << said();
    EXPECT_EQ(agent_record.pass_count, 2) << c.name;
    EXPECT_EQ(pass_mem.mem_valid, 1) << c.name;
    expect_point(pass_mem.target_pos, c.target);
    EXPECT_EQ(pass_mem.unum, -1) << c.name;
    EXPECT_EQ(pass_mem.on_go, 1) << c.name;
    // Neither a stage nor a hand-over.
    EXPECT_EQ(pass_mem.stage, 0) << c.name;
    EXPECT_EQ(agent_record.behave, shoot) << c.name;
  }
}

// A cross whose kick the setter refuses (the motor slot already holds a
// command) is not announced, and Tick has nothing to repeat.
TEST(CrossPass, ARefusedKickIsNotAnnounced) {
  crosser(0);
  ASSERT_EQ(com_turn(0.5), 1);
  queue_rand(1);
  EXPECT_EQ(cross_pass(), 0);
  EXPECT_EQ(agent_record.motor_command.Command_ID, CMD_TURN);
  EXPECT_EQ(said(), "");
  EXPECT_EQ(agent_record.pass_count, 0);
}

TEST(CrossPass, BeyondTheStrongestKickTheStrongestIsKicked) {
  crosser(0);
  // The ball rolling fast away from the target side: no kick reaches the
  // wanted start speed.
  place_ball(polar2glob({0.5, 0}), {0, -2.0});
  queue_rand(3);
  const polar P = glob2polar({36, 20.16});
  cross_pass();
  ASSERT_EQ(agent_record.motor_command.Command_ID, CMD_KICK);
  const polar k = max_kick_vector(P.dir);
  EXPECT_NEAR(agent_record.motor_command.kick_dir, k.dir, 1e-6);
  EXPECT_NEAR(agent_record.motor_command.kick_power, server_params.max_power, 1e-6);
}

TEST(CrossPass, AntiGoalieKick) {
  struct Case {
    const char* name;
    std::function<void()> goalie;
    int second_draw;  // -1 none
    double turn;      // off the shot direction
  };
  const Case cases[] = {
      {"goalie moving to the left: to the right of the shot",
       [] { place_goalie({50, 2}, {0, 0.5}); }, -1, -1.0053096491487339},
      {"goalie moving to the right: to the left of the shot",
       [] { place_goalie({50, 2}, {0, -0.5}); }, -1, 1.0053096491487339},
      {"standing goalie of unknown motion on the left: to the right",
       [] { place_goalie({50, 2}).vel_polar.dir = DIR_ERR; }, -1, -1.0995574287564276},
      {"standing goalie of unknown motion on the right: to the left",
       [] { place_goalie({50, -2}).vel_polar.dir = DIR_ERR; }, -1, 1.0995574287564276},
      {"no goalie, draw 2 (0 after the shift): to the left", [] {}, 2, 1.288052987971815},
      {"no goalie, draw 6 (-1): to the right", [] {}, 6, -1.288052987971815},
  };
  for (const auto& c : cases) {
    crosser(0);
    c.goalie();
    const polar S = shoot_vector();
    queue_rand(4);  // both low bits clear
    if (c.second_draw >= 0) queue_rand(c.second_draw);
    EXPECT_EQ(cross_pass(), 0) << c.name;
    const polar P{5.0, norm_angle(S.dir + c.turn)};
    ASSERT_EQ(agent_record.motor_command.Command_ID, CMD_KICK) << c.name;
    EXPECT_NEAR(agent_record.motor_command.kick_dir, polar_sub(P, field.ball.polar).dir, 1e-3)
        << c.name;
    EXPECT_EQ(agent_record.behave, intercept_ball) << c.name;
    EXPECT_EQ(agent_record.now_decide, 0) << c.name;
    EXPECT_EQ(said(), "") << c.name;
    EXPECT_EQ(pass_mem.mem_valid, 0) << c.name;
  }
}

// ---- "receive pass" ----

// The receiver: number 7 at me facing +x, a pass announced to the point
// (me + (5, 10)), the ball 20 m ahead rolling toward him.
void receiver(point me = {0, 0}, int wait = 10) {
  play_world(me, 0);
  see_goalposts();
  place_ball({me.x + 20, me.y}, {-1.5, 0});
  recv_pass_state = {{me.x + 5, me.y + 10}, 1, wait};
  agent_record.behave = receive_pass;
  agent_record.now_decide = 0;
  field.someone_at_ball = 1;
  tm1_itime = 100;
}

// The motor slot of one intercept move from the same scene.
command_slot intercept_move(const std::function<void()>& scene) {
  scene();
  agent_record.now_decide = 1;
  intercept_ball();
  return agent_record.motor_command;
}

void expect_same_motor(const command_slot& got, const command_slot& want, const char* name) {
  EXPECT_EQ(got.Command_ID, want.Command_ID) << name;
  EXPECT_NEAR(got.dash_power, want.dash_power, 1e-9) << name;
  EXPECT_NEAR(got.turn_moment, want.turn_moment, 1e-9) << name;
}

struct ReceiveCase {
  const char* name;
  std::function<void()> scene;
  enum { NOTHING, TO_POINT, INTERCEPT } move;
  behave_fn behave;
  int result;
  int now_decide;
  int watchdog;  // -1 untouched
};

TEST(ReceivePass, ByOwnPlaceAndWaiting) {
  const ReceiveCase cases[] = {
      {"ahead of -10.5 with the passer at the ball: heads for the point",
       [] { receiver(); }, ReceiveCase::TO_POINT, receive_pass, 0, 0, -1},
      {"ahead, the wait over: heads for the point and asks for a choice",
       [] { receiver({0, 0}, 1); }, ReceiveCase::TO_POINT, receive_pass, 0, 1, -1},
      {"ahead, ball free and the teammates slow: intercepts for good",
       [] {
         receiver();
         field.someone_at_ball = 0;
       },
       ReceiveCase::INTERCEPT, intercept_ball, 0, 0, -1},
      {"ahead, ball not seen at the last see: heads for the point",
       [] {
         receiver();
         field.someone_at_ball = 0;
         field.ball.time = TEST_TIME - 1;
       },
       ReceiveCase::TO_POINT, receive_pass, 0, 0, -1},
      {"at -10.5: ignores the point and intercepts while waiting",
       [] { receiver({-10.5, 0}); }, ReceiveCase::INTERCEPT, receive_pass, 1, 0, -1},
      {"no point announced: intercepts while waiting",
       [] {
         receiver();
         recv_pass_state.x_valid = 0;
       },
       ReceiveCase::INTERCEPT, receive_pass, 1, 0, -1},
      {"wait used up, nobody named: intercepts for good",
       [] {
         receiver({-20, 0}, 1);
         TM1 = nullptr;
         OPP = nullptr;
       },
       ReceiveCase::INTERCEPT, intercept_ball, 1, 0, 4},
      {"wait used up, a teammate at the ball: a new choice",
       [] {
         receiver({-20, 0}, 1);
         TM1 = &place_teammate({field.ball.pos.x + 0.5, 0}, 9);
         OPP = nullptr;
       },
       ReceiveCase::NOTHING, receive_pass, 1, 1, -1},
      {"wait used up, an opponent at the ball: a new choice",
       [] {
         receiver({-20, 0}, 1);
         TM1 = &place_teammate({-30, 10}, 9);
         OPP = &place_opponent({field.ball.pos.x + 0.5, 0.5}, 4);
       },
       ReceiveCase::NOTHING, receive_pass, 1, 1, -1},
      {"ball not in memory: a new choice",
       [] {
         receiver();
         field.ball.time = UNKNOWN_TIME;
       },
       ReceiveCase::NOTHING, receive_pass, 0, 1, -1},
  };
  for (const auto& c : cases) {
    c.scene();
    watchdog_decide = 2;
    const int before = recv_pass_state.WaitPass;
    const int r = receive_pass();
    const command_slot got = agent_record.motor_command;
    EXPECT_EQ(r, c.result) << c.name;
    EXPECT_EQ(agent_record.behave, c.behave) << c.name;
    EXPECT_EQ(agent_record.now_decide, c.now_decide) << c.name;
    EXPECT_EQ(recv_pass_state.WaitPass, before - 1) << c.name;
    EXPECT_EQ(watchdog_decide, c.watchdog == -1 ? 2 : c.watchdog) << c.name;
    switch (c.move) {
      case ReceiveCase::NOTHING:
        EXPECT_EQ(got.Command_ID, CMD_NONE) << c.name;
        break;
      case ReceiveCase::TO_POINT: {
        // The point lies 63 degrees to the left: a turn toward it.
        const polar to = glob2polar(recv_pass_state.x_point);
        ASSERT_EQ(got.Command_ID, CMD_TURN) << c.name;
        EXPECT_GT(got.turn_moment, 0) << c.name;
        EXPECT_GT(to.dir, 1.0) << c.name;
        break;
      }
      case ReceiveCase::INTERCEPT:
        expect_same_motor(got, intercept_move(c.scene), c.name);
        break;
    }
    if (c.move == ReceiveCase::TO_POINT) {
      EXPECT_EQ(tracked_object.is_ball, 1) << c.name;
    }
  }
}

TEST(ReceivePass, BallInReachGoesToTheBallAction) {
  receiver();
  place_ball(polar2glob({0.5, 0}));
  const int r = receive_pass();
  EXPECT_EQ(r, 1);
  EXPECT_EQ(agent_record.now_decide, 1);
  const behave_fn b = agent_record.behave;
  EXPECT_TRUE(b == shoot || b == dribble || b == pass);
}

TEST(ReceivePass, ABallSeenEarlierInReachIsNotControlled) {
  receiver();
  place_ball(polar2glob({0.5, 0}), {0, 0}, TEST_TIME - 1);
  receive_pass();
  EXPECT_EQ(agent_record.behave, receive_pass);
}

// ---- "run for on go" ----

// The runner at me facing the on-go point target, the ball behind him.
void runner(point me, point target, double offside) {
  play_world(me, std::atan2(target.y - me.y, target.x - me.x));
  place_ball({me.x - 10, me.y});
  field.offside_line = offside;
  agent_record.now_decide = 0;
}

TEST(RunForOnGo, TowardTheOnGoPointAtThePace) {
  struct Case {
    const char* name;
    point me;
    double offside;
    point target;
    double pace;
  };
  const Case cases[] = {
      {"offside line 2 m beyond the point: half pace", {20, 10}, 37, {35, 9}, 0.5},
      {"offside line far: full pace", {20, 10}, 52.5, {35, 9}, 1.0},
      {"offside line on the point: standing", {20, 10}, 35, {35, 9}, 0.0},
      {"offside line behind the point: standing", {20, 10}, 30, {35, 9}, 0.0},
      {"in the penalty area: the point before the goal", {40, -10}, 50, {47, -9}, 0.75},
  };
  for (const auto& c : cases) {
    // The dash at full pace from the same place.
    runner(c.me, c.target, 52.5);
    run_for_on_go();
    ASSERT_EQ(agent_record.motor_command.Command_ID, CMD_DASH) << c.name;
    const double full = agent_record.motor_command.dash_power;

    runner(c.me, c.target, c.offside);
    log_capture log;
    EXPECT_EQ(run_for_on_go(), 0) << c.name;
    const command_slot& m = agent_record.motor_command;
    if (c.pace == 0) {
      // A dash of no power is no dash.
      EXPECT_EQ(m.Command_ID, CMD_NONE) << c.name;
    } else {
      ASSERT_EQ(m.Command_ID, CMD_DASH) << c.name;
      EXPECT_NEAR(m.dash_power, c.pace * full, 1e-6) << c.name;
    }
    EXPECT_EQ(agent_record.now_decide, 0) << c.name;
    if (tracing) {
      char want[96];
      std::snprintf(want, sizeof want, "go_to_xy: called with pos [ %5.2f, %5.2f ], pace %5.2f",
                    c.target.x, c.target.y, c.pace);
      EXPECT_NE(log.text().find(want), std::string::npos) << c.name << "\n" << log.text();
    }
  }
}

TEST(RunForOnGo, AtThePointOrWithoutDirectionOnlyLooks) {
  struct Case {
    const char* name;
    double body_dir;
  };
  // (47, 0) is its own on-go point.
  const Case cases[] = {{"on the point", 0.3}, {"own direction unknown", DIR_ERR}};
  for (const auto& c : cases) {
    play_world({47, 0}, 0.3);
    place_ball({20, 10});
    agent_record.body_dir = c.body_dir;
    field.offside_line = 52.5;
    agent_record.now_decide = 0;
    EXPECT_EQ(run_for_on_go(), 0) << c.name;
    // see_ball turns toward the ball and asks for a choice.
    EXPECT_EQ(agent_record.motor_command.Command_ID, CMD_TURN) << c.name;
    EXPECT_EQ(agent_record.now_decide, 1) << c.name;
  }
}

}  // namespace
