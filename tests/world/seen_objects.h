// Seen objects as the parser hands them over: the numbers not given keep
// the parser's defaults.
#pragma once

#include "link/parser.h"

inline seen_object make_seen_object(int kind, int id, double dist, double dir) {
  seen_object o = unseen_object();
  o.object_kind = kind;
  o.identified = 1;
  o.id = id;
  o.dist = dist;
  o.dir = dir;
  return o;
}
