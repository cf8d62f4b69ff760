#include "world/geometry.h"

#include <bit>
#include <cmath>

#include "runtime/agent_record.h"
#include "runtime/server_params.h"

int math_error;

namespace {

constexpr double pi = std::numbers::pi;
constexpr double max_dist = 210.0;
constexpr double max_dir = 10.0 * pi;
constexpr double max_turn = 100.0 * pi;

bool is_dir_err(double a) { return std::fabs(a - DIR_ERR) < 0.0001; }

// Written as positive conditions so that a NaN member fails them.
bool polar_valid(polar p) {
  return p.dist >= 0.0 && p.dist <= max_dist && !is_dir_err(p.dir) &&
         std::fabs(p.dir) <= max_dir;
}

bool turn_valid(double a) { return !is_dir_err(a) && std::fabs(a) <= max_turn; }

polar error_polar() { return {2.0 * server_params.player_size, 0.0}; }

polar fail() {
  math_error = 1;
  return error_polar();
}

}  // namespace

int double_bits_equal(double value, std::uint64_t pattern) {
  static_assert(sizeof(double) == sizeof(std::uint64_t));
  return std::bit_cast<std::uint64_t>(value) == pattern ? 1 : 0;
}

int is_nan_pattern(double v) { return std::isnan(v) ? 1 : 0; }

int is_inf_pattern(double v) { return std::isinf(v) ? 1 : 0; }

double norm_angle(double a) {
  math_error = 0;
  if (is_nan_pattern(a) || is_inf_pattern(a) || is_dir_err(a) || std::fabs(a) > max_dir) {
    math_error = 1;
    return 0.0;
  }
  if (std::fabs(a) <= pi) return a;
  // One exact reduction instead of stepping by whole turns. At an odd
  // multiple of pi, keep the end that stepping from a's side would reach.
  double r = std::remainder(a, 2.0 * pi);
  if (a > 0 && r == -pi) r = pi;
  if (a < 0 && r == pi) r = -pi;
  return r;
}

polar make_polar(double dist, double dir) {
  const polar p{dist, dir};
  if (!polar_valid(p)) {
    math_error = 1;
    return {0.0, 0.0};
  }
  return p;
}

polar polar_add(polar a, polar b) {
  math_error = 0;
  if (!polar_valid(a) || !polar_valid(b)) return fail();
  if (std::fabs(a.dist) < 0.0001) return b;
  if (std::fabs(b.dist) < 0.0001) return a;
  const double sa = std::sin(a.dir), ca = std::cos(a.dir);
  const double sb = std::sin(b.dir), cb = std::cos(b.dir);
  // Head to tail: the angle C between the two sides at the joint is
  // a.dir + pi - b.dir, so cos C = -cos(a.dir - b.dir), taken from the sines
  // and cosines the direction needs anyway (this is the agent's most
  // called function). A C beyond the range of a direction cannot be
  // reduced: it counts as 0, and math_error stays set for the caller.
  double cos_c;
  if (std::fabs(a.dir + pi - b.dir) > max_dir) {
    math_error = 1;
    cos_c = 1.0;
  } else {
    cos_c = -(ca * cb + sa * sb);
  }
  double s = a.dist * a.dist + b.dist * b.dist - 2.0 * a.dist * b.dist * cos_c;
  if (s <= 0.0) s = 1e-10;
  const double dist = std::sqrt(s);
  if (is_nan_pattern(dist) || is_inf_pattern(dist)) return fail();
  const double dir = std::atan2(a.dist * sa + b.dist * sb, a.dist * ca + b.dist * cb);
  if (is_nan_pattern(dir) || is_inf_pattern(dir)) {
    math_error = 1;
    return {dist, 0.0};
  }
  return {dist, dir};
}

polar polar_sub(polar a, polar b) {
  math_error = 0;
  if (!polar_valid(a) || !polar_valid(b)) return fail();
  if (std::fabs(a.dist) < 0.0001) return {b.dist, norm_angle(b.dir + pi)};
  if (std::fabs(b.dist) < 0.0001) return a;
  const polar n = polar_negate(b);
  if (math_error) return error_polar();
  return polar_add(a, n);
}

polar polar_negate(polar p) {
  if (!polar_valid(p)) return fail();
  return {p.dist, norm_angle(p.dir - pi)};
}

double polar_dot(polar a, polar b) {
  math_error = 0;
  if (!polar_valid(a) || !polar_valid(b)) {
    math_error = 1;
    return 0.0;
  }
  return a.dist * b.dist * std::cos(a.dir - b.dir);
}

double polar_length(polar p) {
  math_error = 0;
  if (!polar_valid(p)) return fail().dist;
  return p.dist < 0.0001 ? 0.0 : p.dist;
}

polar polar_rotate(polar p, double a) {
  math_error = 0;
  if (!polar_valid(p) || !turn_valid(a)) return fail();
  return {p.dist, norm_angle(p.dir + a)};
}

polar polar_rotate_minus(polar p, double a) {
  math_error = 0;
  if (!polar_valid(p) || !turn_valid(a)) return fail();
  return {p.dist, norm_angle(p.dir - a)};
}

polar polar_component(polar a, polar b) {
  math_error = 0;
  if (!polar_valid(a) || !polar_valid(b)) return fail();
  const polar d = polar_sub(a, b);
  if (math_error) return error_polar();
  // Turn the line's direction a quarter toward the agent's side of it.
  const double delta = std::fabs(d.dir - a.dir);
  const double t = ((delta < pi && d.dir >= 0) || (delta >= pi && d.dir < 0)) ? -pi / 2 : pi / 2;
  const polar n = polar_rotate(d, t);
  if (math_error) return error_polar();
  const double c = a.dist * std::cos(n.dir - a.dir);
  if (c >= 0) return {c, n.dir};
  return {std::fabs(c), norm_angle(n.dir + pi)};
}

int points_equal(point p, point q) {
  return (std::fabs(p.x - q.x) < 0.0001 && std::fabs(p.y - q.y) < 0.0001) ? 1 : 0;
}

point point_add(point p, point q) { return {p.x + q.x, p.y + q.y}; }

point point_sub(point p, point q) { return {p.x - q.x, p.y - q.y}; }

double point_distance(point p, point q) {
  return std::sqrt(std::pow(std::fabs(p.x - q.x), 2) + std::pow(std::fabs(p.y - q.y), 2));
}

point polar2glob(polar p) {
  const point pos = agent_record.pos;
  const double dir = p.dir + agent_record.body_dir;
  return {pos.x + p.dist * std::cos(dir), pos.y + p.dist * std::sin(dir)};
}

polar glob2polar(point q) {
  const point pos = agent_record.pos;
  const double dx = q.x - pos.x;
  const double dy = q.y - pos.y;
  return {std::sqrt(dx * dx + dy * dy), norm_angle(std::atan2(dy, dx) - agent_record.body_dir)};
}

point polar_to_global_vector(polar v, double sight) {
  const polar r = polar_rotate(v, sight);
  const double dir = r.dir + agent_record.body_dir;
  return {r.dist * std::cos(dir), r.dist * std::sin(dir)};
}

polar global_vector_to_polar(point w, double sight) {
  const polar p = glob2polar(point_add(agent_record.pos, w));
  const polar v = polar_rotate(p, -sight);
  // Without the own direction the vector's direction is a guess; the
  // rotation has cleared the flag that glob2polar raised for it.
  if (unknown_dir(agent_record.body_dir)) math_error = 1;
  return v;
}
