/*
 * Takes the values of a parsed server_param message into the global server_params and derives from
 * them the distances and pauses the agent works with. Values are picked by wire position, and
 * those with a range rule keep their previous setting when the message breaks it. Raw fields are
 * stored first, because the speed cap, the quantised distances and the pauses are computed from
 * them. The pauses go to agent_record, and the command line option is applied after them. With
 * tracing on, the final state is written out at the end.
 */
#include "world/server_param_apply.h"

#include <cmath>
#include <numbers>

#include "link/parser.h"
#include "runtime/agent_record.h"
#include "runtime/init.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/helpers.h"
#include "world/sensoric.h"

namespace {

// Factor from the degrees on the wire to the radians kept in server_params.
constexpr double deg = std::numbers::pi / 180.0;
// The longest simulator step taken from the server, in milliseconds.
constexpr int max_step_ms = 10000;

// Wire positions of the values taken over.
enum wire : int {
  // Each enumerator is used directly as an index into the value array of the message, so its
  // number must match the wire order; the gaps are positions this code does not read.
  W_GOAL_SIZE = 1,
  W_INERTIA = 2,
  W_PLAYER_SIZE = 3,
  W_PLAYER_DECAY = 4,
  W_PLAYER_RAND = 5,
  W_PLAYER_MAX_SPEED = 7,
  W_PLAYER_MAX_ACCEL = 8,
  W_MAX_STAMINA = 9,
  W_INC_STAMINA = 10,
  W_DEC_THR_RECOVERY = 12,
  W_MIN_RECOVERY = 13,
  W_DEC_RECOVERY = 14,
  W_DEC_THR_EFFORT = 16,
  W_MIN_EFFORT = 17,
  W_DEC_EFFORT = 18,
  W_INC_THR_EFFORT = 19,
  W_INC_EFFORT = 20,
  W_BALL_SIZE = 27,
  W_BALL_DECAY = 28,
  W_BALL_RAND = 29,
  W_BALL_MAX_SPEED = 31,
  W_BALL_MAX_ACCEL = 32,
  W_DASH_RATE = 33,
  W_KICK_RATE = 34,
  W_MAX_POWER = 38,
  W_MIN_POWER = 39,
  W_MAX_MOMENT = 40,
  W_MIN_MOMENT = 41,
  W_MAX_NECK_MOMENT = 42,
  W_MIN_NECK_MOMENT = 43,
  W_MAX_NECK_DIR = 44,
  W_MIN_NECK_DIR = 45,
  W_KICKABLE = 52,
  W_CATCH_AREA_LENGTH = 53,
  W_CATCH_AREA_WIDTH = 54,
  W_MAX_MOVES = 56,
  W_SIM_STEP = 71,
  W_CATCH_BAN_CYCLE = 80,
  W_USE_OFFSIDES = 82,
  W_Q_STEP = 86,
  W_DROP_TIME = 103,
};

// The server's turns and neck angles in radians. One beyond a half turn
// either way is no server's, and its products with every moment and its
// degrees on the wire would overflow: the previous one stays.
double angle_taken(double degrees, double previous) {
  // The limit itself is accepted: 90 becomes about 1.571 and 180 becomes pi, while 200 returns
  // previous, which is already in radians and so is not converted. A NaN fails the comparison and
  // also keeps previous.
  return std::fabs(degrees) <= 180 ? degrees * deg : previous;
}

// The label brings its own separator, as the helper adds only the value and the line end.
void line_int(const char* label, int value) {
  trace_text(label);
  trace_int(value);
  trace_newline();
}

void line_double(const char* label, double value) {
  trace_text(label);
  trace_double(value);
  trace_newline();
}

void line_angle(const char* label, double value) {
  trace_text(label);
  trace_angle(value);
  trace_newline();
}

// Reads the stored values, not the message, so it shows what is in effect after rejected values,
// the speed cap, quantising and the pause option.
void dump_server_params() {
  const server_params_t& p = server_params;
  trace_newline();
  trace_text("--- Server parameters:\n");
  line_int("sim step = ", p.sim_step);
  line_int("drop time = ", p.drop_time);
  line_double("q_step = ", p.q_step);
  line_double("goal size = ", p.goal_size);
  line_double("ball collide dist = ", p.ball_collide_dist);
  line_double("player collide dist = ", p.player_collide_dist);
  trace_text("--- Ball parameters:\n");
  line_double("size = ", p.ball_size);
  line_double("decay = ", p.ball_decay);
  line_double("max speed = ", p.ball_max_speed);
  line_double("max accel = ", p.ball_max_accel);
  line_double("rand = ", p.ball_rand);
  line_double("kickable = ", p.kickable);
  trace_text("--- Player parameters:\n");
  line_int("pause after sense = ", agent_record.pause_after_sense);
  line_int("absolute pause = ", agent_record.absolute_pause);
  line_double("size = ", p.player_size);
  line_double("rand = ", p.player_rand);
  line_double("decay = ", p.player_decay);
  line_double("max speed = ", p.player_max_speed);
  line_double("max accel = ", p.player_max_accel);
  line_double("max stamina = ", p.max_stamina);
  line_double("inc stamina = ", p.inc_stamina);
  line_double("min recovery = ", p.min_recovery);
  line_double("dec thr recovery = ", p.dec_thr_recovery);
  line_double("dec recovery = ", p.dec_recovery);
  line_double("min effort = ", p.min_effort);
  line_double("dec thr effort = ", p.dec_thr_effort);
  line_double("dec effort = ", p.dec_effort);
  line_double("inc thr effort = ", p.inc_thr_effort);
  line_double("inc effort = ", p.inc_effort);
  line_double("inertia = ", p.inertia);
  line_double("max power = ", p.max_power);
  line_double("min power = ", p.min_power);
  // The moments and neck limits are held in radians, hence line_angle from here to the neck
  // directions.
  line_angle("max moment = ", p.max_moment);
  line_angle("min moment = ", p.min_moment);
  line_angle("max neck moment = ", p.max_neck_moment);
  line_angle("min neck moment = ", p.min_neck_moment);
  line_angle("max neck dir = ", p.max_neck_dir);
  line_angle("min neck dir = ", p.min_neck_dir);
  line_double("kick rate = ", p.kick_rate);
  line_double("dash rate = ", p.dash_rate);
  line_double("catch area length = ", p.catch_area_length);
  line_double("catch area width = ", p.catch_area_width);
  line_int("catch ban cycle = ", p.catch_ban_cycle);
  line_int("max moves = ", p.max_moves);
  line_int("use offsides = ", p.use_offsides);
}

}  // namespace

double quantise_with_step(double x) {
  // The step is read from the global server_params, so it must be stored before this is called.
  // Without a positive step, 0.385 gives rint(3.85) = 4 and so 0.4.
  if (server_params.q_step > 0) return quantise(x);
  return 0.1 * std::rint(x / 0.1);
}

void apply_server_param_info(const server_param_info& info) {
  // A reference to the global: each assignment takes effect at once, also for quantise_with_step,
  // which reads q_step from there.
  server_params_t& p = server_params;
  const auto d = [&info](int pos) { return info.value[pos]; };
  const auto i = [&info](int pos) { return server_param_int(info, pos); };

  // A step of 0 or less cannot pace the cycle, and one above 10 s is no
  // game's (the largest would overflow its microseconds and pauses): the
  // previous step stays.
  const int step_sent = i(W_SIM_STEP);
  // 0 marks a refused step and is tested again for the pauses below: 100 stays 100, while -5 and
  // 20000 both become 0.
  const int step_ms = step_sent > 0 && step_sent <= max_step_ms ? step_sent : 0;
  // Milliseconds become microseconds, so 100 is stored as 100000.
  if (step_ms > 0) p.sim_step = step_ms * 1000;
  p.drop_time = i(W_DROP_TIME);
  p.goal_size = d(W_GOAL_SIZE);
  p.inertia = d(W_INERTIA);
  p.player_size = d(W_PLAYER_SIZE);
  p.player_decay = d(W_PLAYER_DECAY);
  p.player_rand = d(W_PLAYER_RAND);
  p.player_max_speed = d(W_PLAYER_MAX_SPEED);
  p.player_max_accel = d(W_PLAYER_MAX_ACCEL);
  p.max_stamina = d(W_MAX_STAMINA);
  p.inc_stamina = d(W_INC_STAMINA);
  p.dec_thr_recovery = d(W_DEC_THR_RECOVERY);
  p.min_recovery = d(W_MIN_RECOVERY);
  p.dec_recovery = d(W_DEC_RECOVERY);
  p.dec_thr_effort = d(W_DEC_THR_EFFORT);
  p.min_effort = d(W_MIN_EFFORT);
  p.dec_effort = d(W_DEC_EFFORT);
  p.inc_thr_effort = d(W_INC_THR_EFFORT);
  p.inc_effort = d(W_INC_EFFORT);
  p.ball_size = d(W_BALL_SIZE);
  p.ball_decay = d(W_BALL_DECAY);
  p.ball_rand = d(W_BALL_RAND);
  p.ball_max_speed = d(W_BALL_MAX_SPEED);
  p.ball_max_accel = d(W_BALL_MAX_ACCEL);
  // The dash rate and the maximum power, like the player decay above, must be stored before the
  // cap on player_max_speed further down, which is computed from them.
  p.dash_rate = d(W_DASH_RATE);
  p.kick_rate = d(W_KICK_RATE);
  p.max_power = d(W_MAX_POWER);
  p.min_power = d(W_MIN_POWER);
  // Each angle passes its own current value as the fallback, so one refused angle leaves that
  // field alone and the others are still updated.
  p.max_moment = angle_taken(d(W_MAX_MOMENT), p.max_moment);
  p.min_moment = angle_taken(d(W_MIN_MOMENT), p.min_moment);
  p.max_neck_moment = angle_taken(d(W_MAX_NECK_MOMENT), p.max_neck_moment);
  p.min_neck_moment = angle_taken(d(W_MIN_NECK_MOMENT), p.min_neck_moment);
  p.max_neck_dir = angle_taken(d(W_MAX_NECK_DIR), p.max_neck_dir);
  p.min_neck_dir = angle_taken(d(W_MIN_NECK_DIR), p.min_neck_dir);
  p.catch_area_length = d(W_CATCH_AREA_LENGTH);
  p.catch_area_width = d(W_CATCH_AREA_WIDTH);
  p.max_moves = i(W_MAX_MOVES);
  p.catch_ban_cycle = i(W_CATCH_BAN_CYCLE);
  p.use_offsides = i(W_USE_OFFSIDES);
  // Has to precede the three quantised distances below, or they would be rounded with the previous
  // step.
  p.q_step = d(W_Q_STEP);

  // No player outruns what dashing at full power forever gives.
  p.player_max_speed =
      dmin(p.player_max_speed, series_distance(p.dash_rate * p.max_power, p.player_decay, -1));

  p.kickable = quantise_with_step(d(W_KICKABLE));
  // Sum of the two radii, rounded like a seen distance: sizes 0.3 and 0.085 give 0.385 before
  // rounding.
  p.ball_collide_dist = quantise_with_step(p.player_size + p.ball_size);
  p.player_collide_dist = quantise_with_step(2 * p.player_size);

  // Both pauses follow the step, so a refused one leaves them as they were.
  if (step_ms > 0) {
    // With a step of 100000 the goalie waits 67000 and the other players 61000; the absolute pause
    // is 300000 for both.
    agent_record.pause_after_sense =
        static_cast<int>(p.sim_step * (agent_record.goalie ? 0.67 : 0.61));
    agent_record.absolute_pause = p.sim_step * 3;
  }
  // A pause given on the command line takes the place of the step's.
  apply_sense_pause_option();

  if (tracing) dump_server_params();
}

// Expects the current ring slot to hold a server_param message, since the payload is read without
// looking at the message type.
void apply_server_params() { apply_server_param_info(current_message().payload.server_param); }
