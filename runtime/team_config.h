// team.conf: team name, player numbers and this player's task in each
// formation.
#pragma once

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

int load_team_cfg();
