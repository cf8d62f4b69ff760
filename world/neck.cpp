#include "world/neck.h"

// placeholder until the neck and view control is built
void clear_view_change() {}
// placeholder until the neck and view control is built
int is_possible_to_see(double, int, double*) { return 0; }
// placeholder until the neck and view control is built
void track_object() {}
// placeholder until the neck and view control is built
void change_neck_state() {}
// placeholder until the neck and view control is built
void change_sensor_state() {}
// placeholder until the neck and view control is built
void tracked_with_ball() {}

void reset_neck() {}
