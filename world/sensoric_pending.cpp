// Stand-ins for the world model until it is in: every message is taken
// and nothing changes.
#include <cmath>
#include <numbers>

#include "runtime/pending_names.h"
#include "world/sensoric.h"

void process_sense_body() {}
void process_see() {}
void Hear() {}
void apply_server_params() {}

int ball_kickable_or_catchable() { return 0; }

double norm_angle(double a) { return std::remainder(a, 2 * std::numbers::pi); }

char* encode_time(int t, char* out) {
  out[0] = static_cast<char>('A' + (t / 26) % 26);
  out[1] = static_cast<char>('A' + t % 26);
  out[2] = '\0';
  return out;
}
