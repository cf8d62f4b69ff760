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
