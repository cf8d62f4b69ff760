// team.conf: team name, player numbers and this player's task in each
// formation.
#pragma once

#include <cstdio>

#include "world/geometry.h"

// One formation named in team.conf, holding this player's task.
struct formation {
  int loaded;            // this player's task line was read
  char name[32];
  double active_radius;
  double passive_radius;
  double Pressing;
  double Shootable;
  double Passable;
  double PlayStyle;
  point opp_kickoff_pos;
  point our_kickoff_pos;
  point defence_pos;
  point attack_pos;
  int role;              // G 1, S 2, D 3, M 4, F 5
  int flank;             // R 1, C 2, L 3
  int offside_aware;     // Y 1, N 0
};

enum formation_slot { NEUTRAL = 0, WIN1, WIN2, LOSE1, LOSE2, FORMATION_SLOTS };
enum role_code { ROLE_G = 1, ROLE_S, ROLE_D, ROLE_M, ROLE_F };
enum flank_code { FLANK_R = 1, FLANK_C, FLANK_L };

extern int formation_count;  // distinct formations still to be loaded

// Reads "team.conf" of the working directory for player_name: 0 when the
// load ended normally (also at an early end of the file), 1 when it failed.
int load_team_cfg();
// 1 when the last load found this player's number and its task in every
// formation.
int team_cfg_complete();
// Releases the formation records and forgets what was loaded.
void reset_team_cfg();

// Section readers: each gets the line that began its section, the line
// buffer and the open file, and returns 0 on success.
int get_team_name(const char* section, char* line, int size, FILE* file);
int get_player_number(const char* section, char* line, int size, FILE* file);
int get_formation_names(const char* section, char* line, int size, FILE* file);
int get_tasks(const char* section, char* line, int size, FILE* file);
int get_one_task(formation* task, char* line, int size, FILE* file);

// Removes every blank and newline of the line in place.
void squeeze_line(char* line, int size);
