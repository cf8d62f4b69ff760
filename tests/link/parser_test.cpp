/*
 * Feeds datagram texts to parse_message and checks the record it fills, the return value and what
 * it prints. parse() copies a text into a receive-sized buffer and parses it into the shared slot,
 * which the tests read before the next call. The recorded datagrams come from a file, and their
 * flags are compared with the positions in flag_table, so parser and table check each other.
 * next_token and the flag lookup have tests of their own.
 */
#include "link/parser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "link/flag_table.h"
#include "link/playmode.h"

namespace {

// A datagram as the receive loop holds it: NUL-terminated in an 8192-byte buffer.
struct datagram {
  char bytes[8192];
  explicit datagram(const std::string& text) {
    // One byte is kept for the NUL, so a text of more than 8191 characters is cut, as it would be
    // on reception.
    std::size_t length = std::min(text.size(), sizeof bytes - 1);
    std::memcpy(bytes, text.data(), length);
    bytes[length] = '\0';
  }
};

// Shared by the tests and not cleared by parse(), so one call sees what the last one left. The
// test for stale counts depends on that.
server_message slot;

int parse(const std::string& text, const char* team = "mine") {
  datagram d(text);
  return parse_message(d.bytes, slot, team);
}

// Ball i has distance i + 1, so the distance shows which entries were kept: many_balls(2) gives
// "(see 7 ((b) 1 0) ((b) 2 0))".
std::string many_balls(int count) {
  std::string text = "(see 7";
  for (int i = 0; i < count; ++i) text += " ((b) " + std::to_string(i + 1) + " 0)";
  return text + ")";
}

// Wire positions count from 1 and each value follows its position, so one stored in the wrong
// place shows up: position 7 goes out as 7 or, if it takes fractions, as 7.25.
std::string server_param_text(int values) {
  std::string text = "(server_param";
  for (int wire = 1; wire <= values; ++wire) {
    text += ' ';
    // Whole-number positions carry the position itself, the others a fraction.
    text += server_param_is_int(wire) ? std::to_string(wire) : std::to_string(wire) + ".25";
  }
  return text + ")";
}

struct parse_case {
  const char* label;
  std::string text;
  int result;
  int type;  // checked when result is 1
  // May be null for a refused datagram, because it is called only when result is 1.
  std::function<void(const server_message&)> check;
  const char* out = nullptr;  // expected standard output
  const char* err = nullptr;  // expected standard error
};

const seen_object& obj(const server_message& m, int i) { return m.payload.visual.objects[i]; }

// numbers is how many leading values the datagram supplied; the rest of the six must hold their
// defaults. With 2, distance and direction are skipped and the last four are checked.
void expect_defaults_after(const seen_object& o, int numbers) {
  const double defaults[6] = {1000, 3600, 1000, 1000, 3600, 3600};
  const double values[6] = {o.dist, o.dir, o.dist_change, o.dir_change, o.body_dir, o.head_dir};
  for (int i = numbers; i < 6; ++i) EXPECT_EQ(values[i], defaults[i]) << "number " << i;
}

std::vector<parse_case> parse_cases() {
  return {
      {"empty see", "(see 12)", 1, MSG_SEE,
       [](const server_message& m) {
         EXPECT_EQ(m.payload.visual.time, 12);
         EXPECT_EQ(m.payload.visual.count, 0);
         EXPECT_STREQ(m.payload.visual.opponent_name, "");
       }},
      {"opponent goalie and ball", "(see 3 ((p \"opp\" 9 goalie) 20.5 -10 0 0 45 30) ((b) 5 0))", 1, MSG_SEE,
       [](const server_message& m) {
         const visual_info& v = m.payload.visual;
         EXPECT_EQ(v.time, 3);
         ASSERT_EQ(v.count, 2);
         EXPECT_STREQ(v.opponent_name, "opp");
         const seen_object& p = v.objects[0];
         EXPECT_EQ(p.object_kind, OBJ_PLAYER);
         EXPECT_EQ(p.identified, 1);
         // id gives the team of a player: 1 for the own name, -1 for another name, 0 when no name
         // was seen. parse passes "mine", so "opp" becomes -1.
         EXPECT_EQ(p.id, -1);
         EXPECT_EQ(p.unum, 9);
         EXPECT_EQ(p.goalie, 1);
         EXPECT_EQ(p.dist, 20.5);
         EXPECT_EQ(p.dir, -10);
         EXPECT_EQ(p.dist_change, 0);
         EXPECT_EQ(p.dir_change, 0);
         EXPECT_EQ(p.body_dir, 45);
         EXPECT_EQ(p.head_dir, 30);
         const seen_object& b = v.objects[1];
         EXPECT_EQ(b.object_kind, OBJ_BALL);
         EXPECT_EQ(b.dist, 5);
         EXPECT_EQ(b.dir, 0);
         expect_defaults_after(b, 2);
       }},
      {"players by team", "(see 4 ((p \"mine\" 3) 9 1) ((p \"\") 4 2) ((p \"mine\" goalie) 1 1) ((P) 1.5 180) ((p) 30 5))",
       1, MSG_SEE,
       [](const server_message& m) {
         ASSERT_EQ(m.payload.visual.count, 5);
         EXPECT_EQ(obj(m, 0).id, 1);
         EXPECT_EQ(obj(m, 0).unum, 3);
         EXPECT_EQ(obj(m, 0).goalie, 0);
         EXPECT_EQ(obj(m, 1).id, -1);  // an empty team name is not taken as the opponent's
         EXPECT_EQ(obj(m, 1).unum, -1);
         EXPECT_STREQ(m.payload.visual.opponent_name, "");
         EXPECT_EQ(obj(m, 2).id, 1);
         // The word goalie stands where a number could be: it sets the goalie mark and leaves unum
         // at -1.
         EXPECT_EQ(obj(m, 2).unum, -1);
         EXPECT_EQ(obj(m, 2).goalie, 1);
         EXPECT_EQ(obj(m, 3).identified, 0);
         EXPECT_EQ(obj(m, 3).id, 0);
         EXPECT_EQ(obj(m, 3).unum, -1);
         EXPECT_EQ(obj(m, 3).dir, 180);
         EXPECT_EQ(obj(m, 4).id, 0);
         EXPECT_EQ(obj(m, 4).unum, -1);
       }},
      {"first opponent name wins", "(see 5 ((p \"Alpha\" 1) 9 1) ((p \"Beta\" 2) 4 2))", 1, MSG_SEE,
       [](const server_message& m) { EXPECT_STREQ(m.payload.visual.opponent_name, "Alpha"); }},
      {"opponent name cut to 127", "(see 5 ((p \"" + std::string(200, 'n') + "\" 4) 9 1))", 1, MSG_SEE,
       [](const server_message& m) {
         EXPECT_EQ(std::string(m.payload.visual.opponent_name), std::string(127, 'n'));
         // The number after the overlong name is still read, so cutting the stored copy does not
         // shift the reading position.
         EXPECT_EQ(obj(m, 0).unum, 4);
       }},
      {"flags, goals and lines",
       "(see 6 ((F) 60 10) ((f r b 30) 40 5) ((f c) 10 0 0 0) ((f x y) 1 1) ((g l) 50 0) ((g r) 2 2) ((G) 2 180) "
       "((l l) 41.3 86) ((l t) 1 1) ((l b) 1 1) ((l r) 62.8 90) ((L) 3 3))",
       1, MSG_SEE,
       [](const server_message& m) {
         ASSERT_EQ(m.payload.visual.count, 12);
         EXPECT_EQ(obj(m, 0).object_kind, OBJ_FLAG);
         EXPECT_EQ(obj(m, 0).identified, 0);
         EXPECT_EQ(obj(m, 0).id, FLAG_UNKNOWN);
         // The id is the flag's row in flag_table, which for this name happens to equal the 30 in
         // it.
         EXPECT_EQ(obj(m, 1).id, 30);
         EXPECT_EQ(obj(m, 1).identified, 1);
         EXPECT_EQ(obj(m, 2).id, 0);
         EXPECT_EQ(obj(m, 2).dist_change, 0);
         expect_defaults_after(obj(m, 2), 4);
         EXPECT_EQ(obj(m, 3).id, FLAG_UNKNOWN);
         // Objects 4 to 11: goals l and r are 1 and 2, lines l, t, b and r are 1 to 4, and the
         // capital forms G and L give 0.
         const int ids[] = {1, 2, 0, 1, 2, 3, 4, 0};
         for (int i = 0; i < 8; ++i) EXPECT_EQ(obj(m, 4 + i).id, ids[i]) << "object " << 4 + i;
         EXPECT_EQ(obj(m, 4).object_kind, OBJ_GOAL);
         EXPECT_EQ(obj(m, 6).identified, 0);
         EXPECT_EQ(obj(m, 7).object_kind, OBJ_LINE);
         EXPECT_EQ(obj(m, 11).identified, 0);
       }},
      {"direction only", "(see 0 ((g r) -6) ((b) 0))", 1, MSG_SEE,
       [](const server_message& m) {
         // A lone number is a direction, yet it is stored in dist; dir left at 3600 is how a
         // reader recognises the case.
         EXPECT_EQ(obj(m, 0).dist, -6);
         expect_defaults_after(obj(m, 0), 1);
         EXPECT_EQ(obj(m, 1).dist, 0);
         EXPECT_EQ(obj(m, 1).dir, 3600);
       }},
      {"non-finite numbers keep the defaults",
       "(see 2 ((b) nan 5) ((f c) 5 INF 1) ((g r) 30 -infinity) ((l b) 20 40 1e999 2) ((p) -nan))", 1, MSG_SEE,
       [](const server_message& m) {
         ASSERT_EQ(m.payload.visual.count, 5);
         // Reading of an object stops at its first non-finite number, and the values after it are
         // dropped too: "5 INF 1" keeps only 5, and "20 40 1e999 2" keeps 20 and 40, as 1e999
         // overflows to infinity.
         expect_defaults_after(obj(m, 0), 0);
         EXPECT_EQ(obj(m, 1).dist, 5);
         expect_defaults_after(obj(m, 1), 1);
         EXPECT_EQ(obj(m, 2).dist, 30);
         expect_defaults_after(obj(m, 2), 1);
         EXPECT_EQ(obj(m, 3).dir, 40);
         expect_defaults_after(obj(m, 3), 2);
         expect_defaults_after(obj(m, 4), 0);
       }},
      {"119 objects keep 118", many_balls(119), 1, MSG_SEE,
       [](const server_message& m) {
         EXPECT_EQ(m.payload.visual.count, max_seen_objects);
         // The surplus ball is dropped and the datagram still accepted; index 117 holds the 118th
         // ball, whose distance is 118.
         EXPECT_EQ(obj(m, 117).dist, 118);
       }},
      {"unknown object", "(see 1 ((b) 1 0) ((x) 1 0))", 0, MSG_SEE, nullptr, "scan_visual_info: miss obj\n"},
      {"object with a long kind word", "(see 1 ((ball) 1 0))", 0, MSG_SEE, nullptr, "scan_visual_info: miss obj\n"},
      {"referee", "(hear 57 referee goal_l_1)", 1, MSG_HEAR,
       [](const server_message& m) {
         EXPECT_EQ(m.payload.hear.time, 57);
         EXPECT_EQ(m.payload.hear.hear_sender, HEAR_REFEREE);
         EXPECT_EQ(m.payload.hear.direction, 0);
         EXPECT_STREQ(m.payload.hear.text, "goal_l_1");
         EXPECT_EQ(playmode_code(m.payload.hear.text), PM_GOAL_L);
       }},
      {"another player", "(hear 57 -30.5 xyz)", 1, MSG_HEAR,
       [](const server_message& m) {
         EXPECT_EQ(m.payload.hear.hear_sender, HEAR_PLAYER);
         EXPECT_EQ(m.payload.hear.direction, -30.5);
         EXPECT_STREQ(m.payload.hear.text, "xyz");
       }},
      {"non-finite direction is refused", "(hear 57 inf xyz)", 1, MSG_HEAR,
       [](const server_message& m) {
         // The sender still counts as a player and the text is read; only the direction falls back
         // to 0.
         EXPECT_EQ(m.payload.hear.hear_sender, HEAR_PLAYER);
         EXPECT_EQ(m.payload.hear.direction, 0);
         EXPECT_STREQ(m.payload.hear.text, "xyz");
       }},
      {"own text keeps its quotes", "(hear 0 self \"--Y7494900\")", 1, MSG_HEAR,
       [](const server_message& m) {
         EXPECT_EQ(m.payload.hear.hear_sender, HEAR_SELF);
         EXPECT_EQ(m.payload.hear.direction, 0);
         EXPECT_STREQ(m.payload.hear.text, "\"--Y7494900\"");
       }},
      {"text with blanks and parentheses", "(hear 9 12 \"a (b) c\")", 1, MSG_HEAR,
       [](const server_message& m) {
         EXPECT_EQ(m.payload.hear.direction, 12);
         // The text runs to the parenthesis that closes the whole message, so parentheses inside
         // it do not end it.
         EXPECT_STREQ(m.payload.hear.text, "\"a (b) c\"");
       }},
      {"hear without text", "(hear 57 referee)", 1, MSG_HEAR,
       [](const server_message& m) {
         EXPECT_EQ(m.payload.hear.hear_sender, HEAR_REFEREE);
         EXPECT_STREQ(m.payload.hear.text, "");
       }},
      {"full body report",
       "(sense_body 10 (view_mode low wide) (stamina 3500 0.9) (speed 0.4 12) (head_angle -30) (kick 2) (dash 5) "
       "(turn 1) (say 0) (turn_neck 3) (catch 0) (move 1) (change_view 2))",
       1, MSG_SENSE_BODY,
       [](const server_message& m) {
         const sense_body_info& s = m.payload.sense_body;
         EXPECT_EQ(s.time, 10);
         // Quality is 0 for high and 1 for low; width is 0, 1 and 2 for narrow, normal and wide.
         EXPECT_EQ(s.view_quality, 1);
         EXPECT_EQ(s.view_width, 2);
         EXPECT_EQ(s.stamina, 3500);
         EXPECT_EQ(s.effort, 0.9);
         EXPECT_EQ(s.speed, 0.4);
         EXPECT_EQ(s.speed_dir, 12);
         EXPECT_EQ(s.head_angle, -30);
         const int counts[] = {s.kick_count, s.dash_count,      s.turn_count, s.say_count,
                               s.turn_neck_count, s.catch_count, s.move_count, s.change_view_count};
         const int expected[] = {2, 5, 1, 0, 3, 0, 1, 2};
         for (int i = 0; i < 8; ++i) EXPECT_EQ(counts[i], expected[i]) << "count " << i;
       }},
      {"view modes", "(sense_body 1 (view_mode high normal))", 1, MSG_SENSE_BODY,
       [](const server_message& m) {
         EXPECT_EQ(m.payload.sense_body.view_quality, 0);
         EXPECT_EQ(m.payload.sense_body.view_width, 1);
       }},
      {"narrow view", "(sense_body 1 (view_mode high narrow))", 1, MSG_SENSE_BODY,
       [](const server_message& m) { EXPECT_EQ(m.payload.sense_body.view_width, 0); }},
      {"non-finite body values are refused", "(sense_body 1 (stamina nan 1) (speed 0.5 inf) (head_angle -INFINITY))", 1,
       MSG_SENSE_BODY,
       [](const server_message& m) {
         const sense_body_info& s = m.payload.sense_body;
         EXPECT_EQ(s.stamina, 0);
         // The effort was sent as 1 but follows a nan, so it is dropped with it; speed precedes
         // its bad value and is kept.
         EXPECT_EQ(s.effort, 0);
         EXPECT_EQ(s.speed, 0.5);
         EXPECT_EQ(s.speed_dir, 0);
         EXPECT_EQ(s.head_angle, 0);
       }},
      {"unknown body item", "(sense_body 1 (kick 0) (arm 5 6) (dash 1))", 0, MSG_SENSE_BODY, nullptr,
       "Illegal sense_body info:(arm 5 6)\n"},
      {"server_param", server_param_text(103), 1, MSG_SERVER_PARAM,
       [](const server_message& m) {
         const server_param_info& p = m.payload.server_param;
         for (int wire = 1; wire <= server_param_count; ++wire) {
           double sent = server_param_is_int(wire) ? wire : wire + 0.25;
           // Positions for which server_param_kept is false must read 0.0 even though a value was
           // sent for them.
           EXPECT_EQ(p.value[wire], server_param_kept(wire) ? sent : 0.0) << "wire position " << wire;
         }
         EXPECT_EQ(server_param_int(p, 103), 103);
       }},
      {"short server_param", server_param_text(102), 0, MSG_SERVER_PARAM, nullptr, "",
       "Error reading server_param: readed 102 params.\n"},
      {"server_param with a word", "(server_param 1.5 x 3)", 0, MSG_SERVER_PARAM, nullptr, "",
       "Error reading server_param: readed 1 params.\n"},
      {"server_param with a nan", "(server_param 1.5 nan 3)", 0, MSG_SERVER_PARAM, nullptr, "",
       "Error reading server_param: readed 1 params.\n"},
      {"keyword glued to its parenthesis", "(server_param)", 0, 0, nullptr},
      {"player_param", "(player_param 18 3 1 0)", 1, MSG_PLAYER_PARAM, [](const server_message&) {}},
      {"player_type", "(player_type 0 1.05 45)", 1, MSG_PLAYER_TYPE, [](const server_message&) {}},
      {"init reply is not for the parser", "(init l 1 before_kick_off)", 0, 0, nullptr},
      {"keyword is compared exactly", "(seen 1)", 0, 0, nullptr},
      {"no parenthesis", "see 1", 0, 0, nullptr},
      {"empty", "", 0, 0, nullptr},
  };
}

TEST(Parser, DatagramTable) {
  for (const parse_case& c : parse_cases()) {
    SCOPED_TRACE(c.label);
    // No case expects -1, so a parser that left the type unset cannot pass on the value of the
    // case before.
    slot.message_type = -1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result = parse(c.text);
    // Both captures end before the first ASSERT: an early return with one still open would make
    // the next capture abort.
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(result, c.result);
    EXPECT_EQ(out, c.out != nullptr ? c.out : "");
    EXPECT_EQ(err, c.err != nullptr ? c.err : "");
    if (result == 1) {
      EXPECT_EQ(slot.message_type, c.type);
      c.check(slot);
    }
  }
}

TEST(Parser, BodyReportWithoutItemsLeavesNoStaleCounts) {
  ASSERT_EQ(parse("(sense_body 10 (view_mode low wide) (stamina 3500 0.9) (speed 0.4 12) (head_angle -30) "
                  "(kick 2) (dash 5) (turn 1) (say 0) (turn_neck 3) (catch 0) (move 1) (change_view 2))"),
            1);
  // This second report lacks seven of the counts. They must read -1, meaning not reported, rather
  // than the numbers the first one left in slot, such as 5 for dash.
  ASSERT_EQ(parse("(sense_body 11 (view_mode high normal) (stamina 3400 1) (speed 0 0) (head_angle 0) (kick 3))"), 1);
  const sense_body_info& s = slot.payload.sense_body;
  EXPECT_EQ(s.time, 11);
  EXPECT_EQ(s.kick_count, 3);
  const int missing[] = {s.dash_count, s.turn_count,      s.say_count,
                         s.catch_count, s.turn_neck_count, s.move_count, s.change_view_count};
  for (int count : missing) EXPECT_EQ(count, -1);
}

TEST(Parser, NextTokenCutsOneElement) {
  char text[] = "a (b (c d)) e)";
  char* first = text;
  // next_token ends the current element in place and returns the start of the following one.
  // Nested parentheses are counted, so "(b (c d))" stays whole.
  char* second = next_token(first);
  ASSERT_NE(second, nullptr);
  char* third = next_token(second);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(next_token(third), nullptr);
  EXPECT_STREQ(first, "a");
  EXPECT_STREQ(second, "(b (c d))");
  EXPECT_STREQ(third, "e");
  char unclosed[] = "(a b";
  // An element without its closing parenthesis also gives null but leaves the text unchanged, so
  // null alone does not tell the end of a list from a broken one.
  EXPECT_EQ(next_token(unclosed), nullptr);
  EXPECT_STREQ(unclosed, "(a b");
}

TEST(Parser, TeamNameLongerThan125EndsTheProcess) {
  const std::string team(126, 't');
  // EXPECT_EXIT runs the block in a child process and matches only its standard error, so standard
  // output is redirected there. Status 255 is what exit(-1) gives, since only the low eight bits
  // are passed on.
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        parse("(see 1 ((b) 1 0))", team.c_str());
      },
      testing::ExitedWithCode(255), "FATAL ERROR: PARSER: teamname too long\\.");
  const std::string longest(125, 't');
  // 125 characters is the longest name allowed, and it must still be recognised as the own team,
  // hence id 1.
  EXPECT_EQ(parse("(see 1 ((p \"" + longest + "\" 2) 1 0))", longest.c_str()), 1);
  EXPECT_EQ(slot.payload.visual.objects[0].id, 1);
}

// The recorded datagrams of a real server.
struct recorded {
  std::string label;
  std::string text;
};

std::vector<recorded> recorded_datagrams() {
  std::vector<recorded> lines;
  // If the file cannot be opened the list stays empty; the tests that read it ask for minimum
  // counts, so they fail instead of passing on nothing.
  std::ifstream file(DATAGRAMS_FILE);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::size_t start = 0;
    // A lowq line has one word before the datagram, the others three, as in "147 probe 34112
    // (see". The label keeps its trailing blank, which comparisons with it must include.
    const int fields = line.rfind("lowq ", 0) == 0 ? 1 : 3;
    for (int i = 0; i < fields; ++i) start = line.find(' ', start) + 1;
    lines.push_back({line.substr(0, start), line.substr(start)});
  }
  return lines;
}

TEST(Parser, EveryRecordedDatagramParses) {
  const std::vector<recorded> lines = recorded_datagrams();
  ASSERT_GE(lines.size(), 40u);
  for (const recorded& r : lines) {
    SCOPED_TRACE(r.label + r.text.substr(0, 40));
    // Takes the word between the opening parenthesis and the first blank: in "(see 0" the blank is
    // at index 4, so three characters from index 1 give "see".
    const std::string keyword = r.text.substr(1, r.text.find(' ') - 1);
    const int result = parse(r.text, "ProbeTeam");
    if (keyword == "init") {  // read by the joining handshake, not here
      EXPECT_EQ(result, 0);
      continue;
    }
    ASSERT_EQ(result, 1);
    if (keyword == "see") {
      ASSERT_EQ(slot.message_type, MSG_SEE);
      const visual_info& v = slot.payload.visual;
      std::size_t groups = 0;
      // Each object starts with a double parenthesis, so counting "((" gives the number of objects
      // independently of the parser.
      for (std::size_t at = r.text.find("(("); at != std::string::npos; at = r.text.find("((", at + 2)) ++groups;
      EXPECT_EQ(v.count, static_cast<int>(std::min<std::size_t>(groups, max_seen_objects)));
      // The recording is expected to show no other team, hence no opponent name here and no player
      // with id -1 below.
      EXPECT_STREQ(v.opponent_name, "");
      for (int i = 0; i < v.count; ++i) {
        const seen_object& o = v.objects[i];
        EXPECT_GE(o.object_kind, OBJ_BALL);
        EXPECT_LE(o.object_kind, OBJ_LINE);
        EXPECT_NE(o.dist, 1000) << "object " << i;
        if (o.object_kind == OBJ_PLAYER) {
          EXPECT_NE(o.id, -1) << "object " << i;
        }
        if (o.object_kind == OBJ_FLAG && o.identified) {
          EXPECT_LT(o.id, FLAG_UNKNOWN) << "object " << i;
        }
        if ((o.object_kind == OBJ_GOAL || o.object_kind == OBJ_LINE) && o.identified) {
          EXPECT_NE(o.id, 0) << "object " << i;
        }
      }
    } else if (keyword == "hear") {
      ASSERT_EQ(slot.message_type, MSG_HEAR);
      const hear_info& h = slot.payload.hear;
      EXPECT_NE(h.text[0], '\0');
      if (h.hear_sender == HEAR_REFEREE) {
        EXPECT_EQ(playmode_code(h.text), PM_KICK_OFF_L);
      } else {
        EXPECT_EQ(h.text[0], '"');
      }
    } else if (keyword == "sense_body") {
      ASSERT_EQ(slot.message_type, MSG_SENSE_BODY);
      const sense_body_info& s = slot.payload.sense_body;
      EXPECT_GT(s.stamina, 7000);
      EXPECT_EQ(s.effort, 1);
      const int counts[] = {s.kick_count, s.dash_count,      s.turn_count, s.say_count,
                            s.turn_neck_count, s.catch_count, s.move_count, s.change_view_count};
      for (int count : counts) EXPECT_GE(count, 0);
    } else if (keyword == "server_param") {
      ASSERT_EQ(slot.message_type, MSG_SERVER_PARAM);
      EXPECT_EQ(slot.payload.server_param.value[1], 14.02);  // goal width
      EXPECT_EQ(slot.payload.server_param.value[71], 100);   // simulation step, ms
      EXPECT_EQ(slot.payload.server_param.value[86], 0.1);   // distance quantisation
      EXPECT_EQ(slot.payload.server_param.value[103], 100);  // drop-ball time
    }
  }
}

// Direction 0 is also what self and referee give, so hear_sender and not direction tells who
// spoke.
TEST(Parser, RecordedHearSenders) {
  struct {
    const char* text;
    int sender;
    double direction;
  } cases[] = {
      {"(hear 0 self \"probe\")", HEAR_SELF, 0},
      {"(hear 0 180 \"probe\")", HEAR_PLAYER, 180},
      {"(hear 0 -90 \"peer\")", HEAR_PLAYER, -90},
      {"(hear 0 referee kick_off_l)", HEAR_REFEREE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(parse(c.text), 1);
    EXPECT_EQ(slot.payload.hear.hear_sender, c.sender);
    EXPECT_EQ(slot.payload.hear.direction, c.direction);
  }
}

// The probe player stood at (-10, 0) facing the right goal for its first see
// and its low-quality see: every flag's distance and direction must agree
// with the table's position of the flag the parser named.
TEST(Parser, RecordedFlagsMatchTheirTablePositions) {
  int checked = 0;
  for (const recorded& r : recorded_datagrams()) {
    if (r.label != "147 probe 34112 " && r.label != "lowq ") continue;
    if (r.text.rfind("(see", 0) != 0) continue;
    SCOPED_TRACE(r.label);
    ASSERT_EQ(parse(r.text, "ProbeTeam"), 1);
    const visual_info& v = slot.payload.visual;
    for (int i = 0; i < v.count; ++i) {
      const seen_object& o = v.objects[i];
      if (o.object_kind != OBJ_FLAG) continue;
      const flag_row& flag = flag_table[o.id];
      // Subtracting the player's x of -10 adds 10. For flag 30 at (57.5, 30) this gives dx 67.5
      // and dy 30, so a direction of about 23.96 degrees and a distance of about 73.87.
      const double dx = flag.x + 10.0, dy = flag.y;
      const double dir = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
      const double dist = std::hypot(dx, dy);
      const bool direction_only = o.dir == SEEN_NO_DIR;
      // In a direction-only entry the angle is in dist, so the value to compare comes from there
      // and the distance check is left out.
      EXPECT_NEAR(direction_only ? o.dist : o.dir, dir, 1.0) << flag.name;
      if (!direction_only) {
        // The tolerance grows with the distance because the server rounds far distances more
        // coarsely: at 73.87 it is about 1.58.
        EXPECT_NEAR(o.dist, dist, 0.02 * dist + 0.1) << flag.name;
      }
      ++checked;
    }
  }
  EXPECT_GE(checked, 25);
}

TEST(FlagTable, RowsAndLookup) {
  for (int row = 0; row < flag_count; ++row) {
    // Code that indexes flag_table by a parsed id, as the test above does, relies on the rows
    // being in id order.
    EXPECT_EQ(flag_table[row].id, row);
    EXPECT_EQ(flag_id(flag_table[row].name, std::strlen(flag_table[row].name)), row) << flag_table[row].name;
  }
  // The lookup takes a length and needs a full match: "r b" only begins "r b 30".
  EXPECT_EQ(flag_id("r b", 2), FLAG_UNKNOWN);  // a prefix is not a name
  EXPECT_EQ(flag_id("r b 30", 6), 30);
  EXPECT_EQ(flag_table[30].x, 57.5);
  EXPECT_EQ(flag_table[30].y, 30);
  EXPECT_EQ(flag_table[13].y, -7.01);
  EXPECT_EQ(flag_table[12].y, 20.16);
  EXPECT_EQ(flag_table[42].x, -50);
  EXPECT_EQ(flag_table[42].y, 39);
}

}  // namespace
