/*
 * Checks the angle, polar vector and coordinate frame arithmetic, above all how bad input is
 * handled. Failures are reported through the global math_error next to a harmless fallback value,
 * so the tests set the flag beforehand and check both the result and the flag. The conversions
 * also read the agent's position and body direction from agent_record, and the fallback length
 * depends on server_params, which is why the fixture resets all three. Later tests compare
 * conversions with hand-made values and with their own inverses.
 */
#include "world/geometry.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>

#include "runtime/agent_record.h"
#include "runtime/server_params.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double inf = std::numeric_limits<double>::infinity();
// The NaNs are built from their bits because the tests depend on the exact sign and payload, which
// arithmetic would not guarantee.
const double default_nan = std::bit_cast<double>(default_nan_bits);
const double plus_nan = std::bit_cast<double>(0x7FF8000000000000ULL);
const double payload_nan = std::bit_cast<double>(0x7FF8000000001234ULL);
// The quiet bit is clear here, so the lowest mantissa bit has to be set: with an all-zero mantissa
// this pattern would be infinity.
const double signalling_nan = std::bit_cast<double>(0x7FF0000000000001ULL);

class Geometry : public ::testing::Test {
 protected:
  void SetUp() override {
    set_default_server_params();
    agent_record.pos = {0, 0};
    agent_record.body_dir = 0;
    math_error = 0;
  }
};

// Directions are compared as plain numbers, so pi and -pi count as different although they point
// the same way. A NaN in the result fails the check as well.
void expect_polar(polar got, polar want, const char* what, double tol = 1e-9) {
  EXPECT_NEAR(got.dist, want.dist, tol) << what;
  EXPECT_NEAR(got.dir, want.dir, tol) << what;
}

TEST_F(Geometry, BitPatternsAndNonFiniteTests) {
  EXPECT_EQ(double_bits_equal(default_nan, default_nan_bits), 1);
  EXPECT_EQ(double_bits_equal(inf, plus_inf_bits), 1);
  EXPECT_EQ(double_bits_equal(-inf, plus_inf_bits), 0);
  EXPECT_EQ(double_bits_equal(plus_nan, default_nan_bits), 0);
  EXPECT_EQ(double_bits_equal(0.0, 0), 1);
  EXPECT_EQ(double_bits_equal(-0.0, 0), 0);

  struct Case {
    const char* name;
    double v;
    int nan;
    int inf;
  };
  // is_nan_pattern has to accept a NaN of either kind and any payload listed here, and
  // is_inf_pattern both signs. DIR_ERR is an ordinary finite number, so neither test catches it
  // and callers must check for it separately.
  const Case cases[] = {
      {"default NaN", default_nan, 1, 0},
      {"positive quiet NaN", plus_nan, 1, 0},
      {"NaN with payload", payload_nan, 1, 0},
      {"signalling NaN", signalling_nan, 1, 0},
      {"0/0", std::nan(""), 1, 0},
      {"+inf", inf, 0, 1},
      {"-inf", -inf, 0, 1},
      {"zero", 0.0, 0, 0},
      {"largest", std::numeric_limits<double>::max(), 0, 0},
      {"denormal", std::numeric_limits<double>::denorm_min(), 0, 0},
      {"DIR_ERR", DIR_ERR, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_nan_pattern(c.v), c.nan) << c.name;
    EXPECT_EQ(is_inf_pattern(c.v), c.inf) << c.name;
  }
}

TEST_F(Geometry, NormAngleTable) {
  struct Case {
    const char* name;
    double a;
    double want;
    int error;
  };
  // The result keeps both ends, pi and -pi, and the sign of the input decides which one an odd
  // multiple reaches. For 9.5 pi, five turns are taken off: 9.5 pi - 10 pi = -pi/2. Beyond 10 pi
  // either way the answer is 0 with the flag set.
  const Case cases[] = {
      {"inside", 1.0, 1.0, 0},
      {"3pi/2", 3 * pi / 2, -pi / 2, 0},
      {"-3pi/2", -3 * pi / 2, pi / 2, 0},
      {"pi unchanged", pi, pi, 0},
      {"-pi unchanged", -pi, -pi, 0},
      {"3pi stops at pi", 3 * pi, pi, 0},
      {"-3pi stops at -pi", -3 * pi, -pi, 0},
      {"9.5pi", 9.5 * pi, -pi / 2, 0},
      {"-9.5pi", -9.5 * pi, pi / 2, 0},
      {"10pi accepted", 10 * pi, 0, 0},
      {"-10pi accepted", -10 * pi, 0, 0},
      {"10.0001pi", 10.0001 * pi, 0, 1},
      {"-10.0001pi", -10.0001 * pi, 0, 1},
      {"DIR_ERR", DIR_ERR, 0, 1},
      {"near DIR_ERR", DIR_ERR + 0.00005, 0, 1},
      {"huge", 1e300, 0, 1},
      {"-huge", -1e300, 0, 1},
      {"default NaN", default_nan, 0, 1},
      {"other NaN", payload_nan, 0, 1},
      {"positive NaN", plus_nan, 0, 1},
      {"+inf", inf, 0, 1},
      {"-inf", -inf, 0, 1},
  };
  for (const Case& c : cases) {
    // The flag starts at the opposite of the expected value, so norm_angle has to clear it on
    // success as well as set it on failure.
    math_error = 1 - c.error;
    const double got = norm_angle(c.a);
    EXPECT_NEAR(got, c.want, 1e-12) << c.name;
    EXPECT_EQ(math_error, c.error) << c.name;
  }
}

// Stepping by whole turns is how the reduction is defined; the closed form
// must agree with it everywhere in the accepted range.
TEST_F(Geometry, NormAngleAgreesWithStepping) {
  // The 20001 samples cover -10 pi to 10 pi with both ends included, in steps of pi / 1000, so the
  // odd multiples of pi where the result jumps are hit too.
  for (int i = -10000; i <= 10000; ++i) {
    double a = 10 * pi * i / 10000.0;
    const double input = a;
    while (std::fabs(a) > pi) a = a >= 0 ? a - 2 * pi : a + 2 * pi;
    const double got = norm_angle(input);
    ASSERT_NEAR(got, a, 1e-12) << input;
    // No tolerance here: rounding must not push the result past pi, even by the last bit.
    ASSERT_LE(std::fabs(got), pi) << input;
    ASSERT_EQ(math_error, 0) << input;
  }
}

TEST_F(Geometry, MakePolar) {
  struct Case {
    const char* name;
    double dist;
    double dir;
    bool valid;
  };
  // The direction is checked but not reduced, so 10 pi comes back unchanged. Degrees are caught
  // only by size: 90 is beyond 10 pi, about 31.4, whereas 20 degrees would pass as radians.
  const Case cases[] = {
      {"radians", 9, pi / 2, true},
      {"degrees", 9, 90, false},
      {"negative distance", -1, 0, false},
      {"largest distance", 210, 0, true},
      {"beyond largest", 210.0001, 0, false},
      {"unknown distance", 1000, 0, false},
      {"10pi direction kept", 1, 10 * pi, true},
      {"DIR_ERR", 1, DIR_ERR, false},
      {"NaN distance", default_nan, 0, false},
      {"NaN direction", 1, payload_nan, false},
      {"infinite distance", inf, 0, false},
  };
  for (const Case& c : cases) {
    math_error = 0;
    const polar p = make_polar(c.dist, c.dir);
    if (c.valid) {
      EXPECT_EQ(p.dist, c.dist) << c.name;
      EXPECT_EQ(p.dir, c.dir) << c.name;
      EXPECT_EQ(math_error, 0) << c.name;
    } else {
      EXPECT_EQ(p.dist, 0) << c.name;
      EXPECT_EQ(p.dir, 0) << c.name;
      EXPECT_EQ(math_error, 1) << c.name;
    }
  }
  // A valid construction does not clear an earlier error.
  math_error = 1;
  // This differs from norm_angle, which clears the flag on success. A caller that wants to know
  // about this call alone has to reset math_error first.
  make_polar(9, pi / 2);
  EXPECT_EQ(math_error, 1);
}

// Operands every vector operation must reject.
const polar invalid_operands[] = {
    {211, 0}, {-1, 0}, {1000, 0}, {1, DIR_ERR}, {1, 10.01 * pi}, {1, -10.01 * pi},
    {default_nan, 0}, {1, payload_nan}, {inf, 0}, {1, -inf},
};

TEST_F(Geometry, InvalidOperandsGiveErrorResults) {
  const polar ok{3, 0.5};
  // The error vector is not zero: its length is twice the player size, 2 x 0.3 = 0.6 with the
  // default parameters.
  const polar error{0.6, 0};
  for (const polar& bad : invalid_operands) {
    struct Op {
      const char* name;
      // A plain function pointer is enough because the lambdas below capture nothing. Both
      // operands are passed to each of them, so the bad one can be tried on either side.
      polar (*run)(polar, polar);
    };
    const Op ops[] = {
        {"add a", [](polar b, polar o) { return polar_add(b, o); }},
        {"add b", [](polar b, polar o) { return polar_add(o, b); }},
        {"sub a", [](polar b, polar o) { return polar_sub(b, o); }},
        {"sub b", [](polar b, polar o) { return polar_sub(o, b); }},
        {"negate", [](polar b, polar) { return polar_negate(b); }},
        {"rotate", [](polar b, polar) { return polar_rotate(b, 0.1); }},
        {"rotate minus", [](polar b, polar) { return polar_rotate_minus(b, 0.1); }},
        {"component a", [](polar b, polar o) { return polar_component(b, o); }},
        {"component b", [](polar b, polar o) { return polar_component(o, b); }},
    };
    for (const Op& op : ops) {
      // Cleared before each operation, so an error left by the previous one cannot make this one
      // pass.
      math_error = 0;
      const polar got = op.run(bad, ok);
      EXPECT_EQ(got.dist, error.dist) << op.name << " " << bad.dist << "," << bad.dir;
      EXPECT_EQ(got.dir, error.dir) << op.name << " " << bad.dist << "," << bad.dir;
      EXPECT_EQ(math_error, 1) << op.name << " " << bad.dist << "," << bad.dir;
    }
    math_error = 0;
    // The dot product falls back to 0, unlike polar_length, which returns the length of the error
    // vector.
    EXPECT_EQ(polar_dot(bad, ok), 0);
    EXPECT_EQ(math_error, 1);
    math_error = 0;
    EXPECT_EQ(polar_dot(ok, bad), 0);
    EXPECT_EQ(math_error, 1);
    math_error = 0;
    EXPECT_EQ(polar_length(bad), 0.6);
    EXPECT_EQ(math_error, 1);
  }
}

TEST_F(Geometry, ErrorPolarFollowsPlayerSize) {
  // Twice 0.5 gives 1.0, so the fallback is computed from the current parameter and is not a fixed
  // 0.6.
  server_params.player_size = 0.5;
  const polar got = polar_add({211, 0}, {1, 0});
  EXPECT_EQ(got.dist, 1.0);
  EXPECT_EQ(polar_length({211, 0}), 1.0);
}

TEST_F(Geometry, PolarAdd) {
  math_error = 1;
  // A vector this short counts as zero: the other operand is returned exactly, without a trip
  // through sine and cosine, and the flag is cleared.
  const polar tiny = polar_add({0.00005, 1}, {3, 2});
  EXPECT_EQ(tiny.dist, 3);
  EXPECT_EQ(tiny.dir, 2);
  EXPECT_EQ(math_error, 0);

  const polar other_tiny = polar_add({3, 2}, {0.00005, 1});
  EXPECT_EQ(other_tiny.dist, 3);
  EXPECT_EQ(other_tiny.dir, 2);

  const polar opposite = polar_add({3, 0}, {3, pi});
  // Vectors that cancel leave a length of 0.00001 instead of 0, so code that looks for a zero sum
  // must compare with a tolerance.
  EXPECT_NEAR(opposite.dist, 0.00001, 1e-12);

  expect_polar(polar_add({3, 0}, {4, pi / 2}), {5, std::atan2(4, 3)}, "3-4-5");
  expect_polar(polar_add({2, -pi / 2}, {2, pi}), {std::sqrt(8.0), -3 * pi / 4}, "third quadrant");
  // Directions beyond one turn are valid operands.
  expect_polar(polar_add({1, 4 * pi}, {1, pi / 2 + 2 * pi}), {std::sqrt(2.0), pi / 4}, "wound");
  EXPECT_EQ(math_error, 0);

  // The angle between the vectors cannot be reduced: the flag stays set
  // although a sum is returned.
  polar_add({1, 10 * pi}, {1, -pi / 2});
  // The directions differ by 10 pi + pi/2 = 10.5 pi, just past the accepted 10 pi.
  EXPECT_EQ(math_error, 1);
}

TEST_F(Geometry, PolarSub) {
  expect_polar(polar_sub({0, 0}, {5, pi / 2}), {5, -pi / 2}, "from zero");
  EXPECT_EQ(math_error, 0);
  const polar a{7.3, 1.1};
  // Subtracting a vector from itself need not give exactly 0, hence an upper bound and no check of
  // the direction.
  EXPECT_LE(polar_sub(a, a).dist, 0.00001 + 1e-15);
  const polar same = polar_sub(a, {0.00002, 3});
  EXPECT_EQ(same.dist, a.dist);
  EXPECT_EQ(same.dir, a.dir);
  // From the point (0, 3) to the point (5, 0).
  expect_polar(polar_sub({5, 0}, {3, pi / 2}), {std::sqrt(34.0), std::atan2(-3, 5)}, "b to a");
  // The negation of b falls out of range: error result.
  math_error = 0;
  // Negation turns the direction by -pi, so the valid -9.5 pi becomes -10.5 pi and is refused by
  // the addition that follows.
  const polar failed = polar_sub({1, 0}, {1, -9.5 * pi});
  EXPECT_EQ(failed.dist, 0.6);
  EXPECT_EQ(math_error, 1);
}

TEST_F(Geometry, NegateDotLength) {
  math_error = 1;
  expect_polar(polar_negate({2, pi / 4}), {2, -3 * pi / 4}, "negate");
  EXPECT_EQ(math_error, 0);
  EXPECT_NEAR(polar_dot({2, 0}, {3, pi / 3}), 3.0, 1e-12);
  EXPECT_NEAR(polar_dot({2, 0}, {3, pi / 2}), 0.0, 1e-12);
  // Lengths below the same small threshold as in polar_add are reported as exactly 0, and this is
  // no error.
  EXPECT_EQ(polar_length({0.00005, 0}), 0);
  EXPECT_EQ(polar_length({4, 1}), 4);
  EXPECT_EQ(math_error, 0);
}

TEST_F(Geometry, Rotations) {
  struct Case {
    const char* name;
    polar p;
    double a;
    polar want;
    int error;
  };
  // Two limits apply. An angle of 50 is below 100 pi, about 314, but the sum cannot be reduced, so
  // the length 1 survives with direction 0. An angle of 400 is refused outright and gives the
  // error vector.
  const Case cases[] = {
      {"3pi/2", {1, 0}, 3 * pi / 2, {1, -pi / 2}, 0},
      {"sum beyond 10pi", {1, 0}, 50, {1, 0}, 1},
      {"angle beyond 100pi", {1, 0}, 400, {0.6, 0}, 1},
      {"angle DIR_ERR", {1, 0}, DIR_ERR, {0.6, 0}, 1},
      {"angle NaN", {1, 0}, default_nan, {0.6, 0}, 1},
      {"angle inf", {1, 0}, inf, {0.6, 0}, 1},
  };
  for (const Case& c : cases) {
    math_error = 1 - c.error;
    expect_polar(polar_rotate(c.p, c.a), c.want, c.name);
    EXPECT_EQ(math_error, c.error) << c.name;
    math_error = 1 - c.error;
    // DIR_ERR is rejected as it is, not negated.
    const double minus = c.a == DIR_ERR ? DIR_ERR : -c.a;
    // Turning back by the negated angle has to match polar_rotate in value and flag, including for
    // the rejected angles.
    expect_polar(polar_rotate_minus(c.p, minus), c.want, c.name);
    EXPECT_EQ(math_error, c.error) << c.name;
  }
  expect_polar(polar_rotate_minus({2, 0}, pi / 2), {2, -pi / 2}, "minus");
}

// Goes through the standard library only, so the expected values below do not depend on the code
// under test.
polar to_polar(double x, double y) { return {std::hypot(x, y), std::atan2(y, x)}; }

TEST_F(Geometry, ComponentIsFootOfPerpendicular) {
  struct Case {
    double ax, ay, bx, by;
  };
  const Case cases[] = {
      {-3, 2, 4, 2}, {4, 2, -3, 2}, {-3, -2, 4, -2}, {4, -2, -3, -2},
      {3, -5, 3, 6}, {3, 6, 3, -5}, {-3, 6, -3, -5}, {1, 5, 6, 1},
      {-6, -1, -1, -7}, {10, 10, 20, 15},
  };
  for (const Case& c : cases) {
    const double dx = c.bx - c.ax, dy = c.by - c.ay;
    // t is where the line through a and b comes closest to the origin. For (-3, 2) and (4, 2) it
    // is 21 / 49 = 3/7, and the foot is (0, 2). It is not limited to the segment: for (10, 10) and
    // (20, 15) t is -1.2 and the foot is (-2, 4).
    const double t = -(c.ax * dx + c.ay * dy) / (dx * dx + dy * dy);
    const polar want = to_polar(c.ax + t * dx, c.ay + t * dy);
    math_error = 1;
    const polar got = polar_component(to_polar(c.ax, c.ay), to_polar(c.bx, c.by));
    EXPECT_EQ(math_error, 0);
    EXPECT_NEAR(got.dist, want.dist, 1e-9) << c.ax << "," << c.ay << " " << c.bx << "," << c.by;
    // The cosine of the difference ignores whole turns, so directions either side of pi still
    // agree.
    EXPECT_NEAR(std::cos(got.dir - want.dir), 1.0, 1e-9)
        << c.ax << "," << c.ay << " " << c.bx << "," << c.by;
  }
}

TEST_F(Geometry, Points) {
  EXPECT_EQ(points_equal({0, 0}, {0.0001, 0}), 0);
  EXPECT_EQ(points_equal({0, 0}, {0, -0.0001}), 0);
  // Each axis is compared on its own: these points are about 0.000127 apart, more than the limit
  // of 0.0001, and still count as equal.
  EXPECT_EQ(points_equal({0, 0}, {0.00009, -0.00009}), 1);
  const point s = point_add({1, 2}, {3, -5});
  EXPECT_EQ(s.x, 4);
  EXPECT_EQ(s.y, -3);
  const point d = point_sub({1, 2}, {3, -5});
  EXPECT_EQ(d.x, -2);
  EXPECT_EQ(d.y, 7);
  EXPECT_NEAR(point_distance({1, 1}, {4, -3}), 5.0, 1e-12);
}

TEST_F(Geometry, FrameConversions) {
  agent_record.pos = {10, -5};
  agent_record.body_dir = pi / 2;
  // With the body facing pi/2, two metres ahead adds 2 to y: (10, -5) becomes (10, -3).
  const point g = polar2glob({2, 0});
  EXPECT_NEAR(g.x, 10, 1e-12);
  EXPECT_NEAR(g.y, -3, 1e-12);
  // A direction of -pi/2 is to the agent's right. Added to the body's pi/2 it gives 0 in the field
  // frame, so x grows by 3.
  const point behind_right = polar2glob({3, -pi / 2});
  EXPECT_NEAR(behind_right.x, 13, 1e-12);
  EXPECT_NEAR(behind_right.y, -5, 1e-12);

  const point targets[] = {{10, -3}, {-40, 20}, {52.5, 0}, {10.5, -5.5}, {0, -34}};
  for (const point& q : targets) {
    const polar p = glob2polar(q);
    EXPECT_EQ(math_error, 0);
    const point back = polar2glob(p);
    EXPECT_NEAR(back.x, q.x, 1e-9);
    EXPECT_NEAR(back.y, q.y, 1e-9);
  }
  expect_polar(glob2polar({10, -3}), {2, 0}, "ahead");

  // Velocity seen along the sight direction pi/2 (to the left), body to
  // the north: the object moves to the west.
  const point w = polar_to_global_vector({1.5, 0}, pi / 2);
  // The angles add up: 0 relative to the sight line, pi/2 for the sight line and pi/2 for the body
  // make pi, which is the negative x direction.
  EXPECT_NEAR(w.x, -1.5, 1e-12);
  EXPECT_NEAR(w.y, 0, 1e-12);
  expect_polar(global_vector_to_polar(w, pi / 2), {1.5, 0}, "vector back");
  const point v = polar_to_global_vector({0.7, -2.0}, 0.4);
  expect_polar(global_vector_to_polar(v, 0.4), {0.7, -2.0}, "vector round trip");
}

// The agent at (10, -5) with the body direction of each case; the values
// were computed apart from the code, in the field frame (x toward the
// opponent goal, angles counter-clockwise from it).
struct frame_case {
  // Becomes part of the test's name, so it must be unique and consist of letters, digits and
  // underscores.
  const char* name;
  double body_dir;
  point ahead_left;    // polar2glob of (4, pi/3)
  polar to_corner;     // glob2polar of (-20, 15)
  point velocity;      // polar_to_global_vector of (1.5, 0.5) seen along 1.0
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// frame_case. Failures then show the name and not the raw bytes.
void PrintTo(const frame_case& c, std::ostream* os) { *os << c.name; }

const frame_case frame_cases[] = {
    {"facing_the_opponent_goal", 0.0, {12.0, -1.535898384862}, {36.055512754640, 2.553590050042},
     {0.106105802502, 1.496242479906}},
    {"facing_the_own_goal", pi, {8.0, -8.464101615138}, {36.055512754640, -0.588002603548},
     {-0.106105802502, -1.496242479906}},
    {"half_right", -pi / 4, {13.863703305156, -3.964723819590}, {36.055512754640, -2.944197093740},
     {1.133031336313, 0.982975071369}},
    {"back_left", 2.5, {6.324544447901, -6.578298604366}, {36.055512754640, 0.053590050042},
     {-0.980465431295, -1.135203742962}},
    // The corner's direction wraps round past pi.
    {"just_short_of_minus_pi", -3.0, {8.508869054648, -8.711674622568},
     {36.055512754640, -0.729595257137}, {0.106105802502, -1.496242479906}},
};

// Deriving from Geometry brings its SetUp along, so the parameters and math_error are reset before
// each case.
class FrameAtBodyDirection : public Geometry, public ::testing::WithParamInterface<frame_case> {};

TEST_P(FrameAtBodyDirection, ConvertsBothWays) {
  const frame_case& c = GetParam();
  agent_record.pos = {10, -5};
  agent_record.body_dir = c.body_dir;
  const point g = polar2glob({4, pi / 3});
  EXPECT_NEAR(g.x, c.ahead_left.x, 1e-9);
  EXPECT_NEAR(g.y, c.ahead_left.y, 1e-9);
  expect_polar(glob2polar(c.ahead_left), {4, pi / 3}, "back to the body frame");
  // The corner lies (-30, 20) from the agent, so its distance is sqrt(1300), about 36.06, in each
  // case, and only the direction depends on the body. With the body at -3.0 it is 2.5536 + 3.0 =
  // 5.5536, less one turn -0.7296.
  expect_polar(glob2polar({-20, 15}), c.to_corner, "corner");
  EXPECT_EQ(math_error, 0);
  // The field direction is 0.5 + 1.0 + body_dir. For a body at 0 this gives x = 1.5 cos 1.5, about
  // 0.106. The agent's position plays no part in a velocity.
  const point v = polar_to_global_vector({1.5, 0.5}, 1.0);
  EXPECT_NEAR(v.x, c.velocity.x, 1e-9);
  EXPECT_NEAR(v.y, c.velocity.y, 1e-9);
  expect_polar(global_vector_to_polar(c.velocity, 1.0), {1.5, 0.5}, "velocity back");
  EXPECT_EQ(math_error, 0);
}

INSTANTIATE_TEST_SUITE_P(Geometry, FrameAtBodyDirection, ::testing::ValuesIn(frame_cases),
                         [](const ::testing::TestParamInfo<frame_case>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Geometry, UnknownBodyDirection) {
  agent_record.pos = {1, 1};
  agent_record.body_dir = DIR_ERR;
  // An unknown body direction is taken as 0 here, so the point two metres to the left of (1, 1) is
  // (1, 3).
  const point g = polar2glob({2, pi / 2});
  EXPECT_NEAR(g.x, 1, 1e-9);
  EXPECT_NEAR(g.y, 3, 1e-9);
  math_error = 0;
  // The distance does not need the body direction and stays right, 5 for an offset of (3, 4). The
  // direction is only a placeholder 0, so callers have to look at math_error before using it.
  const polar p = glob2polar({4, 5});
  EXPECT_NEAR(p.dist, 5, 1e-12);
  EXPECT_EQ(p.dir, 0);
  EXPECT_EQ(math_error, 1);

  // The velocity's direction is as unknown as the own one.
  math_error = 0;
  const polar v = global_vector_to_polar({0.6, 0.8}, 0.3);
  EXPECT_NEAR(v.dist, 1, 1e-12);
  EXPECT_EQ(math_error, 1);
  agent_record.body_dir = 0;
  // The flag is still 1 from the failed conversion above, so this also shows that a successful one
  // clears it.
  global_vector_to_polar({0.6, 0.8}, 0.3);
  EXPECT_EQ(math_error, 0);
}

}  // namespace
