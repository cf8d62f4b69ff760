/*
 * Fills the agent record and the field with known values, calls the dump functions and compares
 * the captured log with the expected text, character for character. The fixture builds one scene,
 * and the tests change only the members whose printing they look at. Angles go in as radians and
 * come out as degrees. Spaces and line breaks count too, so a change to a dump's format has to be
 * repeated in these strings.
 */
#include "runtime/state_dumps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numbers>
#include <string>

#include "play/watchdog.h"
#include "runtime/agent_record.h"
#include "runtime/events.h"
#include "runtime/log.h"
#include "runtime/log_capture.h"
#include "runtime/server_params.h"
#include "world/field.h"

namespace {

// Radians in one degree: body_dir = 90 * kDeg is printed as 90.0.
constexpr double kDeg = std::numbers::pi / 180;

class StateDumpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_world();
    agent_record = {};
    // Comes after the agent record is cleared, because it writes the pauses into that record; the
    // other order would wipe them.
    set_default_server_params();
    init_field();
    reset_watchdog();
    catchban = 0;

    agent_record_t& a = agent_record;
    a.current_time = 42;
    a.pos = {-10.3, 3.5};
    a.body_dir = 90 * kDeg;
    a.head_angle = -45 * kDeg;
    a.speed = 0.5;
    a.speed_dir = 10 * kDeg;
    a.reported_speed_dir = 20 * kDeg;
    a.stamina = 3500;
    a.effort = 0.9;
    a.recovery = 1;
    a.view_width = 1;
    a.view_quality = 0;

    field.time = 42;
    field.view_time = 41;
    field.playmode = 1;
    field.offside_line = 12.5;
    // Members are set by position: time, conf and view, then place and velocity as x and y, then
    // both again as distance and direction. Reordering the members of ball_t would silently change
    // this scene.
    field.ball = ball_t{41, 7, 1, {1, 2}, {0.5, -0.25}, {11.2, 30 * kDeg}, {1.5, -90 * kDeg}};
    player_record mate{};
    mate.time = 40;
    mate.view = 1;
    mate.pos = {5, -6};
    mate.polar = {20, 45 * kDeg};
    mate.vel_polar = {0.3, 180 * kDeg};
    // An unknown number, -1, is printed as #0.
    mate.unum = -1;
    mate.body_dir = -90 * kDeg;
    mate.stamina = -1;
    field.teammates[0] = mate;
    player_record goalie = mate;
    goalie.goalie = 1;
    goalie.unum = 1;
    goalie.time = 39;
    goalie.stamina = 2000;
    // Placed in slot 1 while slot 0 stays unset and the count is 1. The dump prints "i=1", so it
    // goes through the slots and does not stop at the count.
    field.opponents[1] = goalie;
    field.view_ours = 1;
    field.view_opps = 1;
    // No position is given here; the 52.5, 0.0 in the expected text comes from the set-up calls
    // above.
    field.opp_goal.time = 41;
    field.opp_goal.view = 1;
    field.opp_goal.polar = {60, 5 * kDeg};
  }
  // The self dump's counters belong to the decision cycle; a formation
  // dumped lives on the test's stack.
  void TearDown() override {
    reset_watchdog();
    catchban = 0;
    agent_record.current_formation = nullptr;
  }
  std::string logged() { return log.text(); }
  log_capture log;
};

TEST_F(StateDumpsTest, FieldDumpLayout) {
  dump_field();
  // Only the opponent's central goal was given a time, so the other three goalposts print their
  // heading and nothing more.
  EXPECT_EQ(logged(),
            "................... Field at time = 42 (view time = 41) ... mode=1 ........\n"
            "Agent->Time:42 Loc(-10.3,  3.5, 90.0) : head=-45.00 vel( 0.50, 10.0 ( 20.0)) "
            "sta=3500.0 eff=0.900 rec=1.000 view(Normal, High). WatchDog(Decide=0, Mode=0)\n"
            "Ball->Time:41 Loc(  1.0,  2.0) Vel( 0.50,-0.25) : (time=41 conf=7 view=1 dist= 11.2 "
            "dir= 30.0 vel= 1.50 vdir=-90.0)\n"
            "Teammates: view_ours=1\n"
            "i=0 Time 42 : Player(#0)(  5.0, -6.0) ( time=40 view=1 dist= 20.0 dir= 45.0 vel= 0.30 "
            "vdir=180.0 fdir=-90.0 stamina= -1.0)\n"
            "Opponents: view_opps=1\n"
            "i=1 Time 42 : Goalie(#1)(  5.0, -6.0) ( time=39 view=1 dist= 20.0 dir= 45.0 vel= 0.30 "
            "vdir=180.0 fdir=-90.0 stamina=2000.0)\n"
            "Ufos: view_ufos=0\n"
            "Our central goalpost->\n"
            "Opponent left goalpost->\n"
            "Opponent central goalpost->\n"
            "Time 42 : Gate( 52.5,  0.0) (time=41 view=1 dist= 60.0 dir=  5.0 vel= 0.00 vdir=  0.0 )\n"
            "Opponent right goalpost->\n"
            "Offside line = 12.50\n"
            "................... End field ...................\n");
}

TEST_F(StateDumpsTest, SelfDumpWithoutBodyDirectionAndForTheGoalie) {
  // Without a body direction the whole Loc part is left out, since the first expected line goes
  // straight from the time to the head angle. Being the goalie adds the catchban part.
  agent_record.body_dir = DIR_ERR;
  agent_record.goalie = 1;
  agent_record.view_width = 2;
  agent_record.view_quality = 1;
  catchban = 3;
  watchdog_decide = 4;
  watchdog_mode = 17;
  dump_self();
  catchban = watchdog_decide = watchdog_mode = 0;
  // Width 7 and quality 5 have no name, so both print as ERROR. With goalie back at 0 the catchban
  // part disappears as well.
  agent_record.view_width = 7;
  agent_record.view_quality = 5;
  agent_record.goalie = 0;
  dump_self();
  EXPECT_EQ(logged(),
            "Time:42 head=-45.00 vel( 0.50,  10.0 ( 20.0)) sta=3500.0 eff=0.900 rec=1.000"
            " catchban = 3 view(Wide, Low). WatchDog(Decide=4, Mode=17)\n"
            "Time:42 head=-45.00 vel( 0.50,  10.0 ( 20.0)) sta=3500.0 eff=0.900 rec=1.000"
            " view(ERROR, ERROR). WatchDog(Decide=0, Mode=0)\n");
}

TEST_F(StateDumpsTest, ForgottenBall) {
  // A ball without a time prints only its last direction, here the 30 degrees from the fixture.
  field.ball.time = UNKNOWN_TIME;
  dump_ball();
  EXPECT_EQ(logged(), "Ball not in memory, last dir= 30.0.\n");
}

TEST_F(StateDumpsTest, UnknownDirectionsAndInvalidNumbersPrintAsTheirSentinels) {
  field.ball.vel_polar = {0, DIR_ERR};
  field.teammates[0].body_dir = DIR_ERR;
  // Prints as ERR, while the fixture's stamina of -1 prints as the number -1.0.
  field.teammates[0].stamina = 210;
  field.opp_goal.vel_polar = {0, DIR_ERR};
  agent_record.reported_speed_dir = DIR_ERR;
  dump_ball();
  dump_player(field.teammates[0]);
  dump_goalpost(field.opp_goal);
  dump_self();
  // Dumps the ball a second time, now forgotten and without a direction, to reach the other
  // message that prints a direction.
  field.ball.time = UNKNOWN_TIME;
  field.ball.polar.dir = DIR_ERR;
  dump_ball();
  EXPECT_EQ(logged(),
            "Time:41 Loc(  1.0,  2.0) Vel( 0.50,-0.25) : (time=41 conf=7 view=1 dist= 11.2 "
            "dir= 30.0 vel= 0.00 vdir=DIR_ERR)\n"
            "Time 42 : Player(#0)(  5.0, -6.0) ( time=40 view=1 dist= 20.0 dir= 45.0 vel= 0.30 "
            "vdir=180.0 fdir=DIR_ERR stamina=ERR)\n"
            "Time 42 : Gate( 52.5,  0.0) (time=41 view=1 dist= 60.0 dir=  5.0 vel= 0.00 "
            "vdir=DIR_ERR )\n"
            "Time:42 Loc(-10.3,  3.5, 90.0) : head=-45.00 vel( 0.50, 10.0 (DIR_ERR)) "
            "sta=3500.0 eff=0.900 rec=1.000 view(Normal, High). WatchDog(Decide=0, Mode=0)\n"
            "Ball not in memory, last dir=DIR_ERR.\n");
}

TEST_F(StateDumpsTest, FormationDump) {
  formation f{};
  f.loaded = 1;
  std::snprintf(f.name, sizeof f.name, "433");
  f.defence_pos = {-30, 10};
  f.attack_pos = {5.5, 12};
  f.active_radius = 10;
  f.passive_radius = 20;
  f.Pressing = 0.5;
  f.Passable = 0.25;
  f.Shootable = 0.75;
  f.PlayStyle = 1;
  // Runs before a formation is set and relies on the cleared agent record holding a null pointer:
  // the dump reports it between the usual frame lines.
  dump_formation();
  agent_record.current_formation = &f;
  dump_formation();
  // For the goalie the same record prints differently: the radii appear as Rba and Rbp, Shootable
  // as DeepParam, and Pressing, Passable and PlayStyle are left out.
  agent_record.goalie = 1;
  dump_formation();
  EXPECT_EQ(logged(),
            "[[[[[[[[[[[[ FORMATION ]]]]]]]]]]]]]]]]\n"
            "Null pointer detected.\n"
            "IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII\n"
            "[[[[[[[[[[[[ FORMATION ]]]]]]]]]]]]]]]]\n"
            "Formation <433>\n"
            "Defence pos : ( -30.00, 10.00 )\n"
            "Attack pos : (  5.50, 12.00 )\n"
            "Active radius =10.00\n"
            "Passive radius =20.00\n"
            "Pressing = 0.50\n"
            "Passable = 0.25\n"
            "Shootable = 0.75\n"
            "PlayStyle = 1.00\n"
            "IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII\n"
            "[[[[[[[[[[[[ FORMATION ]]]]]]]]]]]]]]]]\n"
            "Formation <433>\n"
            "Defence pos : ( -30.00, 10.00 )\n"
            "Attack pos : (  5.50, 12.00 )\n"
            "Rba =10.00\n"
            "Rbp =20.00\n"
            "DeepParam(Shootable) = 0.75\n"
            "IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII\n");
}

}  // namespace
