/*
 * Checks how one see message changes the agent's pose, the field record and the chosen formation.
 * A test writes its see into the current slot of the message ring, object by object or by parsing
 * a datagram, and process_see() then works on that same slot; a few tests call a single function
 * such as check_see_time() instead. The agent record, the field and the turn variables are
 * globals, so the fixture sets them up afresh, and tests that loop over cases call SetUp() again
 * for each case. Log lines that depend on the build are checked only when tracing is on.
 */
#include "world/see.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>

#include "link/parser.h"
#include "link/playmode.h"
#include "play/decide.h"
#include "play/play_world.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/log_capture.h"
#include "runtime/server_params.h"
#include "world/field.h"
#include "world/fresh_world.h"
#include "world/seen_objects.h"
#include "world/sensoric.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;

// The text of the first datagram of the fixture whose line starts so.
std::string fixture_datagram(const std::string& prefix) {
  std::ifstream in(DATAGRAMS_FILE);
  std::string line;
  // The prefix may include fields that stand before the message itself. The result starts at the
  // first bracket, so a line found by "147 probe 34112 (see" comes back as text beginning with
  // "(see".
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return line.substr(line.find('('));
  // Records the failure without leaving the function, because the fatal macros of GoogleTest work
  // only in functions that return void.
  ADD_FAILURE() << "no datagram " << prefix;
  return "";
}

// The positions are the same in every formation made here, so tests tell formations apart by name
// and by address. The record keeps only a pointer, so the caller's object has to outlive its use.
formation named(const char* name) {
  formation f{};
  f.loaded = 1;
  std::snprintf(f.name, sizeof f.name, "%s", name);
  f.defence_pos = {-20, 5};
  f.attack_pos = {10, 5};
  return f;
}

// The agent starts as number 2 at (-10, 0) in cycle 10. A see with time 10 is therefore one of the
// current cycle, and a test steps out of that by changing either the see's time or current_time.
class SeeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the assignments below, which lay this fixture's values over the fresh
    // state.
    fresh_world();
    init_field();
    std::memset(&message_ring, 0, sizeof message_ring);
    agent_record.side = 1;
    agent_record.unum = 2;
    agent_record.view_width = 1;
    agent_record.current_time = 10;
    agent_record.pos = {-10, 0};
    std::snprintf(agent_record.team_name, sizeof agent_record.team_name, "ProbeTeam");
    // Destroys a capture left from an earlier call before it starts the new one, so two captures
    // never overlap and each case reads only its own log text.
    log.emplace();
  }
  // The formations a test points the record at live on its stack.
  void TearDown() override {
    for (formation*& f : agent_record.formations) f = nullptr;
    agent_record.current_formation = nullptr;
  }
  std::string logged() { return log->text(); }
  // The see the receive loop would hand over: the current ring slot.
  visual_info& see(int time) {
    // The returned reference points into the ring slot itself, so objects added afterwards reach
    // process_see() without being copied. The next call of see() fills the slot anew, so an older
    // reference then shows the new message.
    server_message& m = current_message();
    m.message_type = MSG_SEE;
    visual_info& v = m.payload.visual;
    v = visual_info{};
    v.time = time;
    return v;
  }
  // A see at the agent's place (-10, 0) facing the opponent goal: line r
  // straight ahead (head-relative 90 degrees) and the centre flag 10 m ahead.
  visual_info& localising_see(int time) {
    visual_info& v = see(time);
    // The right line lies at x = 52.5, which is 62.5 m from x = -10. The flag at the centre (0, 0)
    // is 10 m away and straight ahead, so both objects fit the pose (-10, 0) with body direction
    // 0.
    v.objects[v.count++] = make_seen_object(OBJ_LINE, 4, 62.5, 90);
    v.objects[v.count++] = make_seen_object(OBJ_FLAG, 0, 10, 0);
    return v;
  }
  // Emptied again by every SetUp, also when a test calls it per case.
  std::optional<log_capture> log;
};

TEST_F(SeeTest, DirectionsTurnIntoTheBodyFrame) {
  visual_info& v = see(1);
  v.objects[0] = make_seen_object(OBJ_FLAG, 0, 10, 10);
  v.objects[1] = make_seen_object(OBJ_PLAYER, 1, 20, SEEN_NO_DIR);  // direction only, in dist
  v.objects[2] = make_seen_object(OBJ_BALL, 0, SEEN_NO_DIR, SEEN_NO_DIR);
  v.objects[3] = make_seen_object(OBJ_LINE, 4, 30, 10);
  v.objects[4] = make_seen_object(OBJ_GOAL, 2, 40, 170);
  v.objects[4].dist_change = 0.5;
  v.objects[4].dir_change = 3;
  v.count = 5;
  // Adds 30 degrees to each direction: 10 becomes 40, the direction 20 held in dist becomes 50,
  // and 170 becomes 200, which wraps to -160. The ball has no direction in either field, and its
  // marker must not be turned into a number.
  see_dirs_to_body(v, 30 * kDeg);
  EXPECT_NEAR(v.objects[0].dir, 40, 1e-9);
  EXPECT_EQ(v.objects[0].dist, 10);
  EXPECT_NEAR(v.objects[1].dist, 50, 1e-9);
  EXPECT_EQ(v.objects[1].dir, SEEN_NO_DIR);
  EXPECT_EQ(v.objects[2].dist, SEEN_NO_DIR);
  EXPECT_EQ(v.objects[3].dir, 10) << "lines keep head-relative directions";
  EXPECT_NEAR(v.objects[4].dir, -160, 1e-9);
  // A rate of change does not depend on a constant offset between the frames, so the 3 stays 3.
  EXPECT_EQ(v.objects[4].dir_change, 3);
}

TEST_F(SeeTest, OpponentFormationIsChosenOnceFromTheFirstName) {
  formation neutral = named("Base"), win2 = named("Foes"), other = named("Others");
  // Only slot WIN2 carries the opponent's name. LOSE1 holds the formation that the second name
  // below would match.
  agent_record.formations[NEUTRAL] = &neutral;
  agent_record.formations[WIN1] = &neutral;
  agent_record.formations[WIN2] = &win2;
  agent_record.formations[LOSE1] = &other;
  agent_record.formations[LOSE2] = &neutral;
  agent_record.current_formation = &neutral;

  std::snprintf(see(3).opponent_name, 128, " Foes");  // a leading blank is no name
  process_see();
  EXPECT_EQ(agent_record.opp_team_name[0], '\0');

  std::snprintf(see(4).opponent_name, 128, "Foes");
  process_see();
  EXPECT_STREQ(agent_record.opp_team_name, "Foes");
  EXPECT_EQ(agent_record.current_formation, &win2);
  EXPECT_EQ(special_formation, 1);
  // Written by both builds.
  const std::string text = logged();
  EXPECT_NE(text.find("Opponent teamname - <Foes>, search special formation\n"
                      "Formation[0] - Base\nFormation[1] - Base\nFormation[2] - Foes\n"
                      "Set formation:\n[[[[[[[[[[[[ FORMATION ]]]]]]]]]]]]]]]]\nFormation <Foes>\n"),
            std::string::npos)
      << text;
  // The search ends at its first match, slot 2, so later slots are not even logged.
  EXPECT_EQ(text.find("Formation[3]"), std::string::npos);

  // Undoes the effect of the first choice so that a second search would show. "Others" does have a
  // formation, but a stored opponent name blocks both the renaming and the search.
  special_formation = 0;
  agent_record.current_formation = &neutral;
  std::snprintf(see(5).opponent_name, 128, "Others");
  process_see();
  EXPECT_STREQ(agent_record.opp_team_name, "Foes");
  EXPECT_EQ(agent_record.current_formation, &neutral);
  EXPECT_EQ(special_formation, 0);
}

TEST_F(SeeTest, LongOpponentNameIsCutAndUnmatchedNameStillCounts) {
  std::snprintf(see(3).opponent_name, 128, "%s", std::string(40, 'x').c_str());
  process_see();
  // The stored name holds 31 characters and the terminator; the other 9 are dropped.
  EXPECT_EQ(std::strlen(agent_record.opp_team_name), 31u);
  EXPECT_EQ(agent_record.current_formation, nullptr);
  EXPECT_EQ(special_formation, 0);
  // Without a match the search runs on to the fifth slot, index 4. The current formation stays as
  // it was, here null.
  EXPECT_NE(logged().find("Formation[4] - \n"), std::string::npos) << "empty slots print no name";
}

TEST_F(SeeTest, LocalisedSeeMovesThePoseAndMergesTheObjects) {
  // A pose far from the true one, so the checks below pass only if the see replaces it and does
  // not blend the two.
  agent_record.pos = {30, 30};
  agent_record.body_dir = 2;
  visual_info& v = localising_see(10);
  v.objects[v.count++] = make_seen_object(OBJ_BALL, 0, 5, 0);
  process_see();
  EXPECT_NEAR(agent_record.pos.x, -10, 1e-9);
  EXPECT_NEAR(agent_record.pos.y, 0, 1e-9);
  EXPECT_NEAR(agent_record.body_dir, 0, 1e-9);
  EXPECT_EQ(field.ball.time, 10);
  // The ball is placed from the new pose: 5 m ahead of x = -10 gives -5. From the old pose it
  // would lie near (30, 30).
  EXPECT_NEAR(field.ball.pos.x, -5, 1e-9);
  EXPECT_EQ(field.ball.view, 1);
  EXPECT_EQ(field.time, 10);
  EXPECT_EQ(field.view_time, 10);
  EXPECT_EQ(field.first_see, 0);
  EXPECT_EQ(field.from_see, 1);
  EXPECT_EQ(field.view_width_at_see, 1);
  if (tracing) {
    const std::string text = logged();
    EXPECT_NE(text.find("SEE: estimation of global location : pos [ -10.00,  0.00 ] bodydir   0.0\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("................... Field at time = 10 (view time = 10)"), std::string::npos);
  }
}

TEST_F(SeeTest, SeeWithOnlyLinesKeepsThePose) {
  agent_record.pos = {5, 6};
  agent_record.body_dir = 0.3;
  // A turn measured earlier, which must not survive this see although the pose does.
  turndir_valid = 1;
  turndir = 0.2;
  expected_body_dir_valid = 1;
  visual_info& v = see(10);
  v.objects[v.count++] = make_seen_object(OBJ_LINE, 4, 40, 60);
  v.objects[v.count++] = make_seen_object(OBJ_FLAG, 0, 30, SEEN_NO_DIR);  // direction only: no help
  process_see();
  // Compared exactly, since a pose that is kept must not pass through any calculation.
  EXPECT_EQ(agent_record.pos.x, 5);
  EXPECT_EQ(agent_record.pos.y, 6);
  EXPECT_EQ(agent_record.body_dir, 0.3);
  EXPECT_EQ(turndir_valid, 0);
  EXPECT_EQ(turndir, 0);
}

TEST_F(SeeTest, ViewFlagsAndGhostsOnlyForAUsableSeeOfThisCycle) {
  struct Case {
    const char* name;
    int current_time;
    int view_narrowed;
    int extra_objects;  // balls beyond the two localising objects
    bool updated;
  };
  const Case cases[] = {
      {"see of this cycle", 10, 0, 0, true},
      {"narrowed in this cycle", 10, 1, 0, false},
      {"see of an earlier cycle", 11, 0, 0, false},
      {"81 objects", 10, 0, 79, true},
      {"more than 81 objects", 10, 0, 80, false},
  };
  // Each case has the same two players, and the two flags tell whether the view update ran: the
  // teammate should have been seen and vanishes, and the opponent's wrong view flag is cleared. If
  // the update is skipped, both stay as they were set.
  for (const auto& c : cases) {
    SetUp();
    agent_record.current_time = c.current_time;
    agent_record.view_narrowed = c.view_narrowed;
    // A teammate 20 m straight ahead that this see does not show, and an
    // opponent 80 degrees off, outside the cone but flagged inside.
    field.teammates[0] = player_record{};
    field.teammates[0].time = 8;
    field.teammates[0].unum = 4;
    field.teammates[0].polar = {20, 0};
    field.teammates[0].pos = {10, 0};
    field.opponents[0] = field.teammates[0];
    field.opponents[0].polar = {10, 80 * kDeg};
    field.opponents[0].view = 1;
    compact_all_players();
    visual_info& v = localising_see(10);
    // With the line and the flag, 79 balls make 81 objects, the largest number still processed; 80
    // make 82.
    for (int i = 0; i < c.extra_objects; ++i) v.objects[v.count++] = make_seen_object(OBJ_BALL, 0, 5, 0);
    process_see();
    // The time of the see is recorded in every case, also when the view update is skipped.
    EXPECT_EQ(field.view_time, 10) << c.name;
    if (c.updated) {
      EXPECT_EQ(field.view_ours, 0) << c.name << ": the ghost is deleted";
      EXPECT_EQ(field.opponents[0].view, 0) << c.name;
      if (tracing) {
        EXPECT_NE(logged().find("final_update: update views of objects and delete ghosts.\n"),
                  std::string::npos);
      }
    } else {
      EXPECT_EQ(field.view_ours, 1) << c.name;
      EXPECT_EQ(field.teammates[0].time, 8) << c.name;
      EXPECT_EQ(field.teammates[0].view, 0) << c.name;
      EXPECT_EQ(field.opponents[0].view, 1) << c.name;
    }
  }
  // The skipped objects were not merged.
  EXPECT_EQ(field.ball.time, UNKNOWN_TIME);
}

TEST_F(SeeTest, SeeTimeCheckMeasuresTheTurnAndWarns) {
  struct Case {
    double moment;
    bool warns;
  };
  for (const Case c : {Case{0.68, true}, Case{0.5, false}}) {
    SetUp();
    expected_body_dir = 0.5;
    expected_body_dir_valid = 1;
    agent_record.body_dir = 1.2;
    agent_record.speed = 0;  // the moment turns the body fully
    agent_record.motor_command.Command_ID = CMD_TURN;
    agent_record.motor_command.turn_moment = c.moment;
    check_see_time();
    EXPECT_EQ(turndir_valid, 1);
    // The turn is the body direction minus the expected one: 1.2 - 0.5 = 0.7 radians, about 40.1
    // degrees.
    EXPECT_NEAR(turndir, 0.7, 1e-12);
    const std::string text = logged();
    // The warning comes when the measured turn is close to the one the current command would
    // cause. A moment of 0.68 is 39.0 degrees, about 1 degree off, and warns; 0.5 is 28.6 degrees,
    // over 11 off, and does not.
    EXPECT_EQ(text.find("ATTENTION: possible see time error") != std::string::npos, c.warns && tracing)
        << c.moment;
    if (c.warns && tracing) {
      EXPECT_NE(text.find("ATTENTION: possible see time error: TurnDir= 40.1, p_dir_ch=  0.0, "
                          "c_view_ch= 39.0 - Possible should skip this see.\n"),
                std::string::npos)
          << text;
    }
  }
  // Without a valid expected direction there is nothing to measure against, so the 0.7 of the last
  // case has to be cleared.
  expected_body_dir_valid = 0;
  check_see_time();
  EXPECT_EQ(turndir_valid, 0);
  EXPECT_EQ(turndir, 0);
  expected_body_dir_valid = 1;
  // The flag alone is not enough: an expected direction equal to the error value also gives no
  // turn.
  expected_body_dir = DIR_ERR;
  turndir_valid = 1;
  check_see_time();
  EXPECT_EQ(turndir_valid, 0);
}

TEST_F(SeeTest, FinalUpdateCompletesTheRecordAndOldMotorCommandIsDropped) {
  expected_body_dir_valid = 1;
  field.update_pending = 1;
  field.first_see = 1;
  agent_record.view_width = 2;
  agent_record.motor_command.Command_ID = CMD_DASH;
  agent_record.motor_command.dash_power = 50;
  agent_record.motor_command.send_time = 9;
  // An unidentified player seen in this very cycle. It ends up among the opponents, which is why
  // view_ufos drops to 0 and view_opps rises to 1.
  field.ufos[0] = player_record{};
  field.ufos[0].time = 10;
  field.ufos[0].unum = -1;
  field.ufos[0].polar = {10, 0};
  field.ufos[0].pos = {0, 0};
  compact_all_players();
  see(10);  // no objects
  process_see();
  EXPECT_EQ(expected_body_dir_valid, 0);
  EXPECT_EQ(field.update_pending, 0);
  EXPECT_EQ(field.first_see, 0);
  EXPECT_EQ(field.view_width_at_see, 2);
  EXPECT_EQ(field.view_ufos, 0);
  EXPECT_EQ(field.view_opps, 1);
  // The command was sent in cycle 9, before the see of cycle 10, so the whole slot is cleared,
  // power included.
  EXPECT_EQ(agent_record.motor_command.Command_ID, CMD_NONE);
  EXPECT_EQ(agent_record.motor_command.dash_power, 0);

  agent_record.motor_command.Command_ID = CMD_DASH;
  agent_record.motor_command.send_time = 11;
  see(11);
  process_see();
  EXPECT_EQ(agent_record.motor_command.Command_ID, CMD_DASH) << "sent in the see's own cycle";
}

TEST_F(SeeTest, UpdateViewFlagsUsesTheViewWidth) {
  // The cone is centred on the head, not the body, so the directions below are offsets from 0.5.
  agent_record.head_angle = 0.5;
  field.ball.polar = {5, 0.5 + 19 * kDeg};
  field.opp_goal.polar = {50, 0.5 - 21 * kDeg};
  field.ufos[0].time = 3;
  field.ufos[0].polar = {5, 0.5 + 80 * kDeg};
  field.view_ufos = 1;
  agent_record.view_width = 0;
  update_view_flags();
  // At width 0 the edge lies between 19 and 21 degrees to either side; at width 2 even 80 degrees
  // is inside.
  EXPECT_EQ(field.ball.view, 1);
  EXPECT_EQ(field.opp_goal.view, 0);
  EXPECT_EQ(field.ufos[0].view, 0);
  agent_record.view_width = 2;
  update_view_flags();
  EXPECT_EQ(field.opp_goal.view, 1);
  EXPECT_EQ(field.ufos[0].view, 1);
}

TEST_F(SeeTest, RealSeesGiveASensiblePose) {
  struct Case {
    const char* prefix;
    point pos;
    double body_deg;
  };
  // probe after "(move -10 0)"; then after six turns of 30 and three dashes.
  const Case cases[] = {{"147 probe 34112 (see", {-10, 0}, 0}, {"1210 probe 34112 (see", {-11.2, 0.1}, -176}};
  for (const auto& c : cases) {
    SetUp();
    // The recorded see shows a teammate with number 2, so the agent must not keep the number 2
    // that SetUp() gives it.
    agent_record.unum = 1;
    agent_record.current_time = 3;
    std::string text = fixture_datagram(c.prefix);
    ASSERT_EQ(parse_message(text.data(), current_message(), "ProbeTeam"), 1) << c.prefix;
    const visual_info& v = current_message().payload.visual;
    process_see();
    EXPECT_NEAR(agent_record.pos.x, c.pos.x, 0.5) << c.prefix;
    EXPECT_NEAR(agent_record.pos.y, c.pos.y, 0.5) << c.prefix;
    // Folds the difference into -180 to 180 degrees, so a body direction of 184 would count as
    // equal to -176.
    EXPECT_NEAR(std::remainder(agent_record.body_dir / kDeg - c.body_deg, 360), 0, 3) << c.prefix;
    EXPECT_EQ(field.view_time, v.time);
  }
  // The first see also shows the ball at the centre and teammate 2 ahead.
  SetUp();
  std::string text = fixture_datagram("147 probe 34112 (see");
  ASSERT_EQ(parse_message(text.data(), current_message(), "ProbeTeam"), 1);
  agent_record.unum = 1;
  // Matches the time of this see, so the view update runs and the goal below is recorded with time
  // 0.
  agent_record.current_time = 0;
  process_see();
  EXPECT_NEAR(field.ball.pos.x, 0, 0.3);
  EXPECT_NEAR(field.ball.pos.y, 0, 0.3);
  ASSERT_EQ(field.view_ours, 1);
  EXPECT_EQ(field.teammates[0].unum, 2);
  EXPECT_NEAR(field.teammates[0].pos.x, -1.8, 0.3);
  EXPECT_EQ(field.opp_goal.time, 0);
  // Far tighter than the 0.5 m allowed for the pose: the goal's place is known and does not come
  // from the measured distance.
  EXPECT_NEAR(field.opp_goal.pos.x, 52.5, 1e-12);
  EXPECT_STREQ(agent_record.opp_team_name, "");
}

TEST(SeeOfAMalformedFlag, KeepsThePoseAndEverythingMergedFinite) {
  // A centre flag at a distance below 0: weighed by 1 / (d + 0.1) it would
  // turn the mean into NaN, and every place computed from the pose with it.
  play_world({-10, 0}, 0);
  agent_record.current_time = 10;
  field.time = field.view_time = 9;
  std::string text = "(see 10 ((l r) 62.5 90) ((f c) -0.1 0) ((b) 5 0))";
  ASSERT_EQ(parse_message(text.data(), current_message(), "ProbeTeam"), 1);
  process_see();
  // The only flag is unusable, so the pose is kept exactly and the ball is placed from it, at -10
  // + 5 = -5.
  EXPECT_EQ(agent_record.pos.x, -10);
  EXPECT_EQ(agent_record.pos.y, 0);
  EXPECT_EQ(agent_record.body_dir, 0);
  ASSERT_EQ(field.ball.time, 10);
  EXPECT_NEAR(field.ball.pos.x, -5, 1e-9);
  EXPECT_NEAR(field.ball.pos.y, 0, 1e-9);

  // The decision of that cycle plays a ball 5 m ahead: no kick at it.
  agent_record.motor_command = command_slot{};
  Tick();
  const command_slot& motor = agent_record.motor_command;
  EXPECT_NE(motor.Command_ID, CMD_KICK);
  for (double v : {motor.dash_power, motor.turn_moment, motor.move_x, motor.move_y, motor.kick_power,
                   motor.kick_dir, motor.catch_dir})
    EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
