/*
 * Feeds configuration text to the team.conf parser, first piece by piece and then as whole files,
 * and checks what ends up in the agent record. Reading the names comes first and gives equal names
 * one shared record; the task lines then fill those records with the line of the player's own
 * number, which must be known by then. A full load finds that number from the player's name.
 * Loading and completeness are separate questions: a load can return 0 and still leave formations
 * without a task, so the tests ask both.
 */
#include "runtime/team_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "runtime/agent_record.h"
#include "runtime/init.h"
#include "team_conf_dir.h"

namespace {

// A read-only stream over a text; the text must outlive it.
FILE* text_file(const std::string& text) {
  // fmemopen takes a non-const pointer, but a stream opened with "r" does not write through it.
  // The size leaves out the closing null character, so the stream ends where the text does.
  return fmemopen(const_cast<char*>(text.data()), text.size(), "r");
}

// Runs the name section alone and returns the parser's code, 0 for success. The header is passed
// as an argument and is not part of the text, which begins with the line after it.
int read_names(const std::string& text) {
  FILE* file = text_file(text);
  char line[512];
  const int rc = get_formation_names("[FormationsNames]", line, sizeof line, file);
  std::fclose(file);
  return rc;
}

class TeamConfig : public testing::Test {
 protected:
  void SetUp() override { start_from_start_up_state(); }
  void TearDown() override { reset_start_up_state(); }
};

TEST(SqueezeLine, RemovesBlanksAndNewlines) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"win1 = 442 \n", "win1=442"},
      {"\t7 = (M, L, (-10, -20))\r\n", "7=(M,L,(-10,-20))"},
      {"neutral=433", "neutral=433"},
      {"   \n", ""},
  };
  for (const auto& c : cases) {
    char line[64];
    std::snprintf(line, sizeof line, "%s", c.in);
    // Edits the buffer in place, hence the writable copy of each case. Blanks inside a line go as
    // well as those at its end, and a line of nothing but blanks becomes empty.
    squeeze_line(line, sizeof line);
    EXPECT_STREQ(line, c.out) << c.in;
  }
}

TEST_F(TeamConfig, EqualFormationNamesShareOneRecord) {
  const struct {
    const char* label;
    const char* text;
    // Number of different names, and so of records: A,B,A,B,C makes 3.
    int count;
    int same_as[FORMATION_SLOTS];  // the slot whose record each slot uses
  } cases[] = {
      {"five distinct", "neutral=A\nwin1=B\nwin2=C\nlose1=D\nlose2=E\n", 5, {0, 1, 2, 3, 4}},
      {"A,A,A,B,B", "neutral=A\nwin1=A\nwin2=A\nlose1=B\nlose2=B\n", 2, {0, 0, 0, 3, 3}},
      {"five equal", "lose2=A\nwin2=A\nneutral=A\nlose1=A\nwin1=A\n", 1, {0, 0, 0, 0, 0}},
      {"A,B,A,B,C", "neutral=A\nwin1=B\nwin2=A\nlose1=B\nlose2=C\n", 3, {0, 1, 0, 1, 4}},
      {"comments and blanks", "# names\nneutral = 442 \nwin1=442\n#x\nwin2=433\nlose1=442\nlose2=433\n",
       2, {0, 0, 2, 0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    reset_start_up_state();
    ASSERT_EQ(read_names(c.text), 0);
    // Straight after the names are read, the count equals the number of records, as none has its
    // task yet.
    EXPECT_EQ(formation_count, c.count);
    // A set of addresses keeps one entry for each record, so its size shows sharing whatever slots
    // the record sits in.
    std::set<const formation*> records;
    for (int i = 0; i < FORMATION_SLOTS; ++i) {
      ASSERT_NE(agent_record.formations[i], nullptr);
      EXPECT_EQ(agent_record.formations[i], agent_record.formations[c.same_as[i]]) << "slot " << i;
      EXPECT_EQ(agent_record.formations[i]->loaded, 0);
      records.insert(agent_record.formations[i]);
    }
    EXPECT_EQ(static_cast<int>(records.size()), c.count);
    // Play starts in the neutral formation, whichever key came first in the text.
    EXPECT_EQ(agent_record.current_formation, agent_record.formations[NEUTRAL]);
  }
}

TEST_F(TeamConfig, FormationNamesAreCutAndIncompleteSectionsFail) {
  const std::string long_name(40, 'x');
  ASSERT_EQ(read_names("neutral=" + long_name + "\nwin1=a\nwin2=a\nlose1=a\nlose2=a\n"), 0);
  // Of the 40 characters 31 are kept, and the over-long name does not disturb the lines after it.
  EXPECT_EQ(std::string(agent_record.formations[NEUTRAL]->name), std::string(31, 'x'));
  EXPECT_STREQ(agent_record.formations[WIN1]->name, "a");

  const char* incomplete[] = {
      "neutral=A\nwin1=A\nwin2=A\nlose1=A\n",            // end of the file
      "neutral=A\nwin1=A\n\nwin2=A\nlose1=A\nlose2=A\n",  // empty line
      "neutral=A\nwin1=A\n[FormationsDescriptions]\n",   // next section
      "neutral=A\n[EndFile]\n",
  };
  for (const char* text : incomplete) {
    reset_start_up_state();
    // The five keys must stand together. The second text does hold all of them, but its empty line
    // ends the section after two, so it fails like the others.
    EXPECT_NE(read_names(text), 0) << text;
  }
}

TEST_F(TeamConfig, OneTaskLine) {
  const struct {
    const char* label;
    int number;
    const char* text;
    int rc_zero;  // 1 when the task is read
    // Exact text expected on stderr. The one message here counts values: a full line has 17 (role,
    // flank, eight coordinates, six numbers and the offside letter), while "(M,L,(-10,-20))"
    // yields 4.
    const char* err;
    // Looked at only when the task is read; the failing cases leave them at 0.
    int role, flank, offside;
  } cases[] = {
      {"own line", 7, "7 = (M, L, (-10, -20), (-8, -15), (-30, -18), (20, -22), 15, 25, 0.5, 0.8, 0.2, 1, Y)\n",
       1, "", ROLE_M, FLANK_L, 1},
      {"other players skipped", 7,
       "1=(G,C,(-50,0),(-50,0),(-50,0),(-45,0),10,15,0.2,0.9,3,1,N)\n"
       "10=(F,R,(-1,0),(-10,0),(-5,0),(38,0),15,25,0.8,0.6,28,1,N)\n"
       "7=(M,L,(-10,-20),(-8,-15),(-30,-18),(20,-22),15,25,0.5,0.8,0.2,1,Y)\n",
       1, "", ROLE_M, FLANK_L, 1},
      {"two-digit number", 10,
       "1=(G,C,(-50,0),(-50,0),(-50,0),(-45,0),10,15,0.2,0.9,3,1,N)\n"
       "10=(F,R,(-1,0),(-10,0),(-5,0),(38,0),15,25,0.8,0.6,28,1,n)\n",
       1, "", ROLE_F, FLANK_R, 0},
      {"lower-case offside", 3, "3=(S,C,(-20,0),(-20,0),(-45,0),(-20,0),10,20,0.3,0.9,10,1,y)\n", 1, "",
       ROLE_S, FLANK_C, 1},
      {"lower-case role", 7, "7=(m,L,(-10,-20),(-8,-15),(-30,-18),(20,-22),15,25,0.5,0.8,0.2,1,Y)\n", 0,
       "", 0, 0, 0},
      {"lower-case flank", 7, "7=(M,l,(-10,-20),(-8,-15),(-30,-18),(20,-22),15,25,0.5,0.8,0.2,1,Y)\n",
       0, "", 0, 0, 0},
      {"unknown offside letter", 7,
       "7=(M,L,(-10,-20),(-8,-15),(-30,-18),(20,-22),15,25,0.5,0.8,0.2,1,X)\n", 0, "", 0, 0, 0},
      {"too few values", 7, "7=(M,L,(-10,-20))\n", 0,
       "Error in init(297): get_one_task: sscanf wait 17, but return 4\n", 0, 0, 0},
      {"empty line first", 7, "\n7=(M,L,(-10,-20),(-8,-15),(-30,-18),(20,-22),15,25,0.5,0.8,0.2,1,Y)\n",
       0, "", 0, 0, 0},
      {"next header first", 7, "[433]\n7=(M,L,(-10,-20),(-8,-15),(-30,-18),(20,-22),15,25,0.5,0.8,0.2,1,Y)\n",
       0, "", 0, 0, 0},
      {"end of the file", 7, "1=(G,C,(-50,0),(-50,0),(-50,0),(-45,0),10,15,0.2,0.9,3,1,N)\n", 0, "", 0,
       0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Selects the line to read. With number 10 the line "1=" must be passed over, although 10
    // begins with the same digit.
    agent_record.player_number = c.number;
    // A named copy, because the stream reads from this text until it is closed.
    const std::string text = c.text;
    FILE* file = text_file(text);
    formation task{};
    char line[512];
    testing::internal::CaptureStderr();
    const int rc = get_one_task(&task, line, sizeof line, file);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    std::fclose(file);
    EXPECT_EQ(rc == 0, c.rc_zero == 1);
    // A task counts as loaded only when its whole line was accepted; a wrong letter in the last
    // place is enough to leave it at 0.
    EXPECT_EQ(task.loaded, c.rc_zero);
    if (!c.rc_zero) continue;
    EXPECT_EQ(task.role, c.role);
    EXPECT_EQ(task.flank, c.flank);
    EXPECT_EQ(task.offside_aware, c.offside);
  }

  // Every value lands in its member.
  agent_record.player_number = 7;
  // All numbers on this line differ, so two members filled in the wrong order would be noticed.
  const std::string text =
      "7=(M,L,(-10,-20),(-8,-15),(-30,-18),(20,-22),15,25,0.5,0.8,0.2,1.5,Y)\n";
  FILE* file = text_file(text);
  formation t{};
  char line[512];
  ASSERT_EQ(get_one_task(&t, line, sizeof line, file), 0);
  std::fclose(file);
  EXPECT_DOUBLE_EQ(t.our_kickoff_pos.x, -10);
  EXPECT_DOUBLE_EQ(t.our_kickoff_pos.y, -20);
  EXPECT_DOUBLE_EQ(t.opp_kickoff_pos.x, -8);
  EXPECT_DOUBLE_EQ(t.opp_kickoff_pos.y, -15);
  EXPECT_DOUBLE_EQ(t.defence_pos.x, -30);
  EXPECT_DOUBLE_EQ(t.defence_pos.y, -18);
  EXPECT_DOUBLE_EQ(t.attack_pos.x, 20);
  EXPECT_DOUBLE_EQ(t.attack_pos.y, -22);
  EXPECT_DOUBLE_EQ(t.active_radius, 15);
  EXPECT_DOUBLE_EQ(t.passive_radius, 25);
  EXPECT_DOUBLE_EQ(t.Pressing, 0.5);
  EXPECT_DOUBLE_EQ(t.Passable, 0.8);
  EXPECT_DOUBLE_EQ(t.Shootable, 0.2);
  EXPECT_DOUBLE_EQ(t.PlayStyle, 1.5);
}

TEST_F(TeamConfig, TasksEndingEarlyReportTheMissingCount) {
  // Five slots but three records: A for neutral and win1, B for win2 and lose1, C for lose2.
  ASSERT_EQ(read_names("neutral=A\nwin1=A\nwin2=B\nlose1=B\nlose2=C\n"), 0);
  agent_record.player_number = 1;
  // Only A gets a task; the comment that mentions B does not open a block. Three records less one
  // loaded gives the 2 in the message.
  const std::string text = "[A]\n1=(G,C,(-50,0),(-50,0),(-50,0),(-45,0),10,15,0.2,0.9,3,1,N)\n\n# B\n";
  FILE* file = text_file(text);
  char line[512];
  testing::internal::CaptureStderr();
  EXPECT_NE(get_tasks("[FormationsDescriptions]", line, sizeof line, file), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error in init(368): get_tasks: some formations are not loaded - 2\n");
  std::fclose(file);
  EXPECT_EQ(agent_record.formations[NEUTRAL]->loaded, 1);
  EXPECT_EQ(agent_record.formations[WIN2]->loaded, 0);
}

TEST_F(TeamConfig, SharedNamesAndSubstringMatches) {
  // Makes a temporary directory the current one, where the load finds its team.conf. The object
  // must live until the load is done, since its destructor goes back and deletes the copy.
  scoped_team_conf conf(fixture_path("two_formations.conf"));
  // Set before the load, which searches the file for this name to find the player's number.
  std::snprintf(agent_record.player_name, sizeof agent_record.player_name, "Bob");
  testing::internal::CaptureStderr();
  ASSERT_EQ(load_team_cfg(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(team_cfg_complete());
  EXPECT_STREQ(agent_record.team_name, "PairTeam");
  // "5Bobby" also contains Bob and comes before "10Bob".
  EXPECT_EQ(agent_record.player_number, 5);
  // Back at 0 once each record has its task, so it counts records still waiting, not formations in
  // use.
  EXPECT_EQ(formation_count, 0);

  formation* const* slots = agent_record.formations;
  EXPECT_EQ(slots[WIN1], slots[NEUTRAL]);
  EXPECT_EQ(slots[WIN2], slots[NEUTRAL]);
  EXPECT_EQ(slots[LOSE2], slots[LOSE1]);
  EXPECT_NE(slots[LOSE1], slots[NEUTRAL]);
  EXPECT_EQ(agent_record.current_formation, slots[NEUTRAL]);

  // The header [442-attack] holds the task of 442.
  EXPECT_STREQ(slots[NEUTRAL]->name, "442");
  EXPECT_EQ(slots[NEUTRAL]->loaded, 1);
  EXPECT_EQ(slots[NEUTRAL]->role, ROLE_M);
  EXPECT_EQ(slots[NEUTRAL]->flank, FLANK_L);
  EXPECT_EQ(slots[NEUTRAL]->offside_aware, 1);
  EXPECT_DOUBLE_EQ(slots[NEUTRAL]->defence_pos.x, -30);
  EXPECT_STREQ(slots[LOSE1]->name, "433");
  EXPECT_EQ(slots[LOSE1]->loaded, 1);
  EXPECT_EQ(slots[LOSE1]->role, ROLE_D);
  EXPECT_EQ(slots[LOSE1]->flank, FLANK_R);
  EXPECT_EQ(slots[LOSE1]->offside_aware, 0);
  EXPECT_DOUBLE_EQ(slots[LOSE1]->PlayStyle, 1.2);
}

TEST_F(TeamConfig, LowerCaseRoleFailsTheLoad) {
  scoped_team_conf conf(fixture_path("lower_role.conf"));
  std::snprintf(agent_record.player_name, sizeof agent_record.player_name, "Bob");
  // Unlike the truncated file below, a task line that cannot be read makes the load itself fail.
  EXPECT_EQ(load_team_cfg(), 1);
  EXPECT_FALSE(team_cfg_complete());
}

TEST_F(TeamConfig, TruncatedFileLoadsButFailsTheStartUp) {
  scoped_team_conf conf(fixture_path("truncated.conf"));
  const struct {
    const char* name;
    // Whether the cut file still gives this player a number: Bob is found, Zed is not.
    int number_found;
  } cases[] = {{"Bob", 1}, {"Zed", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_start_up_state();
    std::snprintf(agent_record.player_name, sizeof agent_record.player_name, "%s", c.name);
    // Returns 0 for both players, so this result alone does not show that the team is ready; the
    // completeness check does.
    EXPECT_EQ(load_team_cfg(), 0);
    EXPECT_FALSE(team_cfg_complete());
    if (c.number_found) {
      EXPECT_EQ(agent_record.player_number, 1);
      // Both records still wait for a task, which is why all five slots show loaded as 0.
      EXPECT_EQ(formation_count, 2);
      for (const formation* f : agent_record.formations) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->loaded, 0);
      }
    }

    // Starts over so that parse_command_line does the whole load itself from the same directory,
    // instead of finding the state left by the call above.
    reset_start_up_state();
    // Strings of their own give the writable char pointers that argv needs. As in main, a null
    // pointer closes the array and is not part of the count of 5.
    std::string args[] = {"agent", "-n", c.name, "-h", "srv"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(),
                    nullptr};
    testing::internal::CaptureStderr();
    // The missing number and the missing tasks end in the same code and the same message.
    EXPECT_EQ(parse_command_line(5, argv), 11);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error in init(146): Errors during load team.conf\n");
  }
}

// The team's own file: every player finds its number and a sound task in
// every formation.
TEST_F(TeamConfig, RealTeamConfForEveryPlayer) {
  scoped_team_conf conf(real_team_conf());
  // Ordered by player number: the name at index n - 1 must be found as number n.
  const char* names[] = {"Ansel",  "Boris",  "Cyril",    "Dorian", "Edmund", "Felix",
                         "Gideon", "Hector", "Ignatius", "Jasper", "Leopold"};
  for (int n = 1; n <= 11; ++n) {
    SCOPED_TRACE(names[n - 1]);
    reset_start_up_state();
    std::snprintf(agent_record.player_name, sizeof agent_record.player_name, "%s", names[n - 1]);
    testing::internal::CaptureStderr();
    ASSERT_EQ(load_team_cfg(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(team_cfg_complete());
    EXPECT_STREQ(agent_record.team_name, "Meridian");
    EXPECT_EQ(agent_record.player_number, n);

    std::set<std::string> distinct;
    for (const formation* f : agent_record.formations) {
      SCOPED_TRACE(f->name);
      distinct.insert(f->name);
      EXPECT_EQ(f->loaded, 1);
      // Holds in both directions: player 1 is the goalkeeper in every formation, and nobody else
      // is in any.
      EXPECT_EQ(f->role == ROLE_G, n == 1);
      // The centre of the field is the origin, so a negative x at kick-off means the own half.
      EXPECT_LT(f->our_kickoff_pos.x, 0);
      EXPECT_LE(std::fabs(f->our_kickoff_pos.y), 34);
      EXPECT_LT(f->opp_kickoff_pos.x, 0);
      EXPECT_LE(std::fabs(f->opp_kickoff_pos.y), 34);
      // Distance from the centre when the opponents kick off. A place such as (-8, -15) is 17 away
      // and passes.
      EXPECT_GT(std::hypot(f->opp_kickoff_pos.x, f->opp_kickoff_pos.y), 9.15);
      for (const point& p : {f->defence_pos, f->attack_pos}) {
        EXPECT_LE(std::fabs(p.x), 52.5);
        EXPECT_LE(std::fabs(p.y), 34);
      }
      // The defence position may be level with the attack position but never ahead of it.
      EXPECT_LE(f->defence_pos.x, f->attack_pos.x);
      EXPECT_GT(f->active_radius, 0);
      EXPECT_LT(f->active_radius, f->passive_radius);
      EXPECT_GT(f->PlayStyle, 0);
    }
    // Each slot has a name of its own, so no formation here borrows another's task.
    EXPECT_EQ(distinct.size(), 5u);
    // A name inside another formation's header would load that block too.
    for (const std::string& name : distinct) {
      // Goes through each pair in both orders, because containment is one-sided: 442 lies inside
      // [442-attack], but 442-attack does not lie inside [442].
      for (const std::string& other : distinct) {
        if (name == other) continue;
        EXPECT_EQ(("[" + other + "]").find(name), std::string::npos) << name << " in " << other;
      }
    }
    EXPECT_STREQ(agent_record.current_formation->name, "Flat442");
  }
}

}  // namespace
