// Small numeric helpers shared by the whole agent: clamped ratios, the
// closed forms of motion that decays geometrically per cycle, direction
// comparisons and bisectors, triangle laws and line constructions.
#pragma once

#include "world/geometry.h"

// 0 below lo, 1 above hi, linear in between; 0.5 on a degenerate interval
// and 0 for reversed bounds.
double ramp(double x, double lo, double hi);
double dmax(double a, double b);
double dmin(double a, double b);
int imax(int a, int b);
int imin(int a, int b);
// Edges included; the lower-left corner comes first.
int point_in_rect(double x, double y, double x1, double y1, double x2, double y2);

// A speed v becomes v x d in the next cycle; n may be fractional.
// Distance covered in n cycles from speed u (n <= 0: the whole run-out).
double series_distance(double u, double d, double n);
// Distance covered while the speed falls from u to w.
double series_distance_to_speed(double u, double w, double d);
// Cycles needed to cover dist from speed u; 210 when it never gets there.
double series_steps(double u, double d, double dist);
// Start speed that covers dist in exactly n cycles.
double series_first_speed(double d, double dist, double n);
// Speed left after covering dist in exactly n cycles.
double series_last_speed(double d, double dist, double n);

// Directions in radians; every argument is first reduced by norm_angle,
// and math_error is left as the last reduction set it.
double angle_diff(double a, double b);  // signed turn from a to b
double angle_bisector_ccw(double a, double b);
double angle_bisector_opposite(double a, double b);
double angle_bisector_near(double a, double b);

// The angle opposite side a, given side b and the angle C opposite b.
double law_of_sines_angle(double a, double b, double C);
double abs_law_of_sines(double a, double b, double C);
// The side opposite the angle C between sides a and b.
double law_of_cosines(double a, double b, double C);

// Intersection of the line through (x1, y1), (x2, y2) with the line
// through (x3, y3), (x4, y4); (0, 0) for parallel lines.
point line_intersection(double x1, double y1, double x2, double y2,
                        double x3, double y3, double x4, double y4);
// Foot of the perpendicular from (px, py) to the line through (x1, y1)
// and (x2, y2).
point perpendicular_foot(double x1, double y1, double x2, double y2, double px, double py);
