#include "world/predict.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "link/playmode.h"
#include "play/goalie_behaviours.h"
#include "play/race.h"
#include "runtime/agent_record.h"
#include "runtime/server_params.h"
#include "world/field.h"
#include "world/fresh_world.h"
#include "world/hear.h"
#include "world/tracked.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double eps = 1e-9;

// Stands for a behaviour other than After_catch, which a move command treats differently.
int some_behaviour() { return 0; }

class PredictTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_world();
    reset_tracked_object();
    agent_record.stamina = 4000;
    agent_record.effort = 1;
    agent_record.recovery = 1;
    agent_record.current_time = 11;
    agent_record.behave = some_behaviour;
    init_field();
    field.playmode = PM_PLAY_ON;  // a world in play unless a test says otherwise
    field.view_time = 10;
    field.time = 10;
    reset_race();
    reset_hear();
  }

  void TearDown() override {
    reset_race();
    reset_hear();
    reset_tracked_object();
  }

  // Clears the whole slot first, so no argument of an earlier command survives. The meaning of a
  // and b depends on id: b is used only as the kick direction and as the y of a move.
  static void command(int id, double a = 0, double b = 0) {
    command_slot& s = agent_record.motor_command;
    s = command_slot{};
    s.Command_ID = id;
    if (id == CMD_DASH) s.dash_power = a;
    if (id == CMD_TURN) s.turn_moment = a;
    if (id == CMD_KICK) {
      s.kick_power = a;
      s.kick_dir = b;
    }
    if (id == CMD_MOVE) {
      s.move_x = a;
      s.move_y = b;
    }
  }

  // A ball seen at time 10 at global pos with global velocity vel.
  static void ball_at(point pos, point vel, bool vel_known = true) {
    ball_t& b = field.ball;
    b.time = 10;
    b.conf = 7;
    b.pos = pos;
    b.polar = glob2polar(pos);
    // An unknown velocity is marked by DIR_ERR in vel_polar.dir, not by the zero global_vel, which
    // a resting ball has too. A known one is measured from the line of sight, so polar must be set
    // before it.
    if (vel_known) {
      b.global_vel = vel;
      b.vel_polar = global_vector_to_polar(vel, b.polar.dir);
    } else {
      b.global_vel = {0, 0};
      b.vel_polar = {0, DIR_ERR};
    }
  }

  // Appends to the teammates and returns a reference into the field, so a test can adjust the
  // record before the step and read it afterwards. Stamina starts at -1, meaning unknown.
  static player_record& teammate_at(point pos, point vel, int time = 10) {
    player_record& m = field.teammates[field.view_ours++];
    m = player_record{};
    m.time = time;
    m.unum = 5;
    m.pos = pos;
    m.polar = glob2polar(pos);
    m.global_vel = vel;
    m.vel_polar = global_vector_to_polar(vel, m.polar.dir);
    m.stamina = -1;
    return m;
  }

  // A player relative to the agent (frame of the own body), moving at the
  // global velocity vel; its place only while the own direction is known.
  static void player_at(player_record& r, polar rel, point vel, int time = 10) {
    r = player_record{};
    r.time = time;
    r.unum = -1;
    r.polar = rel;
    r.stamina = -1;
    if (!unknown_dir(agent_record.body_dir)) {
      r.pos = polar2glob(rel);
      r.global_vel = vel;
    }
    r.vel_polar = global_vector_to_polar(vel, rel.dir);
  }

  // The ball at rest relative to the agent, last seen at time 10.
  static void ball_at_polar(polar rel) {
    ball_t& b = field.ball;
    b = ball_t{};
    b.time = 10;
    b.conf = 7;
    b.polar = rel;
    if (!unknown_dir(agent_record.body_dir)) b.pos = polar2glob(rel);
    b.vel_polar = {0, 0};
  }
};

TEST_F(PredictTest, OwnBodyMovesAsTheServerModelSays) {
  struct Case {
    const char* name;
    int id;
    double arg;
    double speed, speed_dir, stamina;  // before
    point pos;                         // expected
    double body_dir, new_speed, new_speed_dir, new_stamina;
  };
  // The moment is divided by 1 + 5 x 0.5 = 3.5, so a turn of 1 rad at this speed yields about
  // 0.286 rad.
  const double t = 1.0 / 3.5;  // moment 1 at speed 0.5 with inertia 5
  // Speed directions are relative to the body, hence pi after a backward dash. Players keep 0.4 of
  // their speed: 0.6 becomes 0.24 and 0.5 becomes 0.2. In the tired row 150 stamina pays for a
  // backward power of 75: 75 x 0.006 = 0.45 m, and 150 - 150 + 45 leaves 45. In the turn rows
  // stamina stays at 4000 because recovery cannot pass the maximum.
  const Case cases[] = {
      // From rest: 100 x 0.006 = 0.6 this cycle, 0.24 left; 100 spent, 45 back.
      {"dash forward", CMD_DASH, 100, 0, 0, 4000, {0.6, 0}, 0, 0.24, 0, 3945},
      // Backward dashes cost twice their power.
      {"dash backward", CMD_DASH, -100, 0, 0, 4000, {-0.6, 0}, 0, 0.24, pi, 3845},
      // With 150 stamina only 150 can be spent: a tenth less push, and the
      // recovery of this cycle is still the full one.
      {"dash backward tired", CMD_DASH, -100, 0, 0, 150, {-0.45, 0}, 0, 0.18, pi, 45},
      {"turn at rest", CMD_TURN, 1.0, 0, 0, 4000, {0, 0}, 1.0, 0, 0, 4000},
      {"turn while moving", CMD_TURN, 1.0, 0.5, 0, 4000,
       {0.5 * std::cos(t), 0.5 * std::sin(t)}, t, 0.2, 0, 4000},
      {"no command", CMD_NONE, 0, 0.5, pi / 2, 4000, {0, 0.5}, 0, 0.2, pi / 2, 4000},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    agent_record.speed = c.speed;
    agent_record.speed_dir = c.speed_dir;
    agent_record.stamina = c.stamina;
    command(c.id, c.arg);
    simulator(11);
    EXPECT_NEAR(agent_record.pos.x, c.pos.x, eps);
    EXPECT_NEAR(agent_record.pos.y, c.pos.y, eps);
    EXPECT_NEAR(agent_record.body_dir, c.body_dir, eps);
    EXPECT_NEAR(agent_record.speed, c.new_speed, eps);
    EXPECT_NEAR(agent_record.speed_dir, c.new_speed_dir, eps);
    EXPECT_NEAR(agent_record.stamina, c.new_stamina, eps);
    // Still 0 in the turn rows, where body_dir ends at 1.0 or t: the value kept is the body
    // direction before the step.
    EXPECT_EQ(expected_body_dir_valid, 1);
    EXPECT_DOUBLE_EQ(expected_body_dir, 0);
  }
}

// The starting efforts lie closer to their limits than one step of change, so both results show
// the clamping: 0.603 stops at 0.6 and 0.995 stops at 1. Recovery drops by 0.002, but the stamina
// gained in the same call still uses the old 0.8: 1100 + 36 = 1136.
TEST_F(PredictTest, LowStaminaLowersEffortAndRecovery) {
  agent_record.stamina = 1100;  // below 0.3 x 4000
  agent_record.effort = 0.603;
  agent_record.recovery = 0.8;
  simulate_stamina();
  EXPECT_NEAR(agent_record.effort, 0.6, eps);  // not below min_effort
  EXPECT_NEAR(agent_record.recovery, 0.798, eps);
  EXPECT_NEAR(agent_record.stamina, 1100 + 0.8 * 45, eps);  // the old recovery

  agent_record.stamina = 3000;  // above 0.6 x 4000
  agent_record.effort = 0.995;
  simulate_stamina();
  EXPECT_NEAR(agent_record.effort, 1.0, eps);
}

TEST_F(PredictTest, KickedBallMovesByTheKick) {
  // Ball straight ahead at 0.5 m: effectiveness 1 - 0.25 x 0.115 / 1.1.
  const double accel = 2.7 * (1 - 0.25 * (0.5 - 0.385) / 1.1);
  struct Case {
    const char* name;
    double dir;
    bool vel_known;
    point pos;  // expected
    point vel;
    bool vel_after_known;
  };
  // With accel about 2.629 the ball kicked ahead ends at 3.129 m and keeps a speed of 0.94 x 2.629
  // = 2.472. The push moves the ball in full first, and the decay applies only to the velocity
  // left for the next cycle.
  const Case cases[] = {
      {"ahead", 0, true, {0.5 + accel, 0}, {0.94 * accel, 0}, true},
      {"to the side", pi / 2, true, {0.5, accel}, {0, 0.94 * accel}, true},
      // A ball whose velocity was unknown moves by the kick alone and its
      // velocity stays unknown.
      {"unknown velocity", 0, false, {0.5 + accel, 0}, {0, 0}, false},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    ball_at({0.5, 0}, {0, 0}, c.vel_known);
    command(CMD_KICK, 100, c.dir);
    simulator(11);
    const ball_t& b = field.ball;
    EXPECT_NEAR(b.pos.x, c.pos.x, eps);
    EXPECT_NEAR(b.pos.y, c.pos.y, eps);
    EXPECT_NEAR(b.polar.dist, std::hypot(c.pos.x, c.pos.y), eps);
    EXPECT_NEAR(b.global_vel.x, c.vel.x, eps);
    EXPECT_NEAR(b.global_vel.y, c.vel.y, eps);
    // For the side kick the velocity points to pi/2 while the ball is now seen at about 1.383 rad,
    // so the relative direction is about 0.188.
    if (c.vel_after_known) {
      EXPECT_NEAR(b.vel_polar.dist, 0.94 * accel, eps);
      // Measured from the new line of sight to the ball.
      EXPECT_NEAR(b.vel_polar.dir, std::atan2(c.vel.y, c.vel.x) - std::atan2(c.pos.y, c.pos.x),
                  eps);
    } else {
      EXPECT_DOUBLE_EQ(b.vel_polar.dir, DIR_ERR);
    }
    // A step without a new see costs the ball one point of confidence, 7 to 6.
    EXPECT_EQ(b.conf, 6);
    EXPECT_NEAR(agent_record.pos.x, 0, eps);  // a kick does not move the kicker
  }
}

// The ball moves by its old velocity, 10 to 11, and only then does that velocity decay from 1 to
// 0.94. In the second part the agent's dash of 0.6 m alone shortens the distance to 9.4.
TEST_F(PredictTest, BallRollsAndDecays) {
  ball_at({10, 0}, {1, 0});
  simulator(11);
  EXPECT_NEAR(field.ball.pos.x, 11, eps);
  EXPECT_NEAR(field.ball.global_vel.x, 0.94, eps);
  EXPECT_NEAR(field.ball.polar.dist, 11, eps);

  // Unknown velocity: the ball stays where it was, seen from the new place.
  SetUp();
  ball_at({10, 0}, {0, 0}, false);
  command(CMD_DASH, 100);
  simulator(11);
  EXPECT_NEAR(field.ball.pos.x, 10, eps);
  EXPECT_NEAR(field.ball.polar.dist, 9.4, eps);
  EXPECT_DOUBLE_EQ(field.ball.vel_polar.dir, DIR_ERR);
}

// The ball rolls from 1.6 to 0.3 m in one step. A field player must then choose again, so
// now_decide becomes 1, while for the goalie it stays 0. The collision flag is set for both.
TEST_F(PredictTest, BallComingIntoReachAsksForANewChoice) {
  for (int goalie : {0, 1}) {
    SetUp();
    agent_record.goalie = goalie;
    agent_record.now_decide = 0;
    ball_at({1.6, 0}, {-1.3, 0});
    simulator(11);
    EXPECT_NEAR(field.ball.polar.dist, 0.3, eps);
    EXPECT_EQ(agent_record.now_decide, goalie ? 0 : 1);
    EXPECT_EQ(ball_collision_flag, 1);  // 0.3 <= 0.4 - 0.05
  }
}

// Losing the last point of confidence makes the ball unknown through its time stamp, so code that
// reads the ball has to check time.
TEST_F(PredictTest, BallOfLastConfidenceIsForgotten) {
  ball_at({10, 0}, {0, 0});
  field.ball.conf = 1;
  simulator(11);
  EXPECT_EQ(field.ball.time, UNKNOWN_TIME);
}

TEST_F(PredictTest, ObjectsOfThisCycleSeeStayWhenTheClockRuns) {
  field.view_time = 11;
  ball_at({10, 0}, {1, 0});
  field.ball.time = 11;
  // Stamped 9, so unlike the ball reported at 11 this player is moved, from 5 to 5.5. Moving the
  // ball as well would count the cycle twice.
  player_record& old = teammate_at({5, 5}, {0.5, 0}, 9);
  simulator(11);
  EXPECT_NEAR(field.ball.pos.x, 10, eps);
  EXPECT_NEAR(old.pos.x, 5.5, eps);

  // With the clock standing the same report moves everything.
  SetUp();
  field.view_time = 11;
  clock_stopped = 1;
  ball_at({10, 0}, {1, 0});
  field.ball.time = 11;
  simulator(11);
  EXPECT_NEAR(field.ball.pos.x, 11, eps);
}

// Stamina gains 45 a cycle: 2000 becomes 2045, but 3990 would reach 4035, above 4000, and is set
// to -1. The run of 0.5 is applied to the place before it decays to 0.2, and the body is taken to
// point along the velocity.
TEST_F(PredictTest, TeammatesRecoverAndFaceTheirRun) {
  player_record& m = teammate_at({5, 0}, {0, 0.5});
  m.stamina = 3990;
  player_record& n = teammate_at({-5, 0}, {0, 0});
  n.stamina = 2000;
  simulator(11);
  EXPECT_DOUBLE_EQ(m.stamina, -1);  // would pass the maximum: unknown
  EXPECT_DOUBLE_EQ(n.stamina, 2045);
  EXPECT_NEAR(m.pos.y, 0.5, eps);
  EXPECT_NEAR(m.global_vel.y, 0.2, eps);
  EXPECT_DOUBLE_EQ(m.body_dir, m.vel_polar.dir);
}

TEST_F(PredictTest, FastestOpponentRunsForTheBall) {
  struct Case {
    const char* name;
    int opp, mine, tm1;  // interception times
    double x;            // expected
    double speed;
  };
  // The opponent is assumed to dash only when its interception time is strictly the shortest; in
  // the last row a tie of 5 with the teammate already leaves it at rest.
  const Case cases[] = {
      // At rest it gains 0.6 (100 x 0.006) toward the ball, keeps 0.24 of it.
      {"first at the ball", 2, 100, 100, 5.6, 0.24},
      {"the agent is first", 5, 3, 100, 5, 0},
      {"a teammate as fast", 5, 100, 5, 5, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    // With an unknown velocity the ball stays at x 10, which keeps the target of the run fixed.
    ball_at({10, 0}, {0, 0}, false);
    player_record& o = field.opponents[field.view_opps++];
    o = player_record{};
    o.time = 10;
    o.pos = {5, 0};
    o.polar = glob2polar(o.pos);
    o.global_vel = {0, 0};
    o.vel_polar = {0, 0};
    OPP = &o;
    opp_itime = c.opp;
    my_itime = c.mine;
    tm1_itime = c.tm1;
    simulator(11);
    EXPECT_NEAR(o.pos.x, c.x, eps);
    EXPECT_NEAR(o.pos.y, 0, eps);
    EXPECT_NEAR(o.vel_polar.dist, c.speed, eps);
    EXPECT_NEAR(o.global_vel.x, c.speed, eps);
  }
}

// A goal does not move, so the step only renews its polar: the dash of 0.6 m brings the goal at x
// 52 to 51.4 m ahead. Its time stays 10, since a prediction is not a sighting.
TEST_F(PredictTest, GoalpostsStayAndLoseAnyVelocity) {
  goalpost& g = field.opp_goal;
  g.time = 10;
  g.pos = {52, 1};  // as last localised, not the default place
  g.polar = glob2polar(g.pos);
  g.global_vel = {0, 0};
  g.vel_polar = {0, 0};
  command(CMD_DASH, 100);
  simulator(11);
  EXPECT_EQ(g.time, 10);
  EXPECT_NEAR(g.pos.x, 52, eps);
  EXPECT_NEAR(g.pos.y, 1, eps);
  EXPECT_NEAR(g.polar.dist, std::hypot(51.4, 1), eps);
  EXPECT_DOUBLE_EQ(g.vel_polar.dist, 0);
  EXPECT_DOUBLE_EQ(g.vel_polar.dir, 0);
  EXPECT_DOUBLE_EQ(g.global_vel.x, 0);
  EXPECT_DOUBLE_EQ(g.global_vel.y, 0);
  // An unknown goal gets its fixed place, seen from the new position.
  EXPECT_EQ(field.our_goal.time, UNKNOWN_TIME);
  EXPECT_NEAR(field.our_goal.polar.dist, 53.1, eps);
}

TEST_F(PredictTest, GoalpostPlaceStaysWhileTheBodyDirectionIsUnknown) {
  agent_record.body_dir = DIR_ERR;
  goalpost& g = field.opp_goal;
  g.time = 10;
  g.pos = {52.5, 0};
  g.polar = {20, 0.5};  // seen relative to a body of unknown direction
  g.global_vel = {0, 0};
  g.vel_polar = {0, 0};
  command(CMD_TURN, 0.3);
  simulator(11);
  // The polar turns with the agent; the place is the goal's own.
  EXPECT_NEAR(g.polar.dist, 20, eps);
  // At rest the turn of 0.3 takes full effect, and the goal's direction relative to the body falls
  // from 0.5 to 0.2.
  EXPECT_NEAR(g.polar.dir, 0.2, eps);
  EXPECT_DOUBLE_EQ(g.pos.x, 52.5);
  EXPECT_DOUBLE_EQ(g.pos.y, 0);
}

TEST_F(PredictTest, GoalByDirectionOnlyLosesItsPlaceWhileTheBodyDirectionIsUnknown) {
  // Without a distance and without the own direction nothing tells where
  // the goal is now: not the error vector 0.6 m ahead.
  for (int id : {CMD_TURN, CMD_DASH}) {
    SetUp();
    agent_record.body_dir = DIR_ERR;
    goalpost& g = field.opp_goal;
    g.time = 10;
    g.pos = {52.5, 0};
    g.polar = {-1, 0.5};
    g.global_vel = {0, 0};
    g.vel_polar = {0, 0};
    command(id, id == CMD_TURN ? 0.3 : 100);
    simulator(11);
    EXPECT_TRUE(unknown_dir(g.polar.dir)) << id << ": " << g.polar.dist << ", " << g.polar.dir;
    EXPECT_EQ(g.polar.dist, -1) << id;
    // The goal still counts as seen at 10 and keeps its place; only the direction becomes unknown,
    // so readers must test the direction separately.
    EXPECT_EQ(g.time, 10) << id;
    EXPECT_DOUBLE_EQ(g.pos.x, 52.5) << id;
    EXPECT_DOUBLE_EQ(g.vel_polar.dist, 0) << id;
  }

  // The step itself says that it failed.
  point pos{52.5, 0}, vel{0, 0};
  polar rel{-1, 0.5}, rel_vel{0, 0};
  // The error flag is global and has to be cleared first, or a value left by earlier calls could
  // make the check pass.
  math_error = 0;
  sim_object(pos, vel, rel, rel_vel, {0.6, 0}, 0, 0);
  EXPECT_EQ(math_error, 1);
  EXPECT_TRUE(unknown_dir(rel.dir));
  EXPECT_TRUE(unknown_dir(rel_vel.dir));
  EXPECT_DOUBLE_EQ(pos.x, 52.5);
}

// Here the body direction is known, and a bearing without a distance survives a turn on the spot:
// 0.5 - 0.3 = 0.2. The velocity can't be carried over and becomes unknown.
TEST_F(PredictTest, ObjectKnownByDirectionOnlyTurnsWithTheAgent) {
  player_record& m = teammate_at({5, 0}, {0, 0});
  m.polar = {UNKNOWN_DIST, 0.5};
  command(CMD_TURN, 0.3);
  simulator(11);
  EXPECT_NEAR(m.polar.dir, 0.2, eps);
  EXPECT_DOUBLE_EQ(m.polar.dist, UNKNOWN_DIST);
  EXPECT_DOUBLE_EQ(m.vel_polar.dir, DIR_ERR);
}

TEST_F(PredictTest, UnknownBodyDirectionMovesInTheBodyFrame) {
  agent_record.body_dir = DIR_ERR;
  // Starts from an empty record, so the step has only the polar values to work from: the dash
  // takes 0.6 m off the distance and the ball's own roll another 1 m, leaving 8.4.
  field.ball = ball_t{};
  field.ball.time = 10;
  field.ball.conf = 7;
  field.ball.polar = {10, 0};
  field.ball.vel_polar = {1, pi};  // coming straight back
  command(CMD_DASH, 100);
  simulator(11);
  EXPECT_NEAR(field.ball.polar.dist, 10 - 0.6 - 1, eps);
  EXPECT_NEAR(field.ball.vel_polar.dist, 0.94, eps);
  // The absolute value is compared because pi and -pi are the same direction.
  EXPECT_NEAR(std::fabs(field.ball.vel_polar.dir), pi, eps);
  EXPECT_DOUBLE_EQ(agent_record.body_dir, DIR_ERR);
}

TEST_F(PredictTest, TrackedObjectIsCarriedFromThePoseBeforeTheStep) {
  struct Case {
    const char* name;
    int id;
    double arg;
    polar expected;
  };
  // If the pose after the step were used to place the object, the agent's own motion would cancel
  // out and both rows would still give {5, 0}.
  const Case cases[] = {
      {"dash", CMD_DASH, 100, {4.4, 0}},
      {"turn", CMD_TURN, 1.0, {5, -1.0}},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    set_tracked_object({5, 0}, {0, 0}, 0);
    command(c.id, c.arg);
    simulator(11);
    EXPECT_NEAR(tracked_object.pos.dist, c.expected.dist, eps);
    EXPECT_NEAR(tracked_object.pos.dir, c.expected.dir, eps);
  }

  // A tracked ball follows the ball's new place.
  SetUp();
  ball_at({10, 0}, {1, 0});
  set_tracked_object(field.ball.polar, field.ball.vel_polar, 1);
  simulator(11);
  EXPECT_NEAR(tracked_object.pos.dist, 11, eps);
}

// A move sets the pose outright, with body direction 0 whatever it was before, and old sightings
// are dropped: the ball becomes unknown and the list of teammates is emptied.
TEST_F(PredictTest, MoveResetsTheWorld) {
  ball_at({10, 0}, {0, 0});
  teammate_at({5, 5}, {0, 0});
  command(CMD_MOVE, -10, 5);
  agent_record.body_dir = 1.0;
  simulator(11);
  EXPECT_DOUBLE_EQ(agent_record.pos.x, -10);
  EXPECT_DOUBLE_EQ(agent_record.pos.y, 5);
  EXPECT_DOUBLE_EQ(agent_record.body_dir, 0);
  EXPECT_EQ(field.ball.time, UNKNOWN_TIME);
  EXPECT_EQ(field.view_ours, 0);

  // The goalie moves with the ball in his hands: the ball stays with him.
  SetUp();
  agent_record.behave = After_catch;
  ball_at({0.5, 0}, {0, 0});
  command(CMD_MOVE, -40, 5);
  simulator(11);
  EXPECT_EQ(field.ball.time, 10);
  // The ball keeps its offset of 0.5 m from the goalie: -40 + 0.5 = -39.5.
  EXPECT_NEAR(field.ball.pos.x, -39.5, eps);
  EXPECT_NEAR(field.ball.pos.y, 5, eps);
}

TEST_F(PredictTest, CarriedBallGoesWithItsCarrier) {
  ball_at({5.5, 0}, {0, 0});
  player_record& m = teammate_at({5, 0}, {1, 0});
  // An interception time of 0 makes this teammate the carrier. The ball's own velocity is zero, so
  // the move from 5.5 to 6.5 comes from the carrier's speed of 1; afterwards the ball's velocity
  // counts as unknown.
  TM1 = &m;
  tm1_itime = 0;
  field.from_see = 0;
  simulator(11);
  EXPECT_NEAR(m.pos.x, 6, eps);
  EXPECT_NEAR(field.ball.polar.dist, 6.5, eps);
  EXPECT_DOUBLE_EQ(field.ball.vel_polar.dir, DIR_ERR);
  // Its place agrees with its polar.
  EXPECT_NEAR(field.ball.pos.x, 6.5, eps);
  EXPECT_NEAR(field.ball.pos.y, 0, eps);

  // Without a body direction the place is left as it was.
  SetUp();
  agent_record.body_dir = DIR_ERR;
  ball_at({5.5, 0}, {0, 0});
  player_record& n = teammate_at({5, 0}, {0, 0});
  // The run is given only relative to the line of sight, because the global velocity is zero here.
  // It carries the ball's polar to 6.5, but turning that into a place would need the body
  // direction.
  n.vel_polar = {1, 0};
  TM1 = &n;
  tm1_itime = 0;
  field.from_see = 0;
  simulator(11);
  EXPECT_NEAR(field.ball.polar.dist, 6.5, eps);
  EXPECT_DOUBLE_EQ(field.ball.pos.x, 5.5);
}

TEST_F(PredictTest, CarriedBallKeepsItsSideOfTheCarrierWhenTheAgentTurns) {
  // A standing teammate at the ball, the ball 0.4 m beyond him: whatever
  // the agent does with its own body, the ball stays where it is.
  struct Case {
    const char* name;
    double turn;      // effective turn of the motor slot (0: no command)
    bool body_known;  // the own direction
    int view_time;    // 11: this cycle's see is already applied
    double frame_turn;  // how far this step turns the agent's frame
  };
  const Case cases[] = {
      {"half turn", pi, true, 10, pi},
      {"quarter turn", pi / 2, true, 10, pi / 2},
      {"no turn", 0, true, 10, 0},
      // The own direction is not turned on a step after this cycle's see
      // (that see already showed it), so neither are the polars.
      {"half turn after this cycle's see", pi, true, 11, 0},
      // In the body frame each polar is turned by the step itself.
      {"half turn, own direction unknown", pi, false, 10, pi},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    if (!c.body_known) agent_record.body_dir = DIR_ERR;
    field.view_time = c.view_time;
    field.from_see = 0;
    ball_at_polar({1.2, 0});
    player_record& m = field.teammates[field.view_ours++];
    player_at(m, {0.8, 0}, {0, 0});
    TM1 = &m;
    tm1_itime = 0;
    if (c.turn != 0) command(CMD_TURN, c.turn);  // at rest the moment is the turn
    simulator(11);
    const ball_t& b = field.ball;
    const double x = b.polar.dist * std::cos(b.polar.dir);
    const double y = b.polar.dist * std::sin(b.polar.dir);
    EXPECT_NEAR(x, 1.2 * std::cos(c.frame_turn), 0.05);
    EXPECT_NEAR(y, -1.2 * std::sin(c.frame_turn), 0.05);
    EXPECT_NEAR(b.polar.dist, 1.2, 0.05);
    EXPECT_TRUE(unknown_dir(b.vel_polar.dir));  // carried, not rolled
    if (c.body_known) {
      EXPECT_NEAR(b.pos.x, 1.2, 0.05);
      EXPECT_NEAR(b.pos.y, 0, 0.05);
    }
  }
}

TEST_F(PredictTest, NobodyTakesTheBallOurGoalieHolds) {
  // A player beside the goalie who is first at the ball walks off at
  // 0.4 m a cycle: the ball stays in the goalie's hands. (A standing one
  // would show nothing: his offset puts the ball back where it was.)
  struct Case {
    const char* name;
    bool opponent;  // else an unknown player
    int caught;     // goalie_caught
    bool after_catch;
  };
  const Case cases[] = {
      {"unknown player, caught, after catch", false, 1, true},
      {"opponent, caught, after catch", true, 1, true},
      {"unknown player, caught", false, 1, false},
      {"opponent, caught", true, 1, false},
      // The after-catch's first run has cleared the flag.
      {"unknown player, after catch", false, 0, true},
      {"opponent, after catch", true, 0, true},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    agent_record.goalie = 1;
    agent_record.pos = {-38, 0};
    goalie_caught = c.caught;
    if (c.after_catch) agent_record.behave = After_catch;
    ball_at_polar({0.6, 0});
    player_record& p =
        c.opponent ? field.opponents[field.view_opps++] : field.ufos[field.view_ufos++];
    player_at(p, {0.3, 0.7}, {0.4 * std::cos(0.7), 0.4 * std::sin(0.7)});
    OPP = &p;
    opp_itime = 0;
    simulator(11);
    EXPECT_NEAR(field.ball.pos.x, -37.4, 0.05);
    EXPECT_NEAR(field.ball.pos.y, 0, 0.05);
    EXPECT_NEAR(field.ball.polar.dist, 0.6, 0.05);
    EXPECT_NEAR(field.ball.polar.dir, 0, 0.05);
  }
}

TEST_F(PredictTest, BallOfARestartLiesWhereTheRefereePutIt) {
  // The taker beside the ball; a player just behind him, taken for an
  // opponent first at the ball, walks at 0.38 m a cycle (and is taken to
  // run for the ball at full power). Only in play_on does he carry it.
  struct Case {
    const char* name;
    int playmode;
    point ball_vel;  // global
    bool carried;
  };
  const Case cases[] = {
      {"free kick", PM_FREE_KICK_L, {0, 0}, false},
      {"kick in", PM_KICK_IN_L, {0, 0}, false},
      // Its own velocity still moves it.
      {"free kick, ball rolling", PM_FREE_KICK_L, {0.2, 0.1}, false},
      {"play on", PM_PLAY_ON, {0, 0}, true},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    field.playmode = c.playmode;
    agent_record.pos = {-27, 3};
    ball_at_polar({0.6, -0.3});
    field.ball.global_vel = c.ball_vel;
    field.ball.vel_polar = global_vector_to_polar(c.ball_vel, field.ball.polar.dir);
    player_record& p = field.opponents[field.view_opps++];
    player_at(p, {0.3, pi - 0.3}, {-0.38, 0});
    p.from_ufo = 1;
    OPP = &p;
    opp_itime = 0;
    const point ball_before = field.ball.pos;
    const point from_player = {ball_before.x - p.pos.x, ball_before.y - p.pos.y};
    simulator(11);
    const point b = field.ball.pos;
    if (c.carried) {
      EXPECT_NEAR(b.x - p.pos.x, from_player.x, 0.05);
      EXPECT_NEAR(b.y - p.pos.y, from_player.y, 0.05);
      EXPECT_GT(point_distance(b, ball_before), 0.5);
    } else {
      EXPECT_NEAR(b.x, ball_before.x + c.ball_vel.x, 0.05);
      EXPECT_NEAR(b.y, ball_before.y + c.ball_vel.y, 0.05);
    }
    // Its polar tells the same place.
    const point from_polar = polar2glob(field.ball.polar);
    EXPECT_NEAR(from_polar.x, b.x, 1e-6);
    EXPECT_NEAR(from_polar.y, b.y, 1e-6);
  }
}

// Gives the agent's displacement for a command as a polar in the frame of the old body, with a
// distance that is never negative: -0.1 forward becomes 0.1 at pi. Dash and turn take the speed as
// lying along the body and ignore speed_dir; the turn of 0.7 gives 0.7 / 3.5 = 0.2. Other
// commands, such as a catch, keep speed_dir.
TEST_F(PredictTest, CommandMotion) {
  agent_record.speed = 0.5;
  agent_record.speed_dir = 0.25;
  command_slot s{};
  s.Command_ID = CMD_DASH;
  s.dash_power = -100;  // forward speed 0.5 - 0.6
  polar m = command_motion(s);
  EXPECT_NEAR(m.dist, 0.1, eps);
  EXPECT_NEAR(m.dir, pi, eps);
  s.Command_ID = CMD_TURN;
  s.turn_moment = 0.7;
  m = command_motion(s);
  EXPECT_NEAR(m.dist, 0.5, eps);
  EXPECT_NEAR(m.dir, 0.2, eps);
  s.Command_ID = CMD_CATCH;
  m = command_motion(s);
  EXPECT_NEAR(m.dir, 0.25, eps);
}

}  // namespace
