/*
 * Computes kicks by vector arithmetic in the body frame: the velocity wanted along the way from
 * ball to target, less the velocity the ball already has. The result is not capped at what one
 * kick can give.
 */
#include "play/kick_to_pos.h"

#include <cmath>
#include <numbers>

#include "play/kick_estimates.h"
#include "runtime/log.h"
#include "runtime/server_params.h"
#include "world/field.h"

namespace {

constexpr double pi = std::numbers::pi;

}  // namespace

polar Accelkick_to_pos(polar dst, double speed) {
  if (tracing) {
    trace_text("Accelkick_to_pos: relative pos = ");
    trace_polar(dst);
    trace_text(" and speed = ");
    trace_double(speed);
    trace_newline();
  }
  const polar bv = ball_velocity_rel();
  const polar way = polar_sub(dst, field.ball.polar);
  // The start speed with which a decaying ball covers the way and still
  // has speed at its end.
  const double u = (1 - server_params.ball_decay) * way.dist + speed;
  // With a decay of 0.94, a way of 10 and speed 1, u is 1.6, since the ball loses 0.06 per metre.
  return polar_sub(polar{u, way.dir}, bv);
}

polar Kick_to_pos(polar dst) {
  if (tracing) {
    trace_text("Kick_to_pos: relative pos = ");
    trace_polar(dst);
    trace_newline();
  }
  const polar bv = ball_velocity_rel();
  return polar_sub(polar_sub(dst, field.ball.polar), bv);
}

int kick_zone(double dir) {
  if (unknown_dir(dir)) return 0;
  const double ball_dir = field.ball.polar.dir;
  const double off = norm_angle(dir - ball_dir);
  if (std::fabs(off) > 3 * pi / 4) {
    if (tracing) trace_text("Zone <behind>.\n");
    // The side follows dir, not off: ball at -20 and dir at 170 degrees give 1, though off is
    // -170.
    return std::fabs(norm_angle(dir - 3 * pi / 4)) <= std::fabs(norm_angle(dir + 3 * pi / 4)) ? 1 : -1;
  }
  // Here the difference is deliberately left unreduced.
  if (std::fabs(dir - ball_dir) < pi / 4) {
    if (tracing) trace_text("Zone <before>.\n");
    return off >= 0 ? 1 : -1;
  }
  // Close directions across the back also land here: dir 170 and ball -170 differ by 340
  // unreduced, and off = -20 gives -1.
  if (off > 0) {
    if (tracing) trace_text("Zone <left>.\n");
    return 1;
  }
  if (tracing) trace_text("Zone <right>.\n");
  return -1;
}
