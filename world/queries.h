// Read-only questions the decisions ask about the remembered players and
// the ball: reach times, nearest players to a point, in cones, sectors and
// on paths, counts, the offside line, the opponent goalkeeper and whether
// the ball is under the agent's control. Only update_offside_line writes
// (field's offside_line); nothing here allocates or writes the log.
//
// Directions are radians relative to the own body, distances metres from
// the agent; relative points are polars. Every query walks the first count
// records of its array and passes over emptied ones (time -2). A player
// seen only by his direction (no known distance) takes no part in any
// query that measures a distance. Among equally near records the lower
// index wins.
#pragma once

#include "world/field.h"
#include "world/geometry.h"

// A record that may take part in a query that measures a distance: not
// emptied, and seen with a distance (not only by its direction, whose
// error vector would make him look nearest of all).
bool located(const player_record& r);
// A goal or post seen at the last see with its distance; one seen by its
// direction only (distance -1) gives no vector to measure from.
bool goal_seen_now(const goalpost& g);
// The stored vector of a goal or post, or the one to its fixed place when
// its distance is unknown.
polar goal_vector(const goalpost& g);

// Cycles player p needs to come within his reach (catch area for a goalie,
// kick reach otherwise) of the point dist metres from p in direction dir.
double player_reach_time(const player_record* p, double dist, double dir);

// Nearest record whose distance to target is at most max_dist; nullptr when
// array is null, count is 0, max_dist <= 0, target is no place (an unknown
// distance or direction) or none qualifies.
player_record* nearest_player_to_point(player_record* array, int count, polar target,
                                       double max_dist);
// Records not flagged goalie within half_width of dir and max_dist of the
// agent; 210 for a missing array, count 0, a half width below 0.0001 or
// above pi, an unknown dir or a max_dist below 0.0001.
int count_players_in_cone(player_record* array, int count, double dir, double half_width,
                          double max_dist);
// Nearest record (goalies included) in the same cone; nullptr on the same
// bad inputs.
player_record* nearest_player_in_cone(player_record* array, int count, double dir,
                                      double half_width, double max_dist);
// Nearest record between min_dist and max_dist inside the sector from dir_a
// to dir_b (counter-clockwise when the turn from dir_a to dir_b is not
// negative, clockwise otherwise).
player_record* nearest_player_in_sector(player_record* array, int count, double dir_a,
                                        double dir_b, double min_dist, double max_dist);
// Nearest record within length along the path in direction dir whose
// sideways offset from it is at most 2 x (player_size + player_rand).
player_record* nearest_player_on_path(player_record* array, int count, double dir,
                                      double length);

player_record* nearest_teammate_to_point(polar target, double max_dist);
player_record* nearest_opponent_to_point(polar target, double max_dist);
// The nearer of both teams to target; the opponent on a tie.
player_record* nearest_any_to_point(polar target, double max_dist);
int count_opponents_in_cone(double dir, double half_width, double max_dist);
player_record* nearest_teammate_in_cone(double dir, double half_width, double max_dist);
player_record* nearest_opponent_in_cone(double dir, double half_width, double max_dist);
// The nearer of both teams to the agent; the opponent on a tie.
player_record* nearest_any_in_cone(double dir, double half_width, double max_dist);
player_record* nearest_any_in_front(double half_width, double max_dist);
player_record* nearest_teammate_in_front(double half_width, double max_dist);
player_record* nearest_opponent_in_front(double half_width, double max_dist);
player_record* nearest_teammate_in_sector(double dir_a, double dir_b, double min_dist,
                                          double max_dist);
player_record* nearest_opponent_in_sector(double dir_a, double dir_b, double min_dist,
                                          double max_dist);
// The nearer of both teams to the agent; the opponent on a tie.
player_record* nearest_any_in_sector(double dir_a, double dir_b, double min_dist,
                                     double max_dist);
// The nearest player of either team on the path; the teammate on a tie;
// nullptr for a path shorter than 2 x (player_size + player_rand).
player_record* nearest_blocker_on_path(double dir, double length);

// Opponents inside the rectangle (x1, y1)-(x2, y2), edges included, that
// are flagged goalie or lie ahead of the relative point (within 60 degrees
// of the +x axis seen from it); 0 while the own body direction is unknown
// or when from is no place.
int count_opponents_in_rect_ahead(double x1, double y1, double x2, double y2, polar from);
// Teammates not flagged goalie nearer than radius to the relative point;
// 0 for a radius below player_size.
int count_teammates_near_point(polar target, double radius);

// Recomputes field's offside_line, from the opponents with a place only.
void update_offside_line();
double get_offside_line();
// Keeps in *first and *second the records of largest and second-largest x
// among the located ones; the caller initialises both.
void top_two_by_x(player_record* array, int count, player_record** first,
                  player_record** second);
// The opponent flagged goalie, else the opponent nearest to the opponent
// goal centre within 16.5 m; nullptr when none.
player_record* find_opponent_goalie();

// Whether the agent should treat the ball as under its control in this
// cycle; with catch non-zero the goalkeeper's catch area counts.
int ball_in_reach(int catch_area);
int ball_kickable_or_catchable();
int ball_kickable();
