#include "play/team_messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "play/estimators.h"
#include "play/intercept.h"
#include "play/pass.h"
#include "play/pass_estimate.h"
#include "play/watchdog.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/body_model.h"
#include "world/codec.h"
#include "world/field.h"
#include "world/helpers.h"
#include "world/memory.h"
#include "world/neck.h"
#include "world/queries.h"

namespace {

// Ranges of the coded fields.
constexpr double x_lo = -52.5;
constexpr double x_hi = 52.5;
constexpr double y_lo = -34;
constexpr double y_hi = 34;

// What a decoder gives for a field it cannot read: a missing position (the
// readers test its x only) and an unknown stamina.
constexpr double no_coordinate = -105;
// Fails the stamina > 1 tests further down, so an unknown value never overwrites a stored one.
constexpr double no_stamina = -1;

// The direction a parsed hear gives when the message had none.
constexpr double no_direction = 3600;

// Room for the longest payload and its terminating zero.
using payload_buffer = char[9];

// Nearest opponent worth reporting, and the distance under which a heard
// ball is not taken over a ball the agent has just seen near itself.
constexpr double report_radius = 31.5;
constexpr double own_ball_radius = 3.0;

// Field layouts of the ten kinds: the code letter, then one mark per
// character: 'u' a uniform number (any character), 'c' an alphabet
// character, 'd' a decimal digit (a two-digit field is two marks).
constexpr const char* pass_layout = "Puddddcc";
// The marks must match the format strings in the say functions position by position. Upper and
// lower case of a letter are different kinds: 'P' names a receiver, 'p' only a target point.
constexpr const char* pass_point_layout = "pcccccc";
constexpr const char* pass_nopos_layout = "Suu";
constexpr const char* candidate_layout = "Bucccucc";
constexpr const char* candidate_nopos_layout = "buddu";
constexpr const char* ball_owner_layout = "Yuddddcc";
constexpr const char* info_ball_opp_layout = "Qucccccc";
constexpr const char* info_ball_layout = "Iuccdddd";
constexpr const char* info_opp_layout = "quccucc";
constexpr const char* info_stamina_layout = "iudddddd";

// -1 lies outside 0 to 63, so it can only mean an unreadable character.
bool code_char(char c) { return decode_char64(c, 0, 63, -1) >= 0; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Whether text is exactly a message of the layout: the same code letter,
// the same length (a closing quote of the heard text not counted) and every
// field readable. Nothing is read from a text that is not.
bool fits_layout(const char* text, const char* layout) {
  const std::size_t want = std::strlen(layout);
  // Two characters more than wanted are enough to tell: one for a closing quote, one to expose a
  // text that is too long. For a layout of 8, nine characters and a quote count as 10, then 9, and
  // are refused.
  std::size_t n = strnlen(text, want + 2);
  if (n > 0 && text[n - 1] == '"') --n;
  if (n != want || text[0] != layout[0]) return false;
  for (std::size_t i = 1; i < want; ++i) {
    // A 'u' is not tested here; what it stands for is left to char_to_unum.
    if (layout[i] == 'c' && !code_char(text[i])) return false;
    if (layout[i] == 'd' && !digit(text[i])) return false;
  }
  return true;
}

double x_of_char(char c) { return decode_char64(c, x_lo, x_hi, no_coordinate); }
double y_of_char(char c) { return decode_char64(c, y_lo, y_hi, no_coordinate); }
double x_of_digits(const char* text) { return decode_dec2(text, x_lo, x_hi, no_coordinate); }
double y_of_digits(const char* text) { return decode_dec2(text, y_lo, y_hi, no_coordinate); }
// Each component spans minus to plus the ball's top speed, so a decoded pair can be faster than
// the ball may be; GetPass scales it back.
double vel_of_char(char c) {
  return decode_char64(c, -server_params.ball_max_speed, server_params.ball_max_speed,
                       no_coordinate);
}
point point_of_chars(const char* text) { return {x_of_char(text[0]), y_of_char(text[1])}; }

char x_char(double x) { return encode_char64(x, x_lo, x_hi); }
char y_char(double y) { return encode_char64(y, y_lo, y_hi); }
char vel_char(double v) {
  return encode_char64(v, -server_params.ball_max_speed, server_params.ball_max_speed);
}
char stamina_char(double s) { return encode_char64(s, 0, server_params.max_stamina); }

bool position_missing(point p) { return std::fabs(p.x - no_coordinate) < 0.0001; }

// Both conditions are needed: the record's time must be that of the last see and its view mark
// must be set.
bool ball_seen_at_last_see() { return field.ball.view && field.ball.time == field.view_time; }

// The velocity of the ball to announce, as a global vector. An unknown
// velocity counts as a ball at rest. Right after a kick the kick of this
// cycle's motor slot is added, the result capped at the ball's top speed.
point announced_ball_velocity(int after_kick) {
  const ball_t& b = field.ball;
  polar v = unknown_dir(b.vel_polar.dir) ? polar{0, 0} : b.vel_polar;
  const command_slot& motor = agent_record.motor_command;
  if (after_kick && motor.Command_ID == CMD_KICK) {
    // vel_polar is turned relative to the ball's direction, while the kick's direction is relative
    // to the body. The velocity is rotated into the body's frame for the sum and back afterwards.
    polar body = polar_rotate(v, b.polar.dir);
    body = polar_add(body, polar{kick_accel(motor.kick_power), motor.kick_dir});
    body.dist = std::min(body.dist, server_params.ball_max_speed);
    v = polar_rotate(body, -b.polar.dir);
  }
  return polar_to_global_vector(v, b.polar.dir);
}

// A heard ball position taken over the remembered ball when it lies
// farther than the ball can roll in a cycle (or the ball is forgotten); its
// velocity is not known.
void hear_ball_position(point pos) {
  ball_t& b = field.ball;
  // A report close to the remembered place changes nothing, which keeps the velocity the agent
  // already knows. A forgotten ball takes the report at any distance.
  if (b.time != UNKNOWN_TIME && point_distance(pos, b.pos) <= server_params.ball_max_speed) return;
  b.time = agent_record.current_time;
  b.conf = 7;
  b.pos = pos;
  b.global_vel = {0, 0};
  b.polar = glob2polar(pos);
  // The zero is no measured rest: DIR_ERR in the direction marks the velocity as unknown.
  b.vel_polar = {0, DIR_ERR};
  if (tracing) {
    trace_text("GetInfo: extract ball pos");
    trace_point(pos);
    trace_newline();
  }
  field.update_pending = 1;
}

// The refusals that GetInfo and GetBallOwner share before the code letter.
bool position_messages_refused(const char* text, double direction) {
  // Also turns away a hear without a direction, which the pass readers accept.
  if (text == nullptr || direction == no_direction) return true;
  if (!own_body_dir_known()) {
    if (tracing) trace_text("Self global coord not known, and info not valueable.\n");
    return true;
  }
  return false;
}

// The stamina of an existing teammate known by number, for a message that
// gives no position: no record is made for it.
void set_stamina_only(int unum, double stamina, int teammate) {
  // Written as a negated comparison, so a stamina that is not a number is refused as well.
  if (!teammate || unum == -1 || unum == agent_record.unum || !(stamina > 1)) return;
  for (int i = 0; i < field.view_ours && i < MAX_TEAMMATES; ++i) {
    player_record& r = field.teammates[i];
    // Forgotten records keep their old number, so the time must be tested before the number
    // counts.
    if (r.time != UNKNOWN_TIME && r.unum == unum) {
      r.stamina = stamina;
      return;
    }
  }
}

}  // namespace

// Without a known receiver 'p' gives target, ball and velocity; with one, 'P' gives number, target
// and velocity. When the own direction or pass_mem is not usable, 'S' gives only the two numbers,
// and with no receiver either there is nothing to say and the answer is 0.
int say_pass(int after_kick) {
  const point v = announced_ball_velocity(after_kick);
  const bool known = own_body_dir_known() && pass_mem.mem_valid;
  payload_buffer payload;
  if (pass_mem.unum == -1) {
    if (!known) return 0;
    std::snprintf(payload, sizeof payload, "p%c%c%c%c%c%c", x_char(pass_mem.target_pos.x),
                  y_char(pass_mem.target_pos.y), x_char(field.ball.pos.x),
                  y_char(field.ball.pos.y), vel_char(v.x), vel_char(v.y));
  } else if (known) {
    // Each coordinate needs its own buffer of two digits and a zero, because both encode calls
    // have finished before snprintf reads the first text.
    char x[3], y[3];
    std::snprintf(payload, sizeof payload, "P%c%2s%2s%c%c", unum_to_char(pass_mem.unum),
                  encode_dec2(pass_mem.target_pos.x, x_lo, x_hi, x),
                  encode_dec2(pass_mem.target_pos.y, y_lo, y_hi, y), vel_char(v.x),
                  vel_char(v.y));
  } else {
    std::snprintf(payload, sizeof payload, "S%c%c", unum_to_char(agent_record.unum),
                  unum_to_char(pass_mem.unum));
  }
  // Set before the send, whatever Com_Say answers.
  if (after_kick) agent_record.pass_count = 2;
  return Com_Say(payload);
}

int say_pass_candidate() {
  const pass_task& c = pass_candidate1;
  if (!c.valid) return 0;
  payload_buffer payload;
  const agent_record_t& me = agent_record;
  if (own_body_dir_known()) {
    // The candidate's vector is relative to this agent, so a global point can be given only while
    // the own direction is known. Otherwise the shorter 'b' form leaves out both positions.
    const point p = polar2glob(c.vector);
    std::snprintf(payload, sizeof payload, "B%c%c%c%c%c%c%c", unum_to_char(me.unum),
                  x_char(me.pos.x), y_char(me.pos.y), stamina_char(me.stamina),
                  unum_to_char(c.unum), x_char(p.x), y_char(p.y));
  } else {
    char s[3];
    std::snprintf(payload, sizeof payload, "b%c%2s%c", unum_to_char(me.unum),
                  encode_dec2(me.stamina, 0, server_params.max_stamina, s),
                  unum_to_char(c.unum));
  }
  // The counterpart of the 5 that GetPassCandidate adds when it hears such a message.
  agent_record.communicate_counter -= 5;
  return Com_Say(payload);
}

// The number sent is the owner's, not the sender's. The last two characters give the sender's own
// place, so hearers can still store him, without a number.
int say_ball_owner(const player_record* player) {
  if (!own_body_dir_known() || player == nullptr || player->unum == -1) return 0;
  payload_buffer payload;
  char x[3], y[3];
  std::snprintf(payload, sizeof payload, "Y%c%2s%2s%c%c", unum_to_char(player->unum),
                encode_dec2(field.ball.pos.x, x_lo, x_hi, x),
                encode_dec2(field.ball.pos.y, y_lo, y_hi, y), x_char(agent_record.pos.x),
                y_char(agent_record.pos.y));
  return Com_Say(payload);
}

// Two questions pick one of four forms: was the ball seen at the last see, and is an opponent
// near. Only 'i', the form with neither, has room for the stamina.
int say_info() {
  if (!own_body_dir_known()) {
    if (tracing) trace_text("Self global coords unknown, so send info useless.");
    return 0;
  }
  const agent_record_t& me = agent_record;
  // The point {0, 0} is relative, that is, the agent itself.
  const player_record* opp = nearest_opponent_to_point(polar{0, 0}, report_radius);
  const point ball = field.ball.pos;
  payload_buffer payload;
  char a[3], b[3], c[3];
  if (field.ball.time == field.view_time) {
    if (opp != nullptr) {
      // All eight characters are taken, so the opponent goes out without a number and GetInfo
      // stores him with -1.
      std::snprintf(payload, sizeof payload, "Q%c%c%c%c%c%c%c", unum_to_char(me.unum),
                    x_char(me.pos.x), y_char(me.pos.y), x_char(opp->pos.x), y_char(opp->pos.y),
                    x_char(ball.x), y_char(ball.y));
    } else {
      // With no opponent to report, the ball gets two decimal digits per coordinate: 100 values
      // instead of 64, or steps of about 1.1 m in x instead of 1.7 m.
      std::snprintf(payload, sizeof payload, "I%c%c%c%2s%2s", unum_to_char(me.unum),
                    x_char(me.pos.x), y_char(me.pos.y), encode_dec2(ball.x, x_lo, x_hi, a),
                    encode_dec2(ball.y, y_lo, y_hi, b));
    }
  } else if (opp != nullptr) {
    std::snprintf(payload, sizeof payload, "q%c%c%c%c%c%c", unum_to_char(me.unum),
                  x_char(me.pos.x), y_char(me.pos.y), unum_to_char(opp->unum),
                  x_char(opp->pos.x), y_char(opp->pos.y));
  } else {
    std::snprintf(payload, sizeof payload, "i%c%2s%2s%2s", unum_to_char(me.unum),
                  encode_dec2(me.pos.x, x_lo, x_hi, a), encode_dec2(me.pos.y, y_lo, y_hi, b),
                  encode_dec2(me.stamina, 0, server_params.max_stamina, c));
  }
  return Com_Say(payload);
}

// Decodes the message, takes over the ball if one was given, then decides whether this agent
// should receive. The return value 1 means the text was a pass message, not that the pass is for
// this agent.
int GetPass(const char* text, double) {
  if (text == nullptr) return 0;
  int receiver = -1;
  point target{no_coordinate, no_coordinate};
  point ball{no_coordinate, no_coordinate};
  point vel{no_coordinate, no_coordinate};
  if (fits_layout(text, pass_layout)) {
    receiver = char_to_unum(text[1]);
    target = {x_of_digits(text + 2), y_of_digits(text + 4)};
    vel = {vel_of_char(text[6]), vel_of_char(text[7])};
  } else if (fits_layout(text, pass_point_layout)) {
    target = point_of_chars(text + 1);
    ball = point_of_chars(text + 3);
    vel = {vel_of_char(text[5]), vel_of_char(text[6])};
  } else if (fits_layout(text, pass_nopos_layout)) {
    // text[1] is the sender's number and is not used.
    receiver = char_to_unum(text[2]);
  } else {
    return 0;
  }

  ball_t& b = field.ball;
  // Only the 'p' form gives a ball position, so the velocity of a 'P' message is decoded but
  // changes nothing here.
  if (own_body_dir_known() && !position_missing(ball) && !position_missing(vel) &&
      !ball_seen_at_last_see()) {
    // Each component may carry the top speed; the ball itself cannot be
    // faster, as the see holds it too.
    const double speed = std::hypot(vel.x, vel.y);
    const double top = server_params.ball_max_speed;
    // Scaling both components keeps the direction: with a top speed of 2.7, a heard (2.7, 2.7) has
    // speed 3.82 and becomes (1.91, 1.91).
    if (speed > top) vel = {vel.x * top / speed, vel.y * top / speed};
    b.time = agent_record.current_time;
    // With 0 or 1 the next prediction would forget the ball before any
    // decision saw it.
    b.conf = std::max(2, get_time_to_pos(glob2polar(recv_pass_state.x_point)));
    b.pos = ball;
    b.global_vel = vel;
    b.polar = glob2polar(ball);
    b.vel_polar = global_vector_to_polar(vel, b.polar.dir);
    if (tracing) {
      trace_text("GetPass: extract ball pos ");
      trace_point(ball);
      trace_text(" and vel ");
      trace_point(vel);
      trace_newline();
    }
    field.update_pending = 1;
  }

  const bool has_target = !position_missing(target);
  // A pass for another number, or for none, is still taken when the agent knows no teammate nearer
  // to the target than itself; its own distance is the search radius. Without a target there is
  // nothing to compare, and the message is left alone.
  if (receiver != agent_record.unum) {
    if (!has_target) return 1;
    const polar to_target = glob2polar(target);
    if (nearest_teammate_to_point(to_target, to_target.dist) != nullptr) return 1;
  }
  if (tracing) trace_text("Pass to me - recv.\n");
  // An 'S' message gives no target, so x_point and x_valid stay as they were.
  if (has_target) {
    recv_pass_state.x_point = target;
    recv_pass_state.x_valid = 1;
  }
  agent_record.behave = receive_pass;
  agent_record.now_decide = 0;
  watchdog_decide = 0;
  recv_pass_state.WaitPass = 10;
  return 1;
}

int GetPassCandidate(const char* text, double) {
  if (text == nullptr) return 0;
  int sender;
  int candidate;
  double stamina;
  point sender_pos{no_coordinate, no_coordinate};
  point pass_point{no_coordinate, no_coordinate};
  if (fits_layout(text, candidate_layout)) {
    sender = char_to_unum(text[1]);
    // Without the own direction the sender's place has no direction from
    // the agent to store with it; the rest of the message needs none.
    if (own_body_dir_known()) sender_pos = point_of_chars(text + 2);
    stamina = decode_char64(text[4], 0, server_params.max_stamina, no_stamina);
    candidate = char_to_unum(text[5]);
    pass_point = point_of_chars(text + 6);
  } else if (fits_layout(text, candidate_nopos_layout)) {
    sender = char_to_unum(text[1]);
    stamina = decode_dec2(text + 2, 0, server_params.max_stamina, no_stamina);
    candidate = char_to_unum(text[4]);
  } else {
    return 0;
  }

  agent_record.communicate_counter += 5;
  set_player_info(sender, stamina, sender_pos, 0, 1);
  if (candidate == agent_record.unum) {
    if (tracing) {
      trace_text("TM[");
      trace_int(sender);
      trace_text("] wants pass me.\n");
    }
    agent_record.behave = receive_pass;
    watchdog_decide = 0;
    recv_pass_state.WaitPass = 10;
    if (!position_missing(pass_point)) {
      recv_pass_state.x_point = pass_point;
      recv_pass_state.x_valid = 1;
    } else {
      recv_pass_state.x_valid = 0;
    }
  }
  return 1;
}

int GetBallOwner(const char* text, double direction) {
  if (position_messages_refused(text, direction)) return 0;
  if (!fits_layout(text, ball_owner_layout)) return 0;
  const int owner = char_to_unum(text[1]);
  const point ball{x_of_digits(text + 2), y_of_digits(text + 4)};
  const point sender_pos = point_of_chars(text + 6);

  // The message does not say who sent it. The number -1 leaves the number of a matching record
  // untouched.
  set_player_info(-1, no_stamina, sender_pos, 0, 1);
  // The goalie learns the sender's place but takes over neither the ball nor the task of fetching
  // it.
  if (agent_record.goalie) return 1;
  if (!position_missing(ball)) {
    // Leaves before the owner test as well: an agent that has just seen the ball is not sent to it
    // by this message.
    if (ball_seen_at_last_see()) return 1;
    hear_ball_position(ball);
  }
  if (owner == agent_record.unum) {
    agent_record.behave = intercept_ball;
    agent_record.now_decide = 0;
    // Must come after hear_ball_position, which may have set this flag a moment before.
    field.update_pending = 0;
  }
  compact_all_players();
  return 1;
}

int GetInfo(const char* text, double direction) {
  if (position_messages_refused(text, direction)) return 0;
  double stamina = no_stamina;
  point sender_pos{no_coordinate, no_coordinate};
  point ball{no_coordinate, no_coordinate};
  int opp_unum = -1;
  point opp_pos{no_coordinate, no_coordinate};
  bool has_opponent = false;
  if (fits_layout(text, info_ball_opp_layout)) {
    sender_pos = point_of_chars(text + 2);
    opp_pos = point_of_chars(text + 4);
    ball = point_of_chars(text + 6);
    has_opponent = true;
  } else if (fits_layout(text, info_ball_layout)) {
    sender_pos = point_of_chars(text + 2);
    ball = {x_of_digits(text + 4), y_of_digits(text + 6)};
  } else if (fits_layout(text, info_opp_layout)) {
    sender_pos = point_of_chars(text + 2);
    opp_unum = char_to_unum(text[4]);
    opp_pos = point_of_chars(text + 5);
    has_opponent = true;
  } else if (fits_layout(text, info_stamina_layout)) {
    sender_pos = {x_of_digits(text + 2), y_of_digits(text + 4)};
    stamina = decode_dec2(text + 6, 0, server_params.max_stamina, no_stamina);
  } else {
    return 0;
  }
  // The sender's number stands second in all four layouts. It is read only after one of them has
  // fitted, so the character is sure to exist.
  const int sender = char_to_unum(text[1]);

  set_player_info(sender, stamina, sender_pos, 0, 1);
  if (has_opponent) set_player_info(opp_unum, no_stamina, opp_pos, 0, 0);
  if (agent_record.goalie) return 1;
  // The range test covers the pitch only; a position outside it is ignored, while the players of
  // the message are already stored.
  if (!position_missing(ball) && point_in_rect(ball.x, ball.y, x_lo, y_lo, x_hi, y_hi)) {
    const ball_t& b = field.ball;
    // Wider than ball_seen_at_last_see: a ball with the time of the last see and within 3 m is
    // kept even without its view mark.
    if (b.time == field.view_time && (b.view || b.polar.dist < own_ball_radius)) return 1;
    hear_ball_position(ball);
  }
  compact_all_players();
  return 1;
}

// Stores a heard player in steps that depend on their order: number and stamina first, then the
// place, which is skipped when the agent saw the player itself at the last see.
void set_player_info(int unum, double stamina, point pos, int goalie, int teammate) {
  if (position_missing(pos)) {
    set_stamina_only(unum, stamina, teammate);
    return;
  }
  const polar rel = glob2polar(pos);
  // A player reported inside the agent's own view cone should have been seen, so the whole report
  // is dropped, stamina included.
  if (std::fabs(rel.dir - agent_record.head_angle) < half_view_cone(field.view_width_at_see)) {
    if (tracing) trace_text("This player should be in view.\n");
    return;
  }
  player_record* r = teammate ? find_or_add_teammate(unum, pos) : find_or_add_opponent(unum, pos);
  if (r == nullptr) return;
  // Must be taken before the time is written below, since UNKNOWN_TIME is what marks a fresh
  // record.
  const bool is_new = r->time == UNKNOWN_TIME;
  if (tracing) {
    if (is_new) trace_text("New player.\n");
  }
  // A fresh record takes even -1, while a known number is never replaced by an unknown one.
  if (is_new || unum != -1) r->unum = unum;
  if (stamina > 1) r->stamina = stamina;
  if (r->view && r->time == field.view_time) return;
  r->pos = pos;
  r->polar = rel;
  // The message tells only where the player is, so velocity and both directions of an earlier see
  // no longer hold and are marked unknown.
  r->global_vel = {0, 0};
  r->vel_polar = {0, DIR_ERR};
  r->head_dir = DIR_ERR;
  r->body_dir = DIR_ERR;
  // A player once known as goalie stays so: the readers here pass 0 with each report, which would
  // otherwise wipe the mark.
  if (is_new || !r->goalie) r->goalie = goalie;
  r->time = agent_record.current_time;
  if (tracing) {
    trace_text("Set info about player[");
    trace_int(unum);
    trace_text("] pos=");
    trace_point(pos);
    trace_text(".\n");
  }
}
