/*
 * Turns the agent's picture of the game into readable log lines, reading mainly the globals
 * agent_record and field. dump_field is the widest view and calls the dumps for the agent, the
 * ball, the players and the goalposts, while formation, behaviour and ball control are dumped on
 * their own. Small helpers at the top turn sentinel values into words, and lines are built up from
 * pieces, so each piece depends on the blanks and brackets written by the one before it.
 */
#include "runtime/state_dumps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string_view>

#include "play/race.h"
#include "play/watchdog.h"
#include "runtime/behaviour_table.h"
#include "runtime/agent_record.h"
#include "runtime/events.h"
#include "runtime/log.h"
#include "runtime/slot_dumps.h"

namespace {

// The sentinels print as the printers print them: "ERR" for the invalid
// number, "DIR_ERR" for an unknown direction; otherwise the layout's width.
bool near(double value, double sentinel) { return std::fabs(value - sentinel) < 0.0001; }

// Whatever lies within 0.0001 of 210 prints as ERR, so 210.00005 does and 210.1 prints as a
// number.
void put_value(const char* format, double value) {
  if (near(value, 210)) trace_text("ERR");
  else trace_formatted(format, value);
}

// The sentinels are compared before the conversion to degrees; converted first, they would no
// longer match. Both sentinels give the same word here.
void put_angle(const char* format, double radians) {
  if (near(radians, DIR_ERR) || near(radians, 210)) trace_text("DIR_ERR");
  else trace_formatted(format, to_degrees(radians));
}

// A position or vector (a point has no sentinel).
void put_point(const char* format, point p) {
  trace_formatted(format, p.x);
  trace_text(",");
  trace_formatted(format, p.y);
}

// Unknown records are skipped, not treated as the end, because known ones may follow them. The
// printed i is the index in the array, not the player's number.
void dump_players(const player_record* records, int n) {
  for (int i = 0; i < n; ++i) {
    if (records[i].time == UNKNOWN_TIME) continue;
    trace_text("i=");
    trace_int(i);
    trace_text(" ");
    dump_player(records[i]);
  }
}

// The title is written even for an unknown post, so a title with nothing under it means the post
// is not in memory.
void dump_known_goalpost(const char* title, const goalpost& post) {
  trace_text(title);
  if (post.time != UNKNOWN_TIME) dump_goalpost(post);
}

void labelled(const char* label, double value) {
  trace_text(label);
  trace_double(value);
  trace_newline();
}

// "label( %5.2f, %5.2f )" and a newline.
void labelled_point(const char* label, point p) {
  trace_text(label);
  trace_text("( ");
  trace_formatted("%5.2f", p.x);
  trace_text(", ");
  trace_formatted("%5.2f", p.y);
  trace_text(" )\n");
}

}  // namespace

void dump_self() {
  const agent_record_t& a = agent_record;
  trace_text("Time:");
  trace_int(a.current_time);
  // Without a known body direction the whole Loc part is left out, position included, and the line
  // goes straight from the time to the head angle.
  const bool located = !near(a.body_dir, DIR_ERR);
  if (located) {
    trace_text(" Loc(");
    put_point("%5.1f", a.pos);
    trace_text(",");
    put_angle("%5.1f", a.body_dir);
    trace_text(") :");
  }
  trace_text(" head=");
  put_angle("%5.2f", a.head_angle);
  trace_text(" vel(");
  put_value("%5.2f", a.speed);
  trace_text(located ? "," : ", ");
  // Two directions follow the speed: the one held in speed_dir, then in inner brackets the one in
  // reported_speed_dir. The double bracket after them closes both groups.
  put_angle("%5.1f", a.speed_dir);
  trace_text(" (");
  put_angle("%5.1f", a.reported_speed_dir);
  trace_text(")) sta=");
  put_value("%5.1f", a.stamina);
  trace_text(" eff=");
  put_value("%5.3f", a.effort);
  trace_text(" rec=");
  put_value("%5.3f", a.recovery);
  // The catch ban is logged for the goalie alone, so lines of field players have no such entry.
  if (a.goalie) {
    trace_text(" catchban = ");
    trace_int(catchban);
  }
  trace_text(" view(");
  trace_text(view_width_word(a.view_width));
  trace_text(", ");
  trace_text(view_quality_word(a.view_quality));
  trace_text("). WatchDog(Decide=");
  trace_int(watchdog_decide);
  trace_text(", Mode=");
  trace_int(static_cast<int>(watchdog_mode));
  trace_text(")\n");
}

namespace {

// The tail shared by the ball, goal and player dumps:
// " view=n dist=%5.1f dir=%5.1f vel=%5.2f vdir=%5.1f".
void put_view_and_polars(int view, polar rel, polar vel) {
  trace_text(" view=");
  trace_int(view);
  trace_text(" dist=");
  put_value("%5.1f", rel.dist);
  trace_text(" dir=");
  put_angle("%5.1f", rel.dir);
  trace_text(" vel=");
  put_value("%5.2f", vel.dist);
  trace_text(" vdir=");
  put_angle("%5.1f", vel.dir);
}

}  // namespace

void dump_ball() {
  const ball_t& b = field.ball;
  // A ball that is not in memory gets a short line with its last direction only; returning here
  // keeps its old position and speed out of the log.
  if (b.time == UNKNOWN_TIME) {
    trace_text("Ball not in memory, last dir=");
    put_angle("%5.1f", b.polar.dir);
    trace_text(".\n");
    return;
  }
  trace_text("Time:");
  // The leading time is field.view_time, while goalposts and players lead with field.time. The
  // later time= is when the ball's own record was set, so the two may differ.
  trace_int(field.view_time);
  trace_text(" Loc(");
  put_point("%5.1f", b.pos);
  trace_text(") Vel(");
  put_point("%5.2f", b.global_vel);
  trace_text(") : (time=");
  trace_int(b.time);
  trace_text(" conf=");
  trace_int(b.conf);
  put_view_and_polars(b.view, b.polar, b.vel_polar);
  trace_text(")\n");
}

// Makes no check for an unknown record: dump_known_goalpost does that before calling, and another
// caller must do the same or the stored values are printed as they stand.
void dump_goalpost(const goalpost& g) {
  trace_text("Time ");
  trace_int(field.time);
  trace_text(" : Gate(");
  put_point("%5.1f", g.pos);
  trace_text(") (time=");
  trace_int(g.time);
  put_view_and_polars(g.view, g.polar, g.vel_polar);
  trace_text(" )\n");
}

// As with the goalposts, the check for an unknown record is left to the caller; dump_players makes
// it.
void dump_player(const player_record& p) {
  trace_text("Time ");
  trace_int(field.time);
  trace_text(p.goalie ? " : Goalie(#" : " : Player(#");
  // An unknown number prints as 0.
  trace_int(p.unum >= 1 && p.unum <= 11 ? p.unum : 0);
  trace_text(")(");
  put_point("%5.1f", p.pos);
  trace_text(") ( time=");
  trace_int(p.time);
  put_view_and_polars(p.view, p.polar, p.vel_polar);
  trace_text(" fdir=");
  put_angle("%5.1f", p.body_dir);
  trace_text(" stamina=");
  put_value("%5.1f", p.stamina);
  trace_text(")\n");
}

void dump_field() {
  trace_text("................... Field at time = ");
  trace_int(field.time);
  trace_text(" (view time = ");
  trace_int(field.view_time);
  trace_text(") ... mode=");
  trace_int(field.playmode);
  trace_text(" ........\n");
  // The label has no newline, so the text of dump_self continues the same line; the ball's label
  // works the same way, while the goalpost titles bring their own newline.
  trace_text("Agent->");
  dump_self();
  trace_text("Ball->");
  dump_ball();
  trace_text("Teammates: view_ours=");
  trace_int(field.view_ours);
  trace_newline();
  // The loop covers the whole array rather than view_ours records, so players remembered from
  // earlier are listed too.
  dump_players(field.teammates, MAX_TEAMMATES);
  trace_text("Opponents: view_opps=");
  trace_int(field.view_opps);
  trace_newline();
  dump_players(field.opponents, MAX_OPPONENTS);
  // Ufos are given as a count only; no records are listed for them.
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
    // The length is bounded by the array, so a name that fills it without a terminator is not read
    // past its end.
    trace_text(std::string_view(f->name, strnlen(f->name, sizeof f->name)));
    trace_text(">\n");
    labelled_point("Defence pos : ", f->defence_pos);
    labelled_point("Attack pos : ", f->attack_pos);
    // The goalie's lines use the same record fields under other labels: Rba is active_radius, Rbp
    // is passive_radius and DeepParam is Shootable. Pressing, Passable and PlayStyle are left out
    // for him.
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
    // This is the state after reset_team_cfg, until get_formation_names has chosen the neutral
    // formation.
    trace_text("Null pointer detected.\n");
  }
  trace_text("IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII\n");
}

void dump_behaviour() {
  trace_text("Time:");
  trace_int(agent_record.current_time);
  // The entry is looked up by the value in agent_record.behave. A value missing from the table
  // ends the line with an error, since there is no name or printer to use.
  const behaviour_entry* entry = find_behaviour(agent_record.behave);
  if (!entry) {
    trace_text(" ERROR: behave not found.\n");
    return;
  }
  trace_text(" BEHAVIOUR->");
  trace_text(entry->name);
  // The printer is optional; the separator is written only with it, so a behaviour without
  // parameters ends right after its name.
  if (entry->print_params) {
    trace_text(" : ");
    entry->print_params();
  }
  trace_newline();
}

namespace {

// "#" with the player's number and where he is, or "error" without him.
void put_race_player(const player_record* player) {
  if (!player) {
    trace_text("error");
    return;
  }
  // The caller has already written the "#". The number is printed as stored, without the change to
  // 0 that dump_player makes for unknown ones.
  trace_int(player->unum);
  trace_text(" at ");
  trace_polar(player->polar);
}

}  // namespace

void dump_ball_control() {
  const ball_t& ball = field.ball;
  trace_text("Time:");
  trace_int(agent_record.current_time);
  trace_text(" ball at ");
  trace_polar(ball.polar);
  trace_text(" with vel ");
  trace_polar(ball.vel_polar);
  // Absolute position and velocity are added only when the agent's body direction is known; the
  // relative values before them are always printed.
  if (own_body_dir_known()) {
    trace_text(" abs(");
    trace_point(ball.pos);
    trace_text(",");
    trace_point(ball.global_vel);
    trace_text(")");
  }
  trace_text(" itime ");
  trace_int(my_itime);
  trace_text(" and conf ");
  trace_int(ball.conf);
  trace_text(" in time ");
  trace_int(ball.time);
  trace_text(" and : ");
  // The situation decides which of TM1 and OPP are printed. Either may be null, and
  // put_race_player then writes "error" in its place, so the sentence still completes. The default
  // covers a value outside the listed situations.
  switch (field.who_with_ball) {
    case WWB_NOT_IN_MEMORY: trace_text("not in memory"); break;
    case WWB_I_CONTROL: trace_text("i'm control ball"); break;
    case WWB_I_NEAR: trace_text("i'm near with ball"); break;
    case WWB_I_MIDDLE: trace_text("i'm on middle dist from ball"); break;
    case WWB_I_FAR: trace_text("i'm on far dist from ball"); break;
    case WWB_I_AND_TEAMMATE:
      trace_text("i'm and teammate #");
      put_race_player(TM1);
      trace_text(" on same dist from ball");
      break;
    case WWB_I_AND_OPPONENT:
      trace_text("i'm and opponent #");
      put_race_player(OPP);
      trace_text(" on same dist from ball");
      break;
    case WWB_TEAMMATE:
      trace_text("teammate #");
      put_race_player(TM1);
      trace_text(" nearest to ball");
      break;
    case WWB_OPPONENT:
      trace_text("opponent #");
      put_race_player(OPP);
      trace_text(" nearest to ball");
      break;
    case WWB_OPP_VS_ONE:
      trace_text("opponent #");
      put_race_player(OPP);
      trace_text(" and teammate #");
      put_race_player(TM1);
      trace_text(" on same dist from ball");
      break;
    case WWB_OPP_VS_MANY: trace_text("opponent and two teammates on same dist to ball"); break;
    case WWB_UNKNOWN: trace_text("unknown"); break;
    default: trace_text("error"); break;
  }
  trace_newline();
}
