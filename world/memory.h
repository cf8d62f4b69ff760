// Merging what a see shows into field, and the player memory: adding,
// refreshing, classifying and de-duplicating remembered players.
#pragma once

#include "link/parser.h"
#include "world/field.h"

// Relative position of a seen object in the body frame. Seen only by its
// direction (dir 3600, the direction then stands in dist): the distance is
// UNKNOWN_DIST for the ball and players, -1 for goals and posts.
polar seen_object_polar(const seen_object& object);
// Half-angle of the view cone used for the in-view flags, by view width.
double view_half_angle(int view_width);
// 1 when the relative direction lies inside the current view cone.
int polar_in_view(polar p);

// Merges one object seen at time t; kinds other than ball, player, goal
// and flag are ignored.
void update_seen_object(seen_object object, int t);
// A new record for a seen player; object.id is its team (0 unknown,
// 1 own, -1 other).
void add_player(seen_object object, int t);
// Fills a record from a seen player.
void Update_player(seen_object object, player_record* record, int t);
// Every player of unknown team becomes a teammate (taken for the own
// goalie) or an opponent.
void classify_unknown_players();
// Folds records that describe the same player into one.
void merge_duplicate_players();
// The valid record among n that lies nearest to position and close enough
// for the time since t; nullptr when none does.
player_record* find_matching_player(player_record* records, int n, point position, int t);
// The record a heard message about a player should update; nullptr when
// the message must not change any record.
player_record* find_or_add_teammate(int unum, point position);
player_record* find_or_add_opponent(int unum, point position);
