#include "world/velocity.h"

#include <cmath>
#include <numbers>

#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/field.h"

namespace {

constexpr double deg = std::numbers::pi / 180.0;


}  // namespace

int calc_vel(const seen_object& object, polar* out, double decay) {
  if (!out) return 0;
  if (tracing) {
    trace_text("calc_vel : called with obj ( pos (");
    trace_double(object.dist);
    trace_text(", ");
    trace_double(object.dir);
    trace_text(") chng (");
    trace_double(object.dist_change);
    trace_text(", ");
    trace_double(object.dir_change);
    trace_text(") and decay ");
    trace_double(decay);
    trace_newline();
  }
  if (object.dist_change == SEEN_NO_DIST) {
    if (tracing) trace_text("calc_vel : dist_chng unknown.\n");
    return 0;
  }
  // The server reports the changes of the object's position relative to
  // the moving agent: radial along the line of sight, tangential across it.
  const double d = object.dir * deg;
  double radial = object.dist_change;
  double tangential = object.dir_change * deg * object.dist;
  if (tracing) {
    trace_text("calc_vel : without P vel - radial vel = ");
    trace_double(radial);
    trace_text(", tangent vel = ");
    trace_double(tangential);
    trace_newline();
  }
  const double a = norm_angle(agent_record.speed_dir - d);
  radial += agent_record.speed * std::cos(a);
  tangential += agent_record.speed * std::sin(a);
  *out = {std::sqrt(radial * radial + tangential * tangential), std::atan2(tangential, radial)};
  if (tracing) {
    // The trace must not leave the error flag different from the quiet build.
    const int saved_error = math_error;
    const point global = polar_to_global_vector(*out, d);
    math_error = saved_error;
    trace_text("calc_vel : radial vel = ");
    trace_double(radial);
    trace_text(", tangent vel = ");
    trace_double(tangential);
    trace_text(", abs vel = ");
    trace_point(global);
    trace_newline();
    trace_text("calc_vel : return vel ");
    trace_polar(*out);
    trace_newline();
  }
  return 1;
}

int Alt_calc_vel(polar old_pos, polar new_pos, polar* out, int is_ball, int t) {
  if (!out || unknown_dir(old_pos.dir) || unknown_dir(new_pos.dir)) return 0;
  const double decay = is_ball ? server_params.ball_decay : server_params.player_decay;
  if (tracing) {
    trace_text("Alt_calc_vel: called with old pos ");
    trace_polar(old_pos);
    trace_text(" new pos ");
    trace_polar(new_pos);
    trace_text(" vel ");
    trace_polar(*out);
    trace_text(" decay ");
    trace_double(decay);
    trace_newline();
  }

  // Sees more than one cycle apart: a kick may have come between them near
  // the agent; farther away only the direction of the change is trusted.
  int dir_only = 0;
  if (t - prev_field.view_time != 1 || prev_field.view_time < 1) {
    if (tracing) {
      trace_text("Current see time ");
      trace_int(t);
      trace_text(" saved see time ");
      trace_int(prev_field.view_time);
      trace_newline();
    }
    if (prev_field.ball.polar.dist < 3) {
      if (tracing) trace_text("Possible any kicks ball, so analisys is helpless.\n");
      return 0;
    }
    dir_only = 1;
  }
  if (is_ball && prev_field.view_time != prev_field.ball.time) {
    if (tracing) {
      trace_text("Saved field time ");
      trace_int(prev_field.view_time);
      trace_text(" saved ball time ");
      trace_int(prev_field.ball.time);
      trace_newline();
    }
    return 0;
  }

  // The own move of the last cycle, before this cycle's decay.
  const polar move = {agent_record.speed / server_params.player_decay, agent_record.speed_dir};
  const command_slot& prev = agent_record.prev_motor_command;
  double turn = 0;
  if (prev.send_time == prev_field.time) {
    if (tracing) {
      trace_text("Alt_calc_vel: prev com time ");
      trace_int(prev.send_time);
      trace_text(" saved see time ");
      trace_int(prev_field.time);
      trace_newline();
    }
    turn = prev.Command_ID == CMD_TURN
               ? prev.turn_moment / (std::fabs(move.dist) * server_params.inertia + 1)
               : 0;
    if (tracing) {
      trace_text("Alt_calc_vel: extracted turndir = ");
      trace_angle(turn);
      trace_newline();
    }
  }
  if (turndir_valid) {
    // The turn this cycle's see measured beats the one the command implies.
    turn = turndir;
    if (tracing) {
      trace_text("Use global turndir = ");
      trace_angle(turn);
      trace_newline();
    }
  }
  if (prev.Command_ID == CMD_MOVE) {
    if (tracing) trace_text("Alt_calc_vel: prev com -> MOVE or KICK.\n");
    return 0;
  }
  if (tracing) {
    trace_text("Alt_calc_vel: reconstruct prev player vel ");
    trace_polar(move);
    trace_text(" turn ");
    trace_angle(turn);
    trace_newline();
  }

  // Where the ball was, seen from where the agent stands now.
  polar before = {old_pos.dist, norm_angle(old_pos.dir - turn)};
  before = polar_sub(before, move);
  if (tracing) {
    trace_text("Alt_calc_vel: prev pos relative to current location ");
    trace_polar(before);
    trace_newline();
  }
  polar v = polar_sub(new_pos, before);
  if (tracing) {
    trace_text("Alt_calc_vel: non normalized vel ");
    trace_polar(v);
    trace_newline();
  }
  v = {v.dist * decay, norm_angle(v.dir - new_pos.dir)};
  if (tracing) {
    trace_text("Alt_calc_vel: reconstruct vel ");
    trace_polar(v);
    trace_newline();
  }
  if (dir_only) {
    // A direction alone would turn an unknown velocity into a ball that
    // stands still; it stays unknown.
    if (unknown_dir(out->dir)) return 0;
    out->dir = v.dir;
  } else {
    *out = v;
  }
  return 1;
}
