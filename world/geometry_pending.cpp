// Stand-in for the frame conversion until the geometry module lands.
#include <cmath>
#include <numbers>

#include "runtime/agent_record.h"
#include "world/geometry.h"

int math_error;

polar glob2polar(point q) {
  const double dx = q.x - agent_record.pos.x, dy = q.y - agent_record.pos.y;
  double dir = std::atan2(dy, dx) - agent_record.body_dir;
  dir = std::remainder(dir, 2 * std::numbers::pi);
  return {std::sqrt(dx * dx + dy * dy), dir};
}
