/*
 * Feeds the scalar, angle and line geometry functions with hand-worked inputs and compares the
 * results within small tolerances. Several tests walk a table of cases and print the case name or
 * arguments on failure, so a broken row can be found at once. The decaying motion functions are
 * checked twice, against fixed values and against one another. Much of the weight lies on
 * degenerate input such as empty intervals, parallel lines, a decay of 1 or an infinite side,
 * where a finite fallback is expected. The shared state touched here is math_error, which
 * angle_diff sets.
 */
#include "world/helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "runtime/server_params.h"

namespace {

constexpr double pi = std::numbers::pi;

TEST(Helpers, Ramp) {
  struct Case {
    double x, lo, hi, want;
  };
  // An interval that is empty or only 0.00005 wide gives 0.5 instead of a division by almost
  // nothing. With the bounds reversed, 3 between 10 and 0 gives 0, not the 0.7 of plain
  // interpolation.
  const Case cases[] = {
      {5, 0, 10, 0.5},       {10, 0, 10, 1},        {-1, 0, 10, 0},
      {0, 0, 10, 0},         {11, 0, 10, 1},        {3, 10, 0, 0},
      {3, 3, 3, 0.5},        {3.00001, 3, 3.00005, 0.5}, {-2, -4, 4, 0.25},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ramp(c.x, c.lo, c.hi), c.want, 1e-12) << c.x << " " << c.lo << " " << c.hi;
}

TEST(Helpers, MinMaxAndRect) {
  EXPECT_EQ(dmax(1.5, -2), 1.5);
  EXPECT_EQ(dmin(1.5, -2), -2);
  EXPECT_EQ(imax(3, 7), 7);
  EXPECT_EQ(imin(3, 7), 3);
  EXPECT_EQ(point_in_rect(1, 1, 0, 0, 2, 2), 1);
  // Corners and edges count as inside. The smaller coordinates must come first: swapping both
  // axes, or y alone as in the last check, puts even the middle point outside.
  EXPECT_EQ(point_in_rect(2, 2, 0, 0, 2, 2), 1);
  EXPECT_EQ(point_in_rect(0, 0, 0, 0, 2, 2), 1);
  EXPECT_EQ(point_in_rect(2.001, 1, 0, 0, 2, 2), 0);
  EXPECT_EQ(point_in_rect(1, -0.001, 0, 0, 2, 2), 0);
  EXPECT_EQ(point_in_rect(1, 1, 2, 2, 0, 0), 0);
  EXPECT_EQ(point_in_rect(1, 1, 0, 2, 2, 0), 0);
}

TEST(Helpers, DecayingMotionWorkedValues) {
  struct Case {
    const char* name;
    double got, want;
  };
  // A run-out is v / (1 - d), so 2.7 / 0.06 = 45, and n <= 0 asks for it. At speed 1 and decay 0.5
  // two cycles cover 1 + 0.5 = 1.5; the last speed is the one left afterwards, 1 * 0.5 * 0.5 =
  // 0.25. Motion that never ends or never gets there yields 210 rather than infinity.
  const Case cases[] = {
      {"run-out of 2.7 at 0.94", series_distance(2.7, 0.94, 0), 45},
      {"run-out without decay", series_distance(1, 1, 0), 210},
      {"run-out, negative n", series_distance(1, 0.5, -3), 2},
      {"two cycles at 0.5", series_distance(1, 0.5, 2), 1.5},
      {"no decay: plain sum", series_distance(0.5, 1, 3), 1.5},
      {"speed 2 to 1 at 0.5", series_distance_to_speed(2, 1, 0.5), 2},
      {"no slowing down needed", series_distance_to_speed(1, 1, 0.5), 0},
      {"no decay never slows", series_distance_to_speed(2, 1, 1), 210},
      {"too far for 1 at 0.94", series_steps(1, 0.94, 20), 210},
      {"too slow", series_steps(0.0005, 0.94, 0), 210},
      {"negative decay", series_steps(1, -0.5, 1), 210},
      {"two cycles at 0.5 steps", series_steps(1, 0.5, 1.5), 2},
      {"no decay steps", series_steps(2, 1, 6), 3},
      {"first speed", series_first_speed(0.5, 1.5, 2), 1},
      {"first speed no decay", series_first_speed(1, 6, 3), 2},
      {"first speed n <= 0", series_first_speed(0.94, 45, 0), 2.7},
      {"first speed n <= 0, d > 1", series_first_speed(1.5, 45, 0), 0},
      {"last speed", series_last_speed(0.5, 1.5, 2), 0.25},
      {"last speed no decay", series_last_speed(1, 6, 3), 2},
      {"last speed n <= 0", series_last_speed(0.5, 1.5, 0), 0},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(std::isfinite(c.got)) << c.name;
    EXPECT_NEAR(c.got, c.want, 1e-9) << c.name;
  }
}

// Steps, distance and start speed are three views of one relation.
TEST(Helpers, DecayingMotionRoundTrips) {
  const double decays[] = {0.94, 0.4, 0.99, 1.0};
  const double cycles[] = {0.5, 1, 3.7, 12, 40};
  for (double d : decays) {
    for (double n : cycles) {
      // In these tables only decay 0.4 over 40 cycles is skipped: 0.4^40 is about 1e-16, so the
      // distance no longer tells the cycle count.
      if (std::pow(d, n) < 1e-9) continue;  // counts as never reaching the end
      const double dist = series_distance(2.1, d, n);
      EXPECT_NEAR(series_steps(2.1, d, dist), n, 1e-6) << d << " " << n;
      EXPECT_NEAR(series_first_speed(d, dist, n), 2.1, 1e-9) << d << " " << n;
      EXPECT_NEAR(series_last_speed(d, dist, n), 2.1 * std::pow(d, n), 1e-9) << d << " " << n;
    }
  }
}

TEST(Helpers, AngleDiffAndBisectors) {
  // Set beforehand so that the 0 below proves angle_diff clears the flag itself.
  math_error = 1;
  EXPECT_NEAR(angle_diff(3 * pi / 4, -3 * pi / 4), pi / 2, 1e-12);
  EXPECT_EQ(math_error, 0);
  EXPECT_NEAR(angle_diff(0.1, -0.1), -0.2, 1e-12);
  EXPECT_NEAR(angle_diff(-3 * pi / 4, 3 * pi / 4), -pi / 2, 1e-12);
  EXPECT_NEAR(angle_diff(0, 4 * pi + 0.3), 0.3, 1e-12);

  // Here pi and -pi are the same direction and rounding may pick either, so only the size is
  // compared.
  EXPECT_NEAR(std::fabs(angle_bisector_ccw(3 * pi / 4, -3 * pi / 4)), pi, 1e-12);
  EXPECT_NEAR(angle_bisector_ccw(-3 * pi / 4, 3 * pi / 4), 0, 1e-12);
  EXPECT_NEAR(angle_bisector_ccw(0, pi / 2), pi / 4, 1e-12);
  // Counterclockwise from pi/2 to 0 is a turn of 3pi/2; half of it added to pi/2 gives 5pi/4, that
  // is -3pi/4. Argument order matters, while angle_bisector_near gives pi/4 for this pair.
  EXPECT_NEAR(angle_bisector_ccw(pi / 2, 0), -3 * pi / 4, 1e-12);
  EXPECT_NEAR(angle_bisector_opposite(0, pi / 2), -3 * pi / 4, 1e-12);

  EXPECT_NEAR(angle_bisector_near(pi / 4, -pi / 4), 0, 1e-12);
  EXPECT_NEAR(angle_bisector_near(3 * pi / 4, -3 * pi / 4), pi, 1e-12);
  EXPECT_NEAR(angle_bisector_near(pi / 2, 0), pi / 4, 1e-12);
  // Opposite directions are equally far both ways: the opposite bisector.
  EXPECT_NEAR(angle_bisector_near(0, pi), -pi / 2, 1e-12);

  // An unknown direction counts as 0; the last reduction decides the flag.
  EXPECT_NEAR(angle_diff(DIR_ERR, 0.5), 0.5, 1e-12);
  EXPECT_EQ(math_error, 0);
  EXPECT_NEAR(angle_diff(std::numeric_limits<double>::quiet_NaN(), 0.5), 0.5, 1e-12);
}

TEST(Helpers, Triangles) {
  struct Case {
    const char* name;
    double a, b, C, want;
  };
  // The expected angle is asin(a * sin C / b), so sides 1 and 2 with a right angle give asin(0.5)
  // = pi/6. Ratios beyond 1 or -1 are held at the limit, even when the division overflows, and a
  // side b near zero gives 0.
  const Case cases[] = {
      {"half ratio", 1, 2, pi / 2, pi / 6},
      {"negative side", -1, 2, pi / 2, -pi / 6},
      {"ratio exactly 1", 1, 1, pi / 2, pi / 2},
      {"ratio just above 1", 1.00005, 1, pi / 2, pi / 2},
      {"ratio beyond 1", 3, 1, pi / 2, pi / 2},
      {"ratio beyond -1", -3, 1, pi / 2, -pi / 2},
      {"huge ratio", 1e308, 1e-3, 1, pi / 2},
      {"infinite side", std::numeric_limits<double>::infinity(), 1, 1, pi / 2},
      {"zero side b", 1, 0.00005, 1, 0},
      {"angle reduced first", 1, 2, pi / 2 + 4 * pi, pi / 6},
  };
  for (const Case& c : cases) EXPECT_NEAR(law_of_sines_angle(c.a, c.b, c.C), c.want, 1e-12) << c.name;
  EXPECT_NEAR(abs_law_of_sines(-1, 2, pi / 2), pi / 6, 1e-12);
  EXPECT_NEAR(law_of_cosines(3, 4, pi / 2), 5, 1e-12);
  EXPECT_NEAR(law_of_cosines(-3, 4, pi / 2), 5, 1e-12);
  EXPECT_NEAR(law_of_cosines(1, 1, pi / 3), 1, 1e-12);
  EXPECT_EQ(law_of_cosines(3, 3, 0), 0);
}

TEST(Helpers, LineIntersection) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2, x3, y3, x4, y4;
    point want;
  };
  // Slopes 1 and 1.005 already count as parallel, and parallel lines give (0, 0). An x difference
  // of 0.05 counts as vertical: x is then the first point's 3, and y comes from the other line. In
  // the last row y = 1 meets y = x - 5 at x = 6.
  const Case cases[] = {
      {"crossing", 0, 0, 2, 2, 0, 2, 2, 0, {1, 1}},
      {"nearly parallel", 0, 0, 1, 1, 0, 3, 1, 4.005, {0, 0}},
      {"first counts as vertical", 3, 0, 3.05, 5, 0, 2, 10, 2, {3, 2}},
      {"second vertical", 0, 0, 10, 10, 4, -1, 4, 1, {4, 4}},
      {"both vertical", 1, 0, 1, 5, 2, 0, 2, 5, {0, 0}},
      {"offset from first point", 10, 1, 20, 1, 0, -5, 10, 5, {6, 1}},
  };
  for (const Case& c : cases) {
    const point p = line_intersection(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4);
    EXPECT_NEAR(p.x, c.want.x, 1e-9) << c.name;
    EXPECT_NEAR(p.y, c.want.y, 1e-9) << c.name;
  }
}

TEST(Helpers, PerpendicularFoot) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2, px, py;
    point want;
  };
  // Nearly axis-parallel lines are snapped to the axis through their first point, so the foot in
  // the first row is (5, 0) and not the exact one near (5.2, 0.26).
  const Case cases[] = {
      {"slope 0.05 counts as horizontal", 0, 0, 10, 0.5, 5, 5, {5, 0}},
      {"near vertical", 2, 0, 2.05, 10, 7, 3, {2, 3}},
      {"on the line", 0, 0, 10, 10, 3, 3, {3, 3}},
      {"diagonal", 0, 0, 10, 10, 0, 2, {1, 1}},
      {"steep", 0, 0, 1, -2, 5, 0, {1, -2}},
  };
  for (const Case& c : cases) {
    const point p = perpendicular_foot(c.x1, c.y1, c.x2, c.y2, c.px, c.py);
    EXPECT_NEAR(p.x, c.want.x, 1e-9) << c.name;
    EXPECT_NEAR(p.y, c.want.y, 1e-9) << c.name;
  }
}

}  // namespace
