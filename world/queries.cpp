/*
 * Answers geometric questions about the remembered players, ball and goals: who is nearest to a
 * point or within a cone, sector or path, how many stand in an area, where the offside line runs
 * and whether the ball can be played now. The functions that take an array do the searching; the
 * teammate and opponent versions hand them the arrays and counts in field, and the versions for
 * both teams compare the two winners. Player results point into those arrays, or are null when
 * nobody fits. Directions are relative to the agent's body. The offside line is the one stored
 * result: update_offside_line writes it and get_offside_line reads it back.
 */
#include "world/queries.h"

#include <cmath>
#include <numbers>

#include "runtime/agent_record.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/helpers.h"

namespace {

constexpr double pi = std::numbers::pi;
// who_with_ball: an opponent is first at the ball.
constexpr int opponent_with_ball = 9;

double reach_of(const player_record& p) {
  return p.goalie ? server_params.catch_area_length : server_params.kickable;
}

// Whether direction l lies in the sector from e to f (both reduced), turning
// counter-clockwise when g (the turn from e to f) is not negative. Seen
// across the seam at pi, l is shifted by a full turn toward the sector's
// end it is compared with.
bool in_sector(double l, double e, double f, double g) {
  // With e = 3.0 and f = -3.0 the sector is a narrow wedge across the seam. For l = -3.1 the sign
  // differs from e and 3.1 exceeds 3.0, so r becomes 3.18, which is past e, while l2 stays -3.1,
  // which is before f: inside. For l = -2.9 no shift happens, r stays below e and the test fails.
  auto positive = [](double a) { return a >= 0; };
  double r = l;
  if (positive(l) != positive(e) && std::fabs(l) > std::fabs(f)) r = e >= 0 ? l + 2 * pi : l - 2 * pi;
  double l2 = l;
  if (positive(l) != positive(f) && std::fabs(l) > std::fabs(e)) l2 = f >= 0 ? l + 2 * pi : l - 2 * pi;
  if (g >= 0) return r >= e && l2 <= f;
  return r <= e && l2 >= f;
}

// The largest sideways distance from the axis on either side, so the corridor is twice this wide.
// It is also the shortest path length that nearest_blocker_on_path looks at.
double path_half_width() { return 2 * (server_params.player_size + server_params.player_rand); }

// The nearer of two candidates by their distance from the agent.
player_record* nearer(player_record* teammate, player_record* opponent, bool teammate_on_tie) {
  // One missing candidate leaves the other as the answer, and two missing ones give null.
  if (!teammate) return opponent;
  if (!opponent) return teammate;
  if (teammate_on_tie) return teammate->polar.dist <= opponent->polar.dist ? teammate : opponent;
  return teammate->polar.dist < opponent->polar.dist ? teammate : opponent;
}

// A relative point that is a place: not the unknown distance of a player
// (1000) or of a goal (-1), nor an unknown direction. Every other polar
// would come out of polar_sub as the short error vector.
bool is_place(polar p) { return p.dist >= 0 && p.dist <= 210 && !unknown_dir(p.dir); }

}  // namespace

// The time alone is not enough, because a player known only by his direction has a valid time but
// no usable distance.
bool located(const player_record& r) { return r.time != UNKNOWN_TIME && is_place(r.polar); }

bool goal_seen_now(const goalpost& g) { return g.time == field.view_time && g.polar.dist >= 0; }

// Without a seen distance the vector is worked out from the goal's fixed place, so it is then only
// as good as the agent's own position and direction.
polar goal_vector(const goalpost& g) { return g.polar.dist < 0 ? glob2polar(g.pos) : g.polar; }

// Estimates the cycles p needs to come within reach of a point: a turn cost, then simulated
// acceleration, then the rest at top speed. dist is measured from p, and dir must be in the
// agent's body frame, because p's velocity is turned into that frame before they are compared. A
// point already within reach still costs one cycle plus the turn cost.
double player_reach_time(const player_record* p, double dist, double dir) {
  const server_params_t& sp = server_params;
  const double reach = reach_of(*p);
  double turn_cost;
  double v;
  // With an unknown velocity half a turn is charged and a nearly full speed assumed, so the loop
  // below stops after its first pass.
  if (unknown_dir(p->vel_polar.dir)) {
    turn_cost = 0.5;
    v = 0.9 * sp.player_max_speed;
  } else {
    const polar r = polar_rotate(p->vel_polar, p->polar.dir);
    // The sine times the distance is how far the line of the run misses the point, and it must be
    // less than the reach. At 10 m with a reach of 1 the sine must stay under about 0.1, some 6
    // degrees. The added player_rand also keeps the divisor above zero at distance 0.
    if (std::fabs(std::sin(norm_angle(r.dir - dir))) < reach / (dist + sp.player_rand)) {
      // Already running toward the point closely enough.
      turn_cost = 0;
      // A stored velocity is already decayed for the next cycle; the division gives back the speed
      // before that.
      v = dmin(sp.player_max_speed, r.dist / sp.player_decay);
    } else {
      turn_cost = 1;
      v = dmin(sp.player_max_speed, sp.player_decay * sp.player_max_speed);
    }
  }
  int i = 1;
  double covered = 0;
  if (dist > reach) {
    const double accel = dmin(sp.player_max_accel, sp.max_power * sp.dash_rate);
    // With top speed 1, gain 0.6, decay 0.4, reach 1, a start from rest and dist 5, the passes
    // move 0.6, 0.84 and 0.936, together 2.376. The third reaches 0.9 of top speed and leaves i at
    // 4. The remaining 1.624 m at top speed make 5.624 cycles before any turn cost. The test on i
    // ends the loop for a player too slow to arrive.
    do {
      v = dmin(sp.player_max_speed, v + accel);
      covered += v;
      if (v >= 0.9 * sp.player_max_speed) {
        ++i;
        break;
      }
      if (i > 99) break;
      v *= sp.player_decay;
      ++i;
    } while (covered + reach < dist);
  }
  return turn_cost + i + dmax(0, (dist - covered - reach) / sp.player_max_speed);
}

// Goalies count here, a player exactly at max_dist is accepted, and on equal distances the earlier
// array entry wins.
player_record* nearest_player_to_point(player_record* array, int count, polar target,
                                       double max_dist) {
  // An invalid target must be refused here: polar_sub would answer with its short error vector,
  // and every player would seem close to it.
  if (!array || count <= 0 || max_dist <= 0 || !is_place(target)) return nullptr;
  player_record* best = nullptr;
  double best_dist = 0;
  for (int i = 0; i < count; ++i) {
    player_record& r = array[i];
    if (!located(r)) continue;
    const double d = polar_sub(target, r.polar).dist;
    if (d > max_dist) continue;
    if (!best || d < best_dist) {
      best = &r;
      best_dist = d;
    }
  }
  return best;
}

namespace {

bool bad_cone(player_record* array, int count, double dir, double half_width,
              double max_dist) {
  // A negative half_width passes because in_cone uses its size only; a half_width of pi is the
  // full circle.
  return !array || count <= 0 || std::fabs(half_width) < 0.0001 || unknown_dir(dir) ||
         std::fabs(max_dist) < 0.0001 || std::fabs(half_width) > pi;
}

// Reducing the difference keeps the test right across the seam: for dir 3.0 and a player at -3.1,
// the raw -6.1 becomes 0.18.
bool in_cone(const player_record& r, double dir, double half_width, double max_dist) {
  return located(r) && std::fabs(norm_angle(r.polar.dir - dir)) <= std::fabs(half_width) &&
         r.polar.dist <= max_dist;
}

}  // namespace

// Goalies are left out of the count, although nearest_player_in_cone can return one.
int count_players_in_cone(player_record* array, int count, double dir, double half_width,
                          double max_dist) {
  // An unusable cone answers with a large number instead of 0, so it reads as crowded and not as
  // free. Callers must not take it for a real count.
  if (bad_cone(array, count, dir, half_width, max_dist)) return 210;
  const double axis = norm_angle(dir);
  int n = 0;
  for (int i = 0; i < count; ++i) {
    if (!array[i].goalie && in_cone(array[i], axis, half_width, max_dist)) ++n;
  }
  return n;
}

player_record* nearest_player_in_cone(player_record* array, int count, double dir,
                                      double half_width, double max_dist) {
  if (bad_cone(array, count, dir, half_width, max_dist)) return nullptr;
  const double axis = norm_angle(dir);
  player_record* best = nullptr;
  for (int i = 0; i < count; ++i) {
    player_record& r = array[i];
    if (!in_cone(r, axis, half_width, max_dist)) continue;
    if (!best || r.polar.dist < best->polar.dist) best = &r;
  }
  return best;
}

player_record* nearest_player_in_sector(player_record* array, int count, double dir_a,
                                        double dir_b, double min_dist, double max_dist) {
  if (!array || count <= 0 || unknown_dir(dir_a) || unknown_dir(dir_b) || max_dist < min_dist)
    return nullptr;
  const double e = norm_angle(dir_a);
  const double f = norm_angle(dir_b);
  // The sign of g tells in_sector which way to go from e to f, and so which of the two arcs
  // between them is meant.
  const double g = angle_diff(e, f);
  player_record* best = nullptr;
  for (int i = 0; i < count; ++i) {
    player_record& r = array[i];
    if (!located(r) || r.polar.dist < min_dist || r.polar.dist > max_dist) continue;
    if (!in_sector(r.polar.dir, e, f, g)) continue;
    if (!best || r.polar.dist < best->polar.dist) best = &r;
  }
  return best;
}

player_record* nearest_player_on_path(player_record* array, int count, double dir,
                                      double length) {
  if (!array || count <= 0) return nullptr;
  const double axis = norm_angle(dir);
  const double half_width = path_half_width();
  player_record* best = nullptr;
  for (int i = 0; i < count; ++i) {
    player_record& r = array[i];
    if (!located(r) || r.polar.dist > length) continue;
    const double diff = norm_angle(r.polar.dir - axis);
    // The sine times the distance is the player's offset from the axis: 10 m away at 0.1 rad gives
    // about 1 m. The sine is small behind the agent too, so the quarter-turn limit is needed to
    // drop players there.
    if (std::fabs(diff) > pi / 2 || std::fabs(std::sin(diff)) * r.polar.dist > half_width)
      continue;
    if (!best || r.polar.dist < best->polar.dist) best = &r;
  }
  return best;
}

player_record* nearest_teammate_to_point(polar target, double max_dist) {
  return nearest_player_to_point(field.teammates, field.view_ours, target, max_dist);
}

player_record* nearest_opponent_to_point(polar target, double max_dist) {
  return nearest_player_to_point(field.opponents, field.view_opps, target, max_dist);
}

player_record* nearest_any_to_point(polar target, double max_dist) {
  player_record* teammate = nearest_teammate_to_point(target, max_dist);
  player_record* opponent = nearest_opponent_to_point(target, max_dist);
  if (!teammate) return opponent;
  if (!opponent) return teammate;
  // The distances are measured again from the target, because nearer compares distances from the
  // agent. A tie goes to the opponent.
  const double dt = polar_sub(target, teammate->polar).dist;
  const double dop = polar_sub(target, opponent->polar).dist;
  return dt < dop ? teammate : opponent;
}

// Passes on the 210 that stands for an unusable cone.
int count_opponents_in_cone(double dir, double half_width, double max_dist) {
  return count_players_in_cone(field.opponents, field.view_opps, dir, half_width, max_dist);
}

player_record* nearest_teammate_in_cone(double dir, double half_width, double max_dist) {
  return nearest_player_in_cone(field.teammates, field.view_ours, dir, half_width, max_dist);
}

player_record* nearest_opponent_in_cone(double dir, double half_width, double max_dist) {
  return nearest_player_in_cone(field.opponents, field.view_opps, dir, half_width, max_dist);
}

player_record* nearest_any_in_cone(double dir, double half_width, double max_dist) {
  return nearer(nearest_teammate_in_cone(dir, half_width, max_dist),
                nearest_opponent_in_cone(dir, half_width, max_dist), false);
}

// Direction 0 is straight ahead of the body, whatever the neck does.
player_record* nearest_any_in_front(double half_width, double max_dist) {
  return nearest_any_in_cone(0, half_width, max_dist);
}

player_record* nearest_teammate_in_front(double half_width, double max_dist) {
  return nearest_teammate_in_cone(0, half_width, max_dist);
}

player_record* nearest_opponent_in_front(double half_width, double max_dist) {
  return nearest_opponent_in_cone(0, half_width, max_dist);
}

player_record* nearest_teammate_in_sector(double dir_a, double dir_b, double min_dist,
                                          double max_dist) {
  return nearest_player_in_sector(field.teammates, field.view_ours, dir_a, dir_b, min_dist,
                                  max_dist);
}

player_record* nearest_opponent_in_sector(double dir_a, double dir_b, double min_dist,
                                          double max_dist) {
  return nearest_player_in_sector(field.opponents, field.view_opps, dir_a, dir_b, min_dist,
                                  max_dist);
}

player_record* nearest_any_in_sector(double dir_a, double dir_b, double min_dist,
                                     double max_dist) {
  return nearer(nearest_teammate_in_sector(dir_a, dir_b, min_dist, max_dist),
                nearest_opponent_in_sector(dir_a, dir_b, min_dist, max_dist), false);
}

// On equal distances the teammate is returned, while the cone and sector searches over both teams
// prefer the opponent.
player_record* nearest_blocker_on_path(double dir, double length) {
  if (length < path_half_width()) return nullptr;
  const double axis = norm_angle(dir);
  return nearer(nearest_player_on_path(field.teammates, field.view_ours, axis, length),
                nearest_player_on_path(field.opponents, field.view_opps, axis, length), true);
}

// The rectangle is in field coordinates but from is relative to the agent, so the body direction
// is needed to join the two; without it the count is 0.
int count_opponents_in_rect_ahead(double x1, double y1, double x2, double y2, polar from) {
  const double body = agent_record.body_dir;
  if (unknown_dir(body) || !is_place(from)) return 0;
  int n = 0;
  for (int i = 0; i < field.view_opps; ++i) {
    const player_record& r = field.opponents[i];
    if (r.time == UNKNOWN_TIME || !point_in_rect(r.pos.x, r.pos.y, x1, y1, x2, y2)) continue;
    // A goalie inside the rectangle counts wherever he stands relative to from.
    if (r.goalie) {
      ++n;
      continue;
    }
    const polar d = polar_sub(r.polar, from);
    // Adding the body direction gives a direction on the field, where 0 points toward the opponent
    // goal. With body 1.0 and d.dir -0.5 the sum is 0.5, inside the limit of about 1.05, so the
    // player counts.
    if (std::fabs(norm_angle(d.dir + body)) < pi / 3) ++n;
  }
  return n;
}

int count_teammates_near_point(polar target, double radius) {
  if (radius < server_params.player_size) return 0;
  int n = 0;
  for (int i = 0; i < field.view_ours; ++i) {
    const player_record& r = field.teammates[i];
    if (r.time == UNKNOWN_TIME || r.goalie) continue;
    const polar d = polar_sub(target, r.polar);
    // math_error has to be read straight after polar_sub: a failed subtraction returns a short
    // vector that would otherwise pass as a near teammate.
    if (!math_error && d.dist < radius) ++n;
  }
  return n;
}

// first and second are input as well as output: a player already in them competes with the array,
// so the caller must set both, to null if need be.
void top_two_by_x(player_record* array, int count, player_record** first,
                  player_record** second) {
  if (!array || !first || !second || count <= 0) return;
  for (int i = 0; i < count; ++i) {
    player_record* r = &array[i];
    // A player seen only by his direction is stored some 1000 m away.
    if (!located(*r)) continue;
    // The old leader moves down before he is replaced. Starting with 47.25 in first, the values
    // 30, 40 and 50 leave 50 in first and 47.25 in second.
    if (!*first || r->pos.x > (*first)->pos.x) {
      *second = *first;
      *first = r;
    } else if (!*second || r->pos.x > (*second)->pos.x) {
      *second = r;
    }
  }
}

// Prefers a player marked as goalie, even one known only by his direction, then falls back on the
// opponent nearest to the goal. The result may therefore have no place or no goalie mark, and
// update_offside_line checks for both.
player_record* find_opponent_goalie() {
  for (int i = 0; i < field.view_opps; ++i) {
    player_record& r = field.opponents[i];
    if (r.time != UNKNOWN_TIME && r.goalie) return &r;
  }
  const goalpost& goal = field.opp_goal;
  if (goal.time == UNKNOWN_TIME && unknown_dir(agent_record.body_dir)) return nullptr;
  const polar rel = goal.time != UNKNOWN_TIME ? goal.polar : glob2polar(goal.pos);
  // A goal seen only by its direction (distance -1) gives no radius.
  return nearest_opponent_to_point(rel, dmin(16.5, goal.polar.dist));
}

void update_offside_line() {
  field.offside_line = [] {
    // Without the offside rule the line is the opponent's goal line, so no place on the pitch lies
    // beyond it.
    if (!server_params.use_offsides) return 52.5;
    if (unknown_dir(agent_record.body_dir)) return 0.0;

    // Without a goalkeeper we know of, one is assumed in front of his goal,
    // so that the last field player we see is not taken for the last but one.
    player_record* g = find_opponent_goalie();
    // This record lives only as long as the lambda call, so pointers to it must not be kept; only
    // an x value leaves.
    player_record assumed{};
    assumed.time = agent_record.current_time;
    assumed.goalie = 1;
    assumed.pos = {47.25, 0};
    // A keeper known only by his direction has no place: the assumed one
    // stands in for him.
    const bool assume = !(g && located(*g) &&
                          (g->goalie || point_in_rect(g->pos.x, g->pos.y, 36, -20.16, 52.5, 20.16)));
    // The assumed keeper takes part from the start and holds one of the two places unless two seen
    // opponents stand deeper. A real keeper needs no seed, since he is in the array.
    player_record* first = assume ? &assumed : nullptr;
    player_record* second = nullptr;
    top_two_by_x(field.opponents, field.view_opps, &first, &second);

    const ball_t& ball = field.ball;
    const bool ball_known = ball.time != UNKNOWN_TIME;
    // The ball moves the line unless an opponent has it and the agent is level with it or ahead of
    // it.
    const bool ball_counts = ball_known && (agent_record.pos.x < ball.pos.x ||
                                            field.who_with_ball != opponent_with_ball);
    if (second) {
      // The line never falls behind the halfway line. With the second-last opponent at 30 and a
      // ball that counts at 35, the result is 35; with the ball at 10 it stays 30.
      double line = dmax(second->pos.x, 0);
      if (ball_counts) line = dmax(line, ball.pos.x);
      return line;
    }
    // Reached when the only located opponent is an unmarked player in his penalty area, taken for
    // the keeper above. His own x then counts as well as the ball's.
    if (first && !first->goalie && ball_known && field.who_with_ball != opponent_with_ball)
      return dmax(dmax(ball.pos.x, first->pos.x), 0);
    return ball_counts ? dmax(ball.pos.x, 0) : 0.0;
  }();
}

double get_offside_line() { return field.offside_line; }

// Tells whether to play the ball in this cycle, which is stricter than being in reach: near the
// edge it can answer 0 to wait for a better position. catch_area matters only for a goalie.
int ball_in_reach(int catch_area) {
  const ball_t& ball = field.ball;
  if (ball.time == UNKNOWN_TIME) return 0;
  const server_params_t& sp = server_params;
  const bool catching = agent_record.goalie && catch_area;
  const double reach = catching ? sp.catch_area_length : sp.kickable;
  // The band is a tenth of the ball size wide for a catch and a twentieth for a kick.
  const double margin = (catching ? 0.1 : 0.05) * sp.ball_size;
  const double inner = reach - margin;
  const double dist = ball.polar.dist;
  if (dist < inner) return 1;
  if (dist > reach) return 0;

  // In the band at the edge of the reach: take the ball now unless it will
  // be safely inside next cycle.
  if (field.someone_at_ball) return 1;
  // Without a velocity the next cycle cannot be predicted, so waiting would be a gamble.
  if (unknown_dir(ball.vel_polar.dir)) return 1;
  // The ball's velocity is relative to the line of sight and must be turned by the ball's
  // direction before it can be added.
  const polar next = polar_add(ball.polar, polar_rotate(ball.vel_polar, ball.polar.dir));
  if (!unknown_dir(agent_record.body_dir)) {
    const point q = polar2glob(next);
    if (!point_in_rect(q.x, q.y, -52.5, -34, 52.5, 34)) return 1;
  }
  auto after_dash = [&](double power) {
    const double s = speed_after_dash(power);
    // A polar length cannot be negative, so a backward speed becomes its size with direction pi.
    const polar own = s >= 0 ? polar{s, 0} : polar{-s, pi};
    return polar_sub(next, own).dist;
  };
  const double d0 = next.dist;
  const double d1 = after_dash(sp.max_power);
  const double d2 = after_dash(sp.min_power);
  // Waiting is chosen when standing still or one of the two extreme dashes brings the ball inside.
  // With inner 0.995, a ball predicted at 1.4 straight ahead and a dash of 0.6, the distance
  // becomes 0.8 and the answer is 0.
  return dmin(d0, dmin(d1, d2)) < inner ? 0 : 1;
}

// simulate_ball compares this answer before and after its step and sets now_decide when it turns
// from 0 to 1, except for a goalie.
int ball_kickable_or_catchable() { return ball_in_reach(1); }

// Uses the kicking reach for a goalie too.
int ball_kickable() { return ball_in_reach(0); }
