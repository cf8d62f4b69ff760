#include "world/localize.h"

#include <cmath>
#include <numbers>

#include "link/flag_table.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180.0;
// The last row of the table that is a flag on the field ("b r 50").
constexpr int last_field_flag = 52;

// Line ids of the see.
constexpr int line_l = 1, line_t = 2, line_b = 3, line_r = 4;

}  // namespace

int head_dir_from_lines(const visual_info& see, int side, double& dir) {
  // Only the first two lines matter: the farther one is the one the view
  // direction crosses from inside the field.
  const seen_object* lines[2] = {nullptr, nullptr};
  int found = 0;
  for (int i = 0; i < see.count && i < max_seen_objects && found < 2; ++i) {
    if (see.objects[i].object_kind == OBJ_LINE) lines[found++] = &see.objects[i];
  }
  if (found == 0) return 0;
  const seen_object* line = lines[0];
  if (found == 2 && lines[1]->dist >= lines[0]->dist) line = lines[1];

  const double x = line->dir * deg;
  double head;
  switch (line->id) {
    case line_l: head = x > 0 ? -pi / 2 - x : pi / 2 - x; break;
    case line_t: head = x > 0 ? -x : -pi - x; break;
    case line_b: head = x > 0 ? pi - x : -x; break;
    case line_r: head = x > 0 ? pi / 2 - x : -pi / 2 - x; break;
    default: return 0;
  }
  // The lines are named in the left team's frame.
  if (side == 2) head = head > 0 ? head - pi : head + pi;
  dir = head;
  return 1;
}

int flag_position(int id, int side, point& out) {
  if (id < 0 || id > last_field_flag) return 0;
  const flag_row& row = flag_table[id];
  if (side == 1) {
    out = {row.x, row.y};
  } else if (side == 2) {
    out = {-row.x, -row.y};
  } else {
    return 0;
  }
  return 1;
}

int localize_from_flags(const visual_info& see, int side, double head_angle, point& pos,
                        double& dir) {
  double head;
  if (!head_dir_from_lines(see, side, head)) return 0;
  dir = norm_angle(head - head_angle);

  // Nearer flags are seen more exactly (the distance error grows with the
  // distance), so each implied position is weighted by 1 / (d + 0.1).
  double sum_x = 0, sum_y = 0, sum_w = 0;
  int used = 0;
  for (int i = 0; i < see.count && i < max_seen_objects; ++i) {
    const seen_object& flag = see.objects[i];
    if (flag.object_kind != OBJ_FLAG || !flag.identified || flag.dir == SEEN_NO_DIR) continue;
    point at;
    if (!flag_position(flag.id, side, at)) continue;
    const double d = flag.dist;
    // A distance no server reports would give an infinite weight or an
    // implied position at infinity, and with it a pose of NaNs.
    if (!(d > 0) || !std::isfinite(d)) continue;
    const double a = flag.dir * deg + dir;
    const double w = 1.0 / (d + 0.1);
    sum_x += w * (at.x - d * std::cos(a));
    sum_y += w * (at.y - d * std::sin(a));
    sum_w += w;
    ++used;
  }
  if (used == 0) return 0;
  const point mean{sum_x / sum_w, sum_y / sum_w};
  // A direction that is no number spoils the mean as well: then the see
  // tells nothing about the place.
  if (!std::isfinite(mean.x) || !std::isfinite(mean.y)) return 0;
  pos = mean;
  return 1;
}
