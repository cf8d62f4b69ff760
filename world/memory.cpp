/*
 * Keeps the field model up to date from what the agent sees, and finds the records that heard
 * players belong to. update_seen_object sends a sighting to the ball, player or goalpost update;
 * ball and players get a field-frame position and velocity only while the own body direction is
 * known. A player slot is in use exactly while its time is not UNKNOWN_TIME. view_ours and
 * view_opps also serve as the index of the next free slot, so those arrays must have no gaps when
 * classify_unknown_players or the find_or_add functions append.
 */
#include "world/memory.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "link/flag_table.h"
#include "link/playmode.h"
#include "play/goalie_behaviours.h"
#include "runtime/agent_record.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/queries.h"
#include "world/velocity.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kNearbyPlayer = 3.0;  // a new player this close asks for a new decision

// Flag rows of the opponent goal's posts.
constexpr int kFlagGoalLeftTop = 13;
constexpr int kFlagGoalLeftBottom = 14;
constexpr int kFlagGoalRightTop = 15;
constexpr int kFlagGoalRightBottom = 16;

// Compares exactly, so an unknown direction must be stored as DIR_ERR itself; one that has been
// through arithmetic could count as known.
bool dir_known(double dir) { return dir != DIR_ERR; }
bool body_dir_known() { return dir_known(agent_record.body_dir); }
bool is_valid(const player_record& r) { return r.time != UNKNOWN_TIME; }
// Only the time marks a slot as empty. The other fields keep their old values, and merge_array
// still reads the number and goalie flag afterwards.
void empty_record(player_record& r) { r.time = UNKNOWN_TIME; }

// A direction of the see in degrees, in radians; the "not seen" default
// becomes the unknown direction itself.
double seen_dir_to_rad(double degrees) {
  return degrees == SEEN_NO_DIR ? DIR_ERR : degrees * kDegToRad;
}

// The true half-width of the view cone at the last see, by its width.
double view_half_width(int view_width) {
  switch (view_width) {
    case 0: return kPi / 8;
    case 1: return kPi / 4;
    default: return kPi / 2;
  }
}

// Field-frame velocity of a relative velocity; an unknown one stays unknown
// instead of turning into the geometry's error vector.
point global_velocity(polar vel, double sight) {
  if (!dir_known(vel.dir)) return point{0, 0};
  return polar_to_global_vector(vel, sight);
}

// A player seen only by its direction has no usable position.
bool position_known(const player_record& r) { return r.polar.dist != UNKNOWN_DIST; }

void update_ball(const seen_object& object, int t) {
  ball_t& ball = field.ball;
  const ball_t& prev = prev_field.ball;
  const server_params_t& sp = server_params;

  if (ball.time == UNKNOWN_TIME && field.playmode == PM_PLAY_ON) agent_record.now_decide = 1;
  // Must be taken before ball.polar is overwritten: together with the same test after the update
  // it shows whether the ball has just come within reach.
  const bool was_in_reach = ball.time != UNKNOWN_TIME && ball_kickable_or_catchable();

  ball.polar = seen_object_polar(object);

  if (field.first_see) {
    ball.vel_polar = polar{0, 0};
  } else if (object.dir != SEEN_NO_DIR) {
    // The velocity comes from the sighting itself if possible, then from the change of position
    // since the previous state. Failing both, the old estimate is kept unless the test below
    // rejects it.
    bool done = calc_vel(object, &ball.vel_polar, sp.ball_decay);
    if (!done && prev.time != UNKNOWN_TIME)
      done = Alt_calc_vel(prev.polar, ball.polar, &ball.vel_polar, 1, t);
    if (!done) {
      // How far the ball could have come, using the maximum speed when the old direction is
      // unknown. With an old speed of 1 and an old distance of 5, 1 + 3 is below 5 and the
      // estimate becomes unknown.
      const double reach = dir_known(prev.vel_polar.dir) ? prev.vel_polar.dist : sp.ball_max_speed;
      // The old estimate is worthless when the ball cannot have rolled here.
      if (reach + 3 < prev.polar.dist) ball.vel_polar = polar{0, DIR_ERR};
    }
  }
  ball.vel_polar.dist = std::clamp(ball.vel_polar.dist, 0.0, sp.ball_max_speed);

  const double speed = ball.vel_polar.dist;
  const double prev_speed = prev.vel_polar.dist;
  const double slow = 0.1 * sp.ball_max_speed + sp.ball_rand;
  // Recognises a collision from the speed alone: it has dropped to about a tenth of what decay
  // would leave, from above slow to below it. A decay of 0.9 and an old speed of 2 give an
  // expected 0.18, with ball_rand as tolerance.
  const bool bounced = dir_known(ball.vel_polar.dir) &&
                       std::fabs(speed - 0.1 * sp.ball_decay * prev_speed) < sp.ball_rand &&
                       speed < slow && prev_speed > slow;
  if (ball.polar.dist <= sp.ball_collide_dist && (collision_flag || bounced)) {
    if (tracing) trace_text("Possible ball collide to me.\n");
    ball.vel_polar.dist = speed * 0.01;
    if (dir_known(ball.vel_polar.dir)) ball.vel_polar.dir = norm_angle(ball.vel_polar.dir + kPi);
    ball_collision_flag = 1;
  }
  // Comes after the collision step, since that can shrink the speed below the threshold. An
  // unknown direction is kept, so that an unknown velocity does not turn into a ball at rest.
  if (ball.vel_polar.dist < 0.0001 && dir_known(ball.vel_polar.dir)) ball.vel_polar.dir = 0;

  if (body_dir_known()) {
    ball.pos = polar2glob(ball.polar);
    ball.global_vel = global_velocity(ball.vel_polar, ball.polar.dir);
  }
  ball.time = t;
  ball.conf = agent_record.goalie ? 5 : 7;

  // Only the change from out of reach to within reach asks for a decision, so a ball that stays
  // close does not ask again at each see.
  if (!was_in_reach && ball_kickable_or_catchable() && agent_record.behave != &After_catch)
    agent_record.now_decide = 1;
  ball.view = polar_in_view(ball.polar);

  // A second see of the same cycle: the ball cannot have jumped farther
  // than it can roll.
  const bool prev_from_same_see = prev.time == prev_field.time && prev_field.from_see == 1;
  if (body_dir_known() && field.time == t && field.from_see == 1 && !prev_from_same_see &&
      point_distance(ball.pos, prev.pos) > sp.ball_max_speed * (t - prev.time))
    agent_record.now_decide = 1;
}

void update_player(seen_object object, int t) {
  if (clock_stopped && object.unum == -1) return;

  int team = object.id;
  player_record* record = nullptr;
  if (object.unum != -1) {
    if (team == 0 && object.goalie && body_dir_known()) {
      // The goalie stands in its own half.
      team = polar2glob(seen_object_polar(object)).x > 0 ? -1 : 1;
    }
    player_record* records = nullptr;
    int n = 0;
    if (team == 1) {
      records = field.teammates;
      n = MAX_TEAMMATES;
    } else if (team == -1) {
      records = field.opponents;
      n = MAX_OPPONENTS;
    }
    // A team has one goalie: the one seen now.
    if (records && object.goalie) clear_goalie_flags(records, n);
    for (int i = 0; i < n && !record; ++i)
      if (is_valid(records[i]) && records[i].unum == object.unum) record = &records[i];
  }
  // add_player picks its array by id, so the team worked out above has to be written back first.
  object.id = team;
  if (record) Update_player(object, record, t);
  else add_player(object, t);
}

goalpost* seen_goalpost(const seen_object& object) {
  const int side = agent_record.side;
  if (object.object_kind == OBJ_GOAL) {
    if (object.id == 0) return nullptr;
    return object.id == side ? &field.our_goal : &field.opp_goal;
  }
  // Left and right are meant facing the opponent goal, so they swap with the side: for a team
  // attacking the right goal the top post is on the left, for one attacking the left goal it is on
  // the right.
  if (side == 1) {
    if (object.id == kFlagGoalRightTop) return &field.opp_left_post;
    if (object.id == kFlagGoalRightBottom) return &field.opp_right_post;
  } else if (side == 2) {
    if (object.id == kFlagGoalLeftBottom) return &field.opp_left_post;
    if (object.id == kFlagGoalLeftTop) return &field.opp_right_post;
  }
  return nullptr;
}

void update_goalpost(const seen_object& object, int t) {
  goalpost* post = seen_goalpost(object);
  if (!post) return;
  // The position is fixed; only what the see tells about it changes.
  post->time = t;
  post->polar = seen_object_polar(object);
  post->vel_polar = polar{0, 0};
  post->global_vel = point{0, 0};
  post->view = polar_in_view(post->polar);
}

// Merges the pairs of one array. Numbers and goalie flags move to the
// survivor for the team arrays; the unknown players only lose the older.
void merge_array(player_record* records, int n, bool team_array) {
  for (int i = 0; i < n; ++i) {
    player_record& p = records[i];
    if (!is_valid(p) || !position_known(p)) continue;
    // Searches only behind i, so a pair is compared once.
    player_record* found = find_matching_player(&records[i + 1], n - 1 - i, p.pos, p.time);
    if (!found) continue;
    player_record& q = *found;
    if (!team_array) {
      empty_record(q.time < p.time ? q : p);
      continue;
    }
    // A number outweighs age. If q has none, it survives only when it is at least as recent as p,
    // and then takes over p's number; if only p has none, p goes even when it is newer.
    if (q.unum == -1) {
      if (q.time < p.time) {
        empty_record(q);
      } else {
        empty_record(p);
        q.unum = p.unum;
      }
    } else if (p.unum == -1) {
      empty_record(p);
    } else if (p.unum != q.unum) {
      continue;  // two players standing close together
    } else {
      empty_record(q.time < p.time ? q : p);
    }
    // Set on both records, since at this point either may be the survivor.
    if (p.goalie || q.goalie) p.goalie = q.goalie = 1;
  }
}

// Heard information about a player matches a record by its number (when
// known) or by a position within two cycles of running.
bool heard_matches(const player_record& r, int unum, point position) {
  if (unum != -1 && r.unum == unum) return true;
  return position_known(r) &&
         point_distance(r.pos, position) < 2 * server_params.player_max_speed;
}

}  // namespace

polar seen_object_polar(const seen_object& object) {
  if (object.dir == SEEN_NO_DIR) {
    const bool landmark = object.object_kind == OBJ_GOAL || object.object_kind == OBJ_FLAG;
    // Without a direction, the number in dist is read as the direction in degrees. Players and the
    // ball then get UNKNOWN_DIST as their distance, which is what position_known tests.
    return polar{landmark ? -1.0 : UNKNOWN_DIST, object.dist * kDegToRad};
  }
  return polar{object.dist, object.dir * kDegToRad};
}

double view_half_angle(int view_width) {
  switch (view_width) {
    case 0: return 0.3490658503988659;   // 20 degrees
    case 1: return 0.7417649320975901;   // 42.5 degrees
    default: return 1.5271630954950384;  // 87.5 degrees
  }
}

// The direction is relative to the body, so the head angle is taken off first: with the head at 30
// degrees and width 0, directions between 10 and 50 degrees are in view.
int polar_in_view(polar p) {
  return std::fabs(norm_angle(p.dir - agent_record.head_angle)) <
                 view_half_angle(agent_record.view_width)
             ? 1
             : 0;
}

void update_seen_object(seen_object object, int t) {
  switch (object.object_kind) {
    case OBJ_BALL: update_ball(object, t); break;
    case OBJ_PLAYER: update_player(object, t); break;
    case OBJ_GOAL:
    case OBJ_FLAG: update_goalpost(object, t); break;
    default: break;
  }
}

void add_player(seen_object object, int t) {
  player_record* records = nullptr;
  short* count = nullptr;
  int n = 0;
  switch (object.id) {
    case 0: records = field.ufos; count = &field.view_ufos; n = MAX_UFOS; break;
    case 1: records = field.teammates; count = &field.view_ours; n = MAX_TEAMMATES; break;
    case -1: records = field.opponents; count = &field.view_opps; n = MAX_OPPONENTS; break;
    default: break;
  }
  // The first empty slot is taken, wherever it lies. An id other than 0, 1 and -1 leaves n at 0
  // and, like a full array, drops the sighting without touching a count.
  for (int i = 0; i < n; ++i) {
    if (is_valid(records[i])) continue;
    ++*count;
    Update_player(object, &records[i], t);
    if (tracing) {
      trace_text(" Add player with index=");
      trace_int(i);
      trace_newline();
    }
    return;
  }
  if (tracing) trace_text(" <<<<< !!! UNABLE ADD PLAYER !!! >>>>>\n");
}

void Update_player(seen_object object, player_record* record, int t) {
  player_record& r = *record;
  const server_params_t& sp = server_params;
  // Taken now because the end of the function sets time, which makes the slot valid; the steps
  // between need to know that this is a first sighting.
  const bool was_empty = !is_valid(r);
  if (was_empty) {
    r = player_record{};
    r.stamina = -1;
    r.unum = object.unum;
  } else if (object.unum != r.unum) {
    r.stamina = -1;
  }
  // An unidentified sighting never clears the goalie flag.
  if (r.goalie == 0 || object.identified) r.goalie = object.goalie;
  if (r.unum < 1 || r.unum > 11) r.unum = -1;

  r.polar = seen_object_polar(object);
  if (field.first_see) r.vel_polar = polar{0, 0};
  else calc_vel(object, &r.vel_polar, sp.player_decay);
  if (was_empty && std::fabs(r.polar.dir) >= view_half_width(field.view_width_at_see)) {
    // Seen outside the view cone, so it is near: assume it comes at us.
    r.vel_polar = polar{sp.ball_decay * sp.player_max_speed, kPi};
  }
  r.vel_polar.dist = std::clamp(r.vel_polar.dist, -sp.player_max_speed, sp.player_max_speed);
  r.head_dir = seen_dir_to_rad(object.head_dir);
  r.body_dir = seen_dir_to_rad(object.body_dir);

  if (body_dir_known()) {
    r.pos = polar2glob(r.polar);
    r.global_vel = global_velocity(r.vel_polar, r.polar.dir);
  }
  r.view = polar_in_view(r.polar);
  if (was_empty && r.polar.dist < kNearbyPlayer && r.polar.dist != UNKNOWN_DIST) {
    if (tracing) trace_text("Update_player: new player in neighbourhood - set now decide.\n");
    agent_record.now_decide = 1;
  }
  r.time = t;
}

// Each unknown player is assigned to a team or dropped, so view_ufos ends at 0. from_ufo marks the
// guess, and a player whose chosen array is full is lost, not tried in the other.
void classify_unknown_players() {
  const bool we_attack = agent_record.pos.x > 0 && field.ball.pos.x > 0;
  for (player_record& ufo : field.ufos) {
    if (!is_valid(ufo)) continue;
    // Alone in our penalty area while play is at the other end: our goalie.
    if (we_attack && point_in_rect(ufo.pos.x, ufo.pos.y, -52.5, -20.16, -36, 20.16)) {
      if (field.view_ours < MAX_TEAMMATES) {
        player_record& r = field.teammates[field.view_ours++];
        r = ufo;
        r.from_ufo = 1;
        r.goalie = 1;
      }
    } else if (field.view_opps < MAX_OPPONENTS) {
      player_record& r = field.opponents[field.view_opps++];
      r = ufo;
      r.from_ufo = 1;
      r.goalie = 0;
    }
    empty_record(ufo);
  }
  field.view_ufos = 0;
}

void merge_duplicate_players() {
  // Matching goes by field position, which is only renewed while the body direction is known.
  if (!body_dir_known()) return;
  merge_array(field.teammates, MAX_TEAMMATES, true);
  merge_array(field.opponents, MAX_OPPONENTS, true);
  merge_array(field.ufos, MAX_UFOS, false);
  // Merging leaves gaps, and the functions that append by count could otherwise write over a live
  // record.
  compact_all_players();
}

player_record* find_matching_player(player_record* records, int n, point position, int t) {
  if (!records || n < 0) return nullptr;
  player_record* best = nullptr;
  double best_dist = 0;
  for (int i = 0; i < n; ++i) {
    player_record& r = records[i];
    if (!is_valid(r) || !position_known(r)) continue;
    const double d = point_distance(r.pos, position);
    // The allowance grows with the age of the older sighting: at cycle 100, with a maximum speed
    // of 1 and an older sighting from 98, it is 1.5 x 3 = 4.5 metres.
    const double limit = 1.5 * server_params.player_max_speed *
                         (agent_record.current_time - std::min(t, r.time) + 1);
    if (d < limit && (!best || d < best_dist)) {
      best = &r;
      best_dist = d;
    }
  }
  return best;
}

player_record* find_or_add_teammate(int unum, point position) {
  if (unum == agent_record.unum ||
      point_distance(agent_record.pos, position) < 2 * server_params.player_max_speed) {
    if (tracing) trace_text("It probably i.\n");
    return nullptr;
  }
  for (int i = 0; i < field.view_ours && i < MAX_TEAMMATES; ++i) {
    if (!heard_matches(field.teammates[i], unum, position)) continue;
    if (tracing) {
      trace_text("TM already memoried in [");
      trace_int(i);
      trace_text("].\n");
    }
    return &field.teammates[i];
  }
  if (field.view_ours >= MAX_TEAMMATES) {
    if (tracing) trace_text("No space for new TM.\n");
    return nullptr;
  }
  if (tracing) trace_text("Add new TM.\n");
  // The slot is counted but not filled and may still hold an old record, so the caller has to
  // write it, time included.
  return &field.teammates[field.view_ours++];
}

player_record* find_or_add_opponent(int unum, point position) {
  for (int i = 0; i < field.view_opps && i < MAX_OPPONENTS; ++i) {
    player_record& r = field.opponents[i];
    if (!heard_matches(r, unum, position)) continue;
    if (tracing) {
      trace_text("OPP already memoried in [");
      trace_int(i);
      trace_text("].\n");
    }
    // What the agent saw itself lately is not overwritten by hearsay.
    if (std::abs(field.time - r.time) < 4) return nullptr;
    return &r;
  }
  if (field.view_opps > MAX_OPPONENTS - 1) {
    if (tracing) trace_text("No space for new OPP.\n");
    return nullptr;
  }
  if (tracing) trace_text("Add new OPP.\n");
  return &field.opponents[field.view_opps++];
}
