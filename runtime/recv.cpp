#include "runtime/recv.h"

#include <sys/select.h>

#include <csignal>
#include <cstdio>

#include "link/parser.h"
#include "runtime/agent.h"
#include "runtime/agent_record.h"
#include "runtime/events.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/field.h"
#include "world/sensoric.h"

char receive_buffer[receive_buffer_size];

namespace {

// Whether another datagram is already waiting. An interrupted or failed
// poll is not a waiting datagram.
bool datagram_waiting() {
  const int fd = server_connection->socket_fd;
  if (fd < 0 || fd >= FD_SETSIZE) return false;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  timeval poll_time = {0, 1};
  return select(fd + 1, &readable, nullptr, nullptr, &poll_time) > 0;
}

int other_slot() { return 1 - message_ring.ring_index; }

// Whether a body report has been handed on in this run; before the first
// one the agent has no time of its own to measure the server's against.
bool body_time_known;

// Further than this beyond the last body report no see or report of a
// sound server lies; a time out there is a corrupted datagram, which would
// otherwise stop every later see until the next stoppage.
constexpr long long max_time_ahead = 100;

// No game lasts this many cycles (over eleven days of 100 ms steps). A
// time the agent takes stays below it, so that every sum and product of
// times in the world model and the decisions stays far inside an int,
// also for the first body report or see, which has no time to be
// measured against.
constexpr int max_time = 10000000;

// The time of the body report just dropped for lying too far ahead; -1
// when the last body report was not. After a real gap (the agent stalled
// longer than its socket holds while the server played on) every report
// lies that far ahead: one that follows a dropped one at its time or the
// next shows the server's clock, not a corrupted number, and is taken.
int far_body_time = -1;

// Sees and body reports whose time is negative, beyond any game or too
// far ahead are dropped with a warning, before they can set a time
// anywhere. Sees stay bounded by the last body report taken.
bool time_in_bounds(const server_message& message) {
  const char* kind = nullptr;
  int t = 0;
  if (message.message_type == MSG_SEE) {
    kind = "see";
    t = message.payload.visual.time;
  } else if (message.message_type == MSG_SENSE_BODY) {
    kind = "sense_body";
    t = message.payload.sense_body.time;
  } else {
    return true;
  }
  const long long ahead = static_cast<long long>(t) - agent_record.current_time;
  const bool in_game = t >= 0 && t <= max_time;
  bool near = !body_time_known || ahead <= max_time_ahead;
  if (message.message_type == MSG_SENSE_BODY) {
    const int dropped = far_body_time;
    far_body_time = -1;
    if (dropped >= 0 && (t == dropped || t == dropped + 1)) near = true;
    else if (in_game && !near) far_body_time = t;
  }
  if (in_game && near) return true;
  trace_formatted("WARNING> Recv_msg: %s time %d out of range (body time %d), dropped.\n", kind,
                  t, agent_record.current_time);
  return false;
}

// A body report is handed on: its time becomes the agent's, and the
// server's next step has begun.
void hand_on_body_report() {
  process_sense_body();
  body_time_known = true;
  new_body_step();
}

// The trace of the loop shares the log and its buffer with the decision
// cycle: it is written only with the signals blocked.
void trace_blocked(const char* text) {
  Block_sig();
  trace_text(text);
  Unblock_sig();
}

void apply_see() {
  agent_record_t& me = agent_record;
  const int t = message_ring.slots[message_ring.ring_index].payload.visual.time;
  if (!((t >= me.current_time && t > field.view_time) || clock_stopped)) return;
  Block_sig();
  time_stat_start(&me.see_processing);
  process_see();
  time_stat_stop(&me.see_processing);
  Set_timer(me.absolute_pause);
  if (!Test_sig(SIGALRM) && (clock_stopped || me.last_tick_time < t)) {
    if (tracing) trace_text("Recv_sense: SIGALRM is not pended - so raise him.\n");
    // Stays blocked until the end of this turn; the cycle follows it.
    Raise_sig(SIGALRM);
  }
}

}  // namespace

int Recv_msg() {
  message_ring.ring_index = 0;
  body_time_known = false;
  far_body_time = -1;
  bool see_pending = false;
  bool body_pending = false;
  while (!stop_flag) {
    receive_buffer[0] = '\0';
    Unblock_sig();
    const int received = receive_message(server_connection, receive_buffer, receive_buffer_size);
    Block_sig();
    if (!received) {
      if (tracing) trace_text("Error return from receive_message.\n");
      Unblock_sig();
      return 0;
    }
    receive_buffer[receive_buffer_size - 1] = '\0';
    if (tracing) {
      trace_text("Recv_msg from server in (");
      trace_time_since_start();
      trace_text("Recv:-------------------------------------------------------\n");
      trace_text(receive_buffer);
      trace_newline();
    }
    Unblock_sig();

    server_message& slot = message_ring.slots[message_ring.ring_index];
    if (!parse_message(receive_buffer, slot, agent_record.team_name)) {
      if (tracing) trace_blocked("!!! UNKNOWN MESSAGE TYPE !!!\n");
      continue;  // a pending see stays pending
    }

    Block_sig();
    if (!time_in_bounds(slot)) {
      Unblock_sig();
      continue;  // as a datagram that does not parse: a pending see stays pending
    }
    switch (slot.message_type) {
      case MSG_SEE:
        // The see stays in its slot; the next datagram goes to the other.
        message_ring.ring_index = other_slot();
        see_pending = true;
        Unblock_sig();
        if (datagram_waiting()) {
          if (tracing) trace_blocked("Other messages ready for recv.\n");
          continue;
        }
        break;
      case MSG_HEAR:
        Hear();
        break;
      case MSG_SENSE_BODY:
        Sync_timer();
        if (see_pending) body_pending = true;
        else hand_on_body_report();
        break;
      case MSG_SERVER_PARAM:
        if (tracing) trace_text("Update server parameters.\n");
        trace_text("RecvServerParam:-------------------------------------------------------\n");
        trace_text(receive_buffer);
        trace_newline();
        apply_server_params();
        break;
      case MSG_PLAYER_PARAM:
      case MSG_PLAYER_TYPE:
        if (tracing) trace_text("This type of messages currently skipped.\n");
        break;
      default:
        std::fprintf(stderr, "Error in %s(%d): %s\n", "sensoric", 156,
                     "Unknown type of sensoric information.");
        break;
    }

    if (see_pending) {
      see_pending = false;
      message_ring.ring_index = other_slot();
      apply_see();
    }
    if (body_pending) {
      body_pending = false;
      message_ring.ring_index = other_slot();
      Block_sig();
      hand_on_body_report();
      // The see has re-armed the timer for its long pause since the
      // report's arrival; without this no cycle would answer the report
      // when the see's cycle had already run.
      Sync_timer();
    }
    if (tracing) {
      Block_sig();
      trace_text("End recv:---------------------------------------------------\n");
      trace_text("End of Recv_msg in (");
      trace_time_since_start();
    }
    Unblock_sig();
  }
  return 1;
}
