/*
 * Holds the current world model and the copy saved before each update, and keeps their player
 * arrays in order. An entry exists as long as its time is not UNKNOWN_TIME, so forgetting an
 * object means overwriting that one field. Duplicate removal and forgetting leave holes in the
 * arrays, and compaction closes them and refreshes the three view counts.
 */
#include "world/field.h"

#include <cstring>

#include "runtime/server_params.h"

field_t field;
field_t prev_field;

unsigned world_revision;
// Set by process_sense_body from the third report in a row with the same time; one repeat is not
// enough.
int clock_stopped;
double expected_body_dir;
int expected_body_dir_valid;
double turndir;
int turndir_valid;
int collision_flag;
int ball_collision_flag;
int special_formation;

namespace {

void forget_all(player_record* records, int n) {
  for (int i = 0; i < n; ++i) records[i].time = UNKNOWN_TIME;
}

void place_goalpost(goalpost& post, point pos) {
  // A post still in memory keeps its polar; only a forgotten one gets a position computed from the
  // agent's own pose.
  if (post.time != UNKNOWN_TIME) return;
  post.pos = pos;
  post.polar = glob2polar(pos);
}

}  // namespace

void init_field() {
  ++world_revision;
  std::memset(&prev_field, 0, sizeof prev_field);
  field.first_see = 1;
  field.from_see = 0;
  field.ball.time = UNKNOWN_TIME;
  field.our_goal.time = UNKNOWN_TIME;
  field.opp_goal.time = UNKNOWN_TIME;
  field.opp_left_post.time = UNKNOWN_TIME;
  field.opp_right_post.time = UNKNOWN_TIME;
  // Must follow the UNKNOWN_TIME marks above, since posts with any other time are skipped.
  default_goalposts();
  forget_all(field.teammates, MAX_TEAMMATES);
  forget_all(field.opponents, MAX_OPPONENTS);
  forget_all(field.ufos, MAX_UFOS);
  field.who_with_ball = 12;
  field.someone_at_ball = 0;
  field.view_ours = field.view_opps = field.view_ufos = 0;
}

void save_field() { prev_field = field; }

void default_goalposts() {
  const double half_goal = 0.5 * server_params.goal_size;
  place_goalpost(field.our_goal, {-52.5, 0});
  place_goalpost(field.opp_goal, {52.5, 0});
  place_goalpost(field.opp_left_post, {52.5, -half_goal});
  place_goalpost(field.opp_right_post, {52.5, half_goal});
}

void clear_player(player_record* record) {
  *record = player_record{};
  // The zeroed time would read as cycle 0, an occupied slot.
  record->time = UNKNOWN_TIME;
}

void remove_same_unum(player_record* records, int n) {
  for (int i = 0; i < n - 1; ++i) {
    if (records[i].unum == -1) continue;
    for (int j = i + 1; j < n; ++j) {
      if (records[j].time == UNKNOWN_TIME || records[j].unum != records[i].unum) continue;
      // The later sighting wins: with times 40 and 38 record j goes, with 40 and 40 record i does.
      if (records[j].time < records[i].time) {
        clear_player(&records[j]);
      } else {
        clear_player(&records[i]);
        break;  // record i is gone; its number no longer repeats anything
      }
    }
  }
}

void remove_same_unum_all() {
  remove_same_unum(field.teammates, MAX_TEAMMATES);
  remove_same_unum(field.opponents, MAX_OPPONENTS);
}

// Fills holes from the back, so order is lost: A, empty, B, empty, C becomes A, C, B and returns
// 3. The last pointer is inclusive.
int compact_players(player_record* first, player_record* last) {
  if (!first || !last) return 0;
  player_record* begin = first;
  player_record* end = last;
  while (begin < end) {
    while (begin < end && begin->time != UNKNOWN_TIME) ++begin;
    while (begin < end && end->time == UNKNOWN_TIME) --end;
    if (begin != end) {
      *begin = *end;
      ++begin;
      end->time = UNKNOWN_TIME;
      --end;
    }
  }
  int count = 0;
  // The slot where both pointers met may be live or empty, so it is tested here.
  for (player_record* p = first; p <= last && p->time != UNKNOWN_TIME; ++p) ++count;
  return count;
}

void compact_all_players() {
  field.view_ours = static_cast<short>(compact_players(field.teammates, field.teammates + MAX_TEAMMATES - 1));
  field.view_opps = static_cast<short>(compact_players(field.opponents, field.opponents + MAX_OPPONENTS - 1));
  field.view_ufos = static_cast<short>(compact_players(field.ufos, field.ufos + MAX_UFOS - 1));
}

void clear_goalie_flags(player_record* records, int n) {
  for (int i = 0; i < n; ++i) records[i].goalie = 0;
}

void reset_world() {
  std::memset(&field, 0, sizeof field);
  std::memset(&prev_field, 0, sizeof prev_field);
  clock_stopped = 0;
  expected_body_dir = 0;
  expected_body_dir_valid = 0;
  turndir = 0;
  turndir_valid = 0;
  collision_flag = 0;
  ball_collision_flag = 0;
  special_formation = 0;
}
