// The parser of the server's datagrams: each one becomes a typed record in
// one slot of the two-slot message ring. Numbers are kept as the server
// writes them (metres, degrees); the world model converts.
#pragma once

// message_type of a parsed datagram.
enum message_kind : int {
  MSG_SEE = 0,
  MSG_HEAR = 1,
  MSG_SENSE_BODY = 2,
  MSG_SERVER_PARAM = 3,
  MSG_PLAYER_PARAM = 4,  // accepted and ignored
  MSG_PLAYER_TYPE = 5,   // accepted and ignored
};

// object_kind of a seen object.
enum object_kind_code : int {
  OBJ_BALL = 1,
  OBJ_PLAYER = 2,
  OBJ_GOAL = 3,
  OBJ_FLAG = 4,
  OBJ_LINE = 5,
};

// hear_sender of a heard message.
enum hear_sender_code : int {
  HEAR_SELF = 0,
  HEAR_REFEREE = 1,
  HEAR_PLAYER = 2,
};

// Defaults of the numbers a see does not carry for an object.
inline constexpr double SEEN_NO_DIST = 1000.0;  // dist, dist_change, dir_change
inline constexpr double SEEN_NO_DIR = 3600.0;   // dir, body_dir, head_dir

inline constexpr int max_seen_objects = 118;
inline constexpr int max_team_name = 125;  // longer own names end the process

// One object of a see. A see that gives an object only by its direction
// carries one number: it is stored in `dist` and `dir` stays SEEN_NO_DIR.
struct seen_object {
  int object_kind;  // object_kind_code
  int identified;   // 1 lower-case name letter, 0 upper case (too far to tell)
  // player: 1 own team, -1 other team, 0 no team given;
  // goal: 1 "l", 2 "r", 0 unknown; flag: row of flag_table (53 not found);
  // line: 1 "l", 2 "t", 3 "b", 4 "r", 0 unknown; ball: 0
  int id;
  int unum;    // players only; -1 when not given
  int goalie;  // players only
  double dist;        // metres
  double dir;         // degrees
  double dist_change;
  double dir_change;  // degrees
  double body_dir;    // degrees
  double head_dir;    // degrees
};

// An object with every number absent: the defaults the scanner starts from.
seen_object unseen_object();

struct visual_info {
  int time;
  int count;                // objects stored
  char opponent_name[128];  // first other team named, without quotes; empty if none
  seen_object objects[max_seen_objects];
};

struct hear_info {
  int time;
  int hear_sender;   // hear_sender_code
  double direction;  // degrees; 0 for the referee and for the agent itself
  char text[8192];   // a player's text keeps its double quotes
};

// Values of items the report lacks are 0, counts -1.
struct sense_body_info {
  int time;
  int view_quality;  // 0 high, 1 low
  int view_width;    // 0 narrow, 1 normal, 2 wide
  double stamina;
  double effort;
  double speed;
  double speed_dir;   // degrees
  double head_angle;  // degrees
  // Counts of executed commands; -1 when the report lacks the item.
  int kick_count;
  int dash_count;
  int turn_count;
  int say_count;
  int catch_count;
  int turn_neck_count;
  int move_count;
  int change_view_count;
};

// The values of a server_param message, addressed by their wire position:
// value[N] is the N-th number of the message (value[0] is unused).
// Positions 1-55, 57, 58 and 83-102 are decimal numbers; 56, 59-82 and 103
// are whole numbers, stored here exactly as doubles.
// Kept: 1-61, 70-74, 76-82, 86, 88 and 103. The others are read and
// dropped and stay 0.
inline constexpr int server_param_count = 103;
struct server_param_info {
  double value[server_param_count + 1];
};
// Whether wire position `pos` (1..103) is a whole number / is kept.
bool server_param_is_int(int pos);
bool server_param_kept(int pos);
// The value at a whole-number position as an int.
inline int server_param_int(const server_param_info& info, int pos) {
  return static_cast<int>(info.value[pos]);
}

struct server_message {
  int message_type;  // message_kind
  // Exactly one of these holds the parsed datagram, chosen by message_type
  // (none for player_param and player_type).
  union {
    visual_info visual;
    hear_info hear;
    sense_body_info sense_body;
    server_param_info server_param;
  } payload;
};

// Two slots: the receive loop keeps a see in one while it parses the next
// datagram into the other. ring_index is the slot the next datagram goes to.
struct message_ring_t {
  server_message slots[2];
  int ring_index;
};
extern message_ring_t message_ring;

// Empties both slots and sets ring_index to 0.
void reset_message_ring();
// The slot ring_index names.
inline server_message& current_message() { return message_ring.slots[message_ring.ring_index]; }

// Parses one NUL-terminated datagram into `slot`; the text is cut in place.
// 1 when parsed, 0 for an unknown keyword or a failed scanner (the slot may
// then hold partly parsed values). An own team name of more than 125
// characters ends the process with status 255 at the first see.
int parse_message(char* text, server_message& slot, const char* team_name);

// Cuts off the element (a word or a whole parenthesised group) that starts
// at `pos` and returns where the next one starts; nullptr when the list
// ended (its closing ")" is cut off too) or the text ended.
char* next_token(char* pos);

// The scanners take the whole datagram text, starting at its "(".
int scan_visual_info(char* text, visual_info& info, const char* quoted_team_name);
int scan_hear_info(char* text, hear_info& info);
int scan_sense_body_info(char* text, sense_body_info& info);
int scan_server_param(char* text, server_param_info& info);
int scan_player_param(char* text);
int scan_player_type(char* text);
