/*
 * Presses one opponent, named by opp_index and opp_unum in agent_record, by choosing a point X to
 * run to in each cycle. Attack_player first finds him again, then leaves the pressing early if the
 * agent controls the ball or he has lost it. Otherwise the angle between the agent, him and the
 * own goal picks a zone, the zone gives X, and go_to_xy makes the move. attack_state carries his
 * distance, the last look and the kick-out step from one cycle to the next. Setting now_decide to
 * 1 asks for a new choice of behaviour, and cover_print keeps the text that attack_print_params
 * logs and clears.
 */
#include "play/attack.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "link/playmode.h"
#include "play/clearing.h"
#include "play/cover.h"
#include "play/estimators.h"
#include "play/intercept.h"
#include "play/movement.h"
#include "play/race.h"
#include "play/search.h"
#include "play/task.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/helpers.h"
#include "world/pitch.h"
#include "world/queries.h"
#include "world/tracked.h"

attack_state_t attack_state = {0, {0, 0}, 0, -1};

namespace {

constexpr double pi = std::numbers::pi;
// Cycles between two looks at him.
constexpr int look_interval = 13;
constexpr int goalie_look_interval = 9;

bool defender(int role) { return role == ROLE_S || role == ROLE_D; }

// The opponent at index, or none for an index outside the records.
player_record* opponent_at(int index) {
  // opp_index is shared state and may hold a value outside the array, so callers must handle the
  // null result.
  if (index < 0 || index >= MAX_OPPONENTS) return nullptr;
  return &field.opponents[index];
}

// Him again: the record at opp_index when it still carries his number,
// else the first record with his number or, not in view, about as far as
// he was. opp_index follows him. None when he cannot be found.
player_record* find_him() {
  agent_record_t& me = agent_record;
  player_record* at = opponent_at(me.opp_index);
  // When both numbers are -1 they compare equal, so he is kept by his index alone; the search
  // below is stricter and never matches an unknown number.
  if (at && located(*at) && at->unum == me.opp_unum) return at;
  if (tracing) {
    trace_text("Invalid unum . Search in field unum=");
    trace_int(me.opp_unum);
    trace_text(" and dist=");
    trace_double(attack_state.last_dist);
    trace_newline();
  }
  const double pms = server_params.player_max_speed;
  // The clamp keeps the loop inside field.opponents whatever view_opps holds.
  const int count = std::clamp<int>(field.view_opps, 0, MAX_OPPONENTS);
  for (int i = 0; i < count; ++i) {
    player_record& r = field.opponents[i];
    if (!located(r)) continue;
    // An unknown number (-1) is nobody's number.
    const bool same_number = me.opp_unum != -1 && r.unum == me.opp_unum;
    const bool as_far = std::fabs(attack_state.last_dist - r.polar.dist) <= pms && !r.view;
    // The first record that passes either test wins, so an earlier record at a fitting distance is
    // taken before a later one with his number. After a loss last_dist is 200, which leaves the
    // number as the practical way to find him.
    if (same_number || as_far) {
      me.opp_index = i;
      return &r;
    }
  }
  return nullptr;
}

// Where the agent meets the ball, and in how many cycles; a ball of
// unknown velocity is taken where it lies, in the race's time for it.
point ball_meeting_point(int* cycles) {
  const ball_t& ball = field.ball;
  if (unknown_dir(ball.vel_polar.dir)) {
    *cycles = still_ball_time(ball.polar.dist);
    return ball.pos;
  }
  // The ball's velocity direction is stored relative to the line of sight to the ball; the
  // rotation brings it into the body frame of ball.polar, so that both arguments share one frame.
  return get_optimal_cross(ball.polar, polar_rotate(ball.vel_polar, ball.polar.dir),
                           server_params.ball_decay, cycles, 0);
}

// He has lost the ball: to the ball, or to where he will meet it when he
// is clearly faster there.
int chase_loose_ball() {
  const server_params_t& sp = server_params;
  const double pms = sp.player_max_speed;
  int m = 0;
  const point X = ball_meeting_point(&m);
  attack_state.attack_point = X;
  if (tracing) {
    trace_text("X-pos ");
    trace_point(X);
    trace_text(" at ");
    trace_polar(glob2polar(X));
    trace_newline();
  }
  const point oi = opp_intercept_pos;
  const int o = opp_itime;
  const bool deep_defence = defender(current_task().role) && X.x <= -26.25;
  // The required lead depends on the place. With o = 8, the agent goes to the ball if m is 3 or
  // less; at 4 it does so unless it is a defender deep in its own part; at 5 only if X lies nearer
  // the own goal line and the middle than his meeting point. Otherwise it runs to his meeting
  // point.
  const bool to_ball = (X.x < oi.x && std::fabs(X.y) < std::fabs(oi.y) && m < o - 2) ||
                       m < o - 4 || (m < o - 3 && !deep_defence);
  if (to_ball) go_to_xy(X, pms, 0.9 * sp.kickable, 1, 3, 0);
  else go_to_xy(oi, pms, 0.9 * sp.kickable, 1, 3, 1);
  agent_record.now_decide = 1;
  cover_print_label("go to opp intercept point or to ball intercept point");
  return 0;
}

// intercept_ball for one cycle, then a new choice.
int intercept_instead(const char* label) {
  // Set before the call so that intercept_ball starts afresh, and again after it so that the next
  // cycle chooses anew whatever the call left there.
  agent_record.now_decide = 1;
  intercept_ball();
  agent_record.now_decide = 1;
  cover_print_label(label);
  return 0;
}

// Zone 1, close to him with the ball behind him: run into the ball to
// knock it away, and back out in the next cycle.
void try_kickout() {
  const server_params_t& sp = server_params;
  const ball_t& ball = field.ball;
  if (tracing) trace_text("Ball closed by opponent.\n");
  // The flag is tested before the ball's direction, so the step back follows the dash even if the
  // ball has meanwhile moved aside. The dash itself needs the ball within 15 degrees of straight
  // ahead; otherwise this cycle goes into turning.
  if (attack_state.kickout) {
    if (tracing) trace_text("Return after trykickout.\n");
    com_dash(sp.min_power);
    attack_state.kickout = 0;
  } else if (std::fabs(ball.polar.dir) < pi / 12) {
    if (tracing) trace_text("Try kickout.\n");
    com_dash(sp.max_power);
    attack_state.kickout = 1;
  } else {
    com_turn_toward(ball.polar.dir);
  }
}

// His run as a velocity in the body frame: along his head at the given
// speed.
polar run_along_head(const player_record& him, double speed) {
  // head_dir counts from the line of sight to him, so adding that line's direction gives a
  // body-frame angle. At 30 degrees off with a head_dir of 170 the sum is 200, which norm_angle
  // brings back to -160.
  return {speed, norm_angle(him.head_dir + him.polar.dir)};
}

}  // namespace

// Runs one cycle of pressing and returns 0 on each path; the outcome shows in now_decide,
// attack_state and the command given. The order of the early exits matters: he must be found
// before his distance is used, and the ball is played before any running is considered.
int Attack_player() {
  const server_params_t& sp = server_params;
  const double pms = sp.player_max_speed;
  agent_record_t& me = agent_record;
  const formation& task = current_task();
  const ball_t& ball = field.ball;

  int move_param = 3;
  if (me.now_decide) {
    me.now_decide = 0;
    // A new choice drops a kick-out left from earlier pressing, or the next close contact would
    // begin with the step back.
    attack_state.kickout = 0;
  }
  if (tracing) {
    trace_text("Attack player[");
    trace_int(me.opp_index);
    trace_text("]: unum = ");
    if (const player_record* at = opponent_at(me.opp_index)) {
      trace_int(at->unum);
      trace_text(" pos = ( ");
      trace_double(at->polar.dist);
      trace_text(" , ");
      trace_angle(at->polar.dir);
      trace_text(" )\n");
    } else {
      trace_text("none\n");
    }
  }
  player_record* found = find_him();
  if (!found) {
    if (tracing) trace_text(" Opponent not found.\n");
    // A distance that hardly fits a player on the pitch, so that find_him does not take a stranger
    // for him in the next cycle.
    attack_state.last_dist = 200;
    me.now_decide = 1;
    return 0;
  }
  const player_record& him = *found;
  const polar hp = him.polar;
  attack_state.last_dist = hp.dist;
  // He is kept while within active_radius. This is the default for the rest of the run; several
  // branches below overwrite it.
  me.now_decide = hp.dist > task.active_radius ? 1 : 0;

  if (ball_kickable_or_catchable()) {
    if (tracing) trace_text(" Try control ball.\n");
    // choose_ball_action replaces the current behaviour and runs the winner at once, so the run
    // has to end here without a second command.
    choose_ball_action();
    cover_print_label("control ball");
    return 0;
  }

  // A look at him now and then.
  const int interval = me.goalie ? goalie_look_interval : look_interval;
  // last_look holds a view time. After a look at 100 with interval 13, the next request comes at
  // 114.
  if (me.current_time - attack_state.last_look > interval) {
    set_tracked_object(hp, him.vel_polar, 0);
    attack_state.last_look = field.view_time;
  }

  // From him to the ball, in the body frame.
  const polar bo = polar_sub(ball.polar, hp);
  // Being more than three cycles from the ball is enough by itself. Otherwise the ball must be
  // over two kickable distances from him and also lie away from the own goal's side or be nearer
  // to the agent than to him; the second of these works without a known body direction.
  const bool lost =
      opp_itime > 3 ||
      (std::fabs(bo.dist) > 2 * sp.kickable &&
       ((own_body_dir_known() && std::fabs(me.body_dir + bo.dir) < 0.65 * pi) ||
        ball.polar.dist < bo.dist));
  if (lost) {
    if (tracing) trace_text("Opponent loose control under ball.\n");
    return chase_loose_ball();
  }

  // A goal seen by its direction only (distance -1) is measured from its
  // fixed place, as one not seen at all.
  const goalpost& goal = field.our_goal;
  polar G;
  if (goal.time != UNKNOWN_TIME && goal.polar.dist >= 0) {
    G = goal.polar;
  } else if (own_body_dir_known()) {
    G = glob2polar(goal.pos);
  } else {
    // Without the body direction the goal's fixed place cannot be turned into a body-frame vector,
    // and the zones below need one.
    return intercept_instead("intercept, our goal unknown");
  }
  if (tracing) {
    trace_text("Our goal probably at ");
    trace_polar(G);
    trace_newline();
  }

  const bool head_known = !unknown_dir(him.head_dir);
  const bool vel_known = !unknown_dir(him.vel_polar.dir);
  const double speed = him.vel_polar.dist;
  point X;
  int cycles = 0;
  int zone = 0;
  if (him.pos.x > -26.25 && !defender(task.role)) {
    if (tracing) trace_text("Far in field.\n");
    // If the agent reaches the ball no later than he does, the ball is the better target than the
    // man.
    if (opp_itime >= my_itime) {
      if (tracing) trace_text("Opponent loose control under ball.\n");
      return intercept_instead("intercept ball, opponent lose ball");
    }
    // A seen speed is what one cycle's decay has left, so dividing by player_decay restores the
    // stride: with decay 0.4, a seen 0.24 means 0.6 per cycle. If he is not clearly running, the
    // zero vector treats him as standing.
    const bool running = head_known && vel_known &&
                         speed > sp.player_decay * sp.player_decay && opp_itime > 1;
    const polar v = running ? run_along_head(him, speed / sp.player_decay) : polar{0, 0};
    X = get_optimal_cross(hp, v, 1.0, &cycles, 0);
  } else {
    // From him to the own goal. cone_dir is how far this turns from the agent's line to him: near
    // 180 degrees the agent stands between him and the goal, near 0 it is behind him.
    polar tmp_w = polar_sub(G, hp);
    const double cone_dir = norm_angle(tmp_w.dir - hp.dir);
    if (tracing) {
      trace_text("Attack_player: cone_dir = ");
      trace_angle(cone_dir);
      trace_text(", tmp_w = ");
      trace_polar(tmp_w);
      trace_newline();
    }
    // The limits are 157.5 and 90 degrees: 170 gives zone 1, 120 gives zone 2 and 40 gives zone 3.
    zone = std::fabs(cone_dir) > 0.875 * pi ? 1 : std::fabs(cone_dir) > pi / 2 ? 2 : 3;
    cover_print.zone = zone;
    if (zone == 1) {
      if (tracing) trace_text("Zone_1: between ball and goal.\n");
      if (hp.dist < 1.5 * sp.kickable) {
        if (tracing) trace_text("Close distanse.\n");
        // With the ball on the near side it can be taken directly. intercept_ball starts afresh,
        // but now_decide goes back to 0 so that the pressing continues in the next cycle.
        if (ball.polar.dist <= hp.dist) {
          me.now_decide = 1;
          intercept_ball();
          me.now_decide = 0;
          return 0;
        }
        try_kickout();
        return 0;
      }
      polar v;
      // Twice player_rand is the floor below which his seen movement could be mere noise. Above it
      // just his heading is used, with an assumed speed: at decay 0.4 it is 0.85 of the maximum.
      if (head_known && vel_known && speed > 2 * sp.player_rand) {
        if (tracing) trace_text("Try intersect player trajectory.\n");
        v = run_along_head(him, 0.25 * (sp.player_decay + 3) * pms);
      } else {
        if (tracing) trace_text("Try predict trajectory.\n");
        // His way to the own goal in field directions, bent toward the
        // middle in front of the goal.
        const double a = norm_angle(tmp_w.dir + me.body_dir);
        const double k = 0.5 * (pi - std::fabs(a)) * ramp(him.pos.x - 52.5, 0, 16.5);
        const double predicted = a >= 0 ? a + k : a - k;
        v = {(sp.player_decay + 2) * pms / 3, norm_angle(predicted - me.body_dir)};
      }
      // 0.98 takes the place that ball_decay has in the ball's call, so his assumed speed fades
      // slightly along the way.
      X = get_optimal_cross(hp, v, 0.98, &cycles, 0);
    } else if (zone == 2) {
      if (tracing) trace_text("Zone_2: at side from target.\n");
      if (head_known && in_own_penalty_area(him.pos) && hp.dist < 3 * pms) {
        if (tracing) trace_text("Try intersect player trajectory.\n");
        const double s = vel_known ? speed : 0;
        // Scales the assumed run by how fast he is seen to move. With decay 0.4, a seen speed of
        // 0.2 pms gives f = 0.5 and a run of 0.425 pms; an unknown velocity gives 0, which aims at
        // the place where he stands.
        const double f = ramp(s, 0, pms * sp.player_decay);
        const polar v = run_along_head(him, 0.25 * (sp.player_decay + 3) * pms * f);
        X = get_optimal_cross(hp, v, 0.98, &cycles, 0);
      } else {
        // Aims 36 degrees off the ball on the side where the goal lies, to cut in between. With
        // cone_dir 120 and the ball straight ahead, the aim is +36 degrees at his distance.
        const double side = cone_dir >= 0 ? 0.2 * pi : -0.2 * pi;
        const polar A = {hp.dist, norm_angle(ball.polar.dir + side)};
        if (tracing) {
          trace_text("Attack vector ");
          trace_polar(A);
          trace_newline();
        }
        X = polar2glob(A);
      }
    } else {
      if (tracing) trace_text("Zone_3: behind the target.\n");
      // Back onto his line to the own goal, the farther in front of the
      // goal the more the agent stands beside him.
      const double E =
          std::max(tmp_w.dist - hp.dist, sp.kickable) * ramp(std::fabs(cone_dir), 0, pi / 2);
      // With him 5 away, the goal 30 from him and cone_dir 45, E is 25 * 0.5 = 12.5 and the aim
      // lies 17.5 along his line to the goal. Right behind him E is 0 and the aim is the goal
      // itself. The floor of 0 stops a negative length when he is very near the goal.
      tmp_w.dist = std::max(tmp_w.dist - E, 0.0);
      const polar A = polar_add(hp, tmp_w);
      if (tracing) {
        trace_text("Excluding dist ");
        trace_double(E);
        trace_text(" and attack vector ");
        trace_polar(A);
        trace_newline();
      }
      X = polar2glob(A);
      // This narrower case must come first: a ball this close and clearly on the near side of him
      // is run at directly, while other balls within 3 go through the timing comparison of
      // chase_loose_ball.
      if (ball.polar.dist < 2 * sp.kickable && ball.polar.dist < hp.dist - sp.player_size) {
        if (tracing) trace_text("Try intercept, ball behind of opponent.\n");
        X = polar2glob(ball.polar);
      } else if (ball.polar.dist < 3.0) {
        if (tracing) trace_text("Zone_3: near -> intercept.\n");
        return chase_loose_ball();
      }
    }
    if (zone == 1)
      move_param = point_distance(me.pos, X) > 3 * pms ? 1 : 3;
  }

  // The agent already stands on its point, so it would gain nothing by going there; the ball
  // becomes the target instead.
  if (point_distance(me.pos, X) < sp.kickable) {
    if (tracing) trace_text("In point - new target - ball.\n");
    X = ball_meeting_point(&cycles);
  }
  attack_state.attack_point = X;
  const double pace = field.playmode == PM_PLAY_ON ? pms : 0.9 * sustainable_speed();
  const int r = go_to_xy(X, pace, 0.9 * sp.kickable, 1, move_param, 1);
  // While still moving, now_decide keeps the value set from his distance, so the same opponent is
  // pressed on. Other results ask for a new choice.
  if (r == GO_MOVING) {
    cover_print_point(X);
    return 0;
  }
  me.now_decide = 1;
  if (r == GO_ARRIVED) {
    // A defender with the ball ahead of him, or without a known body direction, closes in slowly
    // and so does not rush out of position.
    if (defender(task.role) && (!own_body_dir_known() || me.pos.x < ball.pos.x))
      slowly_go_to_ball();
    else
      intercept_ball();
    // Repeated because the call before it may have changed the flag.
    me.now_decide = 1;
    cover_print_label("arrive in x_point");
    return 0;
  }
  if (tracing) trace_text("Attack_player: ERROR in go_to_xy.\n");
  cover_print_label("error");
  return 0;
}

// Logs the last label or point once. The record is cleared even with tracing off, so a later cycle
// that sets no text does not print an old one or an old zone.
void attack_print_params() {
  if (!cover_print.valid) return;
  if (tracing) {
    // opp_index may have changed or gone out of range since the text was written, so the record is
    // checked again here.
    if (const player_record* him = opponent_at(agent_record.opp_index);
        him && him->time != UNKNOWN_TIME) {
      if (him->unum != -1) {
        trace_text("unum(");
        trace_int(him->unum);
        trace_text(")");
      }
      trace_text(" in ");
      trace_polar(him->polar);
      trace_text(" ");
      if (!unknown_dir(him->vel_polar.dir)) {
        trace_text(" vel ");
        trace_polar(him->vel_polar);
        trace_text(" ");
      }
    }
    if (cover_print.zone >= 1 && cover_print.zone <= 3) {
      trace_text("zone(");
      trace_int(cover_print.zone);
      trace_text(") ");
    }
    trace_text(cover_print.text);
  }
  cover_print.text[0] = '\0';
  cover_print.valid = 0;
  cover_print.zone = 0;
}

// Must match the initial value above; cover_print is not touched here and has its own reset in
// reset_cover.
void reset_attack() { attack_state = {0, {0, 0}, 0, -1}; }
