#include "runtime/agent_record.h"

#include "runtime/agent.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/field.h"

agent_record_t agent_record;
int reconnect_mode;

int init_player() {
  agent_record_t& me = agent_record;
  // A reconnecting player rejoins a running game: the first half is over.
  field.half = reconnect_mode ? 2 : 1;
  me.pos = {105, 68};  // outside the field: "unknown"
  me.body_dir = DIR_ERR;
  me.now_decide = 1;
  // Teammates start their info messages at different cycles.
  me.communicate_counter = (me.unum % 2 != 0) ? me.unum : me.unum + 6;
  me.current_formation = me.formations[NEUTRAL];
  me.stamina = server_params.max_stamina;
  me.pass_count = 0;
  me.ball_owner_pause = 0;
  me.recovery = 1.0;
  me.effort = 1.0;
  time_stat_init(&me.see_processing);
  time_stat_init(&me.decide_with_ball);
  time_stat_init(&me.decide_free);
  init_field();
  field.time = -1;
  me.opp_side = (me.side == 1) ? 2 : 1;
  me.opp_team_name[0] = '\0';
  if (tracing) trace_text("Player init - done.\n");
  return 0;
}
