// Neck and view control: the view width from the ball's distance before
// the behaviour, the neck toward the tracked object (or the ball) after
// it, and what to watch while the agent has the ball.
#pragma once

// Half of the view cone of width (0 narrow, 1 normal, 2 wide).
double half_view_cone(int width);
// Empties the sensor slot, so that a behaviour can replace a view change
// asked earlier in the cycle.
void clear_view_change();
// Whether a neck turn within the limits brings the relative direction dir
// into the view cone of width (0 narrow, 1 normal, 2 wide); on 1 the turn
// goes to *turn_out when given.
int is_possible_to_see(double dir, int width, double* turn_out);
// Follows the tracked object; called only by change_neck_state.
void track_object();
// After the behaviour: fills the neck slot, may ask for a wider view.
void change_neck_state();
// Before the behaviour: picks the view width from the ball's distance.
void change_sensor_state();
// Sets the tracked object while the agent has the ball.
void tracked_with_ball();

// Back to the start-up state, for tests.
void reset_neck();
