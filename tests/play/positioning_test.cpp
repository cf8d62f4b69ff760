/*
 * Runs the formation-keeping moves on a world built by hand and checks the pace and target they
 * leave in pos_print, along with the decision flag, the look-around and the motor command. A table
 * row goes through set_up, which builds a new world and writes ball owner, stamina and race times
 * straight into the shared globals; then one move runs and the same globals are read back. Since
 * state passes through globals, set_up must come before any override a test makes, and whatever it
 * wrote stays in force until the next set_up or play_world.
 */
#include "play/positioning.h"

#include <gtest/gtest.h>

#include <string>

#include "link/playmode.h"
#include "play/formation.h"
#include "play/play_world.h"
#include "play/race.h"
#include "runtime/agent_record.h"
#include "runtime/log_capture.h"
#include "world/field.h"

namespace {

// Stands for no offside line at all; it lies far outside the pitch, so no row needs it as a real
// line.
constexpr double NO_OFFSIDE = 1000;

// One positioning run. The formation's defence and attack points are both
// the target, and the ball lies on it unless said otherwise, so that the
// corrections leave the target where it is. At stamina 2000 the
// sustainable speed is 0.478571 and the stamina factor k 0.833333.
struct pace_row {
  const char* label;
  int role;
  point target;
  // Expected pace with the stamina factor already in it: sustainable is 0.478571 x 0.833333 =
  // 0.398810, half pace 0.5 x 0.833333 = 0.416667, full speed 0.833333 itself.
  double pace;
  // The rows name members by designated initializers, which must follow the order of declaration,
  // so moving a member here breaks the tables.
  int wwb = WWB_TEAMMATE;
  point me = {0, 0};
  // A flag of its own, because (0, 0) is a valid place for the ball and cannot mean "not given".
  bool ball_elsewhere = false;
  point ball = {0, 0};
  int playmode = PM_PLAY_ON;
  double stamina = 2000;
  double effort = 1;
  double recovery = 1;
  double offside_line = NO_OFFSIDE;  // beyond it an offside-aware player is offside
};

void set_up(const pace_row& r) {
  // Must come first: play_world puts the default formation back and would wipe out the role and
  // points set below.
  play_world(r.me, 0);
  test_formation.role = r.role;
  test_formation.defence_pos = r.target;
  test_formation.attack_pos = r.target;
  place_ball(r.ball_elsewhere ? r.ball : r.target);
  // Written directly instead of asking Who_control_ball, so that a row picks the situation without
  // placing players to bring it about.
  field.who_with_ball = r.wwb;
  field.playmode = r.playmode;
  agent_record.stamina = r.stamina;
  agent_record.effort = r.effort;
  agent_record.recovery = r.recovery;
  // Rows without a line keep offside_aware at 0, as play_world left it.
  if (r.offside_line != NO_OFFSIDE) {
    test_formation.offside_aware = 1;
    field.offside_line = r.offside_line;
  }
  // The race times are set by hand as well, 0 meaning that a player is already at the ball. A test
  // that needs others has to write them after set_up.
  opp_itime = tm1_itime = 0;
}

TEST(OffensivePos, PaceTable) {
  // Several rows differ in one respect only. The forward at 0 with its target at -15 and an
  // opponent on the ball walks at 0.398810; the offside line at -10 alone raises that to 0.833333.
  const pace_row rows[] = {
      {.label = "defender at its point: the sustainable floor", .role = ROLE_D,
       .target = {0.5, 0}, .pace = 0.398810},
      {.label = "defender 15 m off: ramp over the passive radius", .role = ROLE_D,
       .target = {-15, 0}, .pace = 0.612875},
      {.label = "midfielder 15 m off: full ramp over the active radius", .role = ROLE_M,
       .target = {-15, 0}, .pace = 0.833333},
      {.label = "midfielder 8 m off: part of the active ramp", .role = ROLE_M, .target = {-8, 0},
       .pace = 0.646067},
      {.label = "forward at its point: full speed", .role = ROLE_F, .target = {0.5, 0},
       .pace = 0.833333},
      {.label = "midfielder, no teammate with the ball: half pace", .role = ROLE_M,
       .target = {-15, 0}, .pace = 0.416667, .wwb = WWB_OPPONENT},
      {.label = "forward, no teammate with the ball: sustainable", .role = ROLE_F,
       .target = {-15, 0}, .pace = 0.398810, .wwb = WWB_OPPONENT},
      {.label = "tired at a restart: a tenth of the sustainable speed", .role = ROLE_M,
       .target = {-15, 0}, .pace = 0.039881, .playmode = PM_KICK_IN_L, .recovery = 0.8},
      {.label = "offside forward runs back at full speed", .role = ROLE_F, .target = {-15, 0},
       .pace = 0.833333, .wwb = WWB_OPPONENT, .offside_line = -10},
      {.label = "stamina low: stands", .role = ROLE_F, .target = {-15, 0}, .pace = 0,
       .stamina = 1300},
      {.label = "strictly low stamina stops a midfielder", .role = ROLE_M, .target = {-15, 0},
       .pace = 0, .effort = 0.8},
      {.label = "strictly low stamina does not stop a forward", .role = ROLE_F,
       .target = {-15, 0}, .pace = 0.833333, .effort = 0.8},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    set_up(r);
    // Cleared so that the 1 expected below can only come from this run; it is due even in rows
    // where the player stands.
    agent_record.now_decide = 0;
    EXPECT_EQ(offensive_pos(), 0);
    EXPECT_EQ(pos_print.valid, 1);
    EXPECT_NEAR(pos_print.target.x, r.target.x, 1e-9);
    EXPECT_NEAR(pos_print.target.y, r.target.y, 1e-9);
    EXPECT_NEAR(pos_print.pace, r.pace, 1e-6);
    EXPECT_EQ(agent_record.now_decide, 1);
  }
}

// The roles swap places compared with the offensive table: here the forward ramps over the passive
// radius and the defender runs at full speed at its point.
TEST(DefensivePos, PaceTable) {
  // In the last two rows the agent stays at 0 and half the active radius is 5 m: 10 m behind the
  // ball gives the sustainable pace, 4 m behind it full speed.
  const pace_row rows[] = {
      {.label = "forward 15 m off: ramp over the passive radius", .role = ROLE_F,
       .target = {-15, 0}, .pace = 0.612875, .wwb = WWB_OPPONENT},
      {.label = "forward, no opponent with the ball: sustainable", .role = ROLE_F,
       .target = {-15, 0}, .pace = 0.398810},
      {.label = "midfielder, no opponent with the ball: half pace", .role = ROLE_M,
       .target = {-15, 0}, .pace = 0.416667},
      {.label = "defender at its point: full speed", .role = ROLE_D, .target = {0.5, 0},
       .pace = 0.833333},
      {.label = "tired at a restart: 0.9 of the sustainable speed", .role = ROLE_D,
       .target = {-15, 0}, .pace = 0.358929, .wwb = WWB_OPPONENT, .playmode = PM_KICK_IN_L,
       .recovery = 0.8},
      {.label = "offside forward, no opponent with the ball: full speed", .role = ROLE_F,
       .target = {-1.5, 0}, .pace = 0.833333, .offside_line = -1},
      {.label = "offside forward, opponent with the ball: no hurry", .role = ROLE_F,
       .target = {-1.5, 0}, .pace = 0.398810, .wwb = WWB_OPPONENT, .offside_line = -1},
      {.label = "strictly low stamina stops a forward too", .role = ROLE_F, .target = {-15, 0},
       .pace = 0, .wwb = WWB_OPPONENT, .effort = 0.8},
      // The ball at (-25, 0) pulls the point (-5, 0) back to (-10, 0).
      {.label = "forward beyond a point ahead of the ball", .role = ROLE_F, .target = {-5, 0},
       .pace = 0.398810, .wwb = WWB_OPPONENT, .me = {20, 0}, .ball_elsewhere = true,
       .ball = {-25, 0}},
      {.label = "defender beyond a point ahead of the ball", .role = ROLE_D, .target = {-5, 0},
       .pace = 0.833333, .wwb = WWB_OPPONENT, .me = {20, 0}, .ball_elsewhere = true,
       .ball = {-25, 0}},
      // The ball at (10, 0) pulls the point (-10, 0) to (-5, 0); the agent
      // at 0 is more than half the active radius behind the ball.
      {.label = "point behind the ball, agent well behind the ball", .role = ROLE_D,
       .target = {-10, 0}, .pace = 0.398810, .wwb = WWB_OPPONENT, .ball_elsewhere = true,
       .ball = {10, 0}},
      {.label = "point behind the ball, agent close behind the ball", .role = ROLE_D,
       .target = {-10, 0}, .pace = 0.833333, .wwb = WWB_OPPONENT, .ball_elsewhere = true,
       .ball = {4, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    set_up(r);
    agent_record.now_decide = 0;
    EXPECT_EQ(defensive_pos(), 0);
    EXPECT_EQ(pos_print.valid, 1);
    // The target is left unchecked, since in the last rows the ball pulls it away from the
    // formation point the row holds.
    EXPECT_NEAR(pos_print.pace, r.pace, 1e-6);
    EXPECT_EQ(agent_record.now_decide, 1);
  }
}

// An offside state from an earlier run does not hold once the ball is
// lost: the forward no longer runs back at full speed on it.
TEST(OffensivePos, OffsideIsForgottenWithTheBall) {
  set_up({.label = "", .role = ROLE_F, .target = {-15, 0}, .pace = 0, .wwb = WWB_OPPONENT,
          .offside_line = -10});
  offensive_pos();
  // Asserted, because without the flag set here the second run would prove nothing.
  ASSERT_EQ(self_offside, 1);
  EXPECT_NEAR(pos_print.pace, 0.833333, 1e-6);

  // No set_up in between: the flag of the first run has to be still standing when the second
  // begins.
  field.ball.time = UNKNOWN_TIME;
  offensive_pos();
  EXPECT_EQ(self_offside, 0);
  EXPECT_NEAR(pos_print.pace, 0.398810, 1e-6);  // sustainable x k
}

// The look-around while walking: with the ball far, or nobody about to
// play it; never with the ball lost.
TEST(Positioning, ObservesOnlyWithTheBallFarOrQuiet) {
  const struct {
    const char* label;
    int (*run)();
    double ball_dist;  // 0: the ball is lost
    int opp, tm1;      // interception cycles
    int observe;
  } cases[] = {
      {"offensive, ball beyond 6 ball speeds", offensive_pos, 17, 0, 0, 1},
      {"offensive, ball near, opponent reaches it in 4", offensive_pos, 15, 4, 9, 0},
      {"offensive, ball near, nobody within 4 cycles", offensive_pos, 15, 5, 5, 1},
      {"offensive, ball lost", offensive_pos, 0, 100, 100, 0},
      {"defensive, ball beyond 7 ball speeds", defensive_pos, 19, 0, 0, 1},
      {"defensive, ball near, teammate reaches it in 5", defensive_pos, 17, 9, 5, 0},
      {"defensive, ball near, nobody within 5 cycles", defensive_pos, 17, 6, 6, 1},
      {"defensive, ball lost", defensive_pos, 0, 100, 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The pace is a filler that set_up does not read.
    set_up({.label = c.label, .role = ROLE_M, .target = {-c.ball_dist, 0}, .pace = 0});
    if (c.ball_dist == 0) field.ball.time = UNKNOWN_TIME;
    opp_itime = c.opp;
    tm1_itime = c.tm1;
    c.run();
    EXPECT_EQ(can_observe, c.observe);
    const command_slot& sensor = agent_record.sensor_command;
    // Compares two truth values, so a view change sent when none is due fails too.
    EXPECT_EQ(sensor.Command_ID == CMD_CHANGE_VIEW && sensor.slot_view_width == 2, c.observe == 1);
  }
}

TEST(FastAttacking, FullSpeedToTheAttackPoint) {
  const struct {
    const char* label;
    point attack;
    double stamina;
    int command;
    double dash;
    int now_decide;
  } cases[] = {
      {"far off: full dash, the choice kept", {20, 0}, 4000, CMD_DASH, 100, 0},
      {"stamina low: stands", {20, 0}, 1300, CMD_NONE, 0, 0},
      {"at the point: a new choice", {0.2, 0}, 4000, CMD_NONE, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Not set_up: the defence point stays at (-20, 0), so the target check below also shows that
    // only the attack point counts.
    play_world({0, 0}, 0);
    test_formation.attack_pos = c.attack;
    place_ball(c.attack);
    agent_record.stamina = c.stamina;
    agent_record.now_decide = 0;
    EXPECT_EQ(fast_attacking(), 0);
    EXPECT_EQ(agent_record.motor_command.Command_ID, c.command);
    // The power is compared only for a dash; the other rows expect no command.
    if (c.command == CMD_DASH) {
      EXPECT_NEAR(agent_record.motor_command.dash_power, c.dash, 1e-9);
    }
    EXPECT_EQ(agent_record.now_decide, c.now_decide);
    // The log shows the top speed whatever the pace.
    EXPECT_NEAR(pos_print.target.x, c.attack.x, 1e-9);
    EXPECT_DOUBLE_EQ(pos_print.pace, 1.0);
    EXPECT_EQ(can_observe, 0);
  }
}

TEST(Positioning, PrintParamsOnceThenUndefined) {
  set_up({.label = "", .role = ROLE_M, .target = {-15, 0}, .pace = 0});
  offensive_pos();
  // Opened after the move, so that anything traced by it stays out of the compared text.
  log_capture log;
  pos_print_params();
  // The first call used up the record, so this one prints "undefined", directly behind the first
  // text as no newline is written.
  pos_print_params();
  // Holds with tracing off too: the record is used up even when nothing is printed.
  EXPECT_EQ(pos_print.valid, 0);
  if (tracing) {
    EXPECT_EQ(log.text(), "to [ -15.00,  0.00 ] with vel  0.83undefined");
  } else {
    EXPECT_EQ(log.text(), "");
  }
}

}  // namespace
