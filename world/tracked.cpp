/*
 * Keeps a single tracked object: setting one overwrites every field of the last and stamps it with
 * the current view time of field.
 */
#include "world/tracked.h"

#include "runtime/log.h"
#include "world/field.h"

tracked_object_t tracked_object;

void set_tracked_object(polar pos, polar vel, int is_ball) {
  if (tracing) {
    trace_text("Set tracked object: object pos ");
    trace_polar(pos);
    trace_text(" and vel ");
    trace_polar(vel);
    trace_text(" is it ball = ");
    trace_int(is_ball);
    trace_newline();
  }
  tracked_object.time = field.view_time;
  tracked_object.is_ball = is_ball;
  tracked_object.valid = 1;
  tracked_object.pos = pos;
  tracked_object.vel = vel;
}

// The empty initialiser leaves valid at 0.
void reset_tracked_object() { tracked_object = tracked_object_t{}; }
