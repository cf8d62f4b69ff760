#include "runtime/state_dumps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string_view>

#include "play/watchdog.h"
#include "runtime/agent_record.h"
#include "runtime/events.h"
#include "runtime/log.h"

namespace {

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Formats one line of a fixed layout on the stack (the dumps also run in
// the decision cycle, which may interrupt another printer) and writes it.
template <typename... Args>
void dump_format(const char* format, Args... args) {
  char line[512];
  const int n = std::snprintf(line, sizeof line, format, args...);
  if (n < 0) return;
  trace_text(std::string_view(line, std::min<size_t>(static_cast<size_t>(n), sizeof line - 1)));
}

const char* width_word(int width) {
  switch (width) {
    case 0: return "Narrow";
    case 1: return "Normal";
    case 2: return "Wide";
    default: return "ERROR";
  }
}

const char* quality_word(int quality) {
  switch (quality) {
    case 0: return "High";
    case 1: return "Low";
    default: return "ERROR";
  }
}

void dump_players(const player_record* records, int n) {
  for (int i = 0; i < n; ++i) {
    if (records[i].time == UNKNOWN_TIME) continue;
    trace_text("i=");
    trace_int(i);
    trace_text(" ");
    dump_player(records[i]);
  }
}

void dump_known_goalpost(const char* title, const goalpost& post) {
  trace_text(title);
  if (post.time != UNKNOWN_TIME) dump_goalpost(post);
}

void labelled(const char* label, double value) {
  trace_text(label);
  trace_double(value);
  trace_newline();
}

}  // namespace

void dump_self() {
  const agent_record_t& a = agent_record;
  if (a.body_dir == DIR_ERR) {
    dump_format("Time:%i head=%5.2f vel(%5.2f, %5.1f (%5.1f)) sta=%5.1f eff=%5.3f rec=%5.3f",
                a.current_time, degrees(a.head_angle), a.speed, degrees(a.speed_dir),
                degrees(a.reported_speed_dir), a.stamina, a.effort, a.recovery);
  } else {
    dump_format(
        "Time:%i Loc(%5.1f,%5.1f,%5.1f) : head=%5.2f vel(%5.2f,%5.1f (%5.1f)) sta=%5.1f "
        "eff=%5.3f rec=%5.3f",
        a.current_time, a.pos.x, a.pos.y, degrees(a.body_dir), degrees(a.head_angle), a.speed,
        degrees(a.speed_dir), degrees(a.reported_speed_dir), a.stamina, a.effort, a.recovery);
  }
  if (a.goalie) {
    trace_text(" catchban = ");
    trace_int(catchban);
  }
  trace_text(" view(");
  trace_text(width_word(a.view_width));
  trace_text(", ");
  trace_text(quality_word(a.view_quality));
  trace_text("). WatchDog(Decide=");
  trace_int(watchdog_decide);
  trace_text(", Mode=");
  trace_int(watchdog_mode);
  trace_text(")\n");
}

void dump_ball() {
  const ball_t& b = field.ball;
  if (b.time == UNKNOWN_TIME) {
    dump_format("Ball not in memory, last dir=%5.1f.\n", degrees(b.polar.dir));
    return;
  }
  dump_format(
      "Time:%i Loc(%5.1f,%5.1f) Vel(%5.2f,%5.2f) : (time=%i conf=%i view=%i dist=%5.1f "
      "dir=%5.1f vel=%5.2f vdir=%5.1f)\n",
      field.view_time, b.pos.x, b.pos.y, b.global_vel.x, b.global_vel.y, b.time, b.conf, b.view,
      b.polar.dist, degrees(b.polar.dir), b.vel_polar.dist, degrees(b.vel_polar.dir));
}

void dump_goalpost(const goalpost& g) {
  dump_format(
      "Time %i : Gate(%5.1f,%5.1f) (time=%i view=%i dist=%5.1f dir=%5.1f vel=%5.2f vdir=%5.1f "
      ")\n",
      field.time, g.pos.x, g.pos.y, g.time, g.view, g.polar.dist, degrees(g.polar.dir),
      g.vel_polar.dist, degrees(g.vel_polar.dir));
}

void dump_player(const player_record& p) {
  // An unknown number prints as 0.
  const unsigned unum = p.unum >= 1 && p.unum <= 11 ? static_cast<unsigned>(p.unum) : 0u;
  dump_format(
      p.goalie ? "Time %i : Goalie(#%u)(%5.1f,%5.1f) ( time=%i view=%i dist=%5.1f dir=%5.1f "
                 "vel=%5.2f vdir=%5.1f fdir=%5.1f stamina=%5.1f)\n"
               : "Time %i : Player(#%u)(%5.1f,%5.1f) ( time=%i view=%i dist=%5.1f dir=%5.1f "
                 "vel=%5.2f vdir=%5.1f fdir=%5.1f stamina=%5.1f)\n",
      field.time, unum, p.pos.x, p.pos.y, p.time, p.view, p.polar.dist, degrees(p.polar.dir),
      p.vel_polar.dist, degrees(p.vel_polar.dir), degrees(p.body_dir), p.stamina);
}

void dump_field() {
  trace_text("................... Field at time = ");
  trace_int(field.time);
  trace_text(" (view time = ");
  trace_int(field.view_time);
  trace_text(") ... mode=");
  trace_int(field.playmode);
  trace_text(" ........\n");
  trace_text("Agent->");
  dump_self();
  trace_text("Ball->");
  dump_ball();
  trace_text("Teammates: view_ours=");
  trace_int(field.view_ours);
  trace_newline();
  dump_players(field.teammates, MAX_TEAMMATES);
  trace_text("Opponents: view_opps=");
  trace_int(field.view_opps);
  trace_newline();
  dump_players(field.opponents, MAX_OPPONENTS);
  trace_text("Ufos: view_ufos=");
  trace_int(field.view_ufos);
  trace_newline();
  dump_known_goalpost("Our central goalpost->\n", field.our_goal);
  dump_known_goalpost("Opponent left goalpost->\n", field.opp_left_post);
  dump_known_goalpost("Opponent central goalpost->\n", field.opp_goal);
  dump_known_goalpost("Opponent right goalpost->\n", field.opp_right_post);
  trace_text("Offside line = ");
  trace_double(field.offside_line);
  trace_newline();
  trace_text("................... End field ...................\n");
}

void dump_formation() {
  const agent_record_t& a = agent_record;
  trace_text("[[[[[[[[[[[[ FORMATION ]]]]]]]]]]]]]]]]\n");
  if (const formation* f = a.current_formation) {
    trace_text("Formation <");
    trace_text(std::string_view(f->name, strnlen(f->name, sizeof f->name)));
    trace_text(">\n");
    dump_format("Defence pos : ( %5.2f, %5.2f )\n", f->defence_pos.x, f->defence_pos.y);
    dump_format("Attack pos : ( %5.2f, %5.2f )\n", f->attack_pos.x, f->attack_pos.y);
    if (a.goalie) {
      labelled("Rba =", f->active_radius);
      labelled("Rbp =", f->passive_radius);
      labelled("DeepParam(Shootable) =", f->Shootable);
    } else {
      labelled("Active radius =", f->active_radius);
      labelled("Passive radius =", f->passive_radius);
      labelled("Pressing =", f->Pressing);
      labelled("Passable =", f->Passable);
      labelled("Shootable =", f->Shootable);
      labelled("PlayStyle =", f->PlayStyle);
    }
  } else {
    trace_text("Null pointer detected.\n");
  }
  trace_text("IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII\n");
}
