#include "world/neck.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "play/goalie_behaviours.h"
#include "play/pass_estimate.h"
#include "play/race.h"
#include "play/set_plays.h"
#include "play/shooting.h"
#include "play/task.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/field.h"
#include "world/helpers.h"
#include "world/pitch.h"
#include "world/predict.h"
#include "world/queries.h"
#include "world/tracked.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr int VW_NARROW = 0;
constexpr int VW_NORMAL = 1;
constexpr int VW_WIDE = 2;

// Cycles (always current_time + 1) for which each look was last chosen.
struct look_times_t {
  int pt1;  // pass candidate 1, or the look backward
  int pt2;  // pass candidate 2
  int gt;   // the goal, its keeper or the shot target
  int ot;   // the nearest opponent
};
look_times_t look_times = {-1, -1, -1, -1};

// The ball's conf at the last see it was seen at.
int conf_at_see = 0;

// The neck turn t limited by the neck's moment and its range.
double limit_neck_turn(double t) {
  const server_params_t& sp = server_params;
  const double head = agent_record.head_angle;
  t = dmin(t, sp.max_neck_moment);
  t = dmax(t, sp.min_neck_moment);
  t = dmin(t, sp.max_neck_dir - head);
  t = dmax(t, sp.min_neck_dir - head);
  return t;
}

// With the neck turned by t, dir lies in the cone of half width h.
bool in_sight(double dir, double t, double h) {
  const double n = t + agent_record.head_angle;
  return std::fabs(dir) <= std::fabs(n + (n >= 0 ? h : -h));
}

// The ball's conf at or below which the neck follows the ball.
int low_conf(int width) {
  if (width == VW_NARROW) return 1;
  if (width == VW_NORMAL) return 2;
  return 3;
}

bool ball_known() { return field.ball.time != UNKNOWN_TIME; }

void track_ball() { set_tracked_object(field.ball.polar, field.ball.vel_polar, 1); }

void look_straight() { com_turn_neck(-agent_record.head_angle); }

void trace_tracked(const char* head) {
  trace_text(head);
  trace_polar(tracked_object.pos);
  trace_text(", vel ");
  trace_polar(tracked_object.vel);
  trace_text(", ftime ");
  trace_int(tracked_object.time);
  trace_text(")\n");
}

// One wider view when the interception time pays for it; 0 when none.
int widened(int w, const char* normal_line, const char* wide_line) {
  if (my_itime > 2 && w == VW_NARROW) {
    if (tracing) trace_text(normal_line);
    return VW_NORMAL;
  }
  if (my_itime > 3 && w == VW_NORMAL) {
    if (tracing) trace_text(wide_line);
    return VW_WIDE;
  }
  return -1;
}

// Turns the neck to the object at p, widening the view while that pays;
// false when the object is given up.
bool follow(polar p) {
  int w = agent_record.view_width;
  for (;;) {
    double turn = 0;
    if (is_possible_to_see(p.dir, w, &turn)) {
      com_change_view(w, 0);
      com_turn_neck(turn);
      tracked_object.time = field.view_time;
      return true;
    }
    if (tracked_object.is_ball) {
      const int wider = widened(w, "Track object: ball is invalid too - try use VW_Normal.\n",
                                "Track object: ball is invalid too - try use VW_Wide.\n");
      if (wider >= 0) {
        w = wider;
        continue;
      }
      if (tracing) trace_text("Track object: ball is invalid too - see to forward.\n");
      com_change_view(w, 0);
      look_straight();
      tracked_object.time = field.view_time;
      return true;
    }
    // Near the ball the view stays on it rather than on another object.
    if (ball_kickable_or_catchable() || my_itime <= low_conf(agent_record.view_width))
      return false;
    const int wider = widened(w, "Track object: object is invalid too - try use VW_Normal.\n",
                              "Track object: object is invalid too - try use VW_Wide.\n");
    if (wider < 0) return false;
    w = wider;
  }
}

// Where the tracked object will be seen from the agent's next place.
polar next_relative_position() {
  const command_slot& motor = agent_record.motor_command;
  polar p = tracked_object.pos;
  polar v = polar_rotate(tracked_object.vel, p.dir);  // body frame
  if (tracing) {
    trace_text("Track object: call for object at ");
    trace_polar(p);
    trace_text(" with vel ");
    trace_polar(v);
    trace_newline();
  }
  if (ball_known() && tracked_object.is_ball && motor.Command_ID == CMD_KICK) {
    if (tracing) trace_text("Track object: it's a ball and last com = kick - add kick to vel.\n");
    v = polar_add(v, polar{kick_accel(motor.kick_power), motor.kick_dir});
  }
  if (!unknown_dir(tracked_object.vel.dir)) p = polar_add(p, v);
  if (tracing) {
    trace_text("Track object: object next pos relate to current player position ");
    trace_polar(p);
    trace_newline();
  }
  const polar m = command_motion(motor);
  if (tracing) {
    trace_text("Track object: extract move from current command ");
    trace_polar(m);
    trace_newline();
  }
  p = polar_sub(p, m);
  p = polar_rotate_minus(p, effective_turn(motor.Command_ID == CMD_TURN ? motor.turn_moment : 0));
  if (tracing) {
    trace_text("Track object: object pos relate to next player position ");
    trace_polar(p);
    trace_newline();
  }
  return p;
}

void trace_critdist(const char* head, double critdist) {
  trace_text(head);
  trace_double(critdist);
  trace_newline();
}

// The distance of the opponent goal; a goal seen only by its direction
// is measured from its fixed place.
double opp_goal_dist() {
  const goalpost& g = field.opp_goal;
  if (g.polar.dist < 0) return point_distance(agent_record.pos, g.pos);
  return g.polar.dist;
}

void track_still(polar p) { set_tracked_object(p, polar{0, 0}, 0); }

// A player seen at the last see brings his velocity; an older one none.
void track_player(const player_record& r) {
  const polar vel = r.time == field.view_time ? r.vel_polar : polar{0, 0};
  set_tracked_object(r.polar, vel, 0);
}

// Where to look for a pass candidate: the receiver's record when we have
// it, else the candidate's own vector.
polar candidate_view(const pass_task& c) {
  polar v{0, 0};
  if (c.unum != -1) {
    for (int i = 0; i < field.view_ours && i < MAX_TEAMMATES; ++i) {
      if (field.teammates[i].unum == c.unum) {
        v = field.teammates[i].polar;
        break;
      }
    }
  }
  if (v.dist == 0 && v.dir == 0) v = c.vector;
  return v;
}

}  // namespace

void clear_view_change() {
  agent_record.sensor_command.Command_ID = CMD_NONE;
  // The change asked before is withdrawn, and with it any narrowing it
  // meant: otherwise a wide view asked in its place would be sent as a
  // narrowing, and the see of this cycle would skip its view flags.
  agent_record.narrowing_requested = 0;
}

double half_view_cone(int width) {
  if (width == VW_NARROW) return pi / 8;
  if (width == VW_NORMAL) return pi / 4;
  return pi / 2;
}

int is_possible_to_see(double dir, int width, double* turn_out) {
  const double h = half_view_cone(width);
  double t = limit_neck_turn(dir - agent_record.head_angle);
  if (tracing) {
    trace_text("Is possible to see: shortest turn neck ");
    trace_angle(t);
    trace_newline();
  }
  if (!in_sight(dir, t, h)) {
    if (tracing) trace_text("Is possible to see: this turn neck is invalid.\n");
    double t2 = 2 * pi - std::fabs(t);
    if (t > 0) t2 = -t2;
    t2 = limit_neck_turn(t2);
    if (tracing) {
      trace_text("Is possible to see: second turn neck ");
      trace_angle(t2);
      trace_newline();
    }
    if (!in_sight(dir, t2, h)) {
      if (tracing) {
        trace_text("Is possible to see: object at dir ");
        trace_angle(dir);
        trace_text(" with ViewWidth ");
        trace_int(width);
        trace_text(" - NO.\n");
      }
      return 0;
    }
    t = t2;
  }
  if (tracing) {
    trace_text("Is possible to see: object at dir ");
    trace_angle(dir);
    trace_text(" with ViewWidth ");
    trace_int(width);
    trace_text(" - YES.");
    if (turn_out) {
      trace_text(" And should turn neck on ");
      trace_angle(t);
      trace_text(" degrees.");
    }
    trace_newline();
  }
  if (turn_out) *turn_out = t;
  return 1;
}

void track_object() {
  // The second pass follows the ball, which always ends in a command.
  for (int pass = 0; pass < 2; ++pass) {
    if (follow(next_relative_position())) return;
    if (tracing) trace_text("Track object: finally object is invalid, set ball and try again.\n");
    track_ball();
  }
}

void change_neck_state() {
  if (tracing && tracked_object.valid)
    trace_tracked("change_neck_state: storied tracked object (pos ");
  if (tracked_object.time < field.view_time) {
    if (tracing)
      trace_text("change_neck_state: have field for currect tracked object - now is invalid.\n");
    tracked_object.valid = 0;
  }
  // A ball never seen has no place (its polar is zero): there is no
  // direction to look for it in.
  const bool ball_placed = field.ball.polar.dist >= 0.0001;
  if (field.ball.conf <= low_conf(agent_record.view_width) && ball_placed) {
    if (tracing) trace_text("change_neck_state: ball confidence too low - set ball.\n");
    track_ball();
  } else if (!tracked_object.valid && ball_known()) {
    if (tracing) trace_text("change_neck_state: havent valid objects - set ball.\n");
    track_ball();
  }
  const behave_fn b = agent_record.behave;
  if (tracked_object.valid && b != After_catch && b != kickin) {
    if (tracing) trace_tracked("change_neck_state: current tracked object (pos ");
    track_object();
  } else {
    if (tracing) trace_text("change_neck_state: see to forward.\n");
    look_straight();
  }
}

void change_sensor_state() {
  const server_params_t& sp = server_params;
  const agent_record_t& me = agent_record;
  const ball_t& ball = field.ball;
  if (ball.time == field.view_time) conf_at_see = ball.conf;
  const double a = unknown_dir(ball.vel_polar.dir) ? sp.ball_decay * sp.ball_max_speed
                                                   : ball.vel_polar.dist;
  if (!me.goalie && ball_kickable_or_catchable() && !(OPP && opp_itime <= 0)) {
    com_change_view(VW_NORMAL, 0);
    return;
  }
  // How far the ball may be and still come within reach in K cycles: the
  // first k of them it rolls at its own speed toward a running agent,
  // afterwards as fast as any kick sends it.
  const bool worst_case = field.someone_at_ball || (me.goalie && field.who_with_ball != 8);
  auto critdist = [&](double K) {
    const int k = worst_case ? 0 : std::clamp(conf_at_see, 0, static_cast<int>(K));
    return k * (a + sp.player_max_speed) + (sp.player_max_speed + sp.ball_max_speed) * (K - k);
  };
  const double r = ramp(me.pos.x, -52.5, 52.5);
  const double dist = ball.polar.dist;
  switch (me.view_width) {
    case VW_NARROW: {
      const double c = critdist(3.5);
      if (tracing) trace_critdist("change_sensor_state: critdist up = ", c);
      if (dist > c && dist > 3) com_change_view(VW_NORMAL, 0);
      break;
    }
    case VW_NORMAL: {
      const double down = critdist(me.goalie ? 3 : 2);
      if (tracing) trace_critdist("change_sensor_state: down critdist = ", down);
      if (dist < down || dist < 3) {
        com_change_view(VW_NARROW, 0);
        break;
      }
      const double up = critdist(me.goalie ? 9.5 : 9 - 2 * r);
      if (tracing) trace_critdist("change_sensor_state: up critdist = ", up);
      if (dist > up && dist > 3 && !(me.goalie && in_own_penalty_area(field.ball.pos)))
        com_change_view(VW_WIDE, 0);
      break;
    }
    case VW_WIDE: {
      const double c = critdist(me.goalie ? 9 : 8.5 - 2 * r);
      if (tracing) trace_critdist("change_sensor_state: critdist = ", c);
      if (dist < c || dist < 3) {
        com_change_view(me.goalie && dist < 3 ? VW_NARROW : VW_NORMAL, 0);
      } else if (me.goalie && in_own_penalty_area(field.ball.pos)) {
        com_change_view(VW_NORMAL, 0);
      }
      break;
    }
    default:
      if (tracing) trace_text("ERROR> invalid current sensor state.\n");
      com_change_view(VW_NORMAL, 0);
      break;
  }
}

void tracked_with_ball() {
  const agent_record_t& me = agent_record;
  look_times_t& lt = look_times;
  const int next = me.current_time + 1;
  const int width = me.view_width;

  polar c1{0, 0};
  int s1 = 0;
  if (pass_candidate1.valid) {
    c1 = candidate_view(pass_candidate1);
    s1 = is_possible_to_see(c1.dir, width, nullptr);
    if (s1 && lt.pt1 > field.view_time) {
      if (tracing)
        trace_text("tracked_with_ball: dont saw field since select pass candidate #1.\n");
      return;
    }
  }
  polar c2{0, 0};
  int s2 = 0;
  if (pass_candidate2.valid) {
    c2 = candidate_view(pass_candidate2);
    s2 = is_possible_to_see(c2.dir, width, nullptr);
    if (s2 && lt.pt2 > field.view_time) {
      if (tracing)
        trace_text("tracked_with_ball: dont saw field since select pass candidate #2.\n");
      return;
    }
  }
  const int vo = OPP ? is_possible_to_see(OPP->polar.dir, width, nullptr) : 0;
  if (tracing) {
    trace_text("tracked_with_ball: gt = ");
    trace_int(lt.gt);
    trace_text(", ot = ");
    trace_int(lt.ot);
    trace_text(", otv = ");
    trace_int(vo);
    trace_text(", pt1 = ");
    trace_int(lt.pt1);
    trace_text(", pt2 = ");
    trace_int(lt.pt2);
    trace_text(", pt1v = ");
    trace_int(pass_candidate1.valid);
    trace_text("(");
    trace_int(s1);
    trace_text("), pt2v = ");
    trace_int(pass_candidate2.valid);
    trace_text("(");
    trace_int(s2);
    trace_text(")\n");
  }
  const player_record* g = find_opponent_goalie();

  const polar* chosen = nullptr;
  int* chosen_time = nullptr;
  if (s1 && (!s2 || lt.pt1 < lt.pt2)) {
    if (tracing) trace_text("tracked_with_ball: select pass candidate #1\n");
    chosen = &c1;
    chosen_time = &lt.pt1;
  } else if (s2) {
    if (tracing) trace_text("tracked_with_ball: select pass candidate #2\n");
    chosen = &c2;
    chosen_time = &lt.pt2;
  }
  if (!pass_candidate2.valid) lt.pt2 = next;

  const double shootable = current_task().Shootable;
  const double goal = opp_goal_dist();
  if (!s1 && !s2 && (lt.pt1 < lt.gt || lt.pt1 > me.current_time) && me.pos.x > 36) {
    if (tracing) trace_text("tracked_with_ball: in penalty area length - see backpass.\n");
    track_still(polar{9, me.pos.y > 0 ? -pi / 2 : pi / 2});
    lt.pt1 = next;
    return;
  }
  if (!g && goal < shootable) {
    if (tracing) trace_text("tracked_with_ball: dont see goalie and shootable - see at goal.\n");
    lt.gt = next;
    track_still(shoot_vector());
    return;
  }
  if (chosen && (goal > shootable ||
                 (goal < shootable && lt.gt < field.view_time && *chosen_time < lt.gt))) {
    if (tracing)
      trace_text(
          "tracked_with_ball: pass_task valid and time to see TMs, so may be we should to see at "
          "pass candidates\n");
    track_still(*chosen);
    *chosen_time = next;
    return;
  }
  if (goal < shootable) {
    if (tracing) trace_text("tracked_with_ball: time to see at shoot.\n");
    if (g && g->goalie) {
      if (tracing) trace_text("tracked_with_ball: see at goalie.\n");
      track_player(*g);
    } else {
      if (tracing) trace_text("tracked_with_ball: no goalie - see at shoot vector.\n");
      track_still(shoot_vector());
    }
    lt.gt = next;
    return;
  }
  if (vo) {
    if (tracing) trace_text("tracked_with_ball: time to see at nearest_opponent.\n");
    track_player(*OPP);
    lt.ot = next;
    return;
  }
  if (tracing) trace_text("tracked_with_ball: see to ball.\n");
  track_ball();
}

void reset_neck() {
  look_times = {-1, -1, -1, -1};
  conf_at_see = 0;
}
