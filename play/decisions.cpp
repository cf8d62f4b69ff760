/*
 * Picks the behaviour a field player runs and stores it in agent_record.behave; running it is left
 * to the caller. decide() branches on field.who_with_ball to one function for each situation. With
 * the ball, estimates for pass, shot and dribble are weighed against each other; without it, the
 * role, the distances AR and PR, stamina and the arrival times of the race decide. The race and
 * who_with_ball must therefore be up to date before the call. TM1, TM2 and OPP may be null, so the
 * order of the tests matters.
 */
#include "play/decisions.h"

#include <cmath>
#include <numbers>

#include "link/playmode.h"
#include "play/attack.h"
#include "play/clearing.h"
#include "play/cover.h"
#include "play/draw.h"
#include "play/dribble.h"
#include "play/dribble_state.h"
#include "play/estimators.h"
#include "play/goalie_decisions.h"
#include "play/intercept.h"
#include "play/pass.h"
#include "play/pass_estimate.h"
#include "play/positioning.h"
#include "play/race.h"
#include "play/search.h"
#include "play/set_plays.h"
#include "play/shooting.h"
#include "play/task.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/helpers.h"
#include "world/pitch.h"
#include "world/queries.h"

namespace {

constexpr double pi = std::numbers::pi;

// The rules return nothing: a path that ends without this call would leave the previous behaviour
// running.
void choose(behave_fn behaviour) { agent_record.behave = behaviour; }

double my_x() { return agent_record.pos.x; }
double my_y() { return agent_record.pos.y; }
double ball_x() { return field.ball.pos.x; }
double ball_y() { return field.ball.pos.y; }
double ball_dist() { return field.ball.polar.dist; }
int role() { return current_task().role; }
double AR() { return current_task().active_radius; }
double PR() { return current_task().passive_radius; }

// The line between the ball and the own goal decides between defending the
// position and covering a zone.
void line_rule() {
  // The own goal lies towards negative x. An agent at -20 with defence_pos.x -30 and AR 10 takes
  // defensive_pos for a ball at -12, which is below -10, and cover_zone for a ball at -5.
  if (!own_body_dir_known() || my_x() <= current_task().defence_pos.x || my_x() >= 0) {
    choose(cover_zone);
  } else if (ball_x() < my_x() + AR()) {
    choose(defensive_pos);
  } else {
    choose(cover_zone);
  }
}

// A forward in the own half defends; elsewhere the zone is covered.
void forward_defends_else_covers() {
  if (role() == ROLE_F && my_x() < 0) choose(defensive_pos);
  else choose(cover_zone);
}

// Where the ball moves, seen globally from the agent's side of the ball.
double risk_angle() {
  const polar v = polar_rotate(field.ball.vel_polar, field.ball.polar.dir);
  return norm_angle(v.dir - field.ball.polar.dir + agent_record.body_dir);
}

// The agent may win a ball the opponent reaches later than the teammates
// only when it is rested: then it goes for it.
bool risky_intercept(bool no_tm1_counts, const char* line) {
  // True means the behaviour is already chosen, so callers must return at once or their own rules
  // would overwrite it.
  if (opp_itime <= 0) return false;
  const bool a = no_tm1_counts && !TM1;
  // With my_itime 6 and tm1_itime 9 this holds anywhere in the opponent half.
  const bool b = tm1_itime > 0 && tm1_itime > my_itime && my_x() > 0;
  // Here TM1 may be the faster one, but not TM2, and the ball's direction must be more than 54
  // degrees (0.3 pi) off.
  const bool c = tm1_itime > 0 && my_x() > 21 && (!TM2 || tm2_itime > my_itime) &&
                 std::fabs(risk_angle()) > 0.3 * pi;
  if (!(a || b || c) || stamina_low(0)) return false;
  if (tracing) trace_text(line);
  choose(intercept_ball);
  return true;
}

void save_stamina() {
  if (tracing) trace_text("Save stamina.\n");
  choose(see_ball);
}

// Positive counts 0 as positive.
bool same_sign(double a, double b) { return (a >= 0) == (b >= 0); }

void near_ball_rule() {
  // ROLE_F intercepts in either case; cross_outfield slows down only the other roles.
  if (!cross_outfield || role() == ROLE_F) choose(intercept_ball);
  else choose(slowly_go_to_ball);
}

}  // namespace

void decide() {
  agent_record_t& me = agent_record;
  // Done before the goalie branch, so that the goalie's rules also find a formation set.
  if (!me.current_formation) me.current_formation = me.formations[NEUTRAL];
  if (me.goalie) {
    goalie_decide();
    return;
  }
  // Each case sets a behaviour; an unexpected value is traced and then treated like WWB_UNKNOWN.
  switch (field.who_with_ball) {
    case WWB_NOT_IN_MEMORY:
      if (tracing) trace_text("Ball not in memory.\n");
      choose(search_ball);
      break;
    case WWB_I_CONTROL:
      if (tracing) trace_text("I control ball.\n");
      decide_with_ball();
      break;
    case WWB_I_NEAR:
      if (tracing) trace_text("I alone near ball.\n");
      decide_alone_near();
      break;
    case WWB_I_MIDDLE:
      if (tracing) trace_text("Alone ball on middle dist from me.\n");
      decide_alone_middle();
      break;
    case WWB_I_FAR:
      if (tracing) trace_text("Alone ball on far dist form me.\n");
      decide_alone_far();
      break;
    case WWB_I_AND_TEAMMATE:
      if (tracing) trace_text("I and teammate on ball.\n");
      decide_teammate_too();
      break;
    case WWB_I_AND_OPPONENT:
      if (tracing) trace_text("I and opponent on ball.\n");
      decide_opponent_too();
      break;
    case WWB_TEAMMATE:
      if (tracing) trace_text("Teammate with ball.\n");
      decide_teammate_with_ball();
      break;
    case WWB_OPPONENT:
      if (tracing) trace_text("Opponent with ball.\n");
      decide_opponent();
      break;
    case WWB_OPP_VS_ONE:
      if (tracing) trace_text("Ball in close Opp vs 1.\n");
      decide_close_opp_vs_one();
      break;
    case WWB_OPP_VS_MANY:
      if (tracing) trace_text("Ball in close Opp vs Many.\n");
      decide_close_opp_vs_many();
      break;
    case WWB_UNKNOWN:
      if (tracing) trace_text("Ball unknown.\n");
      decide_default();
      break;
    default:
      if (tracing) trace_text("ERROR> decide: field.who_with_ball is incorrect.");
      decide_default();
      break;
  }
}

void decide_with_ball() {
  const double c = clear_threshold();
  const double p0 = estimate_pass();
  const double s = estimate_shoot();
  const double d = estimate_dribble();
  choose_with_ball(c, p0, s, d);
}

// p0 stays the raw pass estimate while p is its copy scaled by role and position; both are needed
// below. For ROLE_F the scaling draws a random number, so equal estimates can lead to different
// choices.
void choose_with_ball(double c, double p0, double s, double d) {
  const double x = my_x(), y = my_y();
  const int r = role();
  double p = p0;
  if (tracing) {
    trace_text("=================================================\n");
    trace_text("===== Shoot estimate =");
    trace_double(s);
    trace_newline();
    trace_text("===== Dribble estimate =");
    trace_double(d);
    trace_newline();
  }
  if (p0 > 0) {
    if (tracing) {
      trace_text("===== Max pass estimate =");
      trace_double(p0);
      trace_newline();
    }
    const double P = current_task().Passable;
    if (r == ROLE_F) {
      // Five of the ten remainders lower the pass and the others leave it about level. With P and
      // the ramp both 1, a p0 of 0.6 becomes 0.51 or 0.606; with the ramp at 0 it becomes 0.6 or
      // 0.54.
      const int draw = draw_rand() % 10;
      if (draw <= 4) p *= 1 - 0.15 * P * ramp(x, 21, 47.25);
      else p *= 0.9 + 0.11 * P * ramp(x, 21, 47.25);
    } else if (r == ROLE_M) {
      p *= 1 - 0.14 * P * ramp(x, -26.25, 21);
    } else if (r == ROLE_S || r == ROLE_D) {
      p *= 1 - 0.11 * P * ramp(x, -52.5, 10.5);
    }
    if (tracing) {
      trace_text("(");
      trace_double(p);
      trace_text(") have TM #");
      trace_int(pass_candidate1.unum);
      trace_text(" with pos at vector ");
      trace_polar(pass_candidate1.vector);
      trace_newline();
    }
  } else if (tracing) {
    trace_text("===== No pass candidates.\n");
  }
  if (tracing) trace_text("=================================================\n");

  // In the own penalty area shot estimate and clearing threshold are not consulted. A restart is
  // passed; in play a close opponent forces shootout, and a tie between dribble and pass goes to
  // the pass.
  if (in_own_penalty_area(agent_record.pos) && own_body_dir_known()) {
    if (field.playmode != PM_PLAY_ON) {
      choose(pass);
      return;
    }
    const player_record* o = nearest_opponent_to_point(polar{0, 0}, 9);
    if (o && o->polar.dist < 3 * server_params.player_max_speed) choose(shootout);
    else if (d > p) choose(dribble);
    else choose(pass);
    return;
  }

  // The second condition keeps a strong pass that only the scaling pushed below the dribble: p0
  // 0.8 scaled to 0.68 still beats a dribble of 0.75.
  if (d < p || (p > 0.65 && d < p0)) {
    if (d >= p && tracing) trace_text("decide: HACK dribble decision.\n");
    // The shot has to match the scaled pass, not the dribble. The floor of 0.01 keeps a worthless
    // shot from winning over an equally worthless pass.
    if (s >= p && s > 0.01) choose(shoot);
    else if (p < c) choose(x > -31.5 ? Clear_ball : shootout);
    else choose(pass);
    return;
  }

  if (s >= d) {
    choose(shoot);
  } else if ((r == ROLE_S || r == ROLE_D) && d < 0.25 && x < -21) {
    choose(shootout);
  } else if (r == ROLE_F && d < 0.25) {
    // The strips overlap for |y| between 13.6 and 20.16, and the central one is tested first, so a
    // forward at y 15 passes to the wing. Short of x 31 it dribbles even with a poor estimate,
    // because this branch comes before the clearing one.
    if (point_in_rect(x, y, 31, -20.16, 52.5, 20.16)) choose(pass_to_std_wing);
    else if (point_in_rect(x, y, 31, -34, 52.5, -13.6) || point_in_rect(x, y, 31, 13.6, 52.5, 34))
      choose(pass_to_std_center);
    else choose(dribble);
  } else if (d < c && (x < 0 || r == ROLE_D)) {
    choose(Clear_ball);
  } else {
    choose(dribble);
  }
}

void decide_alone_near() { near_ball_rule(); }

void decide_alone_middle() { near_ball_rule(); }

void decide_alone_far() {
  // Reckons one full-power dash, less the stamina regained, for each unit of distance. With
  // max_power 100 and inc_stamina 45, a ball 30 away needs 1650.
  if (agent_record.stamina < (server_params.max_power - server_params.inc_stamina) * ball_dist())
    choose(slowly_go_to_ball);
  else near_ball_rule();
}

void decide_teammate_with_ball() {
  const double x = my_x(), bx = ball_x();
  const int r = role();
  // With the ball this deep, or the agent tired, it only watches; the rules below can count on bx
  // >= -36.75.
  if (bx < -36.75 || stamina_low(1)) {
    choose(see_ball);
    return;
  }
  if (x < bx && bx < -21) {
    if (r == ROLE_S) choose(cover_gate);
    else if (r == ROLE_D || r == ROLE_M) choose(defensive_pos);
    else choose(offensive_pos);
    return;
  }
  if (r == ROLE_F && x < bx) {
    choose(fast_attacking);
  } else if (r == ROLE_M) {
    // An agent behind a ball this deep has already returned above, so defensive_pos is for one
    // level with the ball or ahead of it.
    choose(bx < -26.25 ? defensive_pos : offensive_pos);
  } else if (r == ROLE_D) {
    // The zone is covered only once the ball is past both limits: at x -15 with AR 20, a ball at 8
    // still means defensive_pos and one at 12 means cover_zone.
    if (bx <= x + AR() || bx <= 10.5) choose(defensive_pos);
    else choose(cover_zone);
  } else {
    choose(offensive_pos);
  }
}

void decide_teammate_too() {
  // A missing TM1 is no reason for risk here, since this situation expects a teammate at the ball.
  if (risky_intercept(false, "decide_teammate_too: risky - intercept.\n")) return;
  if (!TM1) {
    if (tracing) trace_text("Error tm1 = NULL.\n");
    choose(slowly_go_to_ball);
  } else if (stamina_low(0)) {
    save_stamina();
  } else {
    choose(intercept_ball);
  }
}

void decide_opponent_too() {
  if (risky_intercept(true, "decide_opponent_too: risky - intercept.\n")) return;
  const double x = my_x();
  // Chasing back is slowed only when the ball is behind the agent, out of its active radius, and
  // stamina is low.
  if (own_body_dir_known() && x > ball_x() && stamina_low(0) && ball_dist() > AR()) {
    choose(slowly_go_to_ball);
  } else if (!OPP) {
    choose(slowly_go_to_ball);
  } else if (x >= -21) {
    choose(intercept_ball);
  } else {
    // Behind x -21 a missing TM1 switches the agent from the ball to the opponent.
    choose(TM1 ? intercept_ball : Attack_player);
  }
}

void decide_opponent() {
  if (risky_intercept(true, "decide_opponent: risky - intercept.\n")) return;
  const double x = my_x(), y = my_y(), bx = ball_x(), by = ball_y();
  const int r = role();
  const formation& task = current_task();
  const bool known = own_body_dir_known();
  if (!field.someone_at_ball && known) {
    // Pressing stretches the radius within which a loose ball is still contested. With Pressing
    // 1.5 and PR 20, a ROLE_M at -10 lets go of a ball beyond x 20. ROLE_F lets go at the lower of
    // its two limits.
    if ((bx > x + task.Pressing * PR() && (r == ROLE_M || r == ROLE_F)) ||
        (bx > x + task.Pressing * AR() && r == ROLE_F)) {
      choose(offensive_pos);
      return;
    }
  }
  // Everything below reads TM1 and its time, so this return must come first.
  if (!TM1) {
    choose(Attack_player);
    return;
  }
  // The ball is left to TM1 even if the opponent is faster: times 6 for TM1 and 9 for the opponent
  // pass the test, 6 and 11 do not.
  if (!field.someone_at_ball && r == ROLE_F && x < bx && opp_itime - tm1_itime <= 4) {
    choose(offensive_pos);
    return;
  }
  // The agent counts as first while at most one cycle behind TM1: against a tm1_itime of 5, 6
  // qualifies and 7 does not.
  if (my_itime < tm1_itime + 2) {
    // Rest is allowed only with TM1 on the own goal's side, and near the own goal only if nobody
    // needs covering.
    if (stamina_low(0) && TM1->pos.x < x && ((OPP && OPP->pos.x > -21) || !find_cover_target())) {
      save_stamina();
    } else if (known && x > 0 && bx < x - AR()) {
      choose(defensive_pos);
    } else if (!known || x <= bx + AR()) {
      choose(Attack_player);
    } else if (std::fabs(y - by) >= 0.35 * ball_dist()) {
      // The ball is more than AR behind, but far enough to the side to be worth attacking: at
      // distance 20 the sideways gap must reach 7.
      choose(Attack_player);
    } else {
      forward_defends_else_covers();
    }
    return;
  }
  if (TM2) {
    if (stamina_low(0) && (r != ROLE_D || !find_cover_target())) {
      save_stamina();
      return;
    }
    // Two teammates arrive no later than the agent, so it takes a position by role instead of
    // joining them.
    if (tm2_itime <= my_itime) {
      if (bx < x) {
        forward_defends_else_covers();
      } else if (r == ROLE_S) {
        choose(cover_gate);
      } else if (r == ROLE_D || r == ROLE_M) {
        line_rule();
      } else {
        choose(x < bx ? defensive_pos : see_ball);
      }
      return;
    }
  }
  // True when the ball lies between TM1 and the agent along x, so that the two can close in from
  // both sides; being level counts as ahead.
  const bool tm1_other_side = !same_sign(TM1->pos.x - bx, x - bx);
  const bool m_or_f = r == ROLE_M || r == ROLE_F;
  const double dist = ball_dist();
  // Three bands follow: inside AR the opponent is mostly attacked, between AR and PR only from
  // TM1's opposite side by ROLE_M or ROLE_F, and beyond PR nobody attacks.
  if (dist < AR()) {
    if (known && bx < x - 5 && x > 10.5) choose(offensive_pos);
    else if (tm1_other_side && m_or_f) choose(Attack_player);
    else if (tm1_other_side && !m_or_f && std::fabs(y - by) < 0.33 * AR() && task.flank == FLANK_C)
      choose(Attack_player);
    else if (r == ROLE_D) choose(Attack_player);
    else choose(cover_zone);
  } else if (dist < PR()) {
    if (tm1_other_side && m_or_f) choose(Attack_player);
    else if (r == ROLE_S && x < bx) choose(cover_gate);
    else if (r == ROLE_F && x < 0) choose(defensive_pos);
    else line_rule();
  } else {
    if (known && x > bx) choose(stamina_low(1) ? see_ball : defensive_pos);
    else if (r != ROLE_D) choose(defensive_pos);
    else line_rule();
  }
}

void decide_close_opp_vs_one() {
  const double x = my_x(), bx = ball_x();
  const int r = role();
  if (stamina_low(0) && !find_cover_target()) {
    save_stamina();
    return;
  }
  // This far forward only ROLE_F joins the fast attack, and only if TM1 beats the opponent to the
  // ball.
  if (bx > 21) {
    if (tm1_itime >= opp_itime || r != ROLE_F) choose(offensive_pos);
    else choose(fast_attacking);
    return;
  }
  if (!TM1) {
    choose(Attack_player);
    return;
  }
  // Angle at the ball between the agent's line of sight and TM1: with the ball 10 ahead, a TM1 15
  // ahead gives 0 and one 5 ahead gives pi. Below 81 degrees (0.45 pi) TM1 stands beyond the ball
  // and the agent attacks from its own side.
  const double a =
      norm_angle(polar_sub(TM1->polar, field.ball.polar).dir - field.ball.polar.dir);
  const double dist = ball_dist();
  if (dist < AR()) {
    if (TM2 && tm2_itime < my_itime) forward_defends_else_covers();
    else if (std::fabs(a) < 0.45 * pi) choose(Attack_player);
    else if (own_body_dir_known() && x > bx) forward_defends_else_covers();
    else choose(Attack_player);
    return;
  }
  if (r == ROLE_S) {
    choose(cover_gate);
  } else if (r == ROLE_D) {
    line_rule();
  } else if (bx > x + AR() && r == ROLE_F) {
    choose(fast_attacking);
  } else if (dist < PR()) {
    choose(offensive_pos);
  } else if (bx > x) {
    choose(offensive_pos);
  } else {
    // Only an agent at least PR away and not behind the ball gets here.
    choose(r == ROLE_M ? defensive_pos : offensive_pos);
  }
}

void decide_close_opp_vs_many() {
  const int r = role();
  // Being tired excuses all roles but a ROLE_D with an opponent to cover; the target is looked up
  // only for that role.
  if (stamina_low(1) && !(r == ROLE_D && find_cover_target())) {
    save_stamina();
    return;
  }
  if (r == ROLE_S || r == ROLE_D) line_rule();
  else choose(offensive_pos);
}

void decide_default() { choose(slowly_go_to_ball); }
