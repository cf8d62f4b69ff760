// libFuzzer entry for the datagram parser: any bytes the socket could
// deliver, held as the receive loop holds them. A parsed hear goes on
// through Hear into a fresh world, so that the team-message handlers see
// every text a teammate (or anyone on the port) could say.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "link/parser.h"
#include "play/play_reset.h"
#include "runtime/agent_record.h"
#include "runtime/server_params.h"
#include "world/field.h"
#include "world/geometry.h"
#include "world/hear.h"
#include "world/sensoric.h"

namespace {

char buffer[8192];

// Player 7 at a known pose, the ball and one player of each team in
// memory. From cycle 8191 on the time stamps are not checked, so every
// text reaches the handlers.
void fresh_world() {
  reset_world();
  agent_record = {};
  set_default_server_params();
  reset_play();
  reset_hear();
  init_field();
  agent_record.unum = 7;
  agent_record.side = 1;
  agent_record.pos = {-10, 5};
  agent_record.body_dir = 0.5;
  agent_record.stamina = server_params.max_stamina;
  agent_record.current_time = 8191;
  field.time = field.view_time = 8190;
  field.view_width_at_see = 1;

  const point ball{0, 0};
  field.ball.time = 8190;
  field.ball.conf = 7;
  field.ball.pos = ball;
  field.ball.polar = glob2polar(ball);
  field.ball.vel_polar = {0, DIR_ERR};

  for (player_record* r : {&field.teammates[0], &field.opponents[0]}) {
    r->time = 8185;
    r->unum = 4;
    r->pos = {20, -10};
    r->polar = glob2polar(r->pos);
    r->vel_polar = {0, DIR_ERR};
    r->head_dir = r->body_dir = DIR_ERR;
    r->stamina = -1;
  }
  field.view_ours = 1;
  field.view_opps = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > sizeof buffer - 1) size = sizeof buffer - 1;
  std::memcpy(buffer, data, size);
  buffer[size] = '\0';
  server_message& slot = current_message();
  if (parse_message(buffer, slot, "FuzzTeam") == 1 && slot.message_type == MSG_HEAR) {
    fresh_world();
    Hear();
  }
  return 0;
}
