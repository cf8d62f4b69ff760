/*
 * Drives the agent's memory of players, ball and goals with hand-made sightings and checks what
 * ends up in the global field record. Sightings enter through update_seen_object;
 * compact_all_players, classify_unknown_players and merge_duplicate_players then tidy the player
 * arrays. Records that a test writes straight into those arrays are counted only after
 * compact_all_players has run, so that call comes before the step under test. The outcome also
 * depends on agent_record, prev_field and a few global flags, which is why the fixture rebuilds
 * the world for each test and some tests call SetUp again between cases.
 */
#include "world/memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>

#include "link/playmode.h"
#include "play/goalie_behaviours.h"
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

// A player seen at the global point (x, y) from the agent at (0, 0) facing 0.
seen_object player_at(int team, int unum, double x, double y) {
  // Sightings carry angles in degrees, while the stored records use radians, hence the conversion
  // here and not in remembered().
  seen_object o = make_seen_object(OBJ_PLAYER, team, std::hypot(x, y), std::atan2(y, x) * 180 / kPi);
  o.unum = unum;
  return o;
}

// Builds a record as an earlier cycle would have left it. The polar part is worked out from the
// origin, so it agrees with pos only while the agent stands at (0, 0) facing 0. A unum of -1 means
// the number is not known.
player_record remembered(int time, int unum, double x, double y) {
  player_record r{};
  r.time = time;
  r.unum = unum;
  r.pos = {x, y};
  r.polar = {std::hypot(x, y), std::atan2(y, x)};
  r.stamina = -1;
  return r;
}

// Gives each test a freshly built world: own side 1, number 5, normal view width, cycle 10, ball
// in play. Tests change single values from there, and those looping over cases call SetUp
// themselves to start clean.
class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_world();
    init_field();
    field.first_see = 0;
    field.playmode = PM_PLAY_ON;
    agent_record.side = 1;
    agent_record.unum = 5;
    agent_record.view_width = 1;
    agent_record.current_time = 10;
    field.view_width_at_see = 1;
    // emplace destroys the old capture before it builds the new one, so two captures never exist
    // at once and the text belongs to the current case.
    log.emplace();
  }
  std::string logged() { return log->text(); }
  // The trace is compiled out of the quiet build.
  void expect_logged(const char* text) {
    if (tracing) {
      EXPECT_NE(logged().find(text), std::string::npos) << text;
    }
  }
  // Emptied again by every SetUp, also when a test calls it per case.
  std::optional<log_capture> log;
};

// One see: teammate 7 already known, a player of unknown team, and one
// opponent seen twice (with and without its number) at nearly one place.
TEST_F(MemoryTest, SeeClassifiesMergesAndCountsPlayers) {
  // Two cycles old and half a metre off the coming sighting. The stamina is something a sighting
  // does not tell, so it shows whether the record is updated or replaced.
  field.teammates[0] = remembered(8, 7, 10.5, 0);
  field.teammates[0].stamina = 3000;
  compact_all_players();
  ASSERT_EQ(field.view_ours, 1);

  update_seen_object(player_at(1, 7, 10, 0), 10);
  update_seen_object(player_at(0, -1, 20, 5), 10);
  update_seen_object(player_at(-1, 3, 15, -5), 10);
  update_seen_object(player_at(-1, -1, 15.3, -5.1), 10);

  // Teammate 7 was refreshed in place, not added.
  EXPECT_EQ(field.view_ours, 1);
  EXPECT_EQ(field.teammates[0].time, 10);
  EXPECT_NEAR(field.teammates[0].pos.x, 10, 1e-9);
  EXPECT_EQ(field.teammates[0].stamina, 3000);
  EXPECT_EQ(field.view_ufos, 1);
  // The two sightings of the same opponent are still separate records here; joining them is left
  // to merge_duplicate_players.
  EXPECT_EQ(field.view_opps, 2);

  compact_all_players();
  classify_unknown_players();
  EXPECT_EQ(field.view_ufos, 0);
  EXPECT_EQ(field.ufos[0].time, UNKNOWN_TIME);
  // The unknown player at (20, 5) is appended after the two known opponents, which is why it is
  // looked for at index 2.
  ASSERT_EQ(field.view_opps, 3);
  EXPECT_EQ(field.opponents[2].from_ufo, 1);
  EXPECT_EQ(field.opponents[2].goalie, 0);
  EXPECT_NEAR(field.opponents[2].pos.x, 20, 1e-9);

  merge_duplicate_players();
  EXPECT_EQ(field.view_ours, 1);
  ASSERT_EQ(field.view_opps, 2);
  // Equal times: the numbered record gives its number to the other one.
  int numbered = 0;
  // Searched by number, so the test does not depend on which slot the surviving record takes. Its
  // x of 15.3 shows that the unnumbered record stayed and 15 went.
  for (int i = 0; i < field.view_opps; ++i) {
    if (field.opponents[i].unum == 3) {
      ++numbered;
      EXPECT_NEAR(field.opponents[i].pos.x, 15.3, 1e-9);
    }
  }
  EXPECT_EQ(numbered, 1);
}

TEST_F(MemoryTest, MergeOutcomesByNumberAndAge) {
  struct Case {
    const char* name;
    int p_time, p_unum, q_time, q_unum;
    int survivors;
    int survivor_time, survivor_unum;  // when one survives
  };
  // The records lie 0.5 m apart, and their order matters when just one has a number. If the
  // numbered one comes first and is older, the newer one survives and takes over its number. If
  // the numbered one comes second, it survives even with the older time 9. Two different numbers
  // are never joined, however close.
  const Case cases[] = {
      {"unnumbered older is dropped", 10, 4, 9, -1, 1, 10, 4},
      {"unnumbered newer takes the number", 9, 4, 10, -1, 1, 10, 4},
      {"numbered keeps against unnumbered", 10, -1, 9, 4, 1, 9, 4},
      {"different numbers stay apart", 10, 4, 10, 6, 2, 0, 0},
      {"same number: older goes", 9, 4, 10, 4, 1, 10, 4},
  };
  for (const auto& c : cases) {
    SetUp();
    field.teammates[0] = remembered(c.p_time, c.p_unum, 20, 0);
    field.teammates[1] = remembered(c.q_time, c.q_unum, 20.5, 0);
    // Only the second record is marked as goalie, so a 1 on the survivor proves that the flag is
    // carried over even when the second record is the one dropped.
    field.teammates[1].goalie = 1;
    compact_all_players();
    merge_duplicate_players();
    ASSERT_EQ(field.view_ours, c.survivors) << c.name;
    if (c.survivors == 1) {
      EXPECT_EQ(field.teammates[0].time, c.survivor_time) << c.name;
      EXPECT_EQ(field.teammates[0].unum, c.survivor_unum) << c.name;
      EXPECT_EQ(field.teammates[0].goalie, 1) << c.name;
    } else {
      EXPECT_EQ(field.teammates[0].goalie, 0) << c.name << ": no goalie merge";
    }
  }
}

TEST_F(MemoryTest, MergeNeedsAKnownBodyDirectionAndCloseRecords) {
  field.ufos[0] = remembered(9, -1, 20, 0);
  field.ufos[1] = remembered(10, -1, 20.2, 0);
  field.ufos[2] = remembered(10, -1, 30, 0);  // too far from both
  compact_all_players();
  // Without a known body direction nothing is merged, though two of the records are just 0.2 m
  // apart. The same call after the direction is restored joins them.
  agent_record.body_dir = DIR_ERR;
  merge_duplicate_players();
  EXPECT_EQ(field.view_ufos, 3);
  agent_record.body_dir = 0;
  merge_duplicate_players();
  EXPECT_EQ(field.view_ufos, 2);
  // Both remaining records are from cycle 10, so it was the older one of the close pair that went.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(field.ufos[i].time, 10);
}

TEST_F(MemoryTest, UfoInOwnPenaltyAreaIsOurGoalieWhileWeAttack) {
  // With the agent at x = 10 and the ball at x = 20, the unknown player at (-50, 3) is taken for
  // our goalie. The one at x = -30 lies outside the penalty area and becomes an opponent.
  agent_record.pos = {10, 0};
  field.ball.pos = {20, 0};
  field.ufos[0] = remembered(10, -1, -50, 3);
  field.ufos[1] = remembered(10, -1, -30, 3);  // outside the area
  compact_all_players();
  classify_unknown_players();
  ASSERT_EQ(field.view_ours, 1);
  EXPECT_EQ(field.teammates[0].goalie, 1);
  EXPECT_EQ(field.teammates[0].from_ufo, 1);
  EXPECT_EQ(field.view_opps, 1);

  SetUp();
  // The ball stays at x = 20, so it is the agent's own x that turns the result.
  agent_record.pos = {-10, 0};  // we defend: the same player is an opponent
  field.ball.pos = {20, 0};
  field.ufos[0] = remembered(10, -1, -50, 3);
  compact_all_players();
  classify_unknown_players();
  EXPECT_EQ(field.view_ours, 0);
  EXPECT_EQ(field.view_opps, 1);
}

TEST_F(MemoryTest, FullArraysDropThePlayer) {
  // The stored players stand at y = 20, at least 20 m from the new sighting at (40, 0), so it
  // cannot be matched to one of them and would need a slot of its own.
  for (int i = 0; i < MAX_UFOS; ++i) field.ufos[i] = remembered(10, -1, 10 + i, 20);
  compact_all_players();
  update_seen_object(player_at(0, -1, 40, 0), 10);
  EXPECT_EQ(field.view_ufos, MAX_UFOS);
  expect_logged(" <<<<< !!! UNABLE ADD PLAYER !!! >>>>>");

  // No room among the opponents: the ufo is emptied all the same.
  for (int i = 0; i < MAX_OPPONENTS; ++i) field.opponents[i] = remembered(10, -1, 10 + i, -20);
  compact_all_players();
  classify_unknown_players();
  EXPECT_EQ(field.view_opps, MAX_OPPONENTS);
  EXPECT_EQ(field.view_ufos, 0);
  for (const auto& u : field.ufos) EXPECT_EQ(u.time, UNKNOWN_TIME);
}

TEST_F(MemoryTest, NewPlayersNearbyAskForADecisionAndBehindGetAnAssumedVelocity) {
  update_seen_object(player_at(1, 8, 2.5, 0), 10);
  EXPECT_EQ(agent_record.now_decide, 1);
  expect_logged("Update_player: new player in neighbourhood - set now decide.\n");

  // The teammate seen at 2.5 m has just set the request; without clearing it the check after the
  // next sighting would fail.
  agent_record.now_decide = 0;
  seen_object by_dir = make_seen_object(OBJ_PLAYER, 1, 30, SEEN_NO_DIR);  // only a direction: 30 degrees
  by_dir.unum = 9;
  update_seen_object(by_dir, 10);
  EXPECT_EQ(agent_record.now_decide, 0);
  player_record& r = field.teammates[1];
  EXPECT_EQ(r.unum, 9);
  EXPECT_EQ(r.polar.dist, UNKNOWN_DIST);
  EXPECT_NEAR(r.polar.dir, kPi / 6, 1e-12);

  // Behind the agent (2 rad), normal width: comes at us at ball_decay x player_max_speed.
  seen_object behind = make_seen_object(OBJ_PLAYER, -1, 2.0, 2.0 * 180 / kPi);
  behind.unum = 4;
  update_seen_object(behind, 10);
  ASSERT_EQ(field.view_opps, 1);
  EXPECT_NEAR(field.opponents[0].vel_polar.dist, 0.94, 1e-12);
  EXPECT_NEAR(field.opponents[0].vel_polar.dir, kPi, 1e-12);
  EXPECT_EQ(field.opponents[0].stamina, -1);
}

TEST_F(MemoryTest, PlayerRecordTakesWhatTheSeeTells) {
  // An impossible number is stored as -1, but the rest of the sighting is still used.
  seen_object o = player_at(-1, 12, 10, 0);  // a number no team has
  o.body_dir = 90;
  o.head_dir = 45;
  o.goalie = 1;
  update_seen_object(o, 10);
  ASSERT_EQ(field.view_opps, 1);
  const player_record& r = field.opponents[0];
  EXPECT_EQ(r.unum, -1);
  EXPECT_EQ(r.goalie, 1);
  EXPECT_NEAR(r.body_dir, kPi / 2, 1e-12);
  EXPECT_NEAR(r.head_dir, kPi / 4, 1e-12);
  EXPECT_EQ(r.view, 1);
  EXPECT_EQ(r.time, 10);

  // An unidentified sighting never clears the goalie flag.
  player_record rec = r;
  seen_object far = player_at(-1, -1, 10, 0);
  far.identified = 0;
  // Called directly on a copy, so matching plays no part and only the effect of an unidentified
  // sighting on an existing record is tested.
  Update_player(far, &rec, 11);
  EXPECT_EQ(rec.goalie, 1);
}

TEST_F(MemoryTest, GoalieOfUnknownTeamJoinsTheTeamOfItsHalf) {
  // Number 3 differs from the number 1 seen later, so the sighting adds a second record instead of
  // refreshing this one. A team keeps one goalie, so the older mark has to go.
  field.opponents[0] = remembered(5, 3, 30, 10);
  field.opponents[0].goalie = 1;
  compact_all_players();
  seen_object o = player_at(0, 1, 40, 0);
  o.goalie = 1;
  update_seen_object(o, 10);
  ASSERT_EQ(field.view_opps, 2);
  EXPECT_EQ(field.opponents[0].goalie, 0) << "the opponents' old goalie flag is cleared";
  EXPECT_EQ(field.opponents[1].goalie, 1);
  EXPECT_EQ(field.opponents[1].unum, 1);

  agent_record.pos = {-10, 0};
  // Placed in slot 3 on purpose: compact_all_players moves it down to slot 0, where the check
  // below finds it.
  field.teammates[3] = remembered(5, 2, -20, 0);
  field.teammates[3].goalie = 1;
  compact_all_players();
  // Seen 30 m straight behind the agent at x = -10, which puts it at x = -40, in our own half.
  seen_object ours = make_seen_object(OBJ_PLAYER, 0, 30, 180);
  ours.unum = 1;
  ours.goalie = 1;
  update_seen_object(ours, 10);
  ASSERT_EQ(field.view_ours, 2);
  EXPECT_EQ(field.teammates[0].goalie, 0) << "the old goalie flag is cleared";
  EXPECT_EQ(field.teammates[1].goalie, 1);
  EXPECT_NEAR(field.teammates[1].pos.x, -40, 1e-9);
}

TEST_F(MemoryTest, UnnumberedPlayersAreIgnoredWhileTheClockStands) {
  clock_stopped = 1;
  update_seen_object(player_at(-1, -1, 10, 0), 10);
  EXPECT_EQ(field.view_opps, 0);
  // Same place and team as before; the number alone makes the difference.
  update_seen_object(player_at(-1, 2, 10, 0), 10);
  EXPECT_EQ(field.view_opps, 1);
}

TEST_F(MemoryTest, BallSeenAgainInPlayAsksForADecision) {
  update_seen_object(make_seen_object(OBJ_BALL, 0, 40, 10), 10);
  EXPECT_EQ(agent_record.now_decide, 1);
  EXPECT_EQ(field.ball.time, 10);
  EXPECT_EQ(field.ball.conf, 7);
  EXPECT_NEAR(field.ball.pos.x, 40 * std::cos(10 * kPi / 180), 1e-9);

  SetUp();
  // Playmode and goalie flag both differ from the first half of the test; together they suppress
  // the request and leave the confidence at 5 instead of 7.
  field.playmode = PM_KICK_OFF_L;
  agent_record.goalie = 1;
  update_seen_object(make_seen_object(OBJ_BALL, 0, 40, 10), 10);
  EXPECT_EQ(agent_record.now_decide, 0);
  EXPECT_EQ(field.ball.conf, 5);
}

TEST_F(MemoryTest, BallBouncingOffTheAgentIsTurnedBack) {
  // Last cycle the ball was moving away at 1.0, yet at 0.3 m it is now measured coming closer by
  // 0.05. That is read as a bounce: the stored velocity points away again, with 0.0005 left of the
  // speed.
  prev_field.ball.vel_polar = {1.0, 0};
  field.ball.time = 9;
  seen_object b = make_seen_object(OBJ_BALL, 0, 0.3, 0);
  b.dist_change = -0.05;  // 0.05 toward the agent
  b.dir_change = 0;
  update_seen_object(b, 10);
  EXPECT_NEAR(field.ball.vel_polar.dist, 0.0005, 1e-12);
  EXPECT_NEAR(field.ball.vel_polar.dir, 0, 1e-12);
  EXPECT_EQ(ball_collision_flag, 1);
  expect_logged("Possible ball collide to me.\n");
}

TEST_F(MemoryTest, UnknownBallVelocityStaysUnknown) {
  // The prediction left the velocity unknown and nothing in the see measures it.
  field.ball.time = 9;
  field.ball.vel_polar = {0, DIR_ERR};
  // With no earlier ball sighting, the velocity cannot be worked out from two positions either.
  prev_field.ball.time = UNKNOWN_TIME;
  update_seen_object(make_seen_object(OBJ_BALL, 0, 10, 0), 10);
  EXPECT_EQ(field.ball.vel_polar.dir, DIR_ERR);
  // global_vel is plain zero for an unknown velocity, just as for a standing ball. Only DIR_ERR in
  // vel_polar.dir tells the two apart.
  EXPECT_EQ(field.ball.global_vel.x, 0);
  EXPECT_EQ(field.ball.global_vel.y, 0);

  // A collision does not make it known either.
  collision_flag = 1;
  update_seen_object(make_seen_object(OBJ_BALL, 0, 0.3, 0), 11);
  EXPECT_EQ(field.ball.vel_polar.dir, DIR_ERR);
  EXPECT_EQ(ball_collision_flag, 1);

  // A ball far beyond what it could have rolled from last cycle: unknown.
  SetUp();
  field.ball.time = 9;
  // A known velocity to begin with, so DIR_ERR afterwards proves that the update discarded it.
  field.ball.vel_polar = {1.0, 0.5};
  prev_field.ball.time = UNKNOWN_TIME;
  prev_field.ball.polar = {10, 0};
  prev_field.ball.vel_polar = {0, DIR_ERR};  // reach ball_max_speed 2.7: 5.7 < 10
  update_seen_object(make_seen_object(OBJ_BALL, 0, 10, 0), 10);
  EXPECT_EQ(field.ball.vel_polar.dir, DIR_ERR);
  EXPECT_EQ(field.ball.global_vel.x, 0);
  EXPECT_EQ(field.ball.global_vel.y, 0);

  // A known standing ball gets direction 0.
  SetUp();
  field.ball.time = 9;
  // A speed of 0.00005 counts as standing, and the leftover direction of 1.0 is replaced by 0.
  field.ball.vel_polar = {0.00005, 1.0};
  update_seen_object(make_seen_object(OBJ_BALL, 0, 10, 0), 10);
  EXPECT_EQ(field.ball.vel_polar.dir, 0);
}

TEST_F(MemoryTest, GoalsAndPostsKeepTheirFixedPositions) {
  struct Case {
    int side, kind, id;
    goalpost* post;  // nullptr: ignored
    point fixed;
  };
  // Positions are in the own team's frame, so for side 2 the field is turned by half a circle:
  // goal 2 becomes our goal, and flag 14 rather than 13 is the left post at y = -7.01. Our own
  // posts, other flags and goal id 0 leave no trace.
  const Case cases[] = {
      {1, OBJ_GOAL, 1, &field.our_goal, {-52.5, 0}},
      {1, OBJ_GOAL, 2, &field.opp_goal, {52.5, 0}},
      {2, OBJ_GOAL, 2, &field.our_goal, {-52.5, 0}},
      {1, OBJ_FLAG, 15, &field.opp_left_post, {52.5, -7.01}},
      {1, OBJ_FLAG, 16, &field.opp_right_post, {52.5, 7.01}},
      {2, OBJ_FLAG, 14, &field.opp_left_post, {52.5, -7.01}},
      {2, OBJ_FLAG, 13, &field.opp_right_post, {52.5, 7.01}},
      {1, OBJ_FLAG, 13, nullptr, {}},
      {1, OBJ_FLAG, 0, nullptr, {}},
      {1, OBJ_GOAL, 0, nullptr, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    agent_record.side = c.side;
    // From (3, 4) a goal 30 m away at 10 degrees would land near (32.5, 9.2); the fixed position
    // must win, while polar keeps the measured values.
    agent_record.pos = {3, 4};  // far from where the see would place the goal
    update_seen_object(make_seen_object(c.kind, c.id, 30, 10), 10);
    if (!c.post) {
      for (const goalpost* g : {&field.our_goal, &field.opp_goal, &field.opp_left_post, &field.opp_right_post})
        EXPECT_EQ(g->time, UNKNOWN_TIME) << c.kind << " " << c.id;
      continue;
    }
    EXPECT_EQ(c.post->time, 10);
    EXPECT_NEAR(c.post->pos.x, c.fixed.x, 1e-9);
    EXPECT_NEAR(c.post->pos.y, c.fixed.y, 1e-9);
    EXPECT_NEAR(c.post->polar.dist, 30, 1e-12);
    EXPECT_NEAR(c.post->polar.dir, 10 * kPi / 180, 1e-12);
    EXPECT_EQ(c.post->view, 1);
  }
  SetUp();
  // With SEEN_NO_DIR the single number 80 is a direction in degrees. The distance becomes -1 and
  // view 0, but the fixed position is still filled in.
  update_seen_object(make_seen_object(OBJ_GOAL, 2, 80, SEEN_NO_DIR), 10);
  EXPECT_EQ(field.opp_goal.polar.dist, -1);
  EXPECT_NEAR(field.opp_goal.polar.dir, 80 * kPi / 180, 1e-12);
  EXPECT_EQ(field.opp_goal.view, 0);
  EXPECT_NEAR(field.opp_goal.pos.x, 52.5, 1e-12);
}

TEST_F(MemoryTest, FindMatchingPlayerRespectsTimeAndTies) {
  // Seen from x = 10 the records are 1.25, 1.25 and 0.5 m away. The values 11.25 and 8.75 are
  // exact in binary, so the first two really tie.
  player_record r[3] = {remembered(10, -1, 11.25, 0), remembered(10, -1, 8.75, 0),
                        remembered(10, -1, 10.5, 0)};
  EXPECT_EQ(find_matching_player(r, 3, {10, 0}, 10), &r[2]);
  EXPECT_EQ(find_matching_player(r, 2, {10, 0}, 10), &r[0]) << "first of equally near";
  // The nearest record is 1.75 m away. Equal times allow 1.5 m, and one cycle of difference allows
  // 3 m, so the same point finds its record in the next check.
  EXPECT_EQ(find_matching_player(r, 3, {13, 0}, 10), nullptr) << "1.5 m in one cycle";
  EXPECT_EQ(find_matching_player(r, 3, {13, 0}, 9), &r[0]) << "3 m in two cycles";
  EXPECT_EQ(find_matching_player(r, -1, {10, 0}, 10), nullptr);
  r[2].polar.dist = UNKNOWN_DIST;  // no position to compare
  // The third record lies exactly on the point but is passed over for its unknown distance, so the
  // first one, 0.75 m away, is returned.
  EXPECT_EQ(find_matching_player(r, 3, {10.5, 0}, 10), &r[0]);
}

TEST_F(MemoryTest, FindOrAddTeammate) {
  agent_record.pos = {0, 0};
  EXPECT_EQ(find_or_add_teammate(5, {30, 0}), nullptr) << "own number";
  EXPECT_EQ(find_or_add_teammate(2, {1, 1}), nullptr) << "own place";
  expect_logged("It probably i.\n");

  field.teammates[0] = remembered(10, -1, 20, 0);
  field.teammates[1] = remembered(10, 7, 30, 0);
  compact_all_players();
  // The number decides even though the given place is 60 m from the stored one. Without a number,
  // the next check matches by place.
  EXPECT_EQ(find_or_add_teammate(7, {-30, 0}), &field.teammates[1]);
  EXPECT_EQ(find_or_add_teammate(-1, {20.5, 0}), &field.teammates[0]);
  // Known by place alone: never taken for another unnumbered record.
  player_record* added = find_or_add_teammate(-1, {-20, 10});
  EXPECT_EQ(added, &field.teammates[2]);
  EXPECT_EQ(field.view_ours, 3);
  expect_logged("Add new TM.\n");

  for (int i = 0; i < MAX_TEAMMATES; ++i) field.teammates[i] = remembered(10, -1, 5 + 2 * i, 30);
  compact_all_players();
  EXPECT_EQ(find_or_add_teammate(3, {-40, 0}), nullptr);
  expect_logged("No space for new TM.\n");
}

TEST_F(MemoryTest, FindOrAddOpponentLeavesFreshRecordsAlone) {
  field.time = 20;
  field.opponents[0] = remembered(17, 4, 30, 0);
  field.opponents[1] = remembered(16, -1, 20, 0);
  compact_all_players();
  // A matching record seen up to 3 cycles ago yields nullptr instead of a pointer, so the caller
  // cannot overwrite it; one from 4 cycles ago is handed out.
  EXPECT_EQ(find_or_add_opponent(4, {0, 30}), nullptr) << "seen 3 cycles ago";
  expect_logged("OPP already memoried in [0].\n");
  EXPECT_EQ(find_or_add_opponent(-1, {20.5, 0}), &field.opponents[1]) << "4 cycles ago";
  EXPECT_EQ(find_or_add_opponent(-1, {0, -30}), &field.opponents[2]);
  EXPECT_EQ(field.view_opps, 3);
  for (int i = 0; i < MAX_OPPONENTS; ++i) field.opponents[i] = remembered(1, -1, 5 + 2 * i, 30);
  compact_all_players();
  EXPECT_EQ(find_or_add_opponent(9, {-40, 0}), nullptr);
  expect_logged("No space for new OPP.\n");
}

}  // namespace

namespace {

// The ball remembered at prev_dist straight ahead, then seen at new_dist:
// coming within reach at this see asks for a new choice, except while the
// goalie's after-catch behaviour runs.
struct into_reach_case {
  const char* name;
  int goalie;
  bool after_catch;
  double prev_dist;
  double new_dist;
  int now_decide;
};

// GoogleTest finds this function through the argument's type and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const into_reach_case& c, std::ostream* os) { *os << c.name; }

// What counts is crossing the border of reach at this sighting: going from 0.5 to 0.6 m stays
// inside and 5 to 3 m stays outside, so neither asks.
const into_reach_case into_reach_cases[] = {
    {"from_afar_to_the_foot", 0, false, 5, 0.5, 1},
    {"already_at_the_foot", 0, false, 0.5, 0.6, 0},
    {"still_out_of_reach", 0, false, 5, 3, 0},
    // 1.5 m is beyond the kick reach (1.1) but inside the catch area (2.0).
    {"goalie_into_the_catch_area", 1, false, 3, 1.5, 1},
    {"goalie_after_catch", 1, true, 5, 0.5, 0},
};

// MemoryTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in Test a second time.
class BallIntoReach : public MemoryTest, public ::testing::WithParamInterface<into_reach_case> {};

TEST_P(BallIntoReach, AsksForANewChoice) {
  const into_reach_case& c = GetParam();
  agent_record.goalie = c.goalie;
  agent_record.behave = c.after_catch ? &After_catch : nullptr;
  ball_t& ball = field.ball;
  ball.time = 9;
  ball.conf = 6;
  ball.polar = {c.prev_dist, 0};
  ball.pos = {c.prev_dist, 0};
  ball.vel_polar = {0, 0};
  agent_record.now_decide = 0;
  update_seen_object(make_seen_object(OBJ_BALL, 0, c.new_dist, 0), 10);
  EXPECT_EQ(agent_record.now_decide, c.now_decide);
  EXPECT_EQ(field.ball.time, 10);
}

INSTANTIATE_TEST_SUITE_P(Seen, BallIntoReach, ::testing::ValuesIn(into_reach_cases),
                         [](const ::testing::TestParamInfo<into_reach_case>& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, which the name fields of the cases have to respect.
                           return std::string(info.param.name);
                         });

// A second see of cycle 10 shows the ball 20 m ahead; the ball was last at
// prev_x (on the x axis) at prev_ball_time in the record before the last
// simulation step. It asks for a new choice when it is farther from there
// than it can roll in the time between, unless that record itself came
// from a see that showed the ball.
struct jump_case {
  const char* name;
  bool body_known;
  int field_time;
  int from_see;
  int prev_field_time;
  int prev_from_see;
  int prev_ball_time;
  double prev_x;
  int now_decide;
};

void PrintTo(const jump_case& c, std::ostream* os) { *os << c.name; }

// The first row moves 10 m in one cycle, more than the 2.7 m a ball can roll, so it asks; 2 m does
// not. Each following row changes one or two values of the first to show which condition silences
// or keeps the request.
const jump_case jump_cases[] = {
    {"jumped_10_m_in_a_cycle", true, 10, 1, 9, 0, 9, 10, 1},
    {"rolled_2_m_in_a_cycle", true, 10, 1, 9, 0, 9, 18, 0},
    // 4 cycles at 2.7 m per cycle: 10.8 m.
    {"10_m_in_four_cycles", true, 10, 1, 9, 0, 6, 10, 0},
    {"first_see_after_the_step", true, 10, 0, 9, 0, 9, 10, 0},
    {"see_of_another_cycle", true, 9, 1, 9, 0, 9, 10, 0},
    {"record_before_from_a_see_of_the_ball", true, 10, 1, 9, 1, 9, 10, 0},
    // The record came from a see, but the ball in it was older: 5.4 m.
    {"record_before_from_a_see_without_the_ball", true, 10, 1, 9, 1, 8, 10, 1},
    {"own_direction_unknown", false, 10, 1, 9, 0, 9, 10, 0},
};

class BallJump : public MemoryTest, public ::testing::WithParamInterface<jump_case> {};

TEST_P(BallJump, AsksForANewChoice) {
  const jump_case& c = GetParam();
  if (!c.body_known) agent_record.body_dir = DIR_ERR;
  field.time = c.field_time;
  field.from_see = c.from_see;
  ball_t& ball = field.ball;  // as the first see of cycle 10 left it
  // The stored ball already matches the coming sighting in time and place, so a request can only
  // come from the comparison with prev_field.
  ball.time = 10;
  ball.conf = 7;
  ball.polar = {20, 0};
  ball.pos = {20, 0};
  ball.vel_polar = {0, 0};
  prev_field.time = c.prev_field_time;
  prev_field.from_see = c.prev_from_see;
  prev_field.ball.time = c.prev_ball_time;
  prev_field.ball.pos = {c.prev_x, 0};
  prev_field.ball.polar = {c.prev_x, 0};
  prev_field.ball.vel_polar = {0, 0};
  // Cleared last, so that the value checked below stems from the one sighting that follows.
  agent_record.now_decide = 0;
  update_seen_object(make_seen_object(OBJ_BALL, 0, 20, 0), 10);
  EXPECT_EQ(agent_record.now_decide, c.now_decide);
}

INSTANTIATE_TEST_SUITE_P(SecondSee, BallJump, ::testing::ValuesIn(jump_cases),
                         [](const ::testing::TestParamInfo<jump_case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
