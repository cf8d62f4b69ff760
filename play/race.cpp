/*
 * Estimates how many cycles teammates, opponents and the agent need to reach the ball, and
 * condenses the comparison into one situation code. Who_control_ball clears the racer globals,
 * races teammates, opponents and the agent in turn, then lets situation judge the times; later
 * steps read the globals, ball confidence and someone_at_ball left by earlier ones, so the order
 * is fixed. Player times come from intercept_time, which walks along a predicted ball path that is
 * stepped once and shared by the players. The outcome is cached by cycle, view time and world
 * revision, and the racer globals stay readable until the next race.
 */
#include "play/race.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "link/playmode.h"
#include "play/estimators.h"
#include "play/task.h"
#include "play/team_messages.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "runtime/team_config.h"
#include "world/hear.h"
#include "world/helpers.h"
#include "world/pitch.h"
#include "world/queries.h"

// These point into the records of field, they are not copies: what they show follows the record,
// while the times and points below are frozen at the race.
player_record* TM1 = nullptr;
player_record* TM2 = nullptr;
player_record* OPP = nullptr;
int tm1_itime = 100;
int tm2_itime = 100;
int opp_itime = 100;
int my_itime = 100;
point tm1_intercept_pos;
point tm2_intercept_pos;
point opp_intercept_pos;
point my_intercept_pos;
race_cache who_control_cache = {-2, -2, 0, WWB_UNKNOWN, 0};

namespace {

constexpr double pi = std::numbers::pi;
// Lies above race_horizon, so a player who can never reach the ball is dropped by the horizon test
// without a check of its own.
constexpr int no_time = 100;
// Beyond this many cycles a player takes no part in the race.
constexpr int race_horizon = 90;

bool near_value(double v, double sentinel) { return std::fabs(v - sentinel) < 0.0001; }

double active_radius() { return current_task().active_radius; }
double passive_radius() { return current_task().passive_radius; }
// Relies on the numeric order of the role constants: whatever lies from ROLE_G through ROLE_D
// counts as defensive.
bool own_role_defensive() {
  const int role = current_task().role;
  return role >= ROLE_G && role <= ROLE_D;
}

bool within(int a, int b, int margin) { return std::abs(a - b) <= margin; }


void trace_racer(const char* tag, const player_record* p, int t, point meet, polar at) {
  trace_text(tag);
  trace_int(p->unum);
  trace_text("] have intercept time ");
  trace_int(t);
  trace_text(", intercept pos ");
  trace_point(meet);
  trace_text(" and pos at ");
  trace_polar(at);
  trace_newline();
}

void trace_cached() {
  trace_text("Who_control_ball: return cached value ");
  trace_int(who_control_cache.result);
  trace_newline();
  trace_text("My intercept ball time = ");
  trace_int(my_itime);
  trace_newline();
  if (OPP) trace_racer("OPP[", OPP, opp_itime, opp_intercept_pos, OPP->polar);
  if (TM1) trace_racer("TM[", TM1, tm1_itime, tm1_intercept_pos, TM1->polar);
  if (TM2) trace_racer("TM[", TM2, tm2_itime, tm2_intercept_pos, TM2->polar);
}

// Each result of a fresh race leaves through here, early exits included, so the cache key, the
// result and the crossing flag are stored together.
int remember(int result) {
  who_control_cache.cycle = agent_record.current_time;
  who_control_cache.view_time = field.view_time;
  who_control_cache.revision = world_revision;
  who_control_cache.result = result;
  who_control_cache.cross_outfield = cross_outfield;
  return result;
}

// t for a player at the ball: 0 and the ball's place when he is within
// kick reach of it, else his interception time.
int race_time(player_record* p, point* meet, int teammate) {
  const polar to_ball = polar_sub(field.ball.polar, p->polar);
  // A failed subtraction falls through to intercept_time, which repeats it and answers 100.
  // Otherwise the meeting point is the ball's place, whereas intercept_time gives the player's own
  // place when he is within reach.
  if (!math_error && to_ball.dist < server_params.kickable) {
    *meet = field.ball.pos;
    return 0;
  }
  return intercept_time(p, meet, teammate);
}

void race_teammates() {
  const server_params_t& sp = server_params;
  for (int i = 0; i < field.view_ours; ++i) {
    player_record& m = field.teammates[i];
    if (m.goalie) continue;
    point meet{};
    int t = race_time(&m, &meet, 1);
    if (t > race_horizon) continue;
    const polar to_ball = polar_sub(field.ball.polar, m.polar);
    // Costs three cycles when the ball lies over 45 degrees further round than the body direction,
    // by magnitude, and beyond 3 m. It is added before the stamina test and the ranking, so both
    // use the longer time; as the horizon was tested earlier, a time of 90 may stand as 93.
    if (std::fabs(to_ball.dir) > std::fabs(m.body_dir) + pi / 4 && to_ball.dist > 3) {
      if (tracing) {
        trace_text("HACK: Our[");
        trace_int(i);
        trace_text("] have time ");
        trace_int(t);
        trace_text(", but possible don't see the ball.\n");
      }
      t += 3;
    }
    // A known stamina too low for the run; -1 (unknown) never skips.
    if (m.stamina > 0 && m.stamina < (sp.max_power - sp.inc_stamina) * t * usable_max_speed())
      continue;
    // Keeps the two fastest in order. Times 7, 4, 5 give TM1=7, then TM1=4 with TM2=7, then TM2=5.
    // On a tie the earlier record stays TM1.
    if (!TM1) {
      TM1 = &m;
      tm1_itime = t;
      tm1_intercept_pos = meet;
    } else if (t < tm1_itime) {
      TM2 = TM1;
      tm2_itime = tm1_itime;
      tm2_intercept_pos = tm1_intercept_pos;
      TM1 = &m;
      tm1_itime = t;
      tm1_intercept_pos = meet;
    } else if (!TM2 || t < tm2_itime) {
      TM2 = &m;
      tm2_itime = t;
      tm2_intercept_pos = meet;
    }
  }
}

void race_opponents() {
  for (int i = 0; i < field.view_opps; ++i) {
    player_record& o = field.opponents[i];
    point meet{};
    const int t = race_time(&o, &meet, 0);
    if (t > race_horizon) continue;
    // The keeper only races for balls he may catch.
    if (o.goalie && !in_opponent_penalty_area(meet)) continue;
    if (!OPP || t < opp_itime) {
      OPP = &o;
      opp_itime = t;
      opp_intercept_pos = meet;
      // Written only when an opponent qualifies; without one they keep the values of an earlier
      // race, so they belong to this race only while OPP is set.
      agent_record.opp_index = i;
      agent_record.opp_unum = o.unum;
    }
  }
}

// My own time; returns whether the ball is at my foot and sets *d to my
// distance from the meeting point.
bool race_me(double* d) {
  ball_t& ball = field.ball;
  if (ball_kickable_or_catchable()) {
    if (tracing) trace_text("I'm can control ball.\n");
    const int w = agent_record.view_width;
    // Holds for WWB_I_CONTROL, since situation returns before computing its own confidence, unless
    // mark_racers_at_ball finds another racer at the ball and replaces it.
    ball.conf = w == 0 ? 3 : (w == 1 ? 4 : 7);
    my_itime = 0;
    *d = ball.polar.dist;
    my_intercept_pos = ball.pos;
    return true;
  }
  // Without both directions the ball's motion cannot be projected, so the ball is treated as lying
  // still where it is.
  if (unknown_dir(ball.vel_polar.dir) || !own_body_dir_known()) {
    my_itime = still_ball_time(ball.polar.dist);
    *d = ball.polar.dist;
    my_intercept_pos = ball.pos;
  } else {
    // The velocity's direction is measured from the line to the ball; rotating it by the ball's
    // direction brings both into the body frame. The call also fills my_itime.
    my_intercept_pos = get_optimal_cross(ball.polar, polar_rotate(ball.vel_polar, ball.polar.dir),
                                         server_params.ball_decay, &my_itime, 0);
    *d = glob2polar(my_intercept_pos).dist;
  }
  return false;
}

// The racers' lines; a racer at the ball makes the ball sure.
void mark_racers_at_ball() {
  struct racer {
    const char* tag;
    player_record* p;
    int t;
    point meet;
  };
  const racer racers[] = {{"OPP[", OPP, opp_itime, opp_intercept_pos},
                          {"TM[", TM1, tm1_itime, tm1_intercept_pos},
                          {"TM[", TM2, tm2_itime, tm2_intercept_pos}};
  for (const racer& r : racers) {
    if (!r.p) continue;
    if (tracing) trace_racer(r.tag, r.p, r.t, r.meet, glob2polar(r.meet));
    // A time of 0 means within reach. The agent is not among these racers; his own case travels
    // through at_my_foot.
    if (r.t == 0) {
      field.ball.conf = agent_record.goalie ? 5 : 7;
      field.someone_at_ball = 1;
    }
  }
}

// Both limits are exclusive: with radii 10 and 20, a distance of 10 is already WWB_I_MIDDLE and 20
// is WWB_I_FAR.
int by_distance(double d) {
  if (d < active_radius()) return WWB_I_NEAR;
  if (d < passive_radius()) return WWB_I_MIDDLE;
  return WWB_I_FAR;
}

// TM1 must not be null; situation calls this only after checking it.
void maybe_say_ball_owner() {
  agent_record_t& me = agent_record;
  if (TM1->time == field.view_time && std::abs(TM1->time - me.current_time) <= 1 &&
      tm1_itime > 4 && field.ball.pos.x < -10.5 && me.ball_owner_pause == 0) {
    say_ball_owner(TM1);
    // The pause starts whether or not the say got the slot.
    me.ball_owner_pause = 10;
  }
}

int situation(bool at_my_foot, double d) {
  agent_record_t& me = agent_record;
  ball_t& ball = field.ball;
  // The margin in cycles within which two arrivals count as a contest, wider toward the own goal.
  // With no faster teammate, opponent 6 against my 8 is WWB_I_AND_OPPONENT at x = -20 but
  // WWB_OPPONENT at x = 0.
  const int w = me.pos.x < -10.5 ? 2 : 1;

  if (at_my_foot) return WWB_I_CONTROL;
  if (field.someone_at_ball) {
    // Somebody has time 0 here, so equal times mean both sides are at the ball. Opponent 0,
    // teammates 0 and 5 give WWB_OPP_VS_ONE; three zeros give WWB_OPP_VS_MANY; opponent 3 against
    // teammate 0 gives WWB_TEAMMATE.
    if (opp_itime == tm1_itime) return opp_itime != tm2_itime ? WWB_OPP_VS_ONE : WWB_OPP_VS_MANY;
    return opp_itime != 0 ? WWB_TEAMMATE : WWB_OPPONENT;
  }
  const bool our_free_kick = (field.playmode == PM_FREE_KICK_L && me.side == 1) ||
                             (field.playmode == PM_FREE_KICK_R && me.side == 2);
  // In this restart the ball counts as a teammate's whatever the race times say, so the flag and
  // the confidence are set by hand.
  if (our_free_kick && !me.goalie && goalie_caught) {
    field.someone_at_ball = 1;
    ball.conf = 15;
    return WWB_TEAMMATE;
  }

  const int b = me.view_width == 0 ? 2 : (me.view_width == 1 ? 3 : 6);
  // The fastest arrival plus one, with a floor from the view width and a cap of 50. Width 1 with
  // times 8, 6 and 9 gives 7. tm2_itime can be left out because it is never below tm1_itime.
  const int c = imin(imax(b, imin(opp_itime, imin(tm1_itime, my_itime))) + 1, 50);
  // A ball seen in the latest view takes the new value outright; an older one may only have its
  // confidence lowered.
  ball.conf = ball.time == field.view_time ? c : imin(c, ball.conf);

  if (!OPP) {
    // With a margin of 1 and my time 6, a teammate at 7 shares the ball, one at 3 owns it, and one
    // at 9 leaves the choice to my distance.
    if (TM1 && tm1_itime - my_itime <= w)
      return within(tm1_itime, my_itime, w) ? WWB_I_AND_TEAMMATE : WWB_TEAMMATE;
    return by_distance(d);
  }
  // Strictly faster: on equal times the agent counts as the nearer one and the teammate branch is
  // skipped.
  if (TM1 && tm1_itime < my_itime) {
    if (tracing) trace_text("TM1 closely to ball that me.\n");
    maybe_say_ball_owner();
    if (TM2 && tm2_itime < my_itime) {
      if (tracing) trace_text("TM2 closely to ball that me.\n");
      if (within(tm1_itime, opp_itime, w))
        return within(tm2_itime, opp_itime, w) ? WWB_OPP_VS_MANY : WWB_OPP_VS_ONE;
      return opp_itime >= tm1_itime ? WWB_TEAMMATE : WWB_OPPONENT;
    }
    if (tracing) trace_text("I closely to ball that TM2.\n");
    if (within(tm1_itime, opp_itime, w)) return WWB_OPP_VS_ONE;
    return opp_itime >= tm1_itime ? WWB_TEAMMATE : WWB_OPPONENT;
  }
  if (tracing) trace_text("I closely to ball that tm1.\n");
  if (within(opp_itime, my_itime, w)) return WWB_I_AND_OPPONENT;
  if (opp_itime <= my_itime) return WWB_OPPONENT;
  return by_distance(d);
}

// The ball's path, stepped once per race and shared by every player: it
// depends on the ball and the agent's own pose only, and stepping it for
// each of twenty players again would cost most of a cycle.
struct ball_path_t {
  polar from, vel;  // the ball this path was stepped for
  point me;
  double body_dir, decay, still;
  bool known;
  int steps;                            // steps 1..steps are filled
  // Index 0 is unused, leaving steps 1 to 101; entries beyond steps are leftovers of earlier paths
  // and must not be read.
  std::array<polar, 102> at;            // the ball after n cycles
  std::array<point, 102> global;        // the same point on the field
  std::array<bool, 102> error;          // stepping to n raised math_error
  std::array<bool, 102> ends;           // the path ends after step n
};
ball_path_t ball_path;

bool same_polar(polar a, polar b) { return a.dist == b.dist && a.dir == b.dir; }

// The path for the present ball, stepped anew when anything it rests on
// changed since the last one.
const ball_path_t& shared_ball_path(polar v, double s) {
  const server_params_t& sp = server_params;
  ball_path_t& bp = ball_path;
  const ball_t& ball = field.ball;
  // The arguments v and s are not compared because intercept_time derives them from these two ball
  // vectors; a caller passing anything else would get a path that does not match. The pose matters
  // because global points are computed from it.
  if (bp.known && same_polar(bp.from, ball.polar) && same_polar(bp.vel, ball.vel_polar) &&
      bp.me.x == agent_record.pos.x && bp.me.y == agent_record.pos.y &&
      bp.body_dir == agent_record.body_dir && bp.decay == sp.ball_decay &&
      bp.still == sp.player_rand)
    return bp;
  bp.from = ball.polar;
  bp.vel = ball.vel_polar;
  bp.me = agent_record.pos;
  bp.body_dir = agent_record.body_dir;
  bp.decay = sp.ball_decay;
  bp.still = sp.player_rand;
  bp.known = true;
  bp.steps = 0;
  double run = 0;
  // Each point is the start plus the whole run so far. With s = 2 and a decay of 0.9 the run is 2,
  // 3.8, 5.42.
  for (int n = 1; n < static_cast<int>(bp.at.size()); ++n) {
    run += s;
    const polar next = polar_add(ball.polar, polar{run, v.dir});
    // Set before the error test, so a failed step is still counted and the reader finds its error
    // flag.
    bp.steps = n;
    bp.error[n] = math_error != 0;
    if (bp.error[n]) break;
    bp.at[n] = next;
    bp.global[n] = polar2glob(next);
    s *= sp.ball_decay;
    // The speed tested is already that of the next step, so step n itself remains a usable meeting
    // point. Leaving the pitch counts only when the own body direction is known, as the global
    // point depends on it.
    bp.ends[n] = s < sp.player_rand || (own_body_dir_known() && !on_pitch(bp.global[n]));
    if (bp.ends[n]) break;
  }
  return bp;
}
}  // namespace

int cycles_at_speed(double dist, double extra) {
  const double pms = usable_max_speed();
  if (pms <= 0) return no_time;
  return bounded_count(dist / pms + extra);
}

// The added half turns truncation into rounding: at 1 m per cycle, 5.7 m gives 6 cycles and 5.2 m
// gives 5.
int still_ball_time(double dist) { return cycles_at_speed(dist, 0.5); }

int Who_control_ball() {
  race_cache& cache = who_control_cache;
  if (cache.cycle == agent_record.current_time && cache.view_time == field.view_time &&
      cache.revision == world_revision) {
    if (tracing) trace_cached();
    // A behaviour's own crossing since may have left the flag changed.
    cross_outfield = cache.cross_outfield;
    return cache.result;
  }

  field.someone_at_ball = 0;
  // The flag tells of this race's own crossing; a race that steps no ball
  // must not hand on an earlier race's.
  cross_outfield = 0;
  // Pointers and times are cleared together because situation compares times without always
  // checking the pointers. The meeting points keep old values and mean something only for a racer
  // that is set.
  OPP = TM2 = TM1 = nullptr;
  opp_itime = tm2_itime = tm1_itime = my_itime = no_time;
  // Runs before the early exits, so the offside line is updated even when the ball's place is
  // unknown.
  update_offside_line();

  const ball_t& ball = field.ball;
  if (ball.time == UNKNOWN_TIME) return remember(WWB_NOT_IN_MEMORY);
  if (near_value(ball.polar.dist, UNKNOWN_DIST) || unknown_dir(ball.polar.dir))
    return remember(WWB_UNKNOWN);
  if (tracing) {
    trace_text("Who_control_ball: ball on relative pos=");
    trace_polar(ball.polar);
    trace_newline();
  }

  race_teammates();
  race_opponents();
  double d = 0;
  const bool at_my_foot = race_me(&d);
  if (tracing) {
    trace_text("My intercept ball time = ");
    trace_int(my_itime);
    trace_text(" at dist =");
    trace_double(d);
    trace_newline();
  }
  mark_racers_at_ball();
  return remember(situation(at_my_foot, d));
}

// Looks for the first step of the ball's path that the player can reach in time. On failure *meet
// may be unwritten or meaningless, so callers must check the time first.
int intercept_time(player_record* player, point* meet, int teammate) {
  if (!player || !meet) return no_time;
  const server_params_t& sp = server_params;
  const ball_t& ball = field.ball;
  const player_record& p = *player;

  // A player known only by his direction has no distance to the ball.
  const double d0 = polar_sub(ball.polar, p.polar).dist;
  if (math_error) return no_time;
  const double reach = p.goalie ? sp.catch_area_length : sp.kickable;
  const polar v = polar_rotate(ball.vel_polar, ball.polar.dir);  // body frame
  double s = v.dist;

  if (d0 <= reach) {
    *meet = polar2glob(p.polar);
    return 0;
  }
  // Comes after the reach test, so a player already at the ball still gets 0 when nobody can move.
  if (usable_max_speed() <= 0) return no_time;

  const double toward_opp_goal = ramp(p.pos.x, -52.5, 52.5);
  if (unknown_dir(ball.vel_polar.dir) || s < sp.player_rand) {
    // The ball counts as lying still.
    *meet = ball.pos;
    const double e = own_body_dir_known() ? 2 * (1 - toward_opp_goal) : 1;
    return cycles_at_speed(d0, 1 + e);
  }

  const ball_path_t& path = shared_ball_path(v, s);
  int n = 1;
  // Starts at 2 only to let the loop begin. It goes on while the player needs at least n cycles
  // for step n: with a steady need of 4, step 4 is the last tried and n leaves as 5.
  double t = 2;
  point b_global = polar2glob(ball.polar);
  while (n <= t) {
    if (n > path.steps || path.error[n]) {
      t = no_time;
      break;
    }
    b_global = path.global[n];
    const polar q = polar_sub(path.at[n], p.polar);
    if (math_error) {
      t = no_time;
      break;
    }
    t = player_reach_time(&p, q.dist, q.dir);
    // Added inside the loop, so it can also push the meeting point further along the path, unlike
    // the corrections after it.
    if (teammate && own_role_defensive()) t += 1;
    // The ball stops or goes out here, so the player is taken to run to this last point even if he
    // needs longer than n cycles.
    if (path.ends[n]) break;
    if (n > 100) {
      t = no_time;
      break;
    }
    ++n;
  }
  *meet = b_global;
  // As toward_opp_goal goes from 0 to 1, a teammate's addition falls from 1.5 to 0.5 while an
  // opponent's rises from 0 to 1.5.
  if (!own_body_dir_known()) {
    t += 1;
  } else if (teammate) {
    t += 1.5 - toward_opp_goal;
  } else {
    t += 1.5 * toward_opp_goal;
  }
  // The player cannot meet the ball before it gets there, so the later of the two counts. With n =
  // 5 and t corrected to 5 the answer is 4, the step whose point went into *meet.
  return imax(imax(n, bounded_count(t)) - 1, 0);
}

void reset_race() {
  TM1 = TM2 = OPP = nullptr;
  tm1_itime = tm2_itime = opp_itime = my_itime = 100;
  tm1_intercept_pos = tm2_intercept_pos = opp_intercept_pos = my_intercept_pos = point{};
  who_control_cache = {-2, -2, 0, WWB_UNKNOWN, 0};
  // Clearing this flag is enough: the next call steps the path anew and overwrites the rest.
  ball_path.known = false;
}
