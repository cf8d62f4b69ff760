#include "world/localize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "link/flag_table.h"
#include "world/geometry.h"
#include "world/seen_objects.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180.0;

double wrap(double a) { return std::remainder(a, 2 * pi); }

// Distances as the server reports them: on a logarithmic scale of the given
// step, then to 0.1 m.
double server_distance(double d, double step = 0.1) {
  return 0.1 * std::rint(std::exp(std::rint(std::log(d) / step) * step) / 0.1);
}

struct true_pose {
  point pos;    // own team's frame
  double body;  // radians, own team's frame
  double neck;  // radians, relative to the body
  int side;
  int view_width;  // 0 narrow, 1 normal, 2 wide
};

void add_object(visual_info& see, seen_object object) {
  see.objects[see.count++] = object;
}

// The see a server would send for the pose: every field flag inside the
// view cone, and the field line the view direction leaves the field
// through, with the angle between the view direction and that line. The
// server works in the left team's frame; flag directions are then turned
// into the body frame, as the see processing does before localisation.
visual_info see_from_pose(const true_pose& p, double step = 0.1) {
  visual_info see{};
  const point at = p.side == 1 ? p.pos : point{-p.pos.x, -p.pos.y};
  const double head = wrap((p.side == 1 ? p.body : p.body + pi) + p.neck);
  const double half_view = (p.view_width == 0 ? 22.5 : p.view_width == 1 ? 45.0 : 90.0) * deg;

  for (int id = 0; id <= 52; ++id) {
    const double dx = flag_table[id].x - at.x, dy = flag_table[id].y - at.y;
    const double rel = wrap(std::atan2(dy, dx) - head);
    if (std::fabs(rel) >= half_view) continue;
    const double head_dir = std::rint(rel / deg);
    const double body_dir = wrap(p.neck + head_dir * deg) / deg;
    add_object(see, make_seen_object(OBJ_FLAG, id, server_distance(std::hypot(dx, dy), step), body_dir));
  }

  // Where the view ray crosses each side line (l, t, b, r: ids 1..4).
  struct side_line {
    int id;
    double along;  // direction of the line itself
    double t;      // ray length to it, <= 0 when behind
  };
  const double c = std::cos(head), s = std::sin(head);
  side_line lines[4] = {
      {1, pi / 2, c < -1e-9 ? (-52.5 - at.x) / c : -1},
      {2, 0, s < -1e-9 ? (-34 - at.y) / s : -1},
      {3, 0, s > 1e-9 ? (34 - at.y) / s : -1},
      {4, pi / 2, c > 1e-9 ? (52.5 - at.x) / c : -1},
  };
  const side_line* crossed = nullptr;
  for (const side_line& l : lines) {
    if (l.t > 0 && (!crossed || l.t < crossed->t)) crossed = &l;
  }
  if (crossed) {
    // Of the line's two directions, the one within 90 degrees of the view.
    double rel = wrap(crossed->along - head);
    if (std::fabs(rel) > pi / 2) rel = wrap(rel + pi);
    add_object(see, make_seen_object(OBJ_LINE, crossed->id, server_distance(crossed->t, step),
                                std::rint(rel / deg)));
  }
  return see;
}

struct pose_case {
  true_pose pose;
  const char* name;
};

void PrintTo(const pose_case& c, std::ostream* os) { *os << c.name; }

const pose_case pose_cases[] = {
    {{{-10, 0}, 0, 0, 1, 1}, "kick-off spot, facing the opponent goal"},
    {{{20, -15}, 30.4 * deg, -40.3 * deg, 1, 2}, "opponent half, wide view, neck turned"},
    {{{-40, 25}, 170.6 * deg, 20.25 * deg, 2, 1}, "right side, near the own goal"},
    {{{0, 30}, -100.3 * deg, 60 * deg, 2, 0}, "right side, narrow view along the side line"},
    {{{45, 10}, -44.7 * deg, 0, 1, 0}, "narrow view near the opponent goal"},
    {{{-30, -20}, 120.45 * deg, -89 * deg, 1, 1}, "neck at its limit"},
    {{{50, -30}, 135.2 * deg, 44 * deg, 2, 2}, "right side, corner, looking across the field"},
    {{{5, 5}, -169.6 * deg, -10 * deg, 2, 1}, "right side, centre, facing the own goal"},
    {{{-50, -32}, 60.3 * deg, 10 * deg, 1, 1}, "own corner"},
    {{{30, 33}, -75.5 * deg, -5 * deg, 1, 0}, "bottom line, narrow view upward"},
    {{{-20, 10}, 95.35 * deg, 3 * deg, 2, 2}, "right side, wide view down the field"},
};

class LocalizeFromPose : public ::testing::TestWithParam<pose_case> {};

TEST_P(LocalizeFromPose, PoseWithinToleranceOfTruth) {
  const true_pose& truth = GetParam().pose;
  for (double step : {0.1, 0.01}) {
    const visual_info see = see_from_pose(truth, step);
    point pos{999, 999};
    double dir = 999;
    ASSERT_EQ(localize_from_flags(see, truth.side, truth.neck, pos, dir), 1) << GetParam().name;
    EXPECT_LT(std::hypot(pos.x - truth.pos.x, pos.y - truth.pos.y), 1.5)
        << GetParam().name << " step " << step << ": got (" << pos.x << ", " << pos.y << ")";
    EXPECT_LT(std::fabs(wrap(dir - truth.body)) / deg, 2.0)
        << GetParam().name << " step " << step << ": got " << dir / deg << " degrees";
  }
}

INSTANTIATE_TEST_SUITE_P(AcrossTheField, LocalizeFromPose, ::testing::ValuesIn(pose_cases));

visual_info see_of(std::initializer_list<seen_object> objects) {
  visual_info see{};
  for (const seen_object& o : objects) add_object(see, o);
  return see;
}

TEST(HeadDirFromLines, RightLineGivesHeadDirectionForBothSides) {
  const visual_info see = see_of({make_seen_object(OBJ_LINE, 4, 20, 30)});
  double dir = 0;
  ASSERT_EQ(head_dir_from_lines(see, 1, dir), 1);
  EXPECT_NEAR(dir, 60 * deg, 1e-9);
  ASSERT_EQ(head_dir_from_lines(see, 2, dir), 1);
  EXPECT_NEAR(dir, 60 * deg - pi, 1e-9);

  point pos{};
  double body = 0;
  localize_from_flags(see, 1, 0.2, pos, body);
  EXPECT_NEAR(body, 60 * deg - 0.2, 1e-9);
}

TEST(HeadDirFromLines, EachLineOnBothSidesOfTheView) {
  struct {
    int id;
    double dir;      // degrees, head-relative
    double head;     // expected, degrees
  } cases[] = {
      {1, 30, -120}, {1, -30, 120}, {2, 30, -30}, {2, -30, -150},
      {3, 30, 150},  {3, -30, 30},  {4, 30, 60},  {4, -30, -60},
  };
  for (const auto& c : cases) {
    double dir = 0;
    ASSERT_EQ(head_dir_from_lines(see_of({make_seen_object(OBJ_LINE, c.id, 20, c.dir)}), 1, dir), 1);
    EXPECT_NEAR(dir / deg, c.head, 1e-9) << "line " << c.id << " at " << c.dir;
  }
}

TEST(HeadDirFromLines, FartherOfTheFirstTwoLinesDecides) {
  double dir = 0;
  // l at 10 m would give -120, r at 30 m gives 60.
  ASSERT_EQ(head_dir_from_lines(see_of({make_seen_object(OBJ_LINE, 1, 10, 30),
                                        make_seen_object(OBJ_LINE, 4, 30, 30)}),
                                1, dir),
            1);
  EXPECT_NEAR(dir / deg, 60, 1e-9);
  ASSERT_EQ(head_dir_from_lines(see_of({make_seen_object(OBJ_LINE, 4, 30, 30),
                                        make_seen_object(OBJ_LINE, 1, 10, 30)}),
                                1, dir),
            1);
  EXPECT_NEAR(dir / deg, 60, 1e-9);
  // On equal distances the second one.
  ASSERT_EQ(head_dir_from_lines(see_of({make_seen_object(OBJ_LINE, 4, 30, 30),
                                        make_seen_object(OBJ_LINE, 1, 30, 30)}),
                                1, dir),
            1);
  EXPECT_NEAR(dir / deg, -120, 1e-9);
}

TEST(HeadDirFromLines, NoLineOrUnknownLineFails) {
  double dir = 7;
  EXPECT_EQ(head_dir_from_lines(see_of({make_seen_object(OBJ_FLAG, 0, 10, 0)}), 1, dir), 0);
  seen_object unknown = make_seen_object(OBJ_LINE, 0, 10, 20);
  unknown.identified = 0;
  EXPECT_EQ(head_dir_from_lines(see_of({unknown}), 1, dir), 0);
  EXPECT_EQ(dir, 7);
}

TEST(FlagPosition, OwnFrameBySide) {
  point p{};
  ASSERT_EQ(flag_position(30, 1, p), 1);  // "r b 30"
  EXPECT_EQ(p.x, 57.5);
  EXPECT_EQ(p.y, 30);
  ASSERT_EQ(flag_position(30, 2, p), 1);
  EXPECT_EQ(p.x, -57.5);
  EXPECT_EQ(p.y, -30);
  ASSERT_EQ(flag_position(52, 1, p), 1);  // "b r 50", the last field flag
  EXPECT_EQ(flag_position(FLAG_UNKNOWN, 1, p), 0);
  EXPECT_EQ(flag_position(54, 1, p), 0);
  EXPECT_EQ(flag_position(-1, 1, p), 0);
  EXPECT_EQ(flag_position(0, 3, p), 0);
}

TEST(LocalizeFromFlags, NearerFlagsWeighMore) {
  // Centre flag at 9.9 m implies (-9.9, 0) with weight 0.1; "p r c" (36, 0)
  // at 46 m implies (-10, 0) with weight 1/46.1.
  const visual_info see = see_of({make_seen_object(OBJ_LINE, 4, 60, 90),
                                  make_seen_object(OBJ_FLAG, 0, 9.9, 0),
                                  make_seen_object(OBJ_FLAG, 11, 46, 0)});
  point pos{};
  double dir = 1;
  ASSERT_EQ(localize_from_flags(see, 1, 0, pos, dir), 1);
  EXPECT_NEAR(dir, 0, 1e-12);
  const double expected = (0.1 * -9.9 + (1 / 46.1) * -10) / (0.1 + 1 / 46.1);
  EXPECT_NEAR(pos.x, expected, 1e-9);
  EXPECT_NEAR(pos.x, -9.918, 0.0005);
  EXPECT_NEAR(pos.y, 0, 1e-9);
}

TEST(LocalizeFromFlags, OnlyIdentifiedFlagsWithADirectionCount) {
  seen_object far_flag = make_seen_object(OBJ_FLAG, FLAG_UNKNOWN, 60, 10);
  far_flag.identified = 0;
  seen_object direction_only = make_seen_object(OBJ_FLAG, 11, 5, SEEN_NO_DIR);
  point pos{3, 4};
  double dir = 0;
  // A see with a line but no usable flag: the position is not touched.
  EXPECT_EQ(localize_from_flags(see_of({make_seen_object(OBJ_LINE, 4, 60, 90), far_flag,
                                        direction_only}),
                                1, 0, pos, dir),
            0);
  EXPECT_EQ(pos.x, 3);
  EXPECT_EQ(pos.y, 4);
  // The same with one good flag: only that one decides.
  ASSERT_EQ(localize_from_flags(see_of({make_seen_object(OBJ_LINE, 4, 60, 90), far_flag,
                                        direction_only, make_seen_object(OBJ_FLAG, 0, 10, 0)}),
                                1, 0, pos, dir),
            1);
  EXPECT_NEAR(pos.x, -10, 1e-9);
  EXPECT_NEAR(pos.y, 0, 1e-9);
}

TEST(LocalizeFromFlags, NoLineFailsEvenWithFlags) {
  point pos{3, 4};
  double dir = 0.5;
  EXPECT_EQ(localize_from_flags(see_of({make_seen_object(OBJ_FLAG, 0, 10, 0)}), 1, 0, pos, dir), 0);
  EXPECT_EQ(pos.x, 3);
  EXPECT_EQ(dir, 0.5);
}

TEST(LocalizeFromFlags, RealSeeOfTheServer) {
  // "(see 0 ((f c) 10 0 0 0) ... ((l r) 62.8 90))" of a player placed at
  // (-10, 0) facing the opponent goal, left side; the head is not turned.
  const visual_info see = see_of({make_seen_object(OBJ_FLAG, 0, 10, 0),
                                  make_seen_object(OBJ_FLAG, 3, 70.8, -29),
                                  make_seen_object(OBJ_FLAG, 4, 70.8, 29),
                                  make_seen_object(OBJ_FLAG, 11, 46.1, 0),
                                  make_seen_object(OBJ_FLAG, 27, 67.4, 0),
                                  make_seen_object(OBJ_LINE, 4, 62.8, 90)});
  point pos{};
  double dir = 1;
  ASSERT_EQ(localize_from_flags(see, 1, 0, pos, dir), 1);
  EXPECT_NEAR(dir, 0, 1e-9);
  EXPECT_NEAR(pos.x, -10, 0.5);
  EXPECT_NEAR(pos.y, 0, 0.5);
}

}  // namespace

namespace {

// A flag that no server would report, beside a good one: the good one alone
// must decide, and without it the see gives no position at all.
struct malformed_flag_case {
  const char* name;
  double dist;
  double dir;  // degrees, body-relative
};

const malformed_flag_case malformed_flag_cases[] = {
    {"negative_distance", -0.1, 0},
    {"zero_distance", 0, 0},
    {"infinite_distance", std::numeric_limits<double>::infinity(), 0},
    {"distance_not_a_number", std::numeric_limits<double>::quiet_NaN(), 0},
};

void PrintTo(const malformed_flag_case& c, std::ostream* os) { *os << c.name; }

class LocalizeMalformedFlag : public ::testing::TestWithParam<malformed_flag_case> {};

TEST_P(LocalizeMalformedFlag, TakesNoPart) {
  const malformed_flag_case& c = GetParam();
  const seen_object line = make_seen_object(OBJ_LINE, 4, 62.5, 90);
  const seen_object bad = make_seen_object(OBJ_FLAG, 0, c.dist, c.dir);  // "f c"
  point pos{3, 4};
  double dir = 0.5;
  EXPECT_EQ(localize_from_flags(see_of({line, bad}), 1, 0, pos, dir), 0);
  EXPECT_EQ(pos.x, 3);
  EXPECT_EQ(pos.y, 4);

  // "p r c" (36, 0) 46 m straight ahead: the agent stands at (-10, 0).
  ASSERT_EQ(localize_from_flags(see_of({line, bad, make_seen_object(OBJ_FLAG, 11, 46, 0)}), 1, 0,
                                pos, dir),
            1);
  EXPECT_NEAR(pos.x, -10, 1e-9);
  EXPECT_NEAR(pos.y, 0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(BadDistances, LocalizeMalformedFlag, ::testing::ValuesIn(malformed_flag_cases),
                         [](const ::testing::TestParamInfo<malformed_flag_case>& info) {
                           return std::string(info.param.name);
                         });

TEST(LocalizeFromFlags, MeanThatIsNoNumberIsNoPosition) {
  // A flag direction that is no number or infinite spoils the mean.
  for (double bad_dir : {std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()}) {
    point pos{3, 4};
    double dir = 0.5;
    EXPECT_EQ(localize_from_flags(see_of({make_seen_object(OBJ_LINE, 4, 62.5, 90),
                                          make_seen_object(OBJ_FLAG, 11, 46, 0),
                                          make_seen_object(OBJ_FLAG, 0, 10, bad_dir)}),
                                  1, 0, pos, dir),
              0)
        << bad_dir;
    EXPECT_EQ(pos.x, 3) << bad_dir;
    EXPECT_EQ(pos.y, 4) << bad_dir;
  }
}

}  // namespace
