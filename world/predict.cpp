#include "world/predict.h"

#include <cmath>
#include <numbers>

#include "link/playmode.h"
#include "play/goalie_behaviours.h"
#include "play/race.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/hear.h"
#include "world/helpers.h"
#include "world/queries.h"
#include "world/tracked.h"

namespace {

constexpr double pi = std::numbers::pi;

bool dir_unknown(double dir) { return std::fabs(dir - DIR_ERR) < 0.0001; }
bool body_dir_known() { return !dir_unknown(agent_record.body_dir); }
bool dist_unknown(double dist) { return std::fabs(dist - UNKNOWN_DIST) < 0.0001; }

// Whether this step moves an object last given at time: objects of the see
// of this very cycle already stand where they are, unless the clock stands.
bool moved(int time, int advance) {
  return time != UNKNOWN_TIME && (time != field.view_time || advance);
}

// The player that carries the ball this cycle: an opponent or a teammate
// that is at it now. Nobody takes it from our goalie's hands (his own move
// carries it), and outside play_on the ball lies where the referee put it
// until it is kicked.
player_record* ball_carrier() {
  if (field.playmode != PM_PLAY_ON) return nullptr;
  if (goalie_caught || agent_record.behave == After_catch) return nullptr;
  if (OPP != nullptr && opp_itime == 0) return OPP;
  if (TM1 != nullptr && tm1_itime == 0) return TM1;
  return nullptr;
}

void forget_world_but_ball() {
  const ball_t ball = field.ball;
  init_field();
  field.ball = ball;
  field.ball.pos = polar2glob(field.ball.polar);
}

// The tracked object other than the ball, carried with the pose of before
// this step: its polars are relative to that pose.
void simulate_tracked(point old_pos, double old_body_dir, polar move, double turn) {
  const point new_pos = agent_record.pos;
  const double new_body_dir = agent_record.body_dir;
  agent_record.pos = old_pos;
  agent_record.body_dir = old_body_dir;
  point p = polar2glob(tracked_object.pos);
  point v = polar_to_global_vector(tracked_object.vel, tracked_object.pos.dir);
  agent_record.pos = new_pos;
  agent_record.body_dir = new_body_dir;
  sim_object(p, v, tracked_object.pos, tracked_object.vel, move, server_params.player_decay, turn);
}

// A goal stands where it stands: only its polars follow the agent. Its
// pos is fixed (default_goalposts), even where sim_object's body frame
// would write one from the polar while the body direction is unknown.
void simulate_goalpost(goalpost& g, polar move, double turn) {
  point fixed = g.pos;
  sim_object(fixed, g.global_vel, g.polar, g.vel_polar, move, 0, turn);
  g.vel_polar = {0, 0};
  g.global_vel = {0, 0};
}

void simulate_players(int advance, polar move, double turn) {
  const server_params_t& sp = server_params;
  for (int i = 0; i < field.view_ours; ++i) {
    player_record& m = field.teammates[i];
    if (!moved(m.time, advance)) continue;
    if (m.stamina >= 0) {
      m.stamina += sp.inc_stamina;
      if (m.stamina >= sp.max_stamina) m.stamina = -1;
    }
    sim_object(m.pos, m.global_vel, m.polar, m.vel_polar, move, sp.player_decay, turn);
    m.body_dir = m.vel_polar.dir;
  }
  const bool opp_runs = opp_itime < imin(my_itime, tm1_itime);
  for (int i = 0; i < field.view_opps; ++i) {
    player_record& o = field.opponents[i];
    if (!moved(o.time, advance)) continue;
    if (&o == OPP && opp_runs) {
      // The fastest opponent is taken to run for the ball at full power.
      o.vel_polar.dist += dmin(sp.player_max_accel, sp.max_power * sp.dash_rate);
      const polar d = polar_sub(field.ball.polar, o.polar);
      o.vel_polar.dir = d.dir;
      if (body_dir_known() && !dir_unknown(d.dir))
        o.global_vel = polar_to_global_vector(o.vel_polar, o.polar.dir);
    }
    sim_object(o.pos, o.global_vel, o.polar, o.vel_polar, move, sp.player_decay, turn);
  }
  for (int i = 0; i < field.view_ufos; ++i) {
    player_record& u = field.ufos[i];
    if (!moved(u.time, advance)) continue;
    sim_object(u.pos, u.global_vel, u.polar, u.vel_polar, move, sp.player_decay, turn);
  }
}

}  // namespace

polar command_motion(const command_slot& slot) {
  const agent_record_t& me = agent_record;
  switch (slot.Command_ID) {
    case CMD_DASH: {
      const double s = speed_after_dash(slot.dash_power);
      return s > 0 ? polar{std::fabs(s), 0} : polar{std::fabs(s), pi};
    }
    case CMD_TURN:
      return {me.speed, effective_turn(slot.turn_moment)};
    default:
      return {me.speed, me.speed_dir};
  }
}

polar predict_own_velocity() {
  const polar m = command_motion(agent_record.motor_command);
  agent_record.speed = m.dist * server_params.player_decay;
  if (agent_record.motor_command.Command_ID == CMD_DASH) agent_record.speed_dir = m.dir;
  return m;
}

void simulate_stamina() {
  const server_params_t& sp = server_params;
  agent_record_t& me = agent_record;
  if (me.stamina < sp.max_stamina * sp.dec_thr_effort)
    me.effort = dmax(sp.min_effort, me.effort - sp.dec_effort);
  if (me.stamina > sp.max_stamina * sp.inc_thr_effort)
    me.effort = dmin(1, me.effort + sp.inc_effort);
  // This cycle's gain uses the recovery from before its decrease.
  const double r = me.recovery;
  if (me.stamina < sp.max_stamina * sp.dec_thr_recovery)
    me.recovery = dmax(sp.min_recovery, me.recovery - sp.dec_recovery);
  const double p = me.motor_command.Command_ID == CMD_DASH ? me.motor_command.dash_power : 0;
  // A backward dash costs twice its power.
  double cost = p < 0 ? 2 * std::fabs(p) : p;
  cost = dmin(me.stamina, cost);
  me.stamina = dmin(me.stamina - cost + r * sp.inc_stamina, sp.max_stamina);
}

void simulate_ball(polar move, double turn) {
  ball_t& b = field.ball;
  const int was = ball_kickable_or_catchable();
  sim_object(b.pos, b.global_vel, b.polar, b.vel_polar, move, server_params.ball_decay, turn);
  // A ball at rest has direction 0; an unknown velocity stays unknown.
  if (b.vel_polar.dist < 0.0001 && !dir_unknown(b.vel_polar.dir)) b.vel_polar.dir = 0;
  if (tracing) {
    trace_text("simulator: after simulation ball pos ");
    trace_polar(b.polar);
    trace_text(" and vel ");
    trace_polar(b.vel_polar);
    trace_newline();
  }
  if (!was && ball_kickable_or_catchable() && !agent_record.goalie) agent_record.now_decide = 1;
  if (b.polar.dist <= server_params.ball_collide_dist - server_params.ball_rand) {
    if (tracing) trace_text("simulator: possible collision with ball.\n");
    ball_collision_flag = 1;
  }
}

void sim_object(point& pos, point& global_vel, polar& rel, polar& rel_vel, polar move,
                double decay, double turn) {
  const server_params_t& sp = server_params;
  const command_slot& cmd = agent_record.motor_command;
  if (tracing) {
    trace_text("sim_object: abs( pos ");
    trace_point(pos);
    trace_text(", vel ");
    trace_point(global_vel);
    trace_text(" ), rel( pos ");
    trace_polar(rel);
    trace_text(", vel ");
    trace_polar(rel_vel);
    trace_text(" ), decay ");
    trace_double(decay);
    trace_text(", plmove ");
    trace_polar(move);
    trace_text(", plturn ");
    trace_angle(turn);
    trace_newline();
  }
  const double d0 = rel.dir;
  if (dir_unknown(d0)) {
    if (tracing) trace_text("sim_object: minimum dir needed.\n");
    return;
  }
  if (dist_unknown(rel.dist)) {
    if (tracing) trace_text("sim_object: only dir may be calc`d.\n");
    rel.dir = norm_angle(rel.dir - turn);
    rel_vel = {0, DIR_ERR};
    return;
  }

  polar r{0, 0};
  point g{0, 0};
  int with_vel = 0;
  if (dir_unknown(rel_vel.dir)) {
    if (tracing) trace_text("sim_object: only pos may be calc`d.\n");
  } else {
    r = rel_vel;
    g = global_vel;
    with_vel = 1;
  }

  int kicked = 0;
  if (cmd.Command_ID == CMD_KICK && decay == sp.ball_decay) {
    kicked = 1;
    const polar k = polar_rotate_minus(
        polar{kick_accel(cmd.kick_power, rel), norm_angle(cmd.kick_dir)}, rel.dir);
    if (tracing) {
      trace_text("sim_object: ball was kicked (to vel) ");
      trace_polar(k);
      trace_newline();
    }
    r = polar_add(r, k);
    r.dist = dmin(r.dist, sp.ball_max_speed);
    if (body_dir_known()) g = polar_to_global_vector(r, rel.dir);
    if (tracing) {
      trace_text("sim_object: after kick abs vel ");
      trace_point(g);
      trace_text(", vel ");
      trace_polar(r);
      trace_newline();
    }
  }

  const bool known = body_dir_known();
  if (!known) {
    // Each step can meet a polar that is no place (a goal seen by its
    // direction only has the distance -1); its error vector must not be
    // kept as the object's place, so the place becomes unknown.
    r = polar_rotate_minus(r, -rel.dir);  // into the body frame
    bool failed = math_error != 0;
    polar next = polar_sub(rel, move);
    failed = failed || math_error != 0;
    next = polar_add(next, r);
    failed = failed || math_error != 0;
    next = polar_rotate_minus(next, turn);
    failed = failed || math_error != 0;
    if (failed) {
      rel.dir = DIR_ERR;
      rel_vel = {0, DIR_ERR};
      global_vel = {0, 0};
      math_error = 1;
      return;
    }
    rel = next;
    pos = polar2glob(rel);
  } else {
    pos = point_add(pos, g);
    rel = glob2polar(pos);
  }

  if (!with_vel) {
    rel_vel = {0, DIR_ERR};
    global_vel = {0, 0};
    return;
  }
  if (!known) {
    rel_vel = polar_rotate_minus(polar_rotate_minus(r, turn), rel.dir);
    rel_vel.dist *= decay;
    global_vel = polar_to_global_vector(rel_vel, rel.dir);
  } else {
    global_vel = {g.x * decay, g.y * decay};
    rel_vel = global_vector_to_polar(global_vel, rel.dir);
  }
  // A slow object keeps the direction it had against the field rather
  // than the one the new line of sight gives it.
  if (rel_vel.dist < sp.player_rand && !kicked)
    rel_vel.dir = norm_angle(rel_vel.dir - (rel.dir - d0));
}

void simulator(int t) {
  agent_record_t& me = agent_record;
  const command_slot& cmd = me.motor_command;
  if (tracing) {
    trace_text("simulator: called with ");
    trace_int(cmd.Command_ID);
    trace_newline();
  }
  const int advance = (t != field.view_time || clock_stopped) ? 1 : 0;

  if (cmd.Command_ID == CMD_MOVE) {
    me.pos = {cmd.move_x, cmd.move_y};
    me.body_dir = 0;
    expected_body_dir = 0;
    // The goalie moves with the ball in its hands: only the ball stays.
    if (me.behave == After_catch) {
      forget_world_but_ball();
    } else {
      init_field();
    }
    default_goalposts();
    field.from_see = 0;
    return;
  }

  const double turn = cmd.Command_ID == CMD_TURN ? effective_turn(cmd.turn_moment) : 0;
  const polar move = predict_own_velocity();
  if (tracing) {
    trace_text("My move ");
    trace_polar(move);
    trace_text(" and face dir change ");
    trace_angle(turn);
    trace_newline();
  }
  expected_body_dir = me.body_dir;
  expected_body_dir_valid = 1;

  const point old_pos = me.pos;
  const double old_body_dir = me.body_dir;
  if (advance && body_dir_known()) {
    me.pos = polar2glob(move);
    me.body_dir = norm_angle(me.body_dir + turn);
  }
  simulate_stamina();

  ball_t& ball = field.ball;
  player_record* carrier = ball_carrier();
  polar offset{0, 0};
  if (carrier != nullptr) {
    offset = polar_sub(ball.polar, carrier->polar);
    // The offset goes into the frame that the carrier's new polar will
    // have: against the field the own direction turns only on an advancing
    // step; in the body frame each moved object's polar is turned itself.
    const bool frame_turns = body_dir_known() ? advance != 0 : moved(carrier->time, advance);
    if (frame_turns) offset = polar_rotate_minus(offset, turn);
  }

  if (moved(ball.time, advance)) simulate_ball(move, turn);
  if (ball.time != UNKNOWN_TIME) {
    --ball.conf;
    if (ball.conf <= 0) ball.time = UNKNOWN_TIME;
  }

  if (tracked_object.valid) {
    if (tracked_object.is_ball) {
      if (ball.time != UNKNOWN_TIME) set_tracked_object(ball.polar, ball.vel_polar, 1);
    } else {
      simulate_tracked(old_pos, old_body_dir, move, turn);
    }
  }

  goalpost* posts[] = {&field.opp_goal, &field.opp_left_post, &field.opp_right_post,
                       &field.our_goal};
  for (goalpost* g : posts)
    if (moved(g->time, advance)) simulate_goalpost(*g, move, turn);

  simulate_players(advance, move, turn);

  // A carried ball goes where its carrier goes, at an unknown speed;
  // unless it was seen at this very cycle's see.
  carrier = ball_carrier();
  const bool seen_now = ball.time == field.time && field.from_see == 1 &&
                        me.current_time == ball.time;
  if (ball.time != UNKNOWN_TIME && carrier != nullptr && !seen_now) {
    ball.polar = polar_add(carrier->polar, offset);
    ball.vel_polar = {0, DIR_ERR};
    // Every behaviour that reads pos must find the ball where polar says.
    if (body_dir_known()) ball.pos = polar2glob(ball.polar);
  }

  default_goalposts();
  field.from_see = 0;
}
