#include "play/cover.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "link/playmode.h"
#include "play/clearing.h"
#include "play/formation.h"
#include "play/movement.h"
#include "play/positioning.h"
#include "play/race.h"
#include "play/search.h"
#include "play/set_plays.h"
#include "play/task.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/helpers.h"
#include "world/pitch.h"
#include "world/queries.h"
#include "world/tracked.h"

cover_print_t cover_print;
// Cycle of the last request to look at the covered opponent; -1 at start, which makes a look due
// after the first few cycles.
int ltt = -1;

namespace {

constexpr double pi = std::numbers::pi;

// The own goal as a vector: as seen, when seen at the last see with its
// distance, else from its fixed place (a goal seen by its direction only
// stores the distance -1, no length to measure from).
polar own_goal_vector() {
  const goalpost& g = field.our_goal;
  return goal_seen_now(g) ? g.polar : glob2polar(g.pos);
}

// The view width as an index 0 narrow, 1 normal, 2 wide.
int width_index() { return std::clamp(agent_record.view_width, 0, 2); }

// How many cycles of the covered opponent's run the cover point allows
// for: the wider the view, the rarer the looks at him; less in the own
// penalty area.
int look_period(const player_record& t) {
  const int by_width[3] = {2, 3, 4};
  // The reduction never goes below one cycle: in the own penalty area the periods 2, 3 and 4
  // become 1, 1 and 2.
  const int p = by_width[width_index()];
  return in_own_penalty_area(t.pos) ? std::max(1, p - 2) : p;
}

// Sign of ball x - tm x, 0 counting as positive.
bool ball_ahead_of(const player_record& tm) { return field.ball.pos.x - tm.pos.x >= 0; }

// Whether the teammate nearest to him leaves him free for the rating: the
// teammate may be the one going for the ball, or nearer to another
// opponent. Logs why.
bool free_of_teammates(const player_record& him, int index) {
  // The teammate must be clearly closer to him than the agent is: for an opponent 10 away, within
  // 8 of him.
  player_record* tm = nearest_teammate_to_point(him.polar, 0.8 * him.polar.dist);
  if (!tm) return true;
  if (tracing) {
    trace_text("TM[");
    trace_int(tm->unum);
    trace_text("] near");
  }
  // TM2 is excused like TM1 only when both are set and stand on opposite sides of the ball in x.
  const bool split = TM1 && TM2 && ball_ahead_of(*TM1) != ball_ahead_of(*TM2);
  if (tm == TM1 || (tm == TM2 && split)) {
    if (tracing) trace_text(", but this teammate possible would attack player with ball.\n");
    return true;
  }
  if (tracing) trace_text(", so try search other opps.\n");
  // The search reaches from the teammate as far as him. Another opponent found there counts as the
  // teammate's man and leaves this one free; finding him, or nobody, means that he is covered.
  const player_record* nn =
      nearest_opponent_to_point(tm->polar, polar_sub(him.polar, tm->polar).dist);
  if (nn && nn != &him) return true;
  if (tracing) {
    trace_text("TM[");
    trace_int(tm->unum);
    trace_text("] near with OPP(");
    trace_int(index);
    trace_text(").\n");
  }
  return false;
}

void set_cover_text(const char* text) {
  // Passing the label through "%s" keeps a percent sign in it from being read as a format; a text
  // too long for the buffer is cut.
  std::snprintf(cover_print.text, sizeof cover_print.text, "%s", text);
}

}  // namespace

// Call this in the cycle that chose the point: the vector depends on the agent's present place and
// direction, which will have changed by a later cycle.
void cover_print_point(point x) {
  cover_print.valid = 1;
  cover_print.x_point = x;
  cover_print.at = glob2polar(x);
  std::snprintf(cover_print.text, sizeof cover_print.text, "x_point (%5.2f,%5.2f) at (%5.2f,%5.2f`) ",
                x.x, x.y, cover_print.at.dist, to_degrees(cover_print.at.dir));
}

void cover_print_label(const char* label) {
  cover_print.valid = 1;
  set_cover_text(label);
}

// Gives the opponent with the lowest rating within reach of base, a body-frame vector, or null if
// none qualifies. The two flags admit opponents with a smaller or a larger x than the agent's. The
// result points into field.opponents, so it is valid only as long as that record keeps describing
// him.
player_record* get_player_for_cover(polar base, int allow_behind, int allow_ahead) {
  const server_params_t& sp = server_params;
  const formation& task = current_task();
  const agent_record_t& me = agent_record;
  const polar G = own_goal_vector();
  if (tracing) {
    trace_text("get_player_for_cover: base vector ");
    trace_polar(base);
    trace_newline();
  }
  const bool known = own_body_dir_known();
  const bool flank_defender =
      task.role == ROLE_D && (task.flank == FLANK_R || task.flank == FLANK_L) && known;
  // This is also a ceiling: a flank defender rates an opponent at x = 40, y = 20 at about 205 and
  // so never takes him.
  double best = 200;
  player_record* result = nullptr;
  const int count = std::clamp<int>(field.view_opps, 0, MAX_OPPONENTS);
  for (int i = 0; i < count; ++i) {
    player_record& him = field.opponents[i];
    if (tracing) {
      trace_int(i);
      trace_text(": ");
    }
    auto skip = [](const char* why) {
      if (tracing) trace_text(why);
    };
    if (!located(him)) {
      skip("position unknown - skip.\n");
      continue;
    }
    // Comparing x needs the agent's own place; while that is unknown both flags are ignored and
    // just the radius limits the search.
    if (known) {
      if (!allow_behind && him.pos.x < me.pos.x) {
        skip("not in zone (less by x).\n");
        continue;
      }
      if (!allow_ahead && him.pos.x > me.pos.x) {
        skip("not in zone (greater by x).\n");
        continue;
      }
    }
    const polar d = polar_sub(him.polar, base);
    // Pressing scales the reach: a passive_radius of 20 with Pressing 1.5 admits opponents up to
    // 30 from base.
    if (d.dist > task.passive_radius * task.Pressing) {
      skip("not in zone (radius).\n");
      continue;
    }
    if (&him == OPP) {
      skip("this opponent has ball (control or nearest) - skip.\n");
      continue;
    }
    // No message is needed here, since free_of_teammates logs its own reason.
    if (!free_of_teammates(him, i)) continue;
    double rating;
    // The two ratings have different scales, but flank_defender is fixed for the whole call, so
    // they are never compared with each other. At y exactly 0 an opponent belongs to both flanks.
    if (flank_defender) {
      if ((task.flank == FLANK_L && him.pos.y > 0) || (task.flank == FLANK_R && him.pos.y < 0)) {
        skip("not mine side.\n");
        continue;
      }
      // The nearer his own goal line and the middle, the more dangerous.
      rating = std::fabs(him.pos.y) + 315.0 / 68.0 * him.pos.x;
      if (tracing) {
        trace_text("rating ");
        trace_double(rating);
      }
    } else {
      const double to_ball = polar_sub(field.ball.polar, him.polar).dist;
      if (to_ball < sp.kickable) {
        skip("opponent control ball.\n");
        continue;
      }
      // Lower is more dangerous. An opponent 10 from the ball, 30 from the goal and 5 from base
      // rates 3 + 15 + 1 = 19. The log shows the value with its sign turned.
      rating = 0.3 * to_ball + 0.5 * polar_sub(G, him.polar).dist + 0.2 * d.dist;
      if (tracing) {
        trace_text("rating ");
        trace_double(-rating);
      }
    }
    // A strict comparison, so of two equal ratings the earlier record stays.
    if (rating < best) {
      best = rating;
      result = &him;
      if (tracing) trace_text(" it's while most dangerous");
    }
    if (tracing) trace_newline();
  }
  return result;
}

// Searches twice: first around the agent, on the sides that suit its place relative to the ball,
// then around a defence position with both sides allowed. The second search can still return null.
player_record* find_cover_target() {
  const agent_record_t& me = agent_record;
  const formation& task = current_task();
  const double bx = field.ball.pos.x;
  const double a = 9 * ramp(me.pos.x, -52.5, 10.5);
  const double b = 9 * ramp(me.pos.x, -10.5, 52.5);
  // An agent well behind the ball looks ahead, one well beyond it looks back, and near the ball
  // both sides count. At x = -21, a is 4.5 and b is 0: with the ball at 0 it takes only opponents
  // ahead, with the ball at -18 it takes both.
  player_record* r = get_player_for_cover({0, 0}, me.pos.x > bx - a, me.pos.x < bx + b);
  if (!r) {
    if (tracing)
      trace_text("No object for covering in current_pos -> search near defense pos.\n");
    const point D = Calc_defense_pos(calc_base_pos(task.defence_pos, task.attack_pos));
    polar V;
    if (me.pos.x < D.x) {
      // With the ball not behind D, the second search is again centred on the agent, but now
      // without the limits on x.
      V = bx < D.x ? glob2polar(Calc_defense_pos(me.pos)) : polar{0, 0};
    } else if (task.role == ROLE_F) {
      V = glob2polar(D);
    } else if (task.role == ROLE_M) {
      // A midfielder gives up D later than a defender. With D.x = 0 and active_radius 10, a ball
      // at -5 still keeps the midfielder's search at D, while a defender's already falls back to
      // his defence position.
      V = bx > D.x - task.active_radius ? glob2polar(D)
                                         : glob2polar(Calc_defense_pos(task.defence_pos));
    } else {
      V = bx > D.x ? glob2polar(D) : glob2polar(Calc_defense_pos(task.defence_pos));
    }
    r = get_player_for_cover(V, 1, 1);
  }
  if (r && tracing) {
    trace_text("Nearest OPP[");
    trace_int(r->unum);
    trace_text("] pos=");
    trace_polar(r->polar);
    trace_newline();
  }
  return r;
}

// Returns 0 on each path; now_decide tells whether a new choice follows.
int cover_gate() {
  const server_params_t& sp = server_params;
  agent_record_t& me = agent_record;
  const formation& task = current_task();
  const point goal = field.our_goal.pos;
  const ball_t& ball = field.ball;
  if (tracing) {
    trace_text("Cover gate.\n");
    trace_text("cover_gate: gate pos ");
    trace_point(goal);
    trace_text("and ball pos ");
    trace_point(ball.pos);
    trace_newline();
  }
  me.now_decide = 0;
  if (ball_kickable_or_catchable()) {
    choose_ball_action();
    me.now_decide = 1;
    return 0;
  }
  // The foot of the perpendicular is the point of the line from goal to ball that the agent
  // reaches by the shortest way.
  point P = perpendicular_foot(goal.x, goal.y, ball.pos.x, ball.pos.y, me.pos.x, me.pos.y);
  if (P.x > ball.pos.x || P.x < goal.x || ball.polar.dist * ball.polar.dist < 2 * sp.kickable) {
    if (tracing)
      trace_text(
          "cover_gate: projection behind the ball or behind the gate or player near.\n");
    // The midpoint lies between goal and ball by construction: goal (-52.5, 0) and ball (-20, 10)
    // give (-36.25, 5).
    P = {(goal.x + ball.pos.x) / 2, (goal.y + ball.pos.y) / 2};
  }
  if (tracing) {
    trace_text("cover_gate: dest pos ");
    trace_point(P);
    trace_newline();
  }
  const polar D = glob2polar(P);
  if (D.dist < 2 * sp.kickable) {
    // Already there: wait for the ball, creeping toward it from behind.
    const point B = calc_base_pos(task.defence_pos, task.attack_pos);
    if (me.pos.x < B.x) slowly_go_to_ball();
    else see_ball();
    return 0;
  }
  // Full speed while the ball is within active_radius, falling to a tenth at 52.5. With
  // active_radius 12.5 and the ball at 32.5, the factor is 1 - 0.9 * 0.5 = 0.55.
  const double pace =
      field.playmode == PM_PLAY_ON
          ? (1 - 0.9 * ramp(ball.polar.dist, task.active_radius, 52.5)) * sp.player_max_speed
          : 0.9 * sustainable_speed();
  // A teammate near the point already shields the goal, so the agent returns to its own position
  // and does not double him.
  if (count_teammates_near_point(D, 5 * sp.player_max_speed) > 0) {
    defensive_pos();
    me.now_decide = 1;
    return 0;
  }
  cover_print_point(P);
  // A positive result ends the run, so the agent turns to the ball and asks for a new choice.
  if (go_to_xy(P, pace, 2 * sp.kickable, 0, 1, 1) > 0) {
    see_ball();
    me.now_decide = 1;
  }
  return 0;
}

// Returns 1 when go_to_xy reports the end of the run and 0 otherwise. The steps build on each
// other: the point is finished before its limits are applied, and the later pace rules overrule
// the earlier ones.
int cover_zone() {
  const server_params_t& sp = server_params;
  const double pms = sp.player_max_speed;
  const double bms = sp.ball_max_speed;
  agent_record_t& me = agent_record;
  const formation& task = current_task();
  const ball_t& ball = field.ball;
  const bool play_on = field.playmode == PM_PLAY_ON;
  if (tracing) {
    trace_text("Cover zone: ltt = ");
    trace_int(ltt);
    trace_newline();
  }
  me.now_decide = 0;
  if (ball_kickable_or_catchable()) {
    choose_ball_action();
    me.now_decide = 1;
    return 0;
  }
  const polar G = own_goal_vector();
  player_record* t = find_cover_target();
  if (!t) {
    if (tracing) trace_text("No object for covering -> defense pos and search target.\n");
    cover_print_label("no targets - defense.");
    defensive_pos();
    // now_decide was cleared above, so unless defensive_pos sets it, the search for a target is
    // repeated in the next cycle.
    return 0;
  }
  const polar ob = polar_sub(ball.polar, t->polar);
  const polar og = polar_sub(G, t->polar);
  // The signed angle at him between ball and goal: near 0 both lie on the same side of him, near
  // 180 degrees he stands between them.
  const double diff = norm_angle(ob.dir - og.dir);
  if (tracing) {
    trace_text("Dir (ball - goal) differ ");
    trace_angle(diff);
    trace_newline();
  }
  const int period = look_period(*t);
  const bool t_in_area = in_own_penalty_area(t->pos);

  // Where to stand relative to him.
  polar cv;
  const char* how;
  switch (task.role) {
    case ROLE_S:
    case ROLE_D:
      // Inside the own penalty area, with less than 72 degrees between ball and goal, the defender
      // stands on the goal side, farther off the longer the look period.
      if (std::fabs(diff) < 0.4 * pi && in_own_penalty_area(me.pos)) {
        how = "Pos between opponent and goal.\n";
        cv = {pms * period, og.dir};
      } else {
        how = "Pos near angle opponent and ball.\n";
        // Turns from the ball's direction toward the goal's by at most 25 degrees. With the ball
        // at 40 and the goal at -20, diff is 60 and the point lies at 15; with diff 10 it lies
        // right on the goal's direction.
        const double turn = std::min(5 * pi / 36, std::fabs(diff));
        cv = {1.5 * pms, norm_angle(diff >= 0 ? ob.dir - turn : ob.dir + turn)};
      }
      break;
    case ROLE_M:
      // From 72 degrees on, no single place blocks both lines, so the midfielder takes the one to
      // the ball. Below that he shifts 30 percent toward the goal: ball 40 and goal -20 give 22.
      if (std::fabs(diff) >= 0.4 * pi) {
        how = "Pos between opponent and ball.\n";
        cv = {pms, ob.dir};
      } else {
        how = "Pos near angle opponent and ball.\n";
        cv = {1.5 * pms, norm_angle(ob.dir - 0.3 * diff)};
      }
      break;
    case ROLE_F:
      how = "Pos between opponent and ball.\n";
      cv = {pms, ob.dir};
      break;
    default:
      how = "Pos near angle opponent and goal.\n";
      // Mirrors the midfielder's mix for the remaining roles, starting from the goal's direction:
      // goal -20 and diff 60 give -2.
      cv = {pms, norm_angle(og.dir + 0.3 * diff)};
      break;
  }
  if (tracing) trace_text(how);

  const double bd = ball.polar.dist;
  double precision = sp.kickable;
  // In the own penalty area the point is held to within kickable. Elsewhere a distant ball allows
  // more slack, up to 1.5 extra in open play and 3.5 otherwise, which saves running.
  if (!t_in_area) {
    const double near = ramp(bd, bms, task.active_radius);
    const double far = ramp(bd, task.active_radius, task.passive_radius);
    precision += play_on ? 0.5 * near + far : 1.5 * near + 2 * far;
  }
  if (tracing) {
    trace_text("cover_zone: from opponent on vector ");
    trace_polar(cv);
    trace_text(" with precision ");
    trace_double(precision);
    trace_newline();
  }
  polar cp = polar_add(t->polar, cv);

  // Allowance for his run: along his heading when seen running now, else
  // toward the own goal the nearer he is to it, and the more the farther
  // he is ahead of the ball.
  const polar& tv = t->vel_polar;
  // His heading counts only if he was seen in this very cycle; an older direction could send the
  // point the wrong way. The allowance assumes full speed for the look period.
  if (t->time == me.current_time && !unknown_dir(t->head_dir) && !unknown_dir(tv.dir) &&
      tv.dist > sp.player_decay * sp.player_decay) {
    const polar tr = {pms * period, norm_angle(t->polar.dir + t->head_dir)};
    cp = polar_add(cp, tr);
    if (tracing) {
      trace_text("cover_zone: try use OPP trajectory = ");
      trace_polar(tr);
      trace_text(", finally go to ");
      trace_polar(cp);
      trace_newline();
    }
  } else if (t->pos.x > -60.75) {
    const double r3 = ramp(t->pos.x, -60.75, 0);
    // The run in field directions: along -x far up the field, toward the
    // own goal near it.
    const double gamma = norm_angle(G.dir + me.body_dir);
    // Blends from straight along -x at r3 = 1 to the goal direction at r3 = 0: gamma 160 degrees
    // and r3 = 0.5 give 170.
    const double run = norm_angle(pi - (1 - r3) * norm_angle(pi - gamma));
    // With period 3, him 5 behind the ball in x and r3 = 0.5, the shift is 3 * 0.5 * 0.5 = 0.75
    // pms. Subtracting body_dir returns the direction to the body frame that polar_add needs.
    const polar tr = {pms * period * ramp(t->pos.x - ball.pos.x, -20, 10) * r3,
                      norm_angle(run - me.body_dir)};
    cp = polar_add(cp, tr);
    if (tracing) {
      trace_text("cover_zone: try use predict for trajectory = ");
      trace_polar(tr);
      trace_text(", finally go to ");
      trace_polar(cp);
      trace_newline();
    }
  }

  point P = polar2glob(cp);
  const polar bc = polar_sub(ball.polar, cp);
  double pace;
  // Full speed when the agent is on the wrong side of him, must fall back to a deep point, or is
  // needed in the own penalty area.
  if (!own_body_dir_known() || me.pos.x > t->pos.x || (P.x < -24.15 && me.pos.x > P.x) ||
      in_own_penalty_area(P)) {
    pace = pms;
  } else {
    // The pace grows with the agent's way to the point and falls with the ball's way there. A
    // nonzero player_rand keeps the divisor from vanishing when the ball lies on the point.
    pace = std::min(pms, cp.dist * bms / ((bc.dist + sp.player_rand) * pms));
  }

  const double offside = get_offside_line();
  // Three short of the line, not on it, leaves room for the line to move while the agent runs.
  if (task.offside_aware && P.x > offside) P.x = offside - 3;
  if (field.playmode == PM_KICK_OFF_L || field.playmode == PM_KICK_OFF_R) P.x = std::min(P.x, 0.0);
  // Applied last so that it works on the point already pulled back for offside and kick-off.
  P = setplay_distance_rule(P);

  const double ss = sustainable_speed();
  const double bx = ball.pos.x;
  // The first matching case wins. Outside open play a player beyond the offside line returns at
  // full speed if his stamina allows; otherwise tired players, and forwards or defenders with the
  // ball in the other half, save strength.
  if (!play_on && me.pos.x > offside && !stamina_low(0)) {
    pace = pms;
  } else if (!play_on && stamina_low(1)) {
    pace = 0.1 * ss;
  } else if (!play_on && ((task.role == ROLE_F && bx < 0) || (task.role == ROLE_D && bx > 0))) {
    // With thresholds 0.6 and 0.3, the larger of 0.6 and 2 * 0.3 asks for 60 percent of
    // max_stamina before such a player moves at more than a tenth of the sustainable speed.
    const double rested =
        std::max(sp.inc_thr_effort, 2 * sp.dec_thr_recovery) * sp.max_stamina;
    pace = me.stamina > rested ? ss : 0.1 * ss;
  } else if (stamina_low(1) && P.x > -21) {
    pace = task.role == ROLE_D ? 0.9 * ss : 0.1 * ss;
  }
  // With the ball more than 9 ahead and the point ahead too, the sustainable speed replaces any
  // earlier choice, whether that was faster or slower.
  if (bx > me.pos.x + 9 && P.x > me.pos.x) pace = ss;
  // Must stay the last pace rule: a defender caught beyond both the ball and his man runs back at
  // full speed, however tired he is.
  if ((task.role == ROLE_S || task.role == ROLE_D) && me.pos.x > bx && me.pos.x > t->pos.x &&
      bx < -10.5)
    pace = pms;

  cover_print_point(P);

  // Now and then a look at him, else the ball.
  const int w = width_index();
  const int age = me.current_time - t->time;
  const int since = me.current_time - ltt;
  const int age_limit[3] = {1, 2, 3};
  const int since_limit[3] = {2, 4, 6};
  const double ball_far[3] = {0.5, 1, 1.5};
  // A look is due when his record or the last request is too old, but a close ball takes priority.
  // With normal view, he is looked at when his record is over 2 cycles old or the request over 4,
  // provided the ball is farther than one ball_max_speed.
  if ((age > age_limit[w] || since > since_limit[w]) && bd > ball_far[w] * bms) {
    if (tracing) trace_text("cover_zone: time to see at covered opp.\n");
    set_tracked_object(t->polar, t->vel_polar, 0);
    // Updated only when he is looked at, since the interval counts from this request.
    ltt = me.current_time;
  } else {
    if (tracing) {
      trace_text("cover_zone: can (must=");
      // The "must" value goes into the log only; the ball is tracked in this branch either way.
      trace_int(bd < (w + 1) * bms ? 1 : 0);
      trace_text(") see at ball.\n");
    }
    set_tracked_object(ball.polar, ball.vel_polar, 1);
  }

  if (go_to_xy(P, pace, precision, 0, 3, 1) > 0) {
    if (tracing) trace_text("cover_zone: player intercepted.\n");
    me.now_decide = 1;
    return 1;
  }
  return 0;
}

// Logs the text once and clears it, also with tracing off, so the next call prints nothing unless
// a new point or label was set. The zone field is left as it is.
void cover_zone_print_params() {
  if (!cover_print.valid) return;
  if (tracing) trace_text(cover_print.text);
  cover_print.text[0] = '\0';
  cover_print.valid = 0;
}

// Clears the log record that the attack behaviour shares, including its zone.
void reset_cover() {
  cover_print = cover_print_t{};
  ltt = -1;
}
