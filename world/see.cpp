/*
 * Turns a received see into an updated field. process_see drops stale objects, brings the seen
 * directions into the body frame, estimates the agent's own place and direction from the flags,
 * and then merges the objects one by one. complete_field tidies the player arrays, stamps the
 * times and derives what depends on the finished picture; final_update runs the same completion
 * without a see. The steps share agent_record, field and the expected body direction, which
 * check_see_time has to read before complete_field invalidates it.
 */
#include "world/see.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>

#include "play/race.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/state_dumps.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/forget.h"
#include "world/geometry.h"
#include "world/localize.h"
#include "world/memory.h"
#include "world/sensoric.h"

namespace {

constexpr double kPi = std::numbers::pi;
// More objects than any see of a real field shows: such a see is not used.
constexpr int kMaxUsableObjects = 81;

double head_to_body_degrees(double head_angle, double degrees) {
  // head_angle is in radians, the other angle and the result in degrees. A head turned by pi / 2
  // and an object at 120 give 210, which is reduced to -150.
  return norm_angle(head_angle + degrees * kPi / 180.0) * 180.0 / kPi;
}

// The first opponent team name selects a formation made for that team.
// Written by both builds: it says which formation the game is played with.
void learn_opponent_name(const visual_info& see) {
  agent_record_t& a = agent_record;
  // The name is learned once; later sees return here, so the formation is not chosen again.
  if (a.opp_team_name[0] != '\0') return;
  if (see.opponent_name[0] == '\0' || see.opponent_name[0] == ' ') return;
  // The length is limited by both arrays, with one byte kept for the terminator, so a name without
  // a terminator cannot run past either.
  const size_t n = strnlen(see.opponent_name, std::min(sizeof see.opponent_name,
                                                         sizeof a.opp_team_name - 1));
  std::memcpy(a.opp_team_name, see.opponent_name, n);
  a.opp_team_name[n] = '\0';
  const std::string_view name(a.opp_team_name, n);

  trace_text("Opponent teamname - <");
  trace_text(name);
  trace_text(">, search special formation\n");
  for (int i = 0; i < FORMATION_SLOTS; ++i) {
    formation* f = a.formations[i];
    trace_text("Formation[");
    trace_int(i);
    trace_text("] - ");
    if (f) trace_text(std::string_view(f->name, strnlen(f->name, sizeof f->name)));
    trace_newline();
    // The first loaded formation whose name equals the stored team name wins. Without a match
    // current_formation stays as it was.
    if (f && f->loaded && std::string_view(f->name, strnlen(f->name, sizeof f->name)) == name) {
      a.current_formation = f;
      special_formation = 1;
      trace_text("Set formation:\n");
      dump_formation();
      break;
    }
  }
}

bool is_turn(const command_slot& slot) { return slot.Command_ID == CMD_TURN; }

// Completes field for time t; views_usable is false for a see whose
// objects were not applied, which then may neither set view flags nor
// delete what it did not show.
void complete_field(int t, bool views_usable) {
  agent_record_t& a = agent_record;
  compact_all_players();
  classify_unknown_players();
  merge_duplicate_players();
  field.view_width_at_see = a.view_width;
  // The expectation holds for one see; until it is set again, check_see_time reports no turn.
  expected_body_dir_valid = 0;
  field.time = t;
  field.view_time = t;
  field.first_see = 0;
  field.from_see = 1;
  field.update_pending = 0;
  // Compaction is repeated after the merge and again further down, so that the code that follows
  // works on compacted arrays.
  compact_all_players();
  remove_same_unum_all();
  // view_time was just set to t, so this asks whether t is the current cycle. A see of cycle 100
  // completed in cycle 101 must not judge what is visible now.
  if (views_usable && a.current_time == field.view_time && a.view_narrowed == 0) {
    if (tracing) trace_text("final_update: update views of objects and delete ghosts.\n");
    update_view_flags();
    delete_ghosts();
  }
  compact_all_players();
  Who_control_ball();
  default_goalposts();
}

}  // namespace

void see_dirs_to_body(visual_info& see, double head_angle) {
  // count comes from the message, so it is clamped to the size of the objects array.
  const int n = std::clamp(see.count, 0, max_seen_objects);
  for (int i = 0; i < n; ++i) {
    seen_object& o = see.objects[i];
    // Changes the see in place, so it must run once per see: a second pass would add the head
    // angle again. Lines keep their directions relative to the head.
    if (o.object_kind == OBJ_LINE) continue;
    if (o.dir == SEEN_NO_DIR) {
      // An object seen by direction alone carries that direction in dist, so dist is what gets
      // converted here.
      if (o.dist != SEEN_NO_DIR) o.dist = head_to_body_degrees(head_angle, o.dist);
    } else {
      o.dir = head_to_body_degrees(head_angle, o.dir);
    }
  }
}

void update_view_flags() {
  field.ball.view = polar_in_view(field.ball.polar);
  for (goalpost* g : {&field.our_goal, &field.opp_goal, &field.opp_left_post, &field.opp_right_post})
    g->view = polar_in_view(g->polar);
  for (int i = 0; i < field.view_ours && i < MAX_TEAMMATES; ++i)
    field.teammates[i].view = polar_in_view(field.teammates[i].polar);
  for (int i = 0; i < field.view_opps && i < MAX_OPPONENTS; ++i)
    field.opponents[i].view = polar_in_view(field.opponents[i].polar);
  for (int i = 0; i < field.view_ufos && i < MAX_UFOS; ++i)
    field.ufos[i].view = polar_in_view(field.ufos[i].polar);
}

void check_see_time() {
  const agent_record_t& a = agent_record;
  if (!expected_body_dir_valid || expected_body_dir == DIR_ERR) {
    turndir_valid = 0;
    turndir = 0;
    return;
  }
  turndir_valid = 1;
  // The part of the turn that was not expected; body_dir must already hold the new estimate.
  turndir = norm_angle(a.body_dir - expected_body_dir);

  // What this cycle's commands would add to the direction of view: the body turn plus the neck
  // turn.
  const double c_view_ch = (is_turn(a.motor_command) ? effective_turn(a.motor_command.turn_moment) : 0) +
                           (a.neck_command.Command_ID == CMD_TURN_NECK ? a.neck_command.neck_angle : 0);
  const double p_dir_ch = is_turn(a.prev_motor_command) ? effective_turn(a.prev_motor_command.turn_moment) : 0;
  // The body turned by what this cycle's commands would turn it, not by
  // what last cycle's did: the see probably belongs to the next cycle.
  const double t = turndir;
  // Example: t = 0.8, p_dir_ch = 0 and c_view_ch = 0.78. The turn exceeds pi / 8, is 0.8 away from
  // last cycle's command and 0.02 from this cycle's, within the tolerance of 0.08, so it is
  // reported. The outcome is a trace line; the see is used all the same.
  if (std::fabs(t) > kPi / 8 &&
      std::fabs(norm_angle(t - p_dir_ch)) > 0.1 * std::max(std::fabs(t), std::fabs(p_dir_ch)) &&
      std::fabs(c_view_ch) > 1e-10 &&
      std::fabs(norm_angle(t - c_view_ch)) < 0.1 * std::max(std::fabs(t), std::fabs(c_view_ch))) {
    if (tracing) {
      trace_text("ATTENTION: possible see time error: TurnDir=");
      trace_angle(t);
      trace_text(", p_dir_ch=");
      trace_angle(p_dir_ch);
      trace_text(", c_view_ch=");
      trace_angle(c_view_ch);
      trace_text(" - Possible should skip this see.\n");
    }
  }
}

void final_update(int t) { complete_field(t, true); }

void process_see() {
  agent_record_t& a = agent_record;
  visual_info& see = current_message().payload.visual;
  ++world_revision;

  learn_opponent_name(see);
  forget_stale_objects();

  const bool usable = see.count >= 1 && see.count <= kMaxUsableObjects;
  if (usable) {
    see_dirs_to_body(see, a.head_angle);
    // The localisation gets pos and body_dir by reference, so the old values are kept to undo
    // whatever a failed attempt wrote.
    const point saved_pos = a.pos;
    const double saved_dir = a.body_dir;
    if (localize_from_flags(see, a.side, a.head_angle, a.pos, a.body_dir)) {
      if (tracing) {
        trace_text("SEE: estimation of global location : pos ");
        trace_point(a.pos);
        trace_text(" bodydir ");
        trace_angle(a.body_dir);
        trace_newline();
      }
      check_see_time();
    } else {
      a.pos = saved_pos;
      a.body_dir = saved_dir;
      turndir_valid = 0;
      turndir = 0;
    }
    // The objects are merged even when localisation failed, then with the restored place and
    // direction.
    for (int i = 0; i < see.count; ++i) update_seen_object(see.objects[i], see.time);
  }
  // An empty see still counts as a usable view, since it shows that nothing was seen; one with too
  // many objects does not.
  complete_field(see.time, see.count <= kMaxUsableObjects);

  // A body command of an earlier cycle must not be simulated again.
  if (a.motor_command.send_time < field.view_time) a.motor_command = command_slot{};
  if (tracing) dump_field();
}
