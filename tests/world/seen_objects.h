// Seen objects as the parser hands them over: the numbers not given keep
// the parser's defaults.
#pragma once

#include "link/parser.h"

inline seen_object make_seen_object(int kind, int id, double dist, double dir) {
  seen_object o{};
  o.object_kind = kind;
  o.identified = 1;
  o.id = id;
  o.unum = -1;
  o.dist = dist;
  o.dir = dir;
  o.dist_change = SEEN_NO_DIST;
  o.dir_change = SEEN_NO_DIST;
  o.body_dir = SEEN_NO_DIR;
  o.head_dir = SEEN_NO_DIR;
  return o;
}
