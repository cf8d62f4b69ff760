// A whole field for one decision cycle: the agent, ten teammates and
// eleven opponents, with the ball placed so that the race gives each
// ball-control situation. Teammates and opponents not needed near the ball
// stand far away on the two goal lines.
#pragma once

#include "play/play_world.h"
#include "play/race.h"

// The situations a scene can show (7 is never produced).
inline constexpr int cycle_scene_situations[] = {
    WWB_NOT_IN_MEMORY, WWB_I_CONTROL, WWB_I_NEAR,        WWB_I_MIDDLE,  WWB_I_FAR,
    WWB_I_AND_TEAMMATE, WWB_I_AND_OPPONENT, WWB_TEAMMATE, WWB_OPPONENT, WWB_OPP_VS_ONE,
    WWB_OPP_VS_MANY,    WWB_UNKNOWN};

// Builds the scene; the agent facing +x, a midfielder, at the origin but
// where it shares the ball with a teammate: no opponent may take part in
// that race, so it plays far from them.
inline void cycle_scene(int situation) {
  const bool shared = situation == WWB_I_AND_TEAMMATE;
  play_world(shared ? point{-45, 25} : point{0, 0}, 0);
  see_goalposts();
  const double opponent_line = shared ? 52 : 50;
  // Near the ball, for the situations that need them: up to two teammates
  // and one opponent; the rest far away.
  int near_teammates = 0, near_opponents = 0;
  point ball{5, 2}, ball_vel{0.4, 0.1};
  point tm[2] = {}, opp{};
  switch (situation) {
    case WWB_I_CONTROL: ball = {0.6, 0}; ball_vel = {0, 0}; break;
    case WWB_I_NEAR: break;
    case WWB_I_MIDDLE: ball = {14, 3}; ball_vel = {0.3, 0}; break;
    case WWB_I_FAR: ball = {0, 25}; ball_vel = {0, 0.2}; break;
    case WWB_I_AND_TEAMMATE:
      ball = {-42, 26}; ball_vel = {0.3, 0};
      tm[0] = {-45, 21}; near_teammates = 1;
      break;
    case WWB_I_AND_OPPONENT: opp = {0, -4}; near_opponents = 1; break;
    case WWB_TEAMMATE: ball = {10, 10}; tm[0] = {11.5, 10}; near_teammates = 1; break;
    case WWB_OPPONENT: ball = {10, 10}; opp = {11.5, 10}; near_opponents = 1; break;
    case WWB_OPP_VS_ONE:
      ball = {10, 10}; ball_vel = {0, 0};
      tm[0] = {10.5, 10.5}; opp = {10.5, 9.5};
      near_teammates = 1; near_opponents = 1;
      break;
    case WWB_OPP_VS_MANY:
      ball = {10, 10}; ball_vel = {0, 0};
      tm[0] = {10.5, 10.5}; tm[1] = {9.5, 10.5}; opp = {10.5, 9.5};
      near_teammates = 2; near_opponents = 1;
      break;
    default: break;
  }
  for (int i = 0; i < near_teammates; ++i) place_teammate(tm[i], 8 + i);
  place_teammate({-52, 0}, 1).goalie = 1;
  for (int i = near_teammates; i < 9; ++i) place_teammate({-50, -32 + 8.0 * i}, 2 + i);
  if (near_opponents) place_opponent(opp, 9);
  place_opponent({52, 0}, 1).goalie = 1;
  for (int i = near_opponents; i < 10; ++i) place_opponent({opponent_line, -33 + 7.0 * i}, 2 + i);
  place_ball(ball, ball_vel);
  if (situation == WWB_NOT_IN_MEMORY) field.ball.time = UNKNOWN_TIME;
  if (situation == WWB_UNKNOWN) field.ball.polar.dist = UNKNOWN_DIST;
  agent_record.behave = nullptr;
  agent_record.now_decide = 1;
  field.who_with_ball = WWB_UNKNOWN;
}
