// libFuzzer entry for a whole game as the server's datagrams make it: each
// input is one agent's join followed by the datagrams it receives, which a
// socket standing for the server delivers to the agent's own receive loop;
// the loop hands them to the parser and the world model and runs the
// decision cycles (Tick and the senders) on its signal. Every decision
// cycle must leave every command slot finite, send no number that is not,
// and allocate nothing (it runs inside a signal handler).
//
// Input, one line per datagram (the server's datagrams hold no newline):
//   line 1  the join request as the agent sent it, which names the team
//           the agent plays for and its role: "(init Red (version 7.0))",
//           "(init Red (version 7.0) (goalie))" or "(reconnect Red 5)"
//           (a goalie's reconnect, which sends no role, is written with
//           " (goalie)" after it);
//   line 2  the server's reply to it, "(init l 7 before_kick_off)" or
//           "(reconnect r play_on)";
//   then    the datagrams of the game. The lines up to an empty line
//           arrive together (so that the loop keeps a see back while more
//           wait behind it); the loop reads them all before the next
//           group comes. Each empty line is one expiry of the decision
//           timer while the loop waits for that group, once the loop has
//           armed the timer. The loop's own cycles (after an applied see,
//           or when its timer really expires) come on top.
// An input whose join does not succeed is not a game and is rejected. The
// agent plays the task its uniform number has in the project's team.conf.
//
// Environment, for looking at one input: GAME_FUZZ_SHOW prints every
// command the agent sends with the input line it was sent at;
// GAME_FUZZ_LOG names a file for the agent's log (else /dev/null);
// GAME_FUZZ_STACK prints where a decision cycle allocates; GAME_FUZZ_GO_ON
// reports a find without ending the run (with a build whose sanitizers
// recover, one run then lists every kind of find).
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sanitizer/allocator_interface.h>
#include <sanitizer/common_interface_defs.h>

#include "link/connection.h"
#include "link/parser.h"
#include "play/play_reset.h"
#include "runtime/agent.h"
#include "runtime/agent_record.h"
#include "runtime/commands.h"
#include "runtime/events.h"
#include "runtime/log.h"
#include "runtime/recv.h"
#include "runtime/server_params.h"
#include "runtime/team_config.h"
#include "world/body_sense.h"
#include "world/field.h"
#include "world/geometry.h"
#include "world/hear.h"
#include "world/sensoric.h"
#include "world/tracked.h"

#ifndef FUZZ_TEAM_CONF_DIR
#error "FUZZ_TEAM_CONF_DIR names the directory whose team.conf gives the players' tasks"
#endif

namespace {

constexpr int kPlayers = 11;

// Every player's name and task in each formation of team.conf, read once;
// each game plays from a fresh copy, so nothing one game changes reaches
// the next.
char player_names[kPlayers + 1][16];
formation loaded_tasks[kPlayers + 1][FORMATION_SLOTS];
formation tasks[kPlayers + 1][FORMATION_SLOTS];
formation* task_slots[kPlayers + 1][FORMATION_SLOTS];

FILE* log_sink;           // every trace printer runs and writes here
int command_sink = -1;    // plays the server: sends the game, receives the commands
connection_t agent_link;  // the agent's socket, joined to command_sink
sockaddr_in agent_address;
bool show_commands;
bool show_allocations;
bool go_on;

[[noreturn]] void setup_failed(const char* what) {
  std::fprintf(stderr, "game_fuzz: %s\n", what);
  std::abort();
}

// The name of player `number` in the [Players] section of team.conf.
bool player_name_of(int number, char* name, int size) {
  FILE* file = std::fopen("team.conf", "r");
  if (!file) return false;
  char line[512];
  bool in_players = false, found = false;
  while (!found && std::fgets(line, sizeof line, file)) {
    if (line[0] == '[') {
      in_players = std::strncmp(line, "[Players]", 9) == 0;
      continue;
    }
    unsigned n = 0;
    char word[64];
    if (in_players && std::sscanf(line, "%u %63s", &n, word) == 2 &&
        static_cast<int>(n) == number) {
      std::snprintf(name, size, "%s", word);
      found = true;
    }
  }
  std::fclose(file);
  return found;
}

void load_tasks() {
  char here[4096];
  if (!getcwd(here, sizeof here) || chdir(FUZZ_TEAM_CONF_DIR) != 0) setup_failed("no team.conf");
  for (int n = 1; n <= kPlayers; ++n) {
    agent_record = {};
    if (!player_name_of(n, player_names[n], sizeof player_names[n]))
      setup_failed("team.conf names no player of some number");
    std::memcpy(agent_record.player_name, player_names[n], sizeof agent_record.player_name);
    if (load_team_cfg() != 0 || !team_cfg_complete()) setup_failed("team.conf does not load");
    for (int i = 0; i < FORMATION_SLOTS; ++i) {
      loaded_tasks[n][i] = *agent_record.formations[i];
      task_slots[n][i] = &tasks[n][i];
      // Slots that share a formation in the file share it here too.
      for (int j = 0; j < i; ++j)
        if (agent_record.formations[j] == agent_record.formations[i])
          task_slots[n][i] = task_slots[n][j];
    }
    reset_team_cfg();
  }
  agent_record = {};
  if (chdir(here) != 0) setup_failed("cannot return to the working directory");
}

void open_sinks() {
  const char* log_name = std::getenv("GAME_FUZZ_LOG");
  log_sink = std::fopen(log_name ? log_name : "/dev/null", "w");
  if (!log_sink) setup_failed("no log");
  // The log's buffer is the program's own, not one that stdio allocates at
  // the first write, inside some decision cycle.
  static char log_buffer[1 << 16];
  std::setvbuf(log_sink, log_buffer, _IOFBF, sizeof log_buffer);

  command_sink = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in sink = {};
  sink.sin_family = AF_INET;
  sink.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof sink;
  if (command_sink < 0 || bind(command_sink, reinterpret_cast<sockaddr*>(&sink), sizeof sink) != 0 ||
      getsockname(command_sink, reinterpret_cast<sockaddr*>(&sink), &length) != 0)
    setup_failed("no socket for the commands");
  agent_link.socket_fd = socket(AF_INET, SOCK_DGRAM, 0);
  agent_link.server_addr = sink;
  agent_link.player_port = sink.sin_port;
  agent_address.sin_family = AF_INET;
  agent_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  length = sizeof agent_address;
  if (agent_link.socket_fd < 0 ||
      bind(agent_link.socket_fd, reinterpret_cast<sockaddr*>(&agent_address),
           sizeof agent_address) != 0 ||
      getsockname(agent_link.socket_fd, reinterpret_cast<sockaddr*>(&agent_address), &length) != 0)
    setup_failed("no socket for the agent");
}

// A find is reported with its place in the input and ends the run as a
// crash, so that libFuzzer keeps the input; with GAME_FUZZ_GO_ON the run
// goes on after the report.
void found(const char* what, int line) {
  std::fprintf(stderr, "game_fuzz: %s (input line %d)\n", what, line);
  if (!go_on) std::abort();
}

void check_slot(const command_slot& s, const char* what, int line) {
  const double values[] = {s.kick_power, s.kick_dir, s.dash_power, s.turn_moment,
                           s.neck_angle, s.move_x,   s.move_y,     s.catch_dir};
  for (double v : values) {
    if (!std::isfinite(v)) {
      found(what, line);
      return;
    }
  }
}

void check_slots(int line) {
  const agent_record_t& me = agent_record;
  check_slot(me.motor_command, "the motor slot is not finite", line);
  check_slot(me.neck_command, "the neck slot is not finite", line);
  check_slot(me.sensor_command, "the sensor slot is not finite", line);
  check_slot(me.say_command, "the say slot is not finite", line);
  check_slot(me.prev_motor_command, "last cycle's motor slot is not finite", line);
  check_slot(me.prev_neck_command, "last cycle's neck slot is not finite", line);
}

// What went out in the cycle: a number prints as nan or inf when it is
// not finite, also when a finite angle in radians overflows in degrees.
// The texts of say are the team's own codes.
void check_sent(int line) {
  char text[9000];
  for (;;) {
    const ssize_t n = recv(command_sink, text, sizeof text - 1, MSG_DONTWAIT);
    if (n < 0) return;
    text[n] = '\0';
    if (show_commands) std::fprintf(stderr, "game_fuzz: line %d: sent %s\n", line, text);
    if (std::strncmp(text, "(say ", 5) == 0) continue;
    if (std::strstr(text, "nan") || std::strstr(text, "inf")) {
      std::fprintf(stderr, "game_fuzz: sent \"%s\"\n", text);
      found("a number sent is not finite", line);
    }
  }
}

// The hooks see every thread's allocations; libFuzzer's own threads do
// not count.
pthread_t cycle_thread;
volatile bool counting_allocations;
volatile int cycle_allocations;

void count_allocation(const volatile void*, std::size_t) {
  if (!counting_allocations || !pthread_equal(pthread_self(), cycle_thread)) return;
  cycle_allocations = cycle_allocations + 1;
  if (show_allocations) __sanitizer_print_stack_trace();
}
void ignore_free(const volatile void*) {}

// The input line the game has reached, for the reports.
volatile int input_line;

// The agent's SIGALRM handler, watched: every decision cycle, whether the
// timer, a see or a pause of the input starts it, runs here.
void watched_cycle(int signum) {
  cycle_allocations = 0;
  counting_allocations = true;
  on_alarm(signum);
  counting_allocations = false;
  if (cycle_allocations > 0) found("the decision cycle allocated", input_line);
  check_slots(input_line);
}

// A game that runs this long in processor time hangs: libFuzzer's own hang
// detection is off while the receive loop runs, since the agent's timer
// takes its place.
constexpr int kGameSeconds = 10;
void game_hangs(int) { found("the game hangs", input_line); }

struct text_line {
  const char* begin;
  std::size_t size;
};

bool next_line(const std::uint8_t*& at, const std::uint8_t* end, text_line* out) {
  if (at >= end) return false;
  const auto* newline = static_cast<const std::uint8_t*>(std::memchr(at, '\n', end - at));
  const std::uint8_t* stop = newline ? newline : end;
  out->begin = reinterpret_cast<const char*>(at);
  out->size = static_cast<std::size_t>(stop - at);
  at = newline ? newline + 1 : end;
  return true;
}

// The line as a terminated text, cut to the buffer.
void copy_line(const text_line& l, char* buffer, std::size_t size) {
  const std::size_t n = l.size < size - 1 ? l.size : size - 1;
  std::memcpy(buffer, l.begin, n);
  buffer[n] = '\0';
}

// What main and init_connection do before the receive loop, with the
// input's request and reply in place of the command line and the server;
// false when the server would not have let the agent play.
bool join(const text_line& request_line, const text_line& reply_line) {
  char request[256], reply_text[256];
  copy_line(request_line, request, sizeof request);
  copy_line(reply_line, reply_text, sizeof reply_text);

  char team[32] = "";
  int number = 0;
  double version = 0;
  const bool reconnect = std::sscanf(request, "(reconnect %31s %d)", team, &number) == 2;
  if (!reconnect && std::sscanf(request, "(init %31s (version %lf)", team, &version) != 2)
    return false;
  const init_reply reply =
      reconnect ? read_reconnect_reply(reply_text) : read_init_reply(reply_text);
  if (reply.side == 0) return false;
  if (!reconnect) number = reply.unum;
  if (number < 1 || number > kPlayers) return false;

  // main and parse_command_line: everything zero, then the command line.
  reset_events();
  reset_termination();
  std::memset(&agent_record, 0, sizeof agent_record);
  reset_world();
  server_link = {};
  agent_record_t& me = agent_record;
  std::memcpy(me.player_name, player_names[number], sizeof me.player_name);
  me.goalie = std::strstr(request, "(goalie)") ? 1 : 0;
  reconnect_mode = reconnect ? 1 : 0;
  me.unum = number;
  set_default_server_params();
  std::snprintf(me.team_name, sizeof me.team_name, "%s", team);
  me.player_number = number;
  std::memcpy(tasks[number], loaded_tasks[number], sizeof tasks[number]);
  for (int i = 0; i < FORMATION_SLOTS; ++i) me.formations[i] = task_slots[number][i];
  me.current_formation = me.formations[NEUTRAL];

  // init_connection: the agent's socket, speaking with the sink.
  server_link.connection = agent_link;
  server_connection = &server_link.connection;
  me.side = reply.side;
  field.playmode = reply.playmode_code;

  // open_log, then init_player over records of static storage as they
  // are at start-up.
  set_log_file(log_sink);
  reset_play();
  reset_hear();
  reset_body_sense();
  reset_commands();
  reset_tracked_object();
  reset_message_ring();
  math_error = 0;
  std::srand(1);  // the program never seeds the generator
  return init_player() == 0;
}

// The rest of the input, which the server delivers whenever the receive
// loop finds its socket empty.
const std::uint8_t* game_at;
const std::uint8_t* game_end;
char datagram[8192];

// Whether the agent has armed its decision timer: before the first body
// report or applied see no cycle runs.
bool timer_armed() {
  itimerval timer = {};
  getitimer(ITIMER_REAL, &timer);
  return timer.it_value.tv_sec != 0 || timer.it_value.tv_usec != 0;
}

// Each empty line is one expiry of the decision timer while the loop
// waits; then the next group of datagrams arrives together. False when
// the input is over.
bool server_turn() {
  check_sent(input_line);
  text_line line;
  bool sent = false;
  for (const std::uint8_t* before = game_at; next_line(game_at, game_end, &line);
       before = game_at) {
    if (line.size == 0 && sent) {
      game_at = before;  // the pause after this group, at the next wait
      return true;
    }
    input_line = input_line + 1;
    if (line.size == 0) {
      if (timer_armed()) raise(SIGALRM);
      check_sent(input_line);
      continue;
    }
    copy_line(line, datagram, sizeof datagram);
    sendto(command_sink, datagram, std::strlen(datagram), 0,
           reinterpret_cast<const sockaddr*>(&agent_address), sizeof agent_address);
    sent = true;
  }
  return sent;
}

// Datagrams of an earlier game that ended before reading them all.
void drain(int fd) {
  char text[9000];
  while (recv(fd, text, sizeof text, MSG_DONTWAIT) >= 0) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gettimeofday(&start_time, nullptr);
  show_commands = std::getenv("GAME_FUZZ_SHOW") != nullptr;
  show_allocations = std::getenv("GAME_FUZZ_STACK") != nullptr;
  go_on = std::getenv("GAME_FUZZ_GO_ON") != nullptr;
  cycle_thread = pthread_self();
  __sanitizer_install_malloc_and_free_hooks(count_allocation, ignore_free);
  load_tasks();
  open_sinks();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* at = data;
  const std::uint8_t* end = data + size;
  text_line request, reply;
  if (!next_line(at, end, &request) || !next_line(at, end, &reply) || !join(request, reply))
    return -1;
  drain(agent_link.socket_fd);
  drain(command_sink);
  game_at = at;
  game_end = end;
  input_line = 2;

  // The agent's handler and timer in place of libFuzzer's for the game.
  struct sigaction cycle = {}, fuzzer_alarm = {}, hang = {}, saved_prof = {};
  cycle.sa_handler = watched_cycle;
  sigemptyset(&cycle.sa_mask);
  sigaddset(&cycle.sa_mask, SIGALRM);
  cycle.sa_flags = SA_RESTART;
  hang.sa_handler = game_hangs;
  sigemptyset(&hang.sa_mask);
  itimerval fuzzer_timer = {};
  const itimerval off = {};
  getitimer(ITIMER_REAL, &fuzzer_timer);
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &cycle, &fuzzer_alarm);
  sigaction(SIGPROF, &hang, &saved_prof);
  const itimerval hang_limit = {{0, 0}, {kGameSeconds, 0}};
  setitimer(ITIMER_PROF, &hang_limit, nullptr);

  receive_idle_hook = server_turn;
  if (server_turn()) Recv_msg();
  receive_idle_hook = nullptr;

  // The agent's timer off, an expiry of it dropped, libFuzzer's back.
  sigset_t alarm, saved_mask;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  pthread_sigmask(SIG_BLOCK, &alarm, &saved_mask);
  setitimer(ITIMER_PROF, &off, nullptr);
  setitimer(ITIMER_REAL, &fuzzer_timer, nullptr);
  const timespec no_wait = {};
  while (sigtimedwait(&alarm, nullptr, &no_wait) == SIGALRM) {
  }
  sigaction(SIGALRM, &fuzzer_alarm, nullptr);
  sigaction(SIGPROF, &saved_prof, nullptr);
  pthread_sigmask(SIG_SETMASK, &saved_mask, nullptr);

  check_slots(input_line);
  check_sent(input_line);
  return 0;
}
