/*
 * Checks the line that dump_ball_control logs about the ball and who is nearest to it. The fixture
 * places a ball and two players; each test then sets field.who_with_ball through dump and compares
 * the whole captured line with the expected text. The tests vary whether TM1 and OPP are set and
 * whether the body direction is known.
 */
#include <gtest/gtest.h>

#include <string>

#include "play/play_world.h"
#include "play/race.h"
#include "runtime/log_capture.h"
#include "runtime/state_dumps.h"

namespace {

// The ball 10 m ahead rolling on at 1 m/cycle; TM1 is number 9 at
// (5, 0), OPP number 4 at (20, 0).
struct BallControlDumpTest : ::testing::Test {
  player_record* mate = nullptr;
  player_record* opponent = nullptr;

  void SetUp() override {
    play_world();
    place_ball({10, 0}, {1, 0});
    field.ball.conf = 6;
    mate = &place_teammate({5, 0}, 9);
    opponent = &place_opponent({20, 0}, 4);
    my_itime = 5;
  }

  std::string dump(int code) {
    // The dump takes the code from the field, so it is stored first. The capture is local, so each
    // call returns just its own line.
    field.who_with_ball = code;
    log_capture log;
    dump_ball_control();
    return log.text();
  }
};

constexpr const char* head =
    "Time:100 ball at ( 10.00,  0.00 ) with vel (  1.00,  0.00 ) "
    "abs([ 10.00,  0.00 ],[  1.00,  0.00 ]) itime 5 and conf 6 in time 100 and : ";

TEST_F(BallControlDumpTest, EveryCode) {
  TM1 = mate;
  OPP = opponent;
  const std::string tm = "#9 at (  5.00,  0.00 )";
  const std::string opp = "#4 at ( 20.00,  0.00 )";
  struct code_case {
    int code;
    std::string text;
  };
  // Codes 0 to 13 and a negative one cover the gap at 7 and both ends of the range; 11 names no
  // player although TM1 and OPP are set.
  const code_case cases[] = {
      {0, "not in memory"},
      {1, "i'm control ball"},
      {2, "i'm near with ball"},
      {3, "i'm on middle dist from ball"},
      {4, "i'm on far dist from ball"},
      {5, "i'm and teammate " + tm + " on same dist from ball"},
      {6, "i'm and opponent " + opp + " on same dist from ball"},
      {7, "error"},
      {8, "teammate " + tm + " nearest to ball"},
      {9, "opponent " + opp + " nearest to ball"},
      {10, "opponent " + opp + " and teammate " + tm + " on same dist from ball"},
      {11, "opponent and two teammates on same dist to ball"},
      {12, "unknown"},
      {13, "error"},
      {-1, "error"},
  };
  for (const code_case& c : cases)
    EXPECT_EQ(dump(c.code), std::string(head) + c.text + "\n") << c.code;
}

TEST_F(BallControlDumpTest, MissingPlayerPrintsError) {
  TM1 = nullptr;
  OPP = nullptr;
  EXPECT_EQ(dump(5), std::string(head) + "i'm and teammate #error on same dist from ball\n");
  EXPECT_EQ(dump(10), std::string(head) +
                          "opponent #error and teammate #error on same dist from ball\n");
  // With OPP alone set, one player prints in full and the other stays #error, so each pointer is
  // checked separately.
  OPP = opponent;
  EXPECT_EQ(dump(10), std::string(head) +
                          "opponent #4 at ( 20.00,  0.00 ) and teammate #error on same dist from "
                          "ball\n");
}

TEST_F(BallControlDumpTest, WithoutBodyDirectionNoFieldPlace) {
  agent_record.body_dir = DIR_ERR;
  field.ball.vel_polar = {0, DIR_ERR};
  // The clock moves to 101 while "in time" stays 100, so the line carries two independent times.
  agent_record.current_time = 101;
  EXPECT_EQ(dump(12),
            "Time:101 ball at ( 10.00,  0.00 ) with vel (  0.00, DIR_ERR ) itime 5 and conf 6 in "
            "time 100 and : unknown\n");
}

}  // namespace
