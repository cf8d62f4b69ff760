/*
 * Checks the short texts teammates say to each other, from the writer to the state the hearer ends
 * with. A sender function builds a world and fills the say slot; the said text is copied out, a
 * hearer's world is built over the same globals, and the text goes through the parser and Hear.
 * The state expected afterwards lies in field, agent_record, recv_pass_state and watchdog_decide,
 * so each scene has to be set up afresh before it is used. Further tests cover refused texts,
 * writers with nothing to say, the bounds on a heard ball, the handlers called directly and
 * set_player_info.
 */
#include "play/team_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <ostream>
#include <string>

#include "link/parser.h"
#include "play/estimators.h"
#include "play/intercept.h"
#include "play/pass.h"
#include "play/pass_estimate.h"
#include "play/play_world.h"
#include "play/watchdog.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "runtime/log_capture.h"
#include "world/codec.h"
#include "world/sensoric.h"

namespace {

constexpr double pi = std::numbers::pi;
// Wide enough for constants rounded to four decimals, yet far below one step of the coarsest
// coding: a neighbouring character moves a velocity by about 0.086 and a position by more than 1,
// so a wrong character cannot pass.
constexpr double eps = 1e-3;

// Decoded values of the characters the messages below carry.
constexpr point dec2_centre{-0.5303, -0.3434};  // "49" "49"
// One character holds 64 steps, 0 to 63, in the order digits, capitals, small letters, "+", "-".
// "V" is 31, so x is -52.5 + 105 * 31 / 63 = -0.8333. No character stands for exactly 0, which is
// why a sender at the centre is heard slightly off it.
constexpr point char_centre{-0.8333, -0.5397};  // "V" "V"
// The range runs from minus to plus the top speed of 2.7, so step 31 gives 2.7 * (2 * 31 / 63 - 1)
// = -0.0429. A ball at rest is therefore heard with this small velocity.
constexpr double char_zero_vel = -0.0429;       // "V" as a velocity component
// The senders put this opponent at (10.5, -6.8). Coding cuts the fraction off: x gives 37.8, hence
// 37 or "b", and y gives 25.2, hence 25 or "P"; decoding returns the lower edge of the step, not
// the place itself.
constexpr point char_opponent{9.1667, -7.0159}; // "b" "P"

// A marker whose address is compared: if agent_record.behave still points here after a message,
// the message left the behaviour alone.
int some_behaviour() { return 0; }

void expect_point(point got, point want) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
}

// Parses the datagram into the receive slot and hears it.
void hear(const std::string& datagram) {
  // snprintf cuts at 255 characters without notice; the datagrams here stay near 30.
  char text[256];
  std::snprintf(text, sizeof text, "%s", datagram.c_str());
  // Hear works on the slot that parse_message fills, so the parse has to succeed first. A failed
  // ASSERT leaves only this helper, and the calling test goes on with its own checks. The 101 in
  // the datagrams does not move the clock: what is heard is still stamped TEST_TIME.
  ASSERT_EQ(parse_message(text, current_message(), "mine"), 1) << datagram;
  Hear();
}

// The hearer: agent unum at pos facing body_dir, the head straight, a
// normal view at the last see; the ball remembered far off and out of
// sight; an earlier receive point (5, 5); a behaviour of its own.
void hearer(int unum, point pos = {-40, 30}, double body_dir = pi / 2) {
  // play_world comes first because it sets up the whole scene; the lines after it override parts
  // of that.
  play_world(pos, body_dir);
  agent_record.unum = unum;
  agent_record.head_angle = 0;
  field.view_width_at_see = 1;
  place_ball({30, -20}, {0, 0}, TEST_TIME - 5);
  // The start values differ from what an accepted message leaves, so that a change shows:
  // receive_pass or intercept_ball replaces the behaviour, a pass turns now_decide to 0, a
  // candidate moves the counter from 3 to 8, and receiving sets the watchdog from 4 to 0.
  agent_record.behave = some_behaviour;
  agent_record.now_decide = 1;
  agent_record.communicate_counter = 3;
  recv_pass_state = {{5, 5}, 1, 0};
  watchdog_decide = 4;
}

// Holds only for the ball placed by hearer(); cases that place their own ball compare with their
// own numbers.
void expect_ball_untouched() {
  EXPECT_EQ(field.ball.time, TEST_TIME - 5);
  expect_point(field.ball.pos, {30, -20});
}

// For the messages that carry a ball position but no velocity: the global velocity becomes zero
// while the polar direction is marked unknown. A pass into space does carry a velocity and is
// checked separately.
void expect_heard_ball(point pos) {
  EXPECT_EQ(field.ball.time, TEST_TIME);
  EXPECT_EQ(field.ball.conf, 7);
  expect_point(field.ball.pos, pos);
  expect_point(field.ball.global_vel, {0, 0});
  EXPECT_TRUE(unknown_dir(field.ball.vel_polar.dir));
}

void expect_behaviour_untouched() {
  EXPECT_EQ(agent_record.behave, &some_behaviour);
  EXPECT_EQ(agent_record.now_decide, 1);
}

// The argument tells the two kinds apart: a pass message clears now_decide, while a candidate
// message leaves the 1 that hearer() set.
void expect_receiving(int now_decide) {
  EXPECT_EQ(agent_record.behave, &receive_pass);
  EXPECT_EQ(agent_record.now_decide, now_decide);
  EXPECT_EQ(watchdog_decide, 0);
  EXPECT_EQ(recv_pass_state.WaitPass, 10);
}

// The one record of the array at pos, with its number.
void expect_only_record(const player_record* records, int count, int unum, point pos) {
  // ASSERT rather than EXPECT, since records[0] means nothing when the array is empty.
  ASSERT_EQ(count, 1);
  EXPECT_EQ(records[0].time, TEST_TIME);
  EXPECT_EQ(records[0].unum, unum);
  expect_point(records[0].pos, pos);
  EXPECT_TRUE(unknown_dir(records[0].vel_polar.dir));
  EXPECT_TRUE(unknown_dir(records[0].body_dir));
}

// Checks the unum stored with the record, which is -1 when the message does not say who stands at
// the place.
void expect_heard_teammate(int unum, point pos) {
  expect_only_record(field.teammates, field.view_ours, unum, pos);
}

// ---- senders ----

int say_pass_to_8() {
  // A numbered receiver gives kind "P": receiver "8", the target as two decimal digits per
  // coordinate, then the ball's velocity. The target 0 lies at 49.5 of 99 and is cut to "49".
  play_world({-10, 0});
  place_ball({-9.5, 0});
  pass_mem.unum = 8;
  pass_mem.mem_valid = 1;
  pass_mem.target_pos = {0, 0};
  return say_pass(0);
}

int say_pass_into_space() {
  play_world({-0.5, 0});
  place_ball({0, 0});
  // No receiver number makes it kind "p", which carries the point, the ball's place and its
  // velocity at one character each.
  pass_mem.unum = -1;
  pass_mem.mem_valid = 1;
  pass_mem.target_pos = {0, 0};
  return say_pass(0);
}

int say_pass_lost_from_9_to_10() {
  // With the own direction unknown the message shrinks to kind "S", the sender "9" and the
  // receiver "A" for 10, without a point.
  play_world({-10, 0}, DIR_ERR);
  agent_record.unum = 9;
  place_ball({-9.5, 0});
  pass_mem.unum = 10;
  pass_mem.mem_valid = 1;
  return say_pass(1);
}

int say_candidate_from_2_to_9() {
  play_world({0, 0});
  agent_record.unum = 2;
  // The last value is the number of the teammate named. The text is "B", sender "2", the sender's
  // place "VV", full stamina "-", the named "9" and the point "-V", where "-" is 63 and decodes to
  // exactly 52.5.
  pass_candidate1 = {1, 0, {52.5, 0}, 1, 9};
  return say_pass_candidate();
}

int say_candidate_lost_from_5_to_7() {
  // Without an own direction the sender leaves out its place and the point, and the stamina gets
  // two digits instead: "b", sender 5, stamina "99", named player 7.
  play_world({0, 0}, DIR_ERR);
  agent_record.unum = 5;
  pass_candidate1 = {1, 0, {10, 0}, 1, 7};
  return say_pass_candidate();
}

int say_owner_7() {
  // The corner codes to "00", the lowest step of both axes, and decodes without loss.
  play_world({-52.5, -34});
  agent_record.unum = 3;
  place_ball({0, 0});
  // place_teammate returns a reference into field.teammates, so the pointer passed on stays good
  // after the call.
  player_record& tm1 = place_teammate({-1, 0}, 7);
  return say_ball_owner(&tm1);
}

int say_info_ball_opponent() {
  play_world({0, 0});
  agent_record.unum = 6;
  place_opponent({10.5, -6.8}, 3);
  // The opposite corner ends: "0" for x = -52.5 and "-" for y = 34, both exact.
  place_ball({-52.5, 34});
  return say_info();
}

int say_info_ball() {
  play_world({-52.5, -34});
  agent_record.unum = 2;
  place_ball({52.5, 34});
  return say_info();
}

int say_info_opponent() {
  play_world({0, 0});
  agent_record.unum = 4;
  place_opponent({10.5, -6.8}, 11);
  // A ball last seen five cycles ago is left out of the message, and the room goes to the
  // opponent's number, "B" for 11.
  place_ball({20, 0}, {0, 0}, TEST_TIME - 5);
  return say_info();
}

int say_info_stamina() {
  play_world({0, 0});
  agent_record.unum = 3;
  // Half of 4000 is 49.5 of 99, cut to "49", so the hearer gets 49 * 4000 / 99, about 1979.8.
  agent_record.stamina = 2000;
  place_opponent({32, 0}, 5);  // beyond the reporting radius
  place_ball({20, 0}, {0, 0}, TEST_TIME - 5);
  return say_info();
}

// ---- hearers and what they end with ----

struct message_case {
  // Becomes part of the test's name, so it has to be unique and made of letters and digits.
  const char* name;
  int (*say)();
  const char* said;  // the say slot, time stamp of cycle 100 included
  void (*hear_setup)();
  void (*check)();
};

// In each row the hear_setup builds a new world after the text was said, so check sees nothing of
// the sender but what the text carried.
const message_case message_cases[] = {
    {"PassNamingTheHearer", say_pass_to_8, "D-P84949VV", [] { hearer(8); },
     [] {
       // The ball velocity in a pass that names a receiver does not touch the hearer's remembered
       // ball.
       expect_receiving(0);
       expect_point(recv_pass_state.x_point, dec2_centre);
       EXPECT_EQ(recv_pass_state.x_valid, 1);
       expect_ball_untouched();
     }},
    {"PassForAnotherNoOneNearer", say_pass_to_8, "D-P84949VV",
     [] {
       // The hearer is 49.8 m from the target, teammate 8 is 54.3 m away at (45, -30). Although
       // the message names 8, the nearer hearer takes the pass.
       hearer(5);
       place_teammate({45, -30}, 8);
     },
     [] {
       expect_receiving(0);
       expect_point(recv_pass_state.x_point, dec2_centre);
     }},
    {"PassForAnotherTieGoesToTheTeammate", say_pass_to_8, "D-P84949VV",
     [] {
       hearer(5);
       // Mirrored through the target: exactly as far from it as the hearer.
       const point t{decode_dec2("49", -52.5, 52.5, 0), decode_dec2("49", -34, 34, 0)};
       // Decoding here instead of using dec2_centre matters: the constant is rounded to four
       // decimals, and that error would be enough to break the tie.
       place_teammate({2 * t.x + 40, 2 * t.y - 30}, 8);
     },
     [] {
       expect_behaviour_untouched();
       expect_point(recv_pass_state.x_point, {5, 5});
     }},
    {"PassIntoSpaceBallOutOfSight", say_pass_into_space, "D-pVVVVVV", [] { hearer(7); },
     [] {
       // The point (5, 5) gives the confidence although the same message then replaces it, so the
       // handler has to work out the time before it stores the new point.
       EXPECT_EQ(field.ball.time, TEST_TIME);
       // The time to the point of the earlier candidate message.
       EXPECT_EQ(field.ball.conf, get_time_to_pos(glob2polar({5, 5})));
       expect_point(field.ball.pos, char_centre);
       expect_point(field.ball.global_vel, {char_zero_vel, char_zero_vel});
       // vel_polar is relative to the direction of the ball, so it is turned back to global axes
       // to show that both forms of the velocity agree.
       const point v = polar_to_global_vector(field.ball.vel_polar, field.ball.polar.dir);
       expect_point(v, {char_zero_vel, char_zero_vel});
       EXPECT_EQ(field.update_pending, 1);
       expect_receiving(0);
       expect_point(recv_pass_state.x_point, char_centre);
     }},
    {"PassIntoSpaceBallSeen", say_pass_into_space, "D-pVVVVVV",
     [] {
       hearer(7);
       place_ball({30, -20});
     },
     [] {
       // The time alone would not tell the two balls apart, as both carry TEST_TIME; the unchanged
       // place and the clear update_pending do.
       EXPECT_EQ(field.ball.time, TEST_TIME);
       expect_point(field.ball.pos, {30, -20});
       EXPECT_EQ(field.update_pending, 0);
       expect_receiving(0);
     }},
    {"PassWithoutPointKeepsTheCandidatePoint", say_pass_lost_from_9_to_10, "D-S9A",
     [] { hearer(10); },
     [] {
       expect_receiving(0);
       expect_point(recv_pass_state.x_point, {5, 5});
       EXPECT_EQ(recv_pass_state.x_valid, 1);
     }},
    {"PassWithoutPointForAnother", say_pass_lost_from_9_to_10, "D-S9A", [] { hearer(4); },
     [] { expect_behaviour_untouched(); }},
    {"CandidateNamingTheHearer", say_candidate_from_2_to_9, "D-B2VV-9-V", [] { hearer(9); },
     [] {
       expect_receiving(1);
       expect_point(recv_pass_state.x_point, {52.5, char_centre.y});
       EXPECT_EQ(recv_pass_state.x_valid, 1);
       // 3 + 5: a heard candidate message raises the counter by five, also when it names someone
       // else. Saying one lowers it by five.
       EXPECT_EQ(agent_record.communicate_counter, 8);
       expect_heard_teammate(2, char_centre);
       EXPECT_DOUBLE_EQ(field.teammates[0].stamina, 4000);
     }},
    {"CandidateForAnother", say_candidate_from_2_to_9, "D-B2VV-9-V", [] { hearer(7); },
     [] {
       expect_behaviour_untouched();
       EXPECT_EQ(agent_record.communicate_counter, 8);
       expect_heard_teammate(2, char_centre);
     }},
    {"CandidateWithoutPointClearsThePoint", say_candidate_lost_from_5_to_7, "D-b5997",
     [] { hearer(7); },
     [] {
       expect_receiving(1);
       // Unlike the pass without a point, which keeps the earlier (5, 5), a candidate without a
       // point makes the stored one invalid.
       EXPECT_EQ(recv_pass_state.x_valid, 0);
       EXPECT_EQ(agent_record.communicate_counter, 8);
       EXPECT_EQ(field.view_ours, 0);
     }},
    {"CandidateWithoutPointGivesStaminaOnly", say_candidate_lost_from_5_to_7, "D-b5997",
     [] {
       hearer(7);
       place_teammate({20, 20}, 5, {0, 0}, TEST_TIME - 3);
     },
     [] {
       // The text names sender 5 but no place, so only the stamina of the record already known is
       // renewed; its place and time stay old.
       ASSERT_EQ(field.view_ours, 1);
       EXPECT_DOUBLE_EQ(field.teammates[0].stamina, 4000);
       expect_point(field.teammates[0].pos, {20, 20});
       EXPECT_EQ(field.teammates[0].time, TEST_TIME - 3);
     }},
    {"OwnerNamingTheHearer", say_owner_7, "D-Y7494900", [] { hearer(7); },
     [] {
       expect_heard_ball(dec2_centre);
       EXPECT_EQ(agent_record.behave, &intercept_ball);
       EXPECT_EQ(agent_record.now_decide, 0);
       EXPECT_EQ(field.update_pending, 0);
       // The text gives the owner's number, 7, but not the sender's, so the player at the sender's
       // place is stored with -1.
       expect_heard_teammate(-1, {-52.5, -34});
     }},
    {"OwnerWhileTheHearerSeesTheBall", say_owner_7, "D-Y7494900",
     [] {
       hearer(7);
       place_ball({30, -20});
     },
     [] {
       expect_point(field.ball.pos, {30, -20});
       expect_behaviour_untouched();
       expect_heard_teammate(-1, {-52.5, -34});
     }},
    {"OwnerHeardByTheGoalie", say_owner_7, "D-Y7494900",
     [] {
       hearer(7);
       agent_record.goalie = 1;
     },
     [] {
       // The goalie takes neither the ball nor the task of intercepting it, even when the message
       // names his number, but still stores the sender's place.
       expect_ball_untouched();
       expect_behaviour_untouched();
       expect_heard_teammate(-1, {-52.5, -34});
     }},
    {"InfoBallAndOpponent", say_info_ball_opponent, "D-Q6VVbP0-", [] { hearer(9); },
     [] {
       expect_heard_ball({-52.5, 34});
       EXPECT_EQ(field.update_pending, 1);
       expect_heard_teammate(6, char_centre);
       // With both ball and opponent in the text there is no room for the opponent's number, hence
       // -1; the kind without a ball carries it.
       expect_only_record(field.opponents, field.view_opps, -1, char_opponent);
       expect_behaviour_untouched();
     }},
    {"InfoBallAndOpponentHeardByTheGoalie", say_info_ball_opponent, "D-Q6VVbP0-",
     [] {
       hearer(1);
       agent_record.goalie = 1;
     },
     [] {
       expect_ball_untouched();
       expect_heard_teammate(6, char_centre);
       expect_only_record(field.opponents, field.view_opps, -1, char_opponent);
     }},
    {"InfoBall", say_info_ball, "D-I2009999", [] { hearer(9); },
     [] {
       expect_heard_ball({52.5, 34});
       expect_heard_teammate(2, {-52.5, -34});
     }},
    {"InfoBallNearTheRememberedOne", say_info_ball, "D-I2009999",
     [] {
       hearer(9);
       place_ball({51, 33}, {0, 0}, TEST_TIME - 5);
     },
     [] {
       // The heard ball at (52.5, 34) is 1.8 m from the remembered one, and the older memory is
       // kept, time included.
       EXPECT_EQ(field.ball.time, TEST_TIME - 5);
       expect_point(field.ball.pos, {51, 33});
       expect_heard_teammate(2, {-52.5, -34});
     }},
    {"InfoBallAfterTheBallWasForgotten", say_info_ball, "D-I2009999",
     [] {
       hearer(9);
       place_ball({51, 33}, {0, 0}, TEST_TIME - 5);
       // The place stays at (51, 33), so the distance is the same 1.8 m as in the case before; the
       // unknown time alone lets the heard ball in.
       field.ball.time = UNKNOWN_TIME;
     },
     [] { expect_heard_ball({52.5, 34}); }},
    {"InfoBallWhileTheOwnBallIsClose", say_info_ball, "D-I2009999",
     [] {
       hearer(9, {20, 0}, pi / 2);
       // The heard ball is some 48 m from this one, so it is not nearness of the two places that
       // keeps the own ball here.
       place_ball({18, 0});  // behind the view cone, 2 m away
       field.ball.view = 0;
     },
     [] { expect_point(field.ball.pos, {18, 0}); }},
    {"InfoOpponent", say_info_opponent, "D-q4VVBbP", [] { hearer(9); },
     [] {
       expect_ball_untouched();
       expect_heard_teammate(4, char_centre);
       expect_only_record(field.opponents, field.view_opps, 11, char_opponent);
     }},
    {"InfoStamina", say_info_stamina, "D-i3494949", [] { hearer(9); },
     [] {
       expect_ball_untouched();
       expect_heard_teammate(3, dec2_centre);
       EXPECT_NEAR(field.teammates[0].stamina, 49 * 4000.0 / 99, eps);
       EXPECT_EQ(field.view_opps, 0);
     }},
    {"InfoAboutAPlayerInTheHearersView", say_info_stamina, "D-i3494949",
     [] { hearer(9, {-40, 30}, std::atan2(-30, 40)); },
     [] { EXPECT_EQ(field.view_ours, 0); }},
};

// GoogleTest finds this by the argument's type, so it has to share the namespace of message_case;
// it prints the name instead of the bytes of the struct.
void PrintTo(const message_case& c, std::ostream* os) { *os << c.name; }

// No state of its own: the scenes live in the globals, which each row sets up again.
class TeamMessage : public ::testing::TestWithParam<message_case> {};

TEST_P(TeamMessage, SaidAndHeard) {
  const message_case& c = GetParam();
  ASSERT_EQ(c.say(), 1);
  // A copy, not a pointer: hear_setup rebuilds agent_record, and the say slot with it.
  const std::string said = agent_record.say_command.say_text;
  EXPECT_EQ(said, c.said);
  // The stamp takes two of the ten characters, which leaves eight for kind and content.
  EXPECT_LE(said.size(), 10u);
  c.hear_setup();
  // The closing quote stays on the text that the handlers get, so they have to cope with one
  // character beyond the message.
  hear("(hear 101 -30 \"" + said + "\")");
  c.check();
}

// Test names allow no blanks; the names in the tables further down may have them because they go
// only to SCOPED_TRACE.
INSTANTIATE_TEST_SUITE_P(Kinds, TeamMessage, ::testing::ValuesIn(message_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts that are no team message of ours change nothing: too short or too
// long for their kind, a field that cannot be read, a stamp too old, a text
// too long for a teammate's say.
TEST(TeamMessageRefusal, ChangesNothing) {
  const char* texts[] = {
      "\"D-P7\"",       "\"D-Y7494\"",     "\"D-Q1\"",        "\"D-\"",
      "\"D-Y7-54900\"", "\"D-Y7+94900\"",  "\"D-pVV?VVV\"",   "\"H-Y7494900\"",
      "\"D-b599\"",       // the closing quote is no candidate
      "\"D-Y7494900A\"",  // 13 characters
      "D-Y7494900A",       // unquoted: one character too many
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    hearer(7);
    place_teammate({20, 20}, 5, {0, 0}, TEST_TIME - 3);
    static field_t before;
    // A byte copy, so that the comparison after the message covers the whole of field, including
    // members added later.
    std::memcpy(&before, &field, sizeof field);
    const recv_pass_state_t recv = recv_pass_state;
    hear(std::string("(hear 101 -30 ") + text + ")");
    EXPECT_EQ(std::memcmp(&before, &field, sizeof field), 0);
    EXPECT_EQ(std::memcmp(&recv, &recv_pass_state, sizeof recv), 0);
    expect_behaviour_untouched();
    EXPECT_EQ(agent_record.communicate_counter, 3);
    EXPECT_EQ(watchdog_decide, 4);
  }
  // The old stamp is within the window one cycle earlier.
  hearer(7);
  // Set after hearer(), which puts the clock at TEST_TIME. That the same text is now taken shows
  // that its age alone had it refused in the loop.
  agent_record.current_time = TEST_TIME - 1;
  hear("(hear 101 -30 \"H-Y7494900\")");
  EXPECT_EQ(agent_record.behave, &intercept_ball);
}

// The velocity that a pass message announces, as its two characters.
TEST(SayPass, AnnouncesTheBallVelocity) {
  struct Case {
    const char* name;
    double body_dir;
    point ball;        // global, in reach
    point vel;         // global
    bool vel_unknown;
    int after_kick;
    double kick_dir;   // relative to the body; power 100
    const char* said;
  };
  // "h" is step 43: 1 m/s gives (1 / 2.7 + 1) / 2 * 63 = 43.2, cut to 43. A full kick of 2.63
  // gives 62.2, hence "+", and 2 + 2.63 is capped at 2.7, which is step 63 or "-".
  const Case cases[] = {
      {"rolling", 0, {0.5, 0}, {1, 0}, false, 0, 0, "D-P84949hV"},
      {"unknown velocity at rest", 0, {0.5, 0}, {0, 0}, true, 0, 0, "D-P84949VV"},
      // 2 m/s plus a full kick along it: capped at the top speed.
      {"kick capped", 0, {0.5, 0}, {2, 0}, false, 1, 0, "D-P84949-V"},
      // Facing +y, the ball ahead: the kick of about 2.63 m/s goes along +y.
      {"kick of an unknown velocity", pi / 2, {0, 0.5}, {0, 0}, true, 1, 0, "D-P84949V+"},
      {"kick sideways", 0, {0.5, 0}, {0, 0}, false, 1, pi / 2, "D-P84949V+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    play_world({0, 0}, c.body_dir);
    if (c.vel_unknown) {
      place_ball_unknown_velocity(c.ball);
    } else {
      place_ball(c.ball, c.vel);
    }
    pass_mem.unum = 8;
    pass_mem.mem_valid = 1;
    pass_mem.target_pos = {0, 0};
    if (c.after_kick) {
      // The kick has to be in the motor slot before say_pass(1), which adds it to the ball's
      // velocity for the text.
      ASSERT_EQ(com_kick(100, c.kick_dir), 1);
    }
    ASSERT_EQ(say_pass(c.after_kick), 1);
    EXPECT_STREQ(agent_record.say_command.say_text, c.said);
    EXPECT_EQ(agent_record.pass_count, c.after_kick ? 2 : 0);
  }
}

TEST(TeamMessageWriters, SayNothingWithoutWhatTheyNeed) {
  struct Case {
    const char* name;
    int (*say)();
    const char* log;  // a line the writer leaves, or nullptr
  };
  const Case cases[] = {
      {"pass into space, own direction unknown",
       [] {
         play_world({0, 0}, DIR_ERR);
         // A pass to a numbered teammate can still be said as kind "S" when the own direction is
         // unknown; a pass into space has no such short form.
         pass_mem = {2, 0, 0, 1, 2, -1, {10, 0}, {1, 0}};
         return say_pass(1);
       },
       nullptr},
      {"pass into space, no prediction",
       [] {
         play_world({0, 0});
         pass_mem = {2, 0, 0, 0, 2, -1, {10, 0}, {1, 0}};
         return say_pass(1);
       },
       nullptr},
      {"no candidate",
       [] {
         play_world({0, 0});
         return say_pass_candidate();
       },
       nullptr},
      {"no ball owner",
       [] {
         play_world({0, 0});
         return say_ball_owner(nullptr);
       },
       nullptr},
      {"ball owner without a number",
       [] {
         play_world({0, 0});
         return say_ball_owner(&place_teammate({5, 0}));
       },
       nullptr},
      {"ball owner, own direction unknown",
       [] {
         play_world({0, 0}, DIR_ERR);
         return say_ball_owner(&place_teammate({5, 0}, 4));
       },
       nullptr},
      {"info, own direction unknown",
       [] {
         play_world({0, 0}, DIR_ERR);
         return say_info();
       },
       "Self global coords unknown, so send info useless."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_capture log;
    // Besides the 0 returned, the slot must stay empty and both counters unmoved, in contrast to a
    // writer that has something to say but finds the slot taken.
    EXPECT_EQ(c.say(), 0);
    EXPECT_EQ(agent_record.say_command.Command_ID, CMD_NONE);
    EXPECT_EQ(agent_record.pass_count, 0);
    EXPECT_EQ(agent_record.communicate_counter, 0);
    if (c.log != nullptr && tracing) {
      EXPECT_NE(log.text().find(c.log), std::string::npos);
    }
  }
}

// A writer that finds the say slot taken still moves its counter.
TEST(TeamMessageWriters, SlotTakenKeepsTheCounters) {
  play_world({0, 0});
  // Fills the slot; the text stored is "D-x", with the stamp in front, and it has to survive both
  // writers below.
  ASSERT_EQ(Com_Say("x"), 1);
  pass_mem = {2, 0, 0, 1, 2, 8, {10, 0}, {1, 0}};
  place_ball({0.5, 0});
  EXPECT_EQ(say_pass(1), 0);
  EXPECT_EQ(agent_record.pass_count, 2);
  pass_candidate1 = {1, 0, {10, 0}, 1, 8};
  EXPECT_EQ(say_pass_candidate(), 0);
  // 0 - 5: the step is made even though nothing was said.
  EXPECT_EQ(agent_record.communicate_counter, -5);
  EXPECT_STREQ(agent_record.say_command.say_text, "D-x");
}

// A pass into space heard by a hearer who stands at the receive point of
// the candidate message, before this cycle's see: his time to the point is
// 0 cycles, yet the heard ball stays known through the body report that
// follows (whose race keeps the lower confidence of a ball not seen).
TEST(HeardPassIntoSpace, OutlivesTheNextPrediction) {
  hearer(7, {0.5, 0}, 0);
  // Puts the last see one cycle back, so the ball counts as not seen in this cycle.
  field.view_time = TEST_TIME - 1;
  recv_pass_state = {{0, 0}, 1, 0};
  ASSERT_EQ(get_time_to_pos(glob2polar(recv_pass_state.x_point)), 0);
  hear("(hear 101 -30 \"D-pVVVVVV\")");
  EXPECT_EQ(field.ball.time, TEST_TIME);
  // The time of 0 is not taken as it stands: the confidence is 2, and the body report below brings
  // it down to 1, which still leaves the ball known.
  EXPECT_EQ(field.ball.conf, 2);
  char report[] =
      "(sense_body 101 (view_mode high normal) (stamina 4000 1) (speed 0 0) (head_angle 0) "
      "(kick 0) (dash 0) (turn 0) (say 0) (turn_neck 0) (catch 0) (move 0) (change_view 0))";
  ASSERT_EQ(parse_message(report, current_message(), "mine"), 1);
  process_sense_body();
  // The body report moves the clock from 100 to 101; without that step no prediction would have
  // run and the checks below would prove nothing.
  ASSERT_EQ(agent_record.current_time, TEST_TIME + 1);
  EXPECT_NE(field.ball.time, UNKNOWN_TIME);
  EXPECT_EQ(field.ball.conf, 1);
}

// Each velocity character of a pass into space may carry the top speed;
// the ball heard is never faster than the top speed, in the heard
// direction.
TEST(HeardPassIntoSpace, BallVelocityAtMostTheTopSpeed) {
  hearer(7);
  hear("(hear 101 -30 \"D-pVVVV-+\")");
  const double top = server_params.ball_max_speed;
  const point heard{top, top * (62.0 / 63 * 2 - 1)};  // "-" and "+"
  const double len = std::hypot(heard.x, heard.y);
  ASSERT_EQ(field.ball.time, TEST_TIME);
  // The characters give (2.7, 2.614), a length of 3.758. Scaled by 2.7 / 3.758 it becomes about
  // (1.940, 1.878): both components shrink alike, so the direction is kept.
  expect_point(field.ball.global_vel, {heard.x * top / len, heard.y * top / len});
  EXPECT_NEAR(field.ball.vel_polar.dist, top, eps);
  const point v = polar_to_global_vector(field.ball.vel_polar, field.ball.polar.dir);
  expect_point(v, field.ball.global_vel);
}

// A candidate message with the sender's place, heard while the own
// direction is unknown: the place has no direction from the agent and is
// dropped; the naming of the hearer, the pass point, the sender's stamina
// and the counter need none and are taken.
TEST(HeardCandidate, WithAPlaceWhileTheOwnDirectionIsUnknownDropsOnlyThePlace) {
  hearer(9);
  place_teammate({-30, 20}, 2, {0, 0}, TEST_TIME - 10);
  // Made unknown only after the scene is built, so the teammate's record is complete and any later
  // change to it comes from the message.
  agent_record.body_dir = DIR_ERR;
  hear("(hear 101 -30 \"D-B2VV-9-V\")");
  ASSERT_EQ(field.view_ours, 1);
  expect_point(field.teammates[0].pos, {-30, 20});
  EXPECT_EQ(field.teammates[0].time, TEST_TIME - 10);
  EXPECT_DOUBLE_EQ(field.teammates[0].stamina, 4000);
  EXPECT_EQ(agent_record.communicate_counter, 8);
  expect_receiving(1);
  expect_point(recv_pass_state.x_point, {52.5, char_centre.y});
  EXPECT_EQ(recv_pass_state.x_valid, 1);
}

// What the handlers answer for texts Hear could give them.
TEST(TeamMessageHandlers, AcceptByKindDirectionAndOwnPose) {
  using handler = int (*)(const char*, double);
  // The texts start at the kind letter, as the stamp is no longer part of what a handler gets.
  struct Case {
    const char* name;
    handler h;
    const char* text;
    double direction;
    bool own_dir_known;
    int taken;
  };
  const Case cases[] = {
      {"info", GetInfo, "i3494949\"", -30, true, 1},
      {"info without direction", GetInfo, "i3494949\"", 3600, true, 0},
      {"info, own direction unknown", GetInfo, "i3494949\"", -30, false, 0},
      {"info of another kind", GetInfo, "Y7494900\"", -30, true, 0},
      {"info, no text", GetInfo, nullptr, -30, true, 0},
      {"owner without direction", GetBallOwner, "Y7494900\"", 3600, true, 0},
      {"owner, own direction unknown", GetBallOwner, "Y7494900\"", -30, false, 0},
      {"owner unquoted", GetBallOwner, "Y7494900", -30, true, 1},
      {"owner, no text", GetBallOwner, nullptr, -30, true, 0},
      {"pass, own direction unknown", GetPass, "pVVVVVV\"", 3600, false, 1},
      {"pass of another kind", GetPass, "B2VV-9-V\"", -30, true, 0},
      {"pass, no text", GetPass, nullptr, -30, true, 0},
      {"candidate, own direction unknown", GetPassCandidate, "b5997\"", 3600, false, 1},
      {"candidate with a place, own direction unknown", GetPassCandidate, "B2VV-9-V\"", -30,
       false, 1},
      {"candidate of another kind", GetPassCandidate, "S9A\"", -30, true, 0},
      {"candidate, no text", GetPassCandidate, nullptr, -30, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hearer(7);
    if (!c.own_dir_known) agent_record.body_dir = DIR_ERR;
    // A new capture for each row, so a line found in it was logged by this call.
    log_capture log;
    EXPECT_EQ(c.h(c.text, c.direction), c.taken);
    if (tracing && !c.own_dir_known && (c.h == GetInfo || c.h == GetBallOwner)) {
      EXPECT_NE(log.text().find("Self global coord not known, and info not valueable.\n"),
                std::string::npos);
    }
    // Without its own pose the agent takes a pass but not the ball.
    if (c.h == GetPass) expect_ball_untouched();
  }
}

TEST(SetPlayerInfo, WritesOnlyWhatItMay) {
  struct Case {
    const char* name;
    void (*setup)();
    int unum;
    double stamina;
    point pos;
    int teammate;
    void (*check)();
  };
  // The hearer stands at (-40, 30) and looks along +y, so the places near y = -20 lie behind him
  // and may be filled in from hearsay.
  const Case cases[] = {
      {"new teammate", [] {}, 4, 3000, {-40, -20}, 1,
       [] {
         expect_heard_teammate(4, {-40, -20});
         EXPECT_DOUBLE_EQ(field.teammates[0].stamina, 3000);
         EXPECT_EQ(field.teammates[0].goalie, 0);
       }},
      {"inside the view cone, however far", [] {}, 4, 3000, {-40, 90}, 1,
       [] { EXPECT_EQ(field.view_ours, 0); }},
      {"where the agent stands", [] {}, 4, 3000, {-40.5, 30}, 1,
       [] { EXPECT_EQ(field.view_ours, 0); }},
      {"known goalie heard without a number",
       [] {
         player_record& r = place_teammate({-41, -19}, 1, {0, 0}, TEST_TIME - 10);
         r.goalie = 1;
       },
       -1, 0.5, {-40, -20}, 1,
       [] {
         // The old record 1.4 m away is taken for the same player: it moves to the heard place and
         // keeps its number and goalie mark, while the stamina stays at -1.
         expect_heard_teammate(1, {-40, -20});
         EXPECT_EQ(field.teammates[0].goalie, 1);
         EXPECT_DOUBLE_EQ(field.teammates[0].stamina, -1);
       }},
      {"teammate seen at the last see", [] { place_teammate({-41, -19}, -1); }, 4, 3000,
       {-40, -20}, 1,
       [] {
         // What was seen in this cycle outranks the heard place; the message only adds the number
         // and stamina that the seen record lacked.
         ASSERT_EQ(field.view_ours, 1);
         EXPECT_EQ(field.teammates[0].unum, 4);
         EXPECT_DOUBLE_EQ(field.teammates[0].stamina, 3000);
         expect_point(field.teammates[0].pos, {-41, -19});
       }},
      {"no position, teammate known by number",
       [] { place_teammate({-41, -19}, 4, {0, 0}, TEST_TIME - 10); }, 4, 3000, {-105, -105}, 1,
       [] {
         // (-105, -105) stands for no position. The number finds the record, and only the stamina
         // is written.
         ASSERT_EQ(field.view_ours, 1);
         EXPECT_DOUBLE_EQ(field.teammates[0].stamina, 3000);
         expect_point(field.teammates[0].pos, {-41, -19});
         EXPECT_EQ(field.teammates[0].time, TEST_TIME - 10);
       }},
      {"no position, unknown teammate", [] {}, 4, 3000, {-105, -105}, 1,
       [] { EXPECT_EQ(field.view_ours, 0); }},
      {"no position, no number",
       [] { place_teammate({-41, -19}, -1, {0, 0}, TEST_TIME - 10); }, -1, 3000,
       {-105, -105}, 1,
       [] {
         // With neither place nor number nothing links the stamina to a record, so none is
         // changed.
         ASSERT_EQ(field.view_ours, 1);
         EXPECT_DOUBLE_EQ(field.teammates[0].stamina, -1);
       }},
      {"opponent seen lately", [] { place_opponent({-41, -19}, 3, {0, 0}, TEST_TIME - 3); }, 3,
       -1, {-40, -20}, 0,
       [] {
         // Three cycles old is still fresh enough to keep; in the next row, at four cycles, the
         // heard place replaces it and the known number 3 stays.
         ASSERT_EQ(field.view_opps, 1);
         expect_point(field.opponents[0].pos, {-41, -19});
       }},
      {"opponent seen long ago", [] { place_opponent({-41, -19}, 3, {0, 0}, TEST_TIME - 4); },
       -1, -1, {-40, -20}, 0,
       [] { expect_only_record(field.opponents, field.view_opps, 3, {-40, -20}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hearer(7);
    c.setup();
    set_player_info(c.unum, c.stamina, c.pos, 0, c.teammate);
    c.check();
  }
}

}  // namespace
