#include "runtime/init.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/agent_record.h"
#include "runtime/server_params.h"
#include "runtime/team_config.h"

std::string log_dir;
long long sense_pause_option;

namespace {

void init_error(int line, const char* text) {
  std::fprintf(stderr, "Error in %s(%d): %s\n", "init", line, text);
}

void print_usage() {
  std::fputs(
      "Usage : agent -n Name -h ServerHost[-p ServerPort][-d LogDir][-g][-t Time][-r Unum]\n"
      "        -h = connect rccserver on host <ServerHost>\n"
      "        -p = connect rccserver on port <ServerPort> (default 6000)\n"
      "        -t = change timeout to <Time> for begin decide after sense_body in millisec\n"
      "        -r = for reconnect with <Unum>\n"
      "        -g = for goalie\n"
      " where <Name> one of descripted in section [Players] of team.conf\n\n",
      stdout);
}

// The whole text must be a decimal number strictly between the 32-bit
// limits, which also stand for numbers out of range; an empty text is 0.
bool read_milliseconds(const char* text, long long* micros) {
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text, &end, 10);
  if (*end != '\0' || errno == ERANGE || value <= INT32_MIN || value >= INT32_MAX) return false;
  *micros = value * 1000;
  return true;
}

long read_number(const char* text) { return std::strtol(text, nullptr, 10); }

}  // namespace

void apply_sense_pause_option() {
  if (sense_pause_option > 0 && sense_pause_option < agent_record.absolute_pause)
    agent_record.pause_after_sense = static_cast<int>(sense_pause_option);
}

int parse_command_line(int argc, char** argv) {
  reconnect_mode = 0;
  sense_pause_option = 0;
  log_dir.clear();

  if (argc <= 1) {
    print_usage();
    init_error(75, "command line parameters -n and -h are mandatory\n");
    return 1;
  }

  agent_record.goalie = 0;
  server_link.server_host[0] = '\0';
  bool name_given = false;

  for (int i = 1; i < argc; ++i) {
    // A value taken by one option is compared with the options after it,
    // so "-n -h host" names the player "-h" and sets the host too. An
    // option standing last has no value and counts as not given.
    const char* text = argv[i];
    auto take_value = [&]() {
      text = argv[++i];
      return text;
    };

    if (std::strcmp(text, "-n") == 0 && i + 1 < argc) {
      const char* name = take_value();
      if (std::strlen(name) >= sizeof agent_record.player_name) return 3;
      std::snprintf(agent_record.player_name, sizeof agent_record.player_name, "%s", name);
      name_given = true;
    }
    if (std::strcmp(text, "-h") == 0 && i + 1 < argc) {
      const char* host = take_value();
      if (std::strlen(host) >= sizeof server_link.server_host) return 4;
      std::snprintf(server_link.server_host, sizeof server_link.server_host, "%s", host);
    }
    if (std::strcmp(text, "-d") == 0 && i + 1 < argc) log_dir = take_value();
    if (std::strcmp(text, "-t") == 0 && i + 1 < argc) {
      if (!read_milliseconds(take_value(), &sense_pause_option)) {
        sense_pause_option = 0;
        init_error(110, "parameter for option -t is invalid");
        return 3;
      }
    }
    if (std::strcmp(text, "-g") == 0) agent_record.goalie = 1;
    if (std::strcmp(text, "-r") == 0 && i + 1 < argc) {
      long unum = read_number(take_value());
      if (unum < 1 || unum > 11) return 4;
      agent_record.unum = static_cast<int>(unum);
      reconnect_mode = 1;
    }
    if (std::strcmp(text, "-p") == 0 && i + 1 < argc)
      server_link.server_port = static_cast<std::uint16_t>(read_number(take_value()));
  }

  if (!name_given) {
    init_error(134, "Error in parameters");
    return 2;
  }
  if (server_link.server_host[0] == '\0') {
    init_error(140, "Server name does not specified");
    return 3;
  }

  set_default_server_params();
  // An agent without its number or without its task in every formation
  // must not play, even when the file itself was read to its end.
  if (load_team_cfg() != 0 || !team_cfg_complete()) {
    init_error(146, "Errors during load team.conf");
    return 11;
  }
  return 0;
}
