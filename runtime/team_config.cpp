/*
 * Loads the team's set-up from team.conf into agent_record: team name, player number, and the
 * formations with this player's task in each. load_team_cfg clears the old state, then passes each
 * section header to the next reader in a fixed order, and the readers take their lines from the
 * same open file. The order matters, since the tasks are found by formation name and player
 * number. The formation records are owned by the slots, several of which may share one.
 */
#include "runtime/team_config.h"

#include <cstdio>
#include <cstring>

#include "runtime/agent_record.h"

// The number of distinct formations once the names are read; get_tasks then counts it down as it
// takes each one.
int formation_count;

namespace {

// A longer line arrives from fgets in pieces, each handled as a line of its own. The width 511 in
// the scan of formation names must stay one below this.
constexpr int kLineSize = 512;  // lines of at most 511 characters

int player_number_found;

void init_error(int line, const char* text, int value) {
  std::fprintf(stderr, "Error in %s(%d): %s%d\n", "init", line, text, value);
}

// The next line that is not a comment, squeezed; false at the end of the file.
bool next_line(char* line, int size, FILE* file) {
  while (std::fgets(line, size, file)) {
    squeeze_line(line, size);
    if (line[0] != '#') return true;
  }
  return false;
}

// A line that ends a section before its values are complete.
bool ends_section(const char* line) {
  return line[0] == '\0' || line[0] == '[' || std::strstr(line, "[EndFile]") != nullptr;
}

int role_of(char letter) {
  switch (letter) {
    case 'G': return ROLE_G;
    case 'S': return ROLE_S;
    case 'D': return ROLE_D;
    case 'M': return ROLE_M;
    case 'F': return ROLE_F;
    default: return 0;
  }
}

int flank_of(char letter) {
  switch (letter) {
    case 'R': return FLANK_R;
    case 'C': return FLANK_C;
    case 'L': return FLANK_L;
    default: return 0;
  }
}

// Unknown letters give -1 here, because 0 is a valid answer; role_of and flank_of use 0 for that.
int offside_of(char letter) {
  switch (letter) {
    case 'Y': case 'y': return 1;
    case 'N': case 'n': return 0;
    default: return -1;
  }
}

}  // namespace

// Works in place, as the write position never passes the read position. Blanks inside the text go
// too, so "win1 = A B" becomes "win1=AB", and a blank line becomes empty.
void squeeze_line(char* line, int size) {
  int out = 0;
  for (int in = 0; in < size && line[in] != '\0'; ++in) {
    const char c = line[in];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    line[out++] = c;
  }
  if (out < size) line[out] = '\0';
}

void reset_team_cfg() {
  formation** slots = agent_record.formations;
  for (int i = 0; i < FORMATION_SLOTS; ++i) {
    if (!slots[i]) continue;
    formation* record = slots[i];
    // Slots that share a record give it up together.
    for (int j = i; j < FORMATION_SLOTS; ++j)
      if (slots[j] == record) slots[j] = nullptr;
    delete record;
  }
  agent_record.current_formation = nullptr;
  agent_record.player_number = 0;
  agent_record.team_name[0] = '\0';
  formation_count = 0;
  player_number_found = 0;
}

int team_cfg_complete() {
  if (!player_number_found) return 0;
  for (const formation* f : agent_record.formations)
    if (!f || !f->loaded) return 0;
  return 1;
}

int get_team_name(const char* section, char* line, int size, FILE* file) {
  if (!std::strstr(section, "[TeamName]")) return 1;
  if (!next_line(line, size, file) || ends_section(line)) return 2;
  std::snprintf(agent_record.team_name, sizeof agent_record.team_name, "%s", line);
  return 0;
}

int get_player_number(const char* section, char* line, int size, FILE* file) {
  if (!std::strstr(section, "[Players]")) return 1;
  while (next_line(line, size, file)) {
    if (ends_section(line)) return 2;
    // Lines have lost their blanks, so a player name with a blank in it can't match. The first
    // line containing the name decides.
    if (!std::strstr(line, agent_record.player_name)) continue;
    unsigned number = 0;
    if (std::sscanf(line, "%2u", &number) != 1) return 3;
    agent_record.player_number = static_cast<int>(number);
    player_number_found = 1;
    return 0;
  }
  return 2;
}

int get_formation_names(const char* section, char* line, int size, FILE* file) {
  static constexpr const char* keys[FORMATION_SLOTS] = {"neutral=", "win1=", "win2=", "lose1=",
                                                        "lose2="};
  if (!std::strstr(section, "[FormationsNames]")) return 1;
  formation** slots = agent_record.formations;
  bool seen[FORMATION_SLOTS] = {};
  int seen_count = 0;
  while (seen_count < FORMATION_SLOTS) {
    if (!next_line(line, size, file) || ends_section(line)) return 2;
    for (int k = 0; k < FORMATION_SLOTS; ++k) {
      const char* at = std::strstr(line, keys[k]);
      if (!at) continue;
      // A key given twice keeps the record taken the first time.
      if (!slots[k]) slots[k] = new formation{};
      char name[kLineSize] = "";
      std::sscanf(at + std::strlen(keys[k]), "%511s", name);
      // Formation names are cut to what the record holds.
      std::snprintf(slots[k]->name, sizeof slots[k]->name, "%.31s", name);
      if (!seen[k]) {
        seen[k] = true;
        ++seen_count;
      }
    }
  }

  // Slots naming an earlier slot's formation share its record.
  formation_count = FORMATION_SLOTS;
  for (int i = 0; i < FORMATION_SLOTS; ++i) {
    for (int j = i + 1; j < FORMATION_SLOTS; ++j) {
      // The pointer test comes first so that a record already shared isn't deleted. With the names
      // A, B, A, B, A the count goes from 5 to 2, and the later slots point to the first A or B.
      if (slots[j] == slots[i] || std::strcmp(slots[j]->name, slots[i]->name) != 0) continue;
      delete slots[j];
      slots[j] = slots[i];
      --formation_count;
    }
  }
  agent_record.current_formation = slots[NEUTRAL];
  return 0;
}

int get_one_task(formation* task, char* line, int size, FILE* file) {
  while (next_line(line, size, file)) {
    unsigned number = 0;
    // A blank line or the next header ends the formation's list, so this player's line must come
    // before either.
    if (line[0] == '\0' || std::sscanf(line, "%2u", &number) != 1) return 1;
    if (static_cast<int>(number) != agent_record.player_number) continue;

    // Skips the digits just read, one for 7 and two for 11. The number must have no leading zero:
    // "07=(" would leave "7=(" and the scan would match nothing.
    const char* rest = line + (number <= 9 ? 1 : 2);
    char role = 0, flank = 0, offside = 0;
    // Values are scanned into a copy and stored only after all checks, so a bad line leaves the
    // record unchanged and not loaded.
    formation t = *task;
    const int values = std::sscanf(
        rest, "=(%c,%c,(%lf,%lf),(%lf,%lf),(%lf,%lf),(%lf,%lf),%lf,%lf,%lf,%lf,%lf,%lf,%c)", &role,
        &flank, &t.our_kickoff_pos.x, &t.our_kickoff_pos.y, &t.opp_kickoff_pos.x,
        &t.opp_kickoff_pos.y, &t.defence_pos.x, &t.defence_pos.y, &t.attack_pos.x, &t.attack_pos.y,
        &t.active_radius, &t.passive_radius, &t.Pressing, &t.Passable, &t.Shootable, &t.PlayStyle,
        &offside);
    if (values < 17) {
      init_error(297, "get_one_task: sscanf wait 17, but return ", values);
      return 2;
    }
    t.role = role_of(role);
    t.flank = flank_of(flank);
    t.offside_aware = offside_of(offside);
    if (t.role == 0 || t.flank == 0 || t.offside_aware < 0) return 3;
    t.loaded = 1;
    *task = t;
    return 0;
  }
  return 1;
}

int get_tasks(const char* section, char* line, int size, FILE* file) {
  if (!std::strstr(section, "[FormationsDescriptions]")) return 1;
  if (formation_count <= 0) {
    init_error(345, "get_tasks: illegal number of formations ", formation_count);
    return 2;
  }
  formation* (&slots)[FORMATION_SLOTS] = agent_record.formations;
  // Empty slots don't hold up the loop. Slots sharing a record see the same loaded flag, so a
  // shared formation is read once.
  auto all_loaded = [&] {
    for (const formation* f : slots)
      if (f && !f->loaded) return false;
    return true;
  };
  while (!all_loaded()) {
    if (!next_line(line, size, file)) {
      init_error(368, "get_tasks: some formations are not loaded - ", formation_count);
      return 3;
    }
    if (std::strstr(line, "[EndFile]")) return 4;
    // Skips what get_one_task left unread, such as the lines of players listed after this one.
    if (line[0] != '[') continue;
    // The task lines are read into the same buffer; keep the header.
    char header[kLineSize];
    std::snprintf(header, sizeof header, "%s", line);
    for (formation* f : slots) {
      if (!f || f->loaded || !std::strstr(header, f->name)) continue;
      --formation_count;
      if (get_one_task(f, line, size, file) != 0) return 5;
    }
  }
  return 0;
}

int load_team_cfg() {
  reset_team_cfg();
  FILE* file = std::fopen("team.conf", "r");
  if (!file) {
    std::perror("load team cfg .");
    return 1;
  }

  using reader = int (*)(const char*, char*, int, FILE*);
  // The sections must stand in the file in this order, as a header is offered only to the reader
  // whose turn it is.
  static constexpr reader readers[] = {get_team_name, get_player_number, get_formation_names,
                                       get_tasks};
  constexpr int sections = sizeof readers / sizeof readers[0];

  char line[kLineSize];
  char section[kLineSize];
  int expected = 0;
  bool failed = false;
  while (std::fgets(line, sizeof line, file)) {
    squeeze_line(line, sizeof line);
    if (line[0] != '[') continue;
    if (failed) {
      std::fclose(file);
      return 1;
    }
    // The readers overwrite line while they read on, so the header is passed in a buffer of its
    // own.
    std::snprintf(section, sizeof section, "%s", line);
    if (readers[expected](section, line, sizeof line, file) != 0) {
      failed = true;
    } else if (++expected == sections) {
      break;
    }
  }
  std::fclose(file);
  // A 0 means that reading came to its end; team_cfg_complete tells whether the number and all
  // formations are there.
  return 0;
}
