/*
 * Turns one heard message into changes of the world model and the agent's decision state. Hear()
 * branches on the sender of the current message: referee texts become a play mode or, when they
 * name none, go through four message handlers until one accepts. Teammate texts first pass a
 * length and time stamp check and then go to the payload readers in turn. The referee's results
 * are left in field, agent_record and globals such as goalie_caught and clock_stopped.
 */
#include "world/hear.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "link/parser.h"
#include "link/playmode.h"
#include "play/dispatch.h"
#include "play/set_plays.h"
#include "play/goalie_behaviours.h"
#include "play/team_messages.h"
#include "play/watchdog.h"
#include "runtime/agent.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "runtime/log.h"
#include "world/codec.h"
#include "world/field.h"
#include "world/sensoric.h"

int goalie_caught;

namespace {

// A teammate's text as received: a time stamp of two characters and a
// payload of at most 8, each side quoted.
constexpr std::size_t max_heard_text = 12;
constexpr int stamp_length = 2;
// Stamps stop counting at this cycle; later times are not checked.
constexpr int last_checked_time = 8190;
constexpr int max_stamp_age = 6;

void forget_ball() { field.ball.time = UNKNOWN_TIME; }

// The handlers run only for a text without a play mode, and each returns 1 once it has applied the
// text, which ends the search.
void hear_referee(const char* text) {
  const int c = playmode_code(text);
  if (c == PM_ERROR) {
    if (goalie_catch_ball_msg(text)) return;
    if (half_time_msg(text)) return;
    if (time_up_msg(text)) return;
    drop_ball_msg(text);
    return;
  }
  if (tracing) {
    trace_text("Hear: recognize new playmode(");
    trace_int(c);
    trace_text(").\n");
  }
  apply_referee_playmode(c);
}

// The first reader to return nonzero keeps the payload, so their order decides when a payload
// could suit more than one.
void hear_teammate(const char* text, double direction) {
  const char* payload = team_message_payload(text);
  if (payload == nullptr) return;
  if (GetInfo(payload, direction)) return;
  if (GetBallOwner(payload, direction)) return;
  if (GetPass(payload, direction)) return;
  GetPassCandidate(payload, direction);
}

}  // namespace

void apply_referee_playmode(int c) {
  // Compared before the mode is stored: only a real change asks for a new decision and clears the
  // watchdog's state. A repeated mode still runs the switch, so its resets happen again.
  if (c != field.playmode) {
    agent_record.now_decide = 1;
    watchdog_mode = 0;
    watchdog_decide = 0;
  }
  field.playmode = c;
  switch (c) {
    case PM_BEFORE_KICK_OFF:
    case PM_GOAL_L:
    case PM_GOAL_R:
      init_pos_reached = 0;
      forget_ball();
      clock_stopped = 1;
      setplay_ball_known = 0;
      goalie_caught = 0;
      break;
    case PM_FREE_KICK_FAULT_L:
    case PM_FREE_KICK_FAULT_R:
    case PM_BACK_PASS_L:
    case PM_BACK_PASS_R:
    case PM_OFFSIDE_L:
    case PM_OFFSIDE_R:
      forget_ball();
      clock_stopped = 1;
      setplay_ball_known = 0;
      goalie_caught = 0;
      break;
    // Unlike the two groups above, these modes keep the remembered ball and let the clock run.
    // moves_after_catch goes back to 0 here but not at a free kick, so the count lasts through the
    // restart that follows a catch.
    case PM_PLAY_ON:
    case PM_KICK_IN_L:
    case PM_KICK_IN_R:
      setplay_ball_known = 0;
      clock_stopped = 0;
      goalie_caught = 0;
      moves_after_catch = 0;
      break;
    case PM_TIME_OVER:
      stop_flag = 1;
      break;
    case PM_KICK_OFF_L:
    case PM_KICK_OFF_R:
    case PM_CORNER_KICK_L:
    case PM_CORNER_KICK_R:
    case PM_GOAL_KICK_L:
    case PM_GOAL_KICK_R:
      goalie_caught = 0;
      setplay_ball_known = 0;
      clock_stopped = 0;
      break;
    case PM_FREE_KICK_L:
    case PM_FREE_KICK_R:
      // Our goalie's catch is restarted as a free kick: the catch stands.
      setplay_ball_known = 0;
      clock_stopped = 0;
      break;
    default:
      break;
  }
}

const char* team_message_payload(const char* text) {
  // Measured with both quotes still on, so it must come before the opening quote is skipped. The
  // text must not be null.
  if (std::strlen(text) > max_heard_text) {
    if (tracing) trace_text("Hear: it very strange, but hear is very long.\n");
    return nullptr;
  }
  if (*text == '"') ++text;
  // Too short to hold a stamp: nothing to read behind its end.
  if (std::strlen(text) < static_cast<std::size_t>(stamp_length)) return nullptr;
  if (agent_record.current_time <= last_checked_time) {
    const int s = decode_time(text);
    if (tracing) {
      trace_text("Hear: extracted time ");
      trace_int(s);
      trace_newline();
    }
    // The difference counts in both directions: at cycle 100 the stamps 94 to 106 pass, while 93
    // or 107 drops the message.
    if (std::abs(agent_record.current_time - s) > max_stamp_age) {
      if (tracing) trace_text("Hear: this message not from our players\n");
      return nullptr;
    }
  }
  // Points into the caller's text, so it lives only as long as that buffer; a closing quote is
  // still on the end.
  return text + stamp_length;
}

void Hear() {
  const hear_info& h = current_message().payload.hear;
  ++world_revision;
  if (tracing) {
    trace_text("Hear time=");
    trace_int(h.time);
    trace_newline();
  }
  switch (h.hear_sender) {
    case HEAR_REFEREE:
      hear_referee(h.text);
      break;
    case HEAR_SELF:
      if (tracing) trace_text("It self message.\n");
      break;
    case HEAR_PLAYER:
      hear_teammate(h.text, h.direction);
      break;
    default:
      break;
  }
}

int goalie_catch_ball_msg(const char* text) {
  if (tracing) trace_text("Goalie catch ball msg : ");
  const char* at = text ? std::strstr(text, "goalie_catch_ball") : nullptr;
  if (at == nullptr) {
    if (tracing) trace_text(" strstr error.\n");
    return 0;
  }
  // %c takes the one character right after the fixed part: "goalie_catch_ball_l_3" gives l, hence
  // side 1.
  char letter = 0;
  if (std::sscanf(at, "goalie_catch_ball_%c", &letter) != 1) {
    if (tracing) trace_text("ssanf err.\n");
    return 0;
  }
  const int side = letter == 'r' ? 2 : letter == 'l' ? 1 : 0;
  if (side == 0) {
    if (tracing) trace_text("side unknown.\n");
  } else if (side == agent_record.side) {
    if (tracing) trace_text("side our.\n");
    agent_record.now_decide = 0;
    if (agent_record.goalie) agent_record.behave = After_catch;
    goalie_caught = 1;
  }
  // A catch by the other side or by an unknown one still counts as a known text, so hear_referee
  // does not try the other handlers.
  return 1;
}

int half_time_msg(const char* text) {
  if (tracing) trace_text("Half time msg : ");
  if (text && std::strstr(text, "half_time")) {
    if (tracing) trace_text("second half.\n");
    field.half = 2;
    agent_record.now_decide = 0;
  } else if (text && std::strstr(text, "time_extended")) {
    if (tracing) trace_text("extra time.\n");
    field.half = 3;
    agent_record.now_decide = 0;
  } else {
    if (tracing) trace_text("strstr err.\n");
    return 0;
  }
  // The second half and extra time are played on: stop_flag stays.
  init_pos_reached = 0;
  return 1;
}

int time_up_msg(const char* text) {
  if (tracing) trace_text("Time_up msg:");
  if (text && std::strstr(text, "time_up")) {
    if (tracing) trace_text(" match over.\n");
    stop_flag = 1;
    return 1;
  }
  if (tracing) trace_text("strstr err.\n");
  return 0;
}

int drop_ball_msg(const char* text) {
  if (tracing) trace_text("Drop_ball msg:");
  if (text && std::strstr(text, "drop_ball")) {
    if (tracing) trace_text(" drop_ball.\n");
    agent_record.now_decide = 1;
    field.playmode = PM_PLAY_ON;
    goalie_caught = 0;
    forget_ball();
    return 1;
  }
  if (tracing) trace_text("strstr err.\n");
  return 0;
}

void reset_hear() {
  goalie_caught = 0;
  moves_after_catch = 0;
}
