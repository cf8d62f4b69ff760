#include "link/parser.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "link/flag_table.h"
#include "runtime/events.h"

message_ring_t message_ring;

// An emptied slot reads as a see at time 0 with no objects, because MSG_SEE is 0 and the union
// member that gets zeroed is `visual`.
void reset_message_ring() { message_ring = message_ring_t{}; }

// The empty braces zero the kind, the id and the two flags; the fields set below are those for
// which 0 would be a real value.
seen_object unseen_object() {
  seen_object object{};
  object.unum = -1;
  object.dist = SEEN_NO_DIST;
  object.dir = SEEN_NO_DIR;
  object.dist_change = SEEN_NO_DIST;
  object.dir_change = SEEN_NO_DIST;
  object.body_dir = SEEN_NO_DIR;
  object.head_dir = SEEN_NO_DIR;
  return object;
}

namespace {

// Numbers are read the way the server writes them; a field that is not a
// number leaves the target as it was and does not move the position.
// The server writes only finite numbers: a "nan", an "inf" or a number too
// large for a double is refused too, so that no non-finite value can slip
// past the world model's tests for the 1000 and 3600 defaults.
bool read_double(const char*& pos, double& out) {
  char* end = nullptr;
  double value = std::strtod(pos, &end);
  if (end == pos || !std::isfinite(value)) return false;
  out = value;
  pos = end;
  return true;
}

bool read_int(const char*& pos, int& out) {
  char* end = nullptr;
  long value = std::strtol(pos, &end, 10);
  if (end == pos) return false;
  // strtol saturates at the limits of long, which may be wider than int, so 99999999999 ends up as
  // INT_MAX instead of being cut to arbitrary low bits.
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  out = static_cast<int>(value);
  pos = end;
  return true;
}

// The number right after `prefix` at the start of `text` (blanks before the
// number are skipped), as "(see %d" reads it.
void read_int_after(const char* text, const char* prefix, int& out) {
  std::size_t length = std::strlen(prefix);
  if (std::strncmp(text, prefix, length) != 0) return;
  const char* pos = text + length;
  read_int(pos, out);
}

// A word runs up to the next blank or the end of its (cut) text.
std::string_view word_at(const char* pos) {
  const char* end = std::strchr(pos, ' ');
  return end != nullptr ? std::string_view(pos, static_cast<std::size_t>(end - pos)) : std::string_view(pos);
}

// Where the word after the one at `pos` starts; the end of the text when
// there is none.
const char* after_word(const char* pos, std::string_view word) {
  // `word` must be the view that word_at returned for this same `pos`; only its length is used
  // here.
  const char* end = pos + word.size();
  return *end == ' ' ? end + 1 : end;
}

// Position after the opening "(" of a datagram.
char* list_start(char* text) { return *text == '(' ? text + 1 : text; }

// Cuts a long `src` to size - 1 characters and terminates it. `size` must be at least 1, since
// size - 1 would wrap around at 0.
void copy_bounded(char* dest, std::size_t size, std::string_view src) {
  std::size_t length = src.size() < size - 1 ? src.size() : size - 1;
  std::memcpy(dest, src.data(), length);
  dest[length] = '\0';
}

// Reads one object group "((name words) numbers)" into `object`. 0 when the
// name does not start with a known kind letter.
int scan_object(char* element, seen_object& object, visual_info& info, const char* quoted_team_name) {
  object = unseen_object();

  if (element[0] != '(' || element[1] != '(') return 0;
  char* name = element + 2;
  char* name_close = std::strchr(name, ')');
  // Without a closing ")" the numbers start at the end of the text, so none is read and the
  // defaults stay.
  const char* numbers = name + std::strlen(name);
  if (name_close != nullptr) {
    *name_close = '\0';
    numbers = name_close + 1;
  }

  double* fields[6] = {&object.dist,       &object.dir,      &object.dist_change,
                       &object.dir_change, &object.body_dir, &object.head_dir};
  // The numbers are positional and the first one missing ends the loop. "((b) 10.5 -20)" sets dist
  // to 10.5 and dir to -20 and leaves the other four at their defaults.
  for (double* field : fields) {
    if (!read_double(numbers, *field)) break;
  }

  std::string_view kind = word_at(name);
  // The kind must be a single letter standing alone; a longer or empty first word makes the caller
  // reject the whole see.
  if (kind.size() != 1) return 0;
  const char letter = kind[0];
  const char* rest = after_word(name, kind);
  std::string_view rest_word = word_at(rest);
  switch (letter) {
    case 'b': case 'B': object.object_kind = OBJ_BALL; break;
    case 'p': case 'P': object.object_kind = OBJ_PLAYER; break;
    case 'g': case 'G': object.object_kind = OBJ_GOAL; break;
    case 'f': case 'F': object.object_kind = OBJ_FLAG; break;
    case 'l': case 'L': object.object_kind = OBJ_LINE; break;
    default: return 0;
  }
  object.identified = (letter >= 'a' && letter <= 'z') ? 1 : 0;
  // An upper-case letter gives the kind only, so the name words are not looked at and the object
  // still counts as read.
  if (!object.identified) {
    if (object.object_kind == OBJ_FLAG) object.id = FLAG_UNKNOWN;
    return 1;
  }

  switch (object.object_kind) {
    case OBJ_PLAYER: {
      // For `p "Foo" 7 goalie` the rest is `"Foo" 7 goalie`: the team word, quotes included, is
      // compared with the quoted own name, then 7 becomes unum and the last word sets goalie. Each
      // part may be absent, and `pos` moves only past the parts found.
      const char* pos = rest;
      if (*pos == '"') {
        std::string_view team = word_at(pos);
        if (team == quoted_team_name) {
          object.id = 1;
        } else {
          object.id = -1;
          // Only the first other team of a see is recorded. A size above 2 means there is
          // something besides a pair of quotes.
          if (info.opponent_name[0] == '\0' && team.size() > 2) {
            std::string_view bare = team.substr(1);
            if (bare.back() == '"') bare.remove_suffix(1);
            copy_bounded(info.opponent_name, sizeof info.opponent_name, bare);
          }
        }
        pos = after_word(pos, team);
      }
      std::string_view word = word_at(pos);
      // read_int gets its own pointer because it stops after the digits, while `pos` has to step
      // over the whole word and its blank. The test for an empty word keeps strtol from skipping
      // blanks to a later number.
      const char* number = pos;
      if (!word.empty() && read_int(number, object.unum)) {
        pos = after_word(pos, word);
        word = word_at(pos);
      }
      if (word == "goalie") object.goalie = 1;
      break;
    }
    case OBJ_GOAL:
      object.id = rest_word == "l" ? 1 : rest_word == "r" ? 2 : 0;
      break;
    case OBJ_FLAG:
      // The name is matched with its blanks, as in "r b 30", so the whole rest is passed and not
      // just its first word.
      object.id = flag_id(rest, std::strlen(rest));
      break;
    case OBJ_LINE:
      object.id = rest_word == "l" ? 1 : rest_word == "t" ? 2 : rest_word == "b" ? 3 : rest_word == "r" ? 4 : 0;
      break;
    default:
      break;
  }
  return 1;
}

// Reads one "(item values)" of a body report. 0 for an unknown item word.
int scan_body_item(char* element, sense_body_info& info) {
  std::string_view item;
  const char* rest = element;
  if (element[0] == '(') {
    item = word_at(element + 1);
    rest = after_word(element + 1, item);
  }
  const char* pos = rest;
  if (item == "view_mode") {
    std::string_view quality = word_at(rest);
    std::string_view width = word_at(after_word(rest, quality));
    info.view_quality = quality == "high" ? 0 : 1;
    info.view_width = width == "wide)" ? 2 : width == "normal)" ? 1 : 0;
  } else if (item == "stamina") {
    if (read_double(pos, info.stamina)) read_double(pos, info.effort);
  } else if (item == "speed") {
    if (read_double(pos, info.speed)) read_double(pos, info.speed_dir);
  } else if (item == "head_angle") {
    read_double(pos, info.head_angle);
  } else if (item == "kick") {
    read_int(pos, info.kick_count);
  } else if (item == "dash") {
    read_int(pos, info.dash_count);
  } else if (item == "turn") {
    read_int(pos, info.turn_count);
  } else if (item == "say") {
    read_int(pos, info.say_count);
  } else if (item == "turn_neck") {
    read_int(pos, info.turn_neck_count);
  } else if (item == "catch") {
    read_int(pos, info.catch_count);
  } else if (item == "move") {
    read_int(pos, info.move_count);
  } else if (item == "change_view") {
    read_int(pos, info.change_view_count);
  } else {
    // The receive loop parses with the signals unblocked; the end of a
    // termination signal flushes the standard output, which must not be
    // entered again from inside a write.
    signals_held held;
    std::printf("Illegal sense_body info:(%.*s %s\n", static_cast<int>(item.size()), item.data(), rest);
    return 0;
  }
  return 1;
}

}  // namespace

// Blanks inside a group do not split it, because only depth 0 counts. From "12 ((b) 5 3))" the
// first call cuts off "12" and returns the group; the second finds the list's own ")" at depth 0,
// cuts it and returns null.
char* next_token(char* pos) {
  int depth = 0;
  for (; *pos != '\0'; ++pos) {
    if (*pos == '(') {
      ++depth;
    } else if (*pos == ')') {
      if (depth == 0) {
        *pos = '\0';
        return nullptr;
      }
      --depth;
    } else if (*pos == ' ' && depth == 0) {
      *pos = '\0';
      return pos + 1;
    }
  }
  return nullptr;
}

int scan_visual_info(char* text, visual_info& info, const char* quoted_team_name) {
  info.time = 0;
  info.count = 0;
  info.opponent_name[0] = '\0';
  read_int_after(text, "(see", info.time);

  char* pos = next_token(list_start(text));  // the keyword
  if (pos != nullptr) pos = next_token(pos);  // the time
  while (pos != nullptr && info.count < max_seen_objects) {
    char* element = pos;
    pos = next_token(pos);
    if (!scan_object(element, info.objects[info.count], info, quoted_team_name)) {
      signals_held held;  // as for the body report's line
      std::fputs("scan_visual_info: miss obj\n", stdout);
      return 0;
    }
    ++info.count;
  }
  return 1;
}

int scan_hear_info(char* text, hear_info& info) {
  info.time = 0;
  info.hear_sender = HEAR_PLAYER;
  info.direction = 0.0;
  info.text[0] = '\0';
  read_int_after(text, "(hear", info.time);

  const char* sender = "";
  char* pos = next_token(list_start(text));  // the keyword
  if (pos != nullptr) pos = next_token(pos);  // the time
  if (pos != nullptr) {
    sender = pos;
    pos = next_token(pos);
  }
  if (pos != nullptr) {
    // The message may hold blanks and parentheses, so it is not split by next_token; the last ")"
    // is taken as the end of the datagram. "(hear 100 -45 "go (7)")" gives the text "go (7)" with
    // its quotes.
    char* close = std::strrchr(pos, ')');
    if (close != nullptr) *close = '\0';
    copy_bounded(info.text, sizeof info.text, pos);
  }

  char sender_word[76];
  copy_bounded(sender_word, sizeof sender_word, sender);
  if (std::strcmp(sender_word, "referee") == 0) {
    info.hear_sender = HEAR_REFEREE;
  } else if (std::strcmp(sender_word, "self") == 0) {
    info.hear_sender = HEAR_SELF;
  } else {
    info.hear_sender = HEAR_PLAYER;
    // A sender other than the two words is read as a direction in degrees; if it is no number,
    // direction stays 0.
    const char* number = sender_word;
    read_double(number, info.direction);
  }
  return 1;
}

int scan_sense_body_info(char* text, sense_body_info& info) {
  info = sense_body_info{};
  // A count of 0 is a real report, so -1 marks an item that never came.
  info.kick_count = -1;
  info.dash_count = -1;
  info.turn_count = -1;
  info.say_count = -1;
  info.catch_count = -1;
  info.turn_neck_count = -1;
  info.move_count = -1;
  info.change_view_count = -1;
  read_int_after(text, "(sense_body", info.time);

  char* pos = next_token(list_start(text));  // the keyword
  if (pos != nullptr) pos = next_token(pos);  // the time
  while (pos != nullptr) {
    char* element = pos;
    pos = next_token(pos);
    // One unknown item fails the report; the items before it are already stored.
    if (!scan_body_item(element, info)) return 0;
  }
  return 1;
}

// Chooses the reader for each position. Reading 0.085 as a whole number would take the 0 and leave
// ".085" for the next position, shifting the values that follow.
bool server_param_is_int(int pos) { return pos == 56 || (pos >= 59 && pos <= 82) || pos == 103; }

bool server_param_kept(int pos) {
  return (pos >= 1 && pos <= 61) || (pos >= 70 && pos <= 74) || (pos >= 76 && pos <= 82) || pos == 86 ||
         pos == 88 || pos == 103;
}

int scan_server_param(char* text, server_param_info& info) {
  info = server_param_info{};
  static constexpr char keyword[] = "(server_param";
  int read = 0;
  if (std::strncmp(text, keyword, sizeof keyword - 1) == 0) {
    const char* pos = text + sizeof keyword - 1;
    for (int wire = 1; wire <= server_param_count; ++wire) {
      double value = 0.0;
      if (server_param_is_int(wire)) {
        int whole = 0;
        if (!read_int(pos, whole)) break;
        value = whole;
      } else if (!read_double(pos, value)) {
        break;
      }
      if (server_param_kept(wire)) info.value[wire] = value;
      ++read;
    }
  }
  if (read < server_param_count) {
    // The termination report writes to the standard error stream as well.
    signals_held held;
    std::fprintf(stderr, "Error reading server_param: readed %d params.\n", read);
    std::fflush(stderr);
    return 0;
  }
  return 1;
}

// Reports success without reading the text or writing a payload, so the message is accepted.
int scan_player_param(char*) { return 1; }

int scan_player_type(char*) { return 1; }

int parse_message(char* text, server_message& slot, const char* team_name) {
  char keyword[64];
  if (std::sscanf(text, "(%63s", keyword) != 1) return 0;

  if (std::strcmp(keyword, "see") == 0) {
    if (std::strlen(team_name) > static_cast<std::size_t>(max_team_name)) {
      signals_held held;  // held to the end: no report runs into the exit
      std::fputs("FATAL ERROR: PARSER: teamname too long.\n", stdout);
      std::fflush(stdout);
      std::exit(255);
    }
    char quoted[max_team_name + 3];
    std::snprintf(quoted, sizeof quoted, "\"%s\"", team_name);
    slot.message_type = MSG_SEE;
    return scan_visual_info(text, slot.payload.visual, quoted);
  }
  if (std::strcmp(keyword, "hear") == 0) {
    slot.message_type = MSG_HEAR;
    return scan_hear_info(text, slot.payload.hear);
  }
  if (std::strcmp(keyword, "sense_body") == 0) {
    slot.message_type = MSG_SENSE_BODY;
    return scan_sense_body_info(text, slot.payload.sense_body);
  }
  if (std::strcmp(keyword, "server_param") == 0) {
    slot.message_type = MSG_SERVER_PARAM;
    return scan_server_param(text, slot.payload.server_param);
  }
  if (std::strcmp(keyword, "player_param") == 0) {
    slot.message_type = MSG_PLAYER_PARAM;
    return scan_player_param(text);
  }
  if (std::strcmp(keyword, "player_type") == 0) {
    slot.message_type = MSG_PLAYER_TYPE;
    return scan_player_type(text);
  }
  return 0;
}
