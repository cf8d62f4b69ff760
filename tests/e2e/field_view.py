"""What a server shows a player at a known pose: the field flags inside its
view cone and the side line its view leaves the field through, with
distances rounded to 0.1 m and directions to whole degrees, as see texts.

Coordinates are the left team's (the server's): x toward the right goal,
y toward the bottom line, directions counted from the x axis toward y.
"""

import math

# (wire name, x, y) of every field flag.
FLAGS = [
    ("c", 0.0, 0.0), ("l t", -52.5, -34.0), ("l b", -52.5, 34.0), ("r t", 52.5, -34.0),
    ("r b", 52.5, 34.0), ("c t", 0.0, -34.0), ("c b", 0.0, 34.0),
    ("p l t", -36.0, -20.16), ("p l c", -36.0, 0.0), ("p l b", -36.0, 20.16),
    ("p r t", 36.0, -20.16), ("p r c", 36.0, 0.0), ("p r b", 36.0, 20.16),
    ("g l t", -52.5, -7.01), ("g l b", -52.5, 7.01), ("g r t", 52.5, -7.01),
    ("g r b", 52.5, 7.01),
]
# The flags 5 m outside the goal lines ("l t 30" ... "r b 30") and the side
# lines ("t l 50" ... "b r 50").
for end, x in (("l", -57.5), ("r", 57.5)):
    FLAGS.append((f"{end} 0", x, 0.0))
    for n in (10, 20, 30):
        FLAGS += [(f"{end} t {n}", x, -float(n)), (f"{end} b {n}", x, float(n))]
for edge, y in (("t", -39.0), ("b", 39.0)):
    FLAGS.append((f"{edge} 0", 0.0, y))
    for n in (10, 20, 30, 40, 50):
        FLAGS += [(f"{edge} l {n}", -float(n), y), (f"{edge} r {n}", float(n), y)]

HALF_VIEW = {"narrow": 22.5, "normal": 45.0, "wide": 90.0}


def wrap_degrees(a):
    return math.remainder(a, 360.0)


def seen_objects(x, y, body, neck=0.0, side="l", view="normal", limit=None):
    """Object texts ("((f c) 22.4 -27)", ...) of a see taken at the pose:
    (x, y) and body (degrees) in the own team's frame, neck relative to
    the body. At most `limit` flags, the nearest first; then the line."""
    if side == "r":
        x, y, body = -x, -y, body + 180.0
    head = wrap_degrees(body + neck)
    flags = []
    for name, fx, fy in FLAGS:
        dx, dy = fx - x, fy - y
        rel = wrap_degrees(math.degrees(math.atan2(dy, dx)) - head)
        if abs(rel) < HALF_VIEW[view]:
            flags.append((math.hypot(dx, dy), name, round(rel)))
    flags.sort()
    objects = [f"((f {name}) {dist:.1f} {rel})" for dist, name, rel in flags[:limit]]

    # The side line the view ray crosses first, and the angle between the
    # view and that line's direction nearer to it.
    c, s = math.cos(math.radians(head)), math.sin(math.radians(head))
    crossings = [("l", 90.0, (-52.5 - x) / c if c < -1e-9 else -1),
                 ("t", 0.0, (-34.0 - y) / s if s < -1e-9 else -1),
                 ("b", 0.0, (34.0 - y) / s if s > 1e-9 else -1),
                 ("r", 90.0, (52.5 - x) / c if c > 1e-9 else -1)]
    ahead = [item for item in crossings if item[2] > 0]
    if ahead:
        name, along, dist = min(ahead, key=lambda item: item[2])
        rel = wrap_degrees(along - head)
        if abs(rel) > 90:
            rel = wrap_degrees(rel + 180)
        objects.append(f"((l {name}) {dist:.1f} {round(rel)})")
    return objects


def see(t, objects):
    return f"(see {t} {' '.join(objects)})"


# -- What the simulation server itself sends --------------------------------
#
# The functions below follow the server's own rules exactly:
# every flag and goal in the server's order, distances quantised on the log
# scale, the felt objects within visible_distance, the distance and
# direction changes, and the line rule of the view ray. The physics mode of
# scripted_server builds its sees with them.

def _numbered(prefix, xs, y):
    return [(f"{prefix} {abs(int(v))}", float(v), y) for v in xs]


# (wire name, x, y) of every flag and goal, in the order a see lists them.
LANDMARKS = (
    [("f c", 0.0, 0.0), ("f c t", 0.0, -34.0), ("f c b", 0.0, 34.0),
     ("f r t", 52.5, -34.0), ("f r b", 52.5, 34.0), ("f l t", -52.5, -34.0),
     ("f l b", -52.5, 34.0),
     ("f g r b", 52.5, 7.01), ("g r", 52.5, 0.0), ("f g r t", 52.5, -7.01),
     ("f g l b", -52.5, 7.01), ("g l", -52.5, 0.0), ("f g l t", -52.5, -7.01),
     ("f p r b", 36.0, 20.16), ("f p r c", 36.0, 0.0), ("f p r t", 36.0, -20.16),
     ("f p l b", -36.0, 20.16), ("f p l c", -36.0, 0.0), ("f p l t", -36.0, -20.16),
     ("f t 0", 0.0, -39.0)]
    + _numbered("f t r", range(10, 60, 10), -39.0)
    + _numbered("f t l", range(-10, -60, -10), -39.0)
    + [("f b 0", 0.0, 39.0)]
    + _numbered("f b r", range(10, 60, 10), 39.0)
    + _numbered("f b l", range(-10, -60, -10), 39.0)
    + [("f r 0", 57.5, 0.0)]
    + [(f"f r t {n}", 57.5, -float(n)) for n in (10, 20, 30)]
    + [(f"f r b {n}", 57.5, float(n)) for n in (10, 20, 30)]
    + [("f l 0", -57.5, 0.0)]
    + [(f"f l t {n}", -57.5, -float(n)) for n in (10, 20, 30)]
    + [(f"f l b {n}", -57.5, float(n)) for n in (10, 20, 30)]
)

# The four lines, in the order a see may list them: name, and the two ends.
LINES = (("l", (-52.5, -34.0), (-52.5, 34.0)), ("r", (52.5, -34.0), (52.5, 34.0)),
         ("t", (-52.5, -34.0), (52.5, -34.0)), ("b", (-52.5, 34.0), (52.5, 34.0)))

VISIBLE_DISTANCE = 3.0      # felt objects, at most this far
MAX_OBSERVATION = 125.1     # nothing farther is seen
LANDMARK_STEP = 0.01        # quantize_step_l
OBJECT_STEP = 0.1           # quantize_step


def rint(x):
    """C's rint: to the nearest whole number, halves to even, keeping the
    sign of a zero result (rint(-0.2) is -0.0)."""
    return math.copysign(float(round(x)), x)


def q(v, step):
    return rint(v / step) * step


def quantise(distance, step):
    """A seen distance: on the log scale of `step`, then to 0.1 m."""
    return q(math.exp(q(math.log(distance + 1e-10), step)), 0.1)


def number(x):
    """A number as the server prints it (C's %g): 10, 0.18, -0."""
    return "%g" % x


def to_degrees(a):
    return a * 180.0 / math.pi


def to_radians(a):
    return a * math.pi / 180.0


def norm(a):
    """An angle in radians into [-pi, pi], by adding or removing 2 pi once."""
    if a > math.pi:
        return a - 2.0 * math.pi
    if a < -math.pi:
        return a + 2.0 * math.pi
    return a


def changes_shown_by_midpoint(distance):
    """The stand-in's choice in the band where the server draws: distance
    and direction changes of flags, goals and the ball are shown up to a
    quantised distance of 30 m (where the server's probability is 1/2)."""
    return distance <= 30.0


def seen_distance_and_changes(px, py, pvx, pvy, ox, oy, ovx, ovy, distance, step):
    """(d', dist_chg, dir_chg) of an object as seen from (px, py)."""
    dq = quantise(distance, step)
    if distance == 0.0:
        return dq, 0.0, 0.0
    ex, ey = (ox - px) / distance, (oy - py) / distance
    rx, ry = ovx - pvx, ovy - pvy
    radial = (rx * ex + ry * ey) / distance
    across = to_degrees((ry * ex - rx * ey) / distance)
    dist_chg = 0.0 if radial == 0.0 else dq * q(radial, 0.02)
    dir_chg = 0.0 if across == 0.0 else q(across, 0.1)
    return dq, dist_chg, dir_chg


def relative_direction(px, py, body, neck, ox, oy):
    """Direction of (ox, oy) from the head, radians, unrounded."""
    return norm(norm(math.atan2(oy - py, ox - px) - body) - neck)


def landmark_objects(x, y, body, neck=0.0, vx=0.0, vy=0.0, half_view=45.0, high=True,
                     changes_shown=changes_shown_by_midpoint):
    """The flag and goal texts of a see, in the server's order: global frame,
    body and neck in radians, half_view in degrees; (vx, vy) the player's
    own velocity, for the changes; changes_shown(d') decides them between
    20 and 40 m."""
    objects = []
    for name, fx, fy in LANDMARKS:
        distance = math.hypot(fx - x, fy - y)
        rel = to_degrees(relative_direction(x, y, body, neck, fx, fy))
        direction = int(rint(rel))
        if abs(rel) < half_view and distance < MAX_OBSERVATION:
            if not high:
                objects.append(f"(({name}) {direction})")
                continue
            dq, dist_chg, dir_chg = seen_distance_and_changes(
                x, y, vx, vy, fx, fy, 0.0, 0.0, distance, LANDMARK_STEP)
            text = f"(({name}) {number(dq)} {direction}"
            if dq <= 20.0 or (dq < 40.0 and changes_shown(dq)):
                text += f" {number(dist_chg)} {number(dir_chg)}"
            objects.append(text + ")")
        elif distance <= VISIBLE_DISTANCE:
            felt = "G" if name.startswith("g") else "F"
            if high:
                dq = quantise(distance, LANDMARK_STEP)
                objects.append(f"(({felt}) {number(dq)} {direction})")
            else:
                objects.append(f"(({felt}) {direction})")
    return objects


def line_objects(x, y, head, high=True):
    """The line texts of a see: the lines the ray from (x, y) along head
    (global, radians) crosses going forward, between their ends; inside the
    field only the first of them (left, right, top, bottom), outside up to
    two."""
    c, s = math.cos(head), math.sin(head)
    crossed = []
    for name, (x1, y1), (x2, y2) in LINES:
        if x1 == x2:                      # a goal line
            if abs(c) < 1e-12:
                continue
            t = (x1 - x) / c
            if t <= 0 or not (y1 <= y + t * s <= y2):
                continue
            perpendicular = math.atan2(0.0, x1 - x)
            p = abs(x1 - x)
        else:                             # a touch line
            if abs(s) < 1e-12:
                continue
            t = (y1 - y) / s
            if t <= 0 or not (x1 <= x + t * c <= x2):
                continue
            perpendicular = math.atan2(y1 - y, 0.0)
            p = abs(y1 - y)
        crossed.append((name, p, to_degrees(norm(perpendicular - head))))
    inside = abs(x) < 52.5 and abs(y) < 34.0
    objects = []
    for name, p, sdeg in crossed[:1 if inside else 2]:
        direction = int(rint(sdeg - 90.0 if sdeg > 0 else sdeg + 90.0))
        if high:
            dq = quantise(abs(p / math.cos(to_radians(sdeg))), LANDMARK_STEP)
            objects.append(f"((l {name}) {number(dq)} {direction})")
        else:
            objects.append(f"((l {name}) {direction})")
    return objects


def server_see(t, x, y, body, neck=0.0, side="l", view="normal", quality="high"):
    """The landmark part of the see the simulation server sends a player
    standing still at the pose (own team's frame, degrees, as seen_objects
    takes it): flags, goals and lines, no ball and no players."""
    if side == "r":
        x, y, body = -x, -y, body + 180.0
    body_rad, neck_rad = to_radians(wrap_degrees(body)), to_radians(neck)
    high = quality == "high"
    objects = landmark_objects(x, y, body_rad, neck_rad, half_view=HALF_VIEW[view], high=high)
    objects += line_objects(x, y, norm(body_rad + neck_rad), high=high)
    return see(t, objects)
