"""The simulation server's world for the physics mode of scripted_server: its
players, ball, clock, referee and messages, without sockets or timing.

It follows the simulation server's own rules for protocol-7.0 players, not
the agent's model of them, so that end-to-end tests check the agent
against the rules. It is deterministic: there is no
movement, turn or kick noise and no collision; where the server draws (the
naming of far players, the change values of far objects) the world decides
by the midpoint of the server's probability, or by a seeded generator
(seed=...). Goal posts do not bounce the ball, and there is no tackle.

The server (scripted_server.PhysicsServer) feeds it: `join` for an init or
reconnect datagram, `execute` for every other datagram of a player,
`visual_tick` every 3/8 of a step and `step` every step. What the world
has to send is collected in `outbox` as (player, text) pairs.

Coordinates are the server's global frame: x from the left goal (-52.5)
to the right goal (52.5), y towards the bottom touch line; angles in the
API are degrees counted from +x towards +y (radians inside).

Referee rules (the set `rules`; all are on by default, ALL_RULES):
  "kick_off"   halfway line and centre circle in before_kick_off and kick-offs
  "set_play"   opponents kept 9.45 m from the ball, goal-kick area cleared,
               play_on when a set-play ball moves, the drop-ball timer
  "ball_out"   goals (pause, then the conceding side's kick-off), goal kicks,
               corner kicks, kick-ins
  "stall"      drop ball after 100 steps of play_on with the ball within 3 m
  "catch"      what the goalie's catch leads to: free kick, catch fault, back pass
  "offside"    the offside rule of the candidates a kick leaves
  "free_kick_fault"  a set-play kicker touching the ball again after a dash
  "halves"     half_time at half_time, time_up/time_over at the end
A kick that reaches the ball in a set play always starts play_on.
"""

import math
import random
from dataclasses import dataclass

import field_view
from field_view import norm, number, quantise, rint, to_degrees, to_radians

ALL_RULES = frozenset({"kick_off", "set_play", "ball_out", "stall", "catch", "offside",
                       "free_kick_fault", "halves"})

SET_PLAYS = ("kick_off", "kick_in", "free_kick", "corner_kick", "indirect_free_kick")
PAUSES = {"goal": 50, "offside": 30, "back_pass": 30, "free_kick_fault": 30, "catch_fault": 30}
VIEW_TICKS = {"narrow": 2, "normal": 4, "wide": 8}   # visual ticks per see at high quality
VIEW_WIDTH = {"narrow": 0.5, "normal": 1.0, "wide": 2.0}
SAY_CHARACTERS = frozenset("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                           "0123456789 ().+-*/?<>_")
COUNTS = ("kick", "dash", "turn", "say", "turn_neck", "catch", "move", "change_view")

# The 103 values of a default server_param (as recorded from a server); the
# positions the world's parameters decide are written over them.
_SERVER_PARAM_BASE = (
    "14.02 5 0.3 0.4 0.1 60 1.05 1 8000 45 1 0.3 0.5 0.002 1 0.3 0.6 0.005 0.6 0.01 0.1 0 1 1 1 "
    "1 0.085 0.94 0.05 0.2 3 2.7 0.006 0.027 0.7 2 1.7 100 -100 180 -180 180 -180 90 -90 90 3 0 "
    "0 0 0 1.085 1.2 1 1 2 1 2.5 0 0 128 128 300 1 1 1 1 50 1 30 100 150 10 100 300 10 1 1 1 5 1 "
    "1 1 9.15 50 0.1 0.01 -1 -1 -1 -1 -1 -1 -1 0 0 0 100 0 0 0 0 100").split()
PLAYER_PARAM = "(player_param 18 3 1 0 0 0 -0.1 0.1 25 0 0 -100 -0.1 0.1 1 0 50 -0.004 -0.004)"


@dataclass
class Params:
    """The simulator's parameters (defaults for every player of the default
    type). server_param() writes them into the server_param text."""
    step_ms: int = 100
    player_size: float = 0.3
    player_decay: float = 0.4
    player_speed_max: float = 1.05
    player_accel_max: float = 1.0
    inertia_moment: float = 5.0
    ball_size: float = 0.085
    ball_decay: float = 0.94
    ball_speed_max: float = 3.0
    ball_accel_max: float = 2.7
    dash_power_rate: float = 0.006
    kick_power_rate: float = 0.027
    kickable_margin: float = 0.7
    max_power: float = 100.0
    min_power: float = -100.0
    max_moment: float = 180.0
    min_moment: float = -180.0
    max_neck_moment: float = 180.0
    min_neck_moment: float = -180.0
    max_neck_angle: float = 90.0
    min_neck_angle: float = -90.0
    stamina_max: float = 8000.0
    stamina_inc_max: float = 45.0
    extra_stamina: float = 50.0
    stamina_capacity: float = 130600.0
    recover_dec_thr: float = 0.3
    recover_dec: float = 0.002
    recover_min: float = 0.5
    effort_dec_thr: float = 0.3
    effort_min: float = 0.6
    effort_dec: float = 0.005
    effort_inc_thr: float = 0.6
    effort_inc: float = 0.01
    effort_max: float = 1.0
    catchable_area_l: float = 1.2
    catchable_area_w: float = 1.0
    catch_ban_cycle: int = 5
    goalie_max_moves: int = 2
    visible_angle: float = 90.0
    audio_cut_dist: float = 50.0
    say_msg_size: int = 10
    drop_ball_time: int = 100
    half_time: int = 3000          # cycles
    goal_width: float = 14.02
    use_offsides: int = 1

    @property
    def kickable(self):
        """Centre distance at which a player reaches the ball."""
        return self.player_size + self.ball_size + self.kickable_margin

    @property
    def touch(self):
        """Centre distance of a ball touching a player."""
        return self.player_size + self.ball_size

    def server_param(self):
        """The server_param text of these parameters (103 values)."""
        values = list(_SERVER_PARAM_BASE)
        own = {1: self.goal_width, 2: self.inertia_moment, 3: self.player_size,
               4: self.player_decay, 7: self.player_speed_max, 8: self.player_accel_max,
               9: self.stamina_max, 10: self.stamina_inc_max, 12: self.recover_dec_thr,
               13: self.recover_min, 14: self.recover_dec, 15: self.effort_max,
               16: self.effort_dec_thr, 17: self.effort_min, 18: self.effort_dec,
               19: self.effort_inc_thr, 20: self.effort_inc, 27: self.ball_size,
               28: self.ball_decay, 31: self.ball_speed_max, 32: self.ball_accel_max,
               33: self.dash_power_rate, 34: self.kick_power_rate, 35: self.kickable_margin,
               38: self.max_power, 39: self.min_power, 40: self.max_moment,
               41: self.min_moment, 42: self.max_neck_moment, 43: self.min_neck_moment,
               44: self.max_neck_angle, 45: self.min_neck_angle, 46: self.visible_angle,
               47: field_view.VISIBLE_DISTANCE, 52: self.kickable,
               53: self.catchable_area_l, 54: self.catchable_area_w,
               56: self.goalie_max_moves, 70: self.half_time, 71: self.step_ms,
               72: self.step_ms * 3 // 2, 74: self.step_ms, 76: self.say_msg_size,
               80: self.catch_ban_cycle, 82: self.use_offsides, 85: self.audio_cut_dist,
               86: field_view.OBJECT_STEP, 87: field_view.LANDMARK_STEP,
               103: self.drop_ball_time}
        for position, value in own.items():
            values[position - 1] = number(value)
        return "(server_param " + " ".join(values) + ")"

    def player_type(self):
        """The player_type 0 text: every player is of this type."""
        values = (0, self.player_speed_max, self.stamina_inc_max, self.player_decay,
                  self.inertia_moment, self.dash_power_rate, self.player_size,
                  self.kickable_margin, 0.1, self.extra_stamina, self.effort_max,
                  self.effort_min)
        return "(player_type " + " ".join(number(v) for v in values) + ")"


@dataclass(slots=True)
class PlayerState:
    """A player as the tests read it (angles in degrees)."""
    side: str
    unum: int
    x: float
    y: float
    vx: float
    vy: float
    body: float
    neck: float
    stamina: float
    effort: float
    recovery: float
    view_width: str
    view_quality: str
    goalie: bool
    agent: bool          # an agent's player (connected or left), not a scripted one
    counts: dict


@dataclass(slots=True)
class BallState:
    x: float
    y: float
    vx: float
    vy: float


@dataclass(slots=True)
class Snapshot:
    """The state after one step (what that step's sense_body reports)."""
    step: int
    time: int
    mode: str
    ball: BallState
    players: dict        # (side, unum) -> PlayerState


@dataclass(slots=True)
class Command:
    """One command a player sent. result: "done" (executed, or for a dash
    recorded for the step), "slot" (a second body or neck command of the
    cycle, ignored), "refused" (not allowed now: play mode, catch ban,
    not a goalie), "missed" (kick or catch out of reach), "dropped" (a say
    not delivered), "error" (unknown or malformed)."""
    step: int
    time: int
    mode: str
    side: str
    unum: int
    name: str
    args: tuple
    result: str


@dataclass(slots=True)
class Say:
    """A said text: who said it, who heard it (side, unum)."""
    step: int
    time: int
    side: str
    unum: int
    text: str
    heard_by: list


class Player:
    def __init__(self, side, unum, goalie, agent, params):
        self.side, self.unum, self.goalie, self.agent = side, unum, goalie, agent
        sign = 1 if side == "l" else -1
        self.x, self.y = -3.0 * unum * sign, -37.0
        self.vx = self.vy = self.ax = self.ay = 0.0
        self.body = 0.0 if side == "l" else math.pi
        self.neck = 0.0
        self.next_body = self.next_neck = None   # turns computed, not yet committed
        self.stamina = params.stamina_max
        self.effort = params.effort_max
        self.recovery = 1.0
        self.capacity = params.stamina_capacity
        self.view_width, self.view_quality = "normal", "high"
        self.counts = dict.fromkeys(COUNTS, 0)
        self.body_used = self.neck_used = False
        self.dash = None
        self.catch_ban = 0
        self.hear_own = self.hear_other = 1
        self.ticks = 0
        self.moves_in_catch = 0
        self.connected = False
        self.address = None     # set by the server: where its datagrams go
        self.sock = None

    @property
    def sign(self):
        return 1.0 if self.side == "l" else -1.0

    def state(self):
        return PlayerState(self.side, self.unum, self.x, self.y, self.vx, self.vy,
                           to_degrees(self.body), to_degrees(self.neck), self.stamina,
                           self.effort, self.recovery, self.view_width, self.view_quality,
                           self.goalie, self.agent, dict(self.counts))


class Ball:
    def __init__(self):
        self.x = self.y = self.vx = self.vy = self.ax = self.ay = 0.0


def _cut(x, y, limit):
    length = math.hypot(x, y)
    if length > limit:
        return x * limit / length, y * limit / length
    return x, y


def _clip(v, low, high):
    return max(low, min(high, v))


_NUMBER_CHARS = frozenset("0123456789+-.eE")


def _number(token):
    """A command argument as the server reads a number; None if it is not one."""
    if not token or not set(token) <= _NUMBER_CHARS:
        return None
    try:
        return float(token)
    except ValueError:
        return None


class World:
    def __init__(self, params=None, play_mode="before_kick_off", left=None, right=None,
                 end_time=None, kick_off_after=None, rules=ALL_RULES, seed=None,
                 history=True, see_after_body=False):
        """left, right: team names of the sides (None: the first team that
        joins takes the left side, the next the right); end_time: the clock
        of time_up and time_over (default twice params.half_time);
        kick_off_after: steps of before_kick_off after which the referee
        kicks off by itself (None: only kick_off() does); seed: draw where
        the server draws (None: decide by the midpoint); see_after_body: in
        before_kick_off every body report is followed at once by a see,
        besides the sees of the view rate, so that a see of the view rate
        later in the step starts a second decision cycle in it."""
        self.params = params or Params()
        self.see_after_body = see_after_body
        self.mode = play_mode
        self.teams = {"l": left, "r": right}
        self.end_time = end_time if end_time is not None else 2 * self.params.half_time
        self.kick_off_after = kick_off_after
        self.rules = frozenset(rules)
        self.rng = random.Random(seed) if seed is not None else None
        self.keep_history = history
        self.time = 0
        self.steps = 0
        self.mode_steps = 0
        self.half = 1
        self.score = {"l": 0, "r": 0}
        self.ball = Ball()
        self.players = {}          # (side, unum) -> Player
        self.expected = {}         # (side, unum) -> pose for an agent to come
        self.holder = None         # the goalie holding the ball
        self.outbox = []
        self.history = []
        self.commands = []
        self.says = []
        self.modes = [(0, 0, play_mode)]
        self.callbacks = []
        self._last_toucher = None
        self._kicks = []           # (time, player) since the last mode change or catch
        self._cycle_kick = 0.0     # strongest kick of this cycle, for the last toucher
        self._offside = None       # (kicking side, {unums}, line x)
        self._set_kicker = None    # [player, dashed since] for the free-kick fault
        self._indirect = None      # the kicker of an indirect free kick, until another touch
        self._stall = None         # (x, y, steps) of the play_on drop-ball count

    # -- the script's hands ------------------------------------------------

    def place_ball(self, x, y, vx=0.0, vy=0.0):
        b = self.ball
        b.x, b.y, b.vx, b.vy, b.ax, b.ay = float(x), float(y), float(vx), float(vy), 0.0, 0.0
        self.holder = None

    def place_player(self, side, unum, x, y, body=None, neck=None, vx=0.0, vy=0.0,
                     goalie=None, team=None, **state):
        """Puts a player at (x, y) with body and neck (degrees) and velocity.
        A new number makes a scripted player, which moves only by the script
        and its constant velocity (no decay; before_kick_off stops it, as it
        stops everyone) and is seen by every agent; an agent's player is put
        there as it is (further state: stamina, effort, recovery, capacity)."""
        key = (side, unum)
        p = self.players.get(key)
        if team is not None:
            self.teams[side] = team
        if p is None:
            p = Player(side, unum, bool(goalie), False, self.params)
            self.players[key] = p
        p.x, p.y, p.vx, p.vy = float(x), float(y), float(vx), float(vy)
        if body is not None:
            p.body, p.next_body = norm(to_radians(body)), None
        if neck is not None:
            p.neck, p.next_neck = to_radians(neck), None
        if goalie is not None:
            p.goalie = bool(goalie)
        for name, value in state.items():
            if name not in ("stamina", "effort", "recovery", "capacity"):
                raise TypeError(f"place_player: no state {name}")
            setattr(p, name, float(value))
        return p

    def expect_agent(self, side, unum, x=None, y=None, body=None, neck=0.0, goalie=False,
                     team=None, **state):
        """Keeps (side, unum) for an agent: the next join of that side's
        team gets this number (expected numbers first, lowest first; one
        kept with goalie=True for a join as goalie) and starts at this pose
        instead of the default one. Only the join makes a goalie."""
        if team is not None:
            self.teams[side] = team
        self.expected[(side, unum)] = dict(x=x, y=y, body=body, neck=neck, goalie=goalie,
                                           state=state)

    def remove_player(self, side, unum):
        p = self.players.pop((side, unum), None)
        if p is not None and self.holder is p:
            self.holder = None

    def set_play_mode(self, mode, announce=None):
        """Changes the play mode and tells every player (as "announce", by
        default the mode's name); nothing else moves."""
        self._change_mode(mode, announce)

    def kick_off(self, side=None):
        """The referee's kick-off: ball at rest at the centre, kick_off_l (or
        kick_off_r in the second half, or `side`); at the start of a half
        every player's stamina, effort and recovery are reset."""
        side = side or ("l" if self.half == 1 else "r")
        if self.mode == "before_kick_off" and self.time in (0, self.params.half_time):
            for p in self.players.values():
                p.stamina, p.effort, p.recovery = (self.params.stamina_max,
                                                   self.params.effort_max, 1.0)
                p.capacity = self.params.stamina_capacity
                p.hear_own = p.hear_other = 1
        self.place_ball(0.0, 0.0)
        self._change_mode("kick_off_" + side)

    def end_game(self):
        self._referee_says("time_up")
        self._change_mode("time_over")

    def referee(self, message):
        """Sends "(hear T referee message)" to every player."""
        self._referee_says(message)

    def say_as(self, side, unum, text):
        """A say of a scripted player (or an agent's), relayed as the
        server relays a player's say."""
        self._say(self.players[(side, unum)], text)

    def on_step(self, fn):
        """fn(world) runs at the end of every step, before the body reports."""
        self.callbacks.append(fn)

    # -- reading -----------------------------------------------------------

    def team_of(self, p):
        """The team name a player is seen with: its side's (an unnamed side
        of scripted players only is "Opponents")."""
        return self.teams[p.side] or "Opponents"

    def player(self, side, unum):
        return self.players[(side, unum)].state()

    def ball_state(self):
        b = self.ball
        return BallState(b.x, b.y, b.vx, b.vy)

    def snapshot(self):
        return Snapshot(self.steps, self.time, self.mode, self.ball_state(),
                        {key: p.state() for key, p in self.players.items()})

    # -- joining -----------------------------------------------------------

    def join(self, text):
        """An init or reconnect request. Returns the player, or None with the
        error reply in the outbox under None."""
        words = text.replace("(", " ").replace(")", " ").split()
        if len(words) < 2:
            return self._refuse("(error illegal_command_form)")
        team = words[1]
        if words[0] == "reconnect":
            return self._reconnect(team, words[2] if len(words) > 2 else "")
        goalie = "goalie" in words[2:]
        side = next((s for s in ("l", "r") if self.teams[s] == team), None)
        if side is None:
            # A new team takes a free side, the one an agent is expected on first.
            free_sides = [s for s in ("l", "r") if self.teams[s] is None]
            free_sides.sort(key=lambda s: not any(k[0] == s for k in self.expected))
            side = free_sides[0] if free_sides else None
        if side is None:
            return self._refuse("(error no_more_team_or_player_or_goalie)")
        taken = {u for (s, u) in self.players if s == side}
        if goalie and any(p.goalie for p in self.players.values() if p.side == side):
            return self._refuse("(error no_more_team_or_player_or_goalie)")
        waiting = sorted(u for (s, u) in self.expected if s == side and u not in taken)
        unexpected = [u for u in range(1, 12) if u not in taken and (side, u) not in self.expected]
        # Numbers kept for a goalie go to a goalie, the others to the others;
        # a goalie takes any kept number before a free one, a field player
        # a goalie's only when no other is left.
        fitting = [u for u in waiting if self.expected[(side, u)]["goalie"] == goalie]
        free = fitting + (waiting + unexpected if goalie else unexpected + waiting)
        if not free:
            return self._refuse("(error no_more_team_or_player_or_goalie)")
        unum = free[0]
        self.teams[side] = team
        p = Player(side, unum, goalie, True, self.params)
        pose = self.expected.pop((side, unum), None)
        if pose:
            if pose["x"] is not None:
                p.x, p.y = float(pose["x"]), float(pose["y"])
            if pose["body"] is not None:
                p.body = norm(to_radians(pose["body"]))
            p.neck = to_radians(pose["neck"])
            for name, value in pose["state"].items():
                setattr(p, name, float(value))
        p.connected = True
        self.players[(side, unum)] = p
        self._send(p, f"(init {side} {unum} {self.mode})")
        self._send_parameters(p)
        return p

    def _reconnect(self, team, unum_text):
        side = next((s for s in ("l", "r") if self.teams[s] == team), None)
        p = self.players.get((side, int(unum_text))) if unum_text.isdigit() else None
        if p is None or not p.agent or p.connected:
            return self._refuse("(error no_such_player)")
        p.connected = True
        self._send(p, f"(reconnect {side} {self.mode})")
        self._send_parameters(p)
        return p

    def _refuse(self, reply):
        self.outbox.append((None, reply))
        return None

    def _send_parameters(self, p):
        self._send(p, self.params.server_param())
        self._send(p, PLAYER_PARAM)
        self._send(p, self.params.player_type())

    def leave(self, p):
        p.connected = False
        p.address = None

    # -- commands ----------------------------------------------------------

    def execute(self, p, text):
        """Every command of one datagram of player p, in order."""
        text = text.replace("\0", "")
        i, n = 0, len(text)
        while i < n:
            while i < n and text[i].isspace():
                i += 1
            if i >= n:
                break
            if text[i] != "(":
                self._record(p, "?", (text[i:],), "error")
                return
            j = i + 1
            while j < n and not text[j].isspace() and text[j] not in "()":
                j += 1
            name = text[i + 1:j]
            if name == "say":
                k = j
                while k < n and text[k].isspace():
                    k += 1
                if k < n and text[k] == '"':
                    end = text.find('"', k + 1)
                    close = text.find(")", end + 1) if end >= 0 else -1
                    if close < 0 or text[end + 1:close].strip():
                        self._record(p, "say", (text[k:],), "error")
                        return
                    self._say_command(p, text[k + 1:end])
                    i = close + 1
                else:
                    # An unquoted text runs to the datagram's last ")".
                    close = text.rfind(")")
                    self._say_command(p, text[k:close] if close >= k else text[k:])
                    return
                continue
            close = text.find(")", j)
            if close < 0:
                self._record(p, name, (text[j:],), "error")
                return
            self._command(p, name, text[j:close].split())
            i = close + 1

    def _record(self, p, name, args, result, mode=None):
        self.commands.append(Command(self.steps, self.time, mode or self.mode, p.side, p.unum,
                                     name, tuple(args), result))
        return result

    def _command(self, p, name, words):
        handlers = {"dash": (self._dash, 1), "turn": (self._turn, 1),
                    "turn_neck": (self._turn_neck, 1), "move": (self._move, 2),
                    "kick": (self._kick, 2), "catch": (self._catch, 1)}
        if name in handlers:
            handler, count = handlers[name]
            values = [_number(w) for w in words]
            if len(values) != count or None in values:
                return self._record(p, name, words, "error")
            mode = self.mode
            return self._record(p, name, values, handler(p, *values), mode)
        if name == "change_view":
            return self._record(p, name, words, self._change_view(p, words))
        if name == "bye":
            self.leave(p)
            return self._record(p, name, (), "done")
        return self._record(p, name, words, "error")

    def _dash(self, p, power):
        if p.body_used:
            return "slot"
        p.body_used = True
        p.dash = _clip(power, self.params.min_power, self.params.max_power)
        return "done"

    def _turn(self, p, moment):
        if p.body_used:
            return "slot"
        p.body_used = True
        moment = to_radians(_clip(moment, self.params.min_moment, self.params.max_moment))
        speed = math.hypot(p.vx, p.vy)
        p.next_body = norm(p.body + moment / (1.0 + self.params.inertia_moment * speed))
        p.counts["turn"] += 1
        return "done"

    def _turn_neck(self, p, moment):
        if p.neck_used:
            return "slot"
        p.neck_used = True
        pr = self.params
        moment = to_radians(_clip(moment, pr.min_neck_moment, pr.max_neck_moment))
        p.next_neck = _clip(p.neck + moment, to_radians(pr.min_neck_angle),
                            to_radians(pr.max_neck_angle))
        p.counts["turn_neck"] += 1
        return "done"

    def _move(self, p, x, y):
        holding = (self.holder is p and self.mode == "free_kick_" + p.side)
        if not (self.mode in ("before_kick_off", "goal_l", "goal_r") or holding):
            return "refused"
        if p.body_used:
            return "slot"
        p.body_used = True
        p.counts["move"] += 1
        if holding:
            if p.moves_in_catch >= self.params.goalie_max_moves:
                self._send(p, "(error too_many_moves)")
                return "refused"
            p.moves_in_catch += 1
        if self.mode == "before_kick_off" and x >= -0.3:
            self._send(p, "(warning moving_to_opponent_field)")
        p.x, p.y = p.sign * x, p.sign * y
        return "done"

    def _kick(self, p, power, direction):
        if p.body_used:
            return "slot"
        p.body_used = True
        pr = self.params
        power = _clip(power, pr.min_power, pr.max_power)
        direction = _clip(direction, pr.min_moment, pr.max_moment)
        if self.mode in ("before_kick_off", "time_over") or self._paused():
            return "refused"
        b = self.ball
        distance = math.hypot(b.x - p.x, b.y - p.y)
        if ("offside" in self.rules and self._offside and self._offside[0] == p.side
                and p.unum in self._offside[1] and distance <= 2.5):
            self._call_offside(p)
            return "refused"
        dist_ball = distance - pr.touch
        if dist_ball > pr.kickable_margin:
            return "missed"
        dir_diff = abs(to_degrees(norm(math.atan2(b.y - p.y, b.x - p.x) - p.body)))
        effective = power * pr.kick_power_rate * (
            1.0 - 0.25 * dir_diff / 180.0 - 0.25 * dist_ball / pr.kickable_margin)
        angle = norm(p.body + to_radians(direction))
        b.ax += effective * math.cos(angle)
        b.ay += effective * math.sin(angle)
        p.counts["kick"] += 1
        self._touched(p, abs(effective))
        return "done"

    def _touched(self, p, strength):
        """The referee's view of a kick that reached the ball."""
        if self.holder is not None:
            self.holder = None
        if strength >= self._cycle_kick:
            self._cycle_kick = strength
            self._last_toucher = p
        self._kicks.append((self.time, p))
        if self._indirect is not None and self._indirect is not p:
            self._indirect = None
        if "free_kick_fault" in self.rules and self._set_kicker is not None:
            kicker, dashed = self._set_kicker
            if kicker is p and dashed and self.mode == "play_on":
                self._set_kicker = None
                self._change_mode("free_kick_fault_" + p.side)
                return
            if kicker is not p:
                self._set_kicker = None
        set_play = self.mode.rsplit("_", 1)[0]
        if "offside" in self.rules:
            self._offside_candidates(p, set_play)
        if set_play in SET_PLAYS:
            if set_play == "indirect_free_kick":
                self._indirect = p
            self._change_mode("play_on")
            self._set_kicker = [p, False]
        elif set_play == "goal_kick":
            if p.side != self.mode[-1]:
                self._goal_kick(self.mode[-1], self.ball.y)
            elif self._set_kicker is None:
                self._set_kicker = [p, False]

    def _catch(self, p, direction):
        if p.body_used:
            return "slot"
        p.body_used = True
        if not p.goalie or p.catch_ban > 0 or self.mode != "play_on":
            return "refused"
        pr = self.params
        p.catch_ban = pr.catch_ban_cycle
        angle = norm(p.body + to_radians(_clip(direction, -90.0, 90.0)))
        b = self.ball
        rx, ry = b.x - p.x, b.y - p.y
        along = rx * math.cos(angle) + ry * math.sin(angle)
        across = -rx * math.sin(angle) + ry * math.cos(angle)
        if not (0.0 <= along <= pr.catchable_area_l and abs(across) <= pr.catchable_area_w / 2):
            return "missed"
        p.counts["catch"] += 1
        distance = math.hypot(rx, ry)
        if distance > 0:
            p.x, p.y = b.x - rx / distance * pr.touch, b.y - ry / distance * pr.touch
            p.next_body = math.atan2(ry, rx)
        p.vx = p.vy = 0.0
        b.vx = b.vy = b.ax = b.ay = 0.0
        self._caught(p)
        return "done"

    def _caught(self, p):
        self._referee_says("goalie_catch_ball_" + p.side)
        kicks, self._kicks = self._kicks, []
        if "catch" not in self.rules:
            self.holder, p.moves_in_catch = p, 0
            return
        b = self.ball
        if not (35.915 <= p.sign * -b.x <= 52.585 and abs(b.y) <= 20.245):
            self._change_mode("catch_fault_" + p.side)
            return
        if kicks and kicks[-1][1].side == p.side:
            last_time, last = kicks[-1]
            before = kicks[-2][1] if len(kicks) > 1 else None
            excused = ((last is p and before is not None and before.side != p.side)
                       or (last_time == self.time and (before is None or before.side != p.side)))
            if not excused:
                self._change_mode("back_pass_" + p.side)
                return
        self._change_mode("free_kick_" + p.side)
        self.holder, p.moves_in_catch = p, 0

    def _change_view(self, p, words):
        if not words or words[0] not in VIEW_TICKS or len(words) > 2:
            return "error"
        quality = words[1] if len(words) == 2 else "high"
        if quality not in ("high", "low"):
            return "error"
        p.view_width, p.view_quality = words[0], quality
        p.counts["change_view"] += 1
        return "done"

    def _say_command(self, p, text):
        if not (1 <= len(text) <= self.params.say_msg_size) or not set(text) <= SAY_CHARACTERS:
            return self._record(p, "say", (text,), "dropped")
        self._record(p, "say", (text,), "done")
        p.counts["say"] += 1
        self._say(p, text)

    def _say(self, speaker, text):
        heard = []
        if speaker.connected:
            self._send(speaker, f'(hear {self.time} self "{text}")')
        for p in self.players.values():
            if p is speaker or not p.connected:
                continue
            dx, dy = speaker.x - p.x, speaker.y - p.y
            if math.hypot(dx, dy) > self.params.audio_cut_dist:
                continue
            own = p.side == speaker.side
            if (p.hear_own if own else p.hear_other) < 1:
                continue
            if own:
                p.hear_own -= 1
            else:
                p.hear_other -= 1
            direction = int(rint(to_degrees(norm(math.atan2(dy, dx) - p.body))))
            self._send(p, f'(hear {self.time} {direction} "{text}")')
            heard.append((p.side, p.unum))
        self.says.append(Say(self.steps, self.time, speaker.side, speaker.unum, text, heard))

    # -- the step ------------------------------------------------------------

    def step(self):
        """One simulator step: dashes, movement, clock, referee, stamina,
        the script's callbacks, then every connected player's sense_body."""
        self.steps += 1
        self.mode_steps += 1
        for p in self.players.values():
            if p.dash is not None:
                self._apply_dash(p, p.dash)
                p.dash = None
            p.body_used = p.neck_used = False
        self._cycle_kick = 0.0
        ball_before = (self.ball.x, self.ball.y)
        if self.mode == "before_kick_off":
            for p in self.players.values():
                self._commit(p)
                p.vx = p.vy = p.ax = p.ay = 0.0
            self._kick_off_rules()
            if self.kick_off_after is not None and self.mode_steps >= self.kick_off_after:
                self.kick_off()
        elif self.mode != "time_over":
            self._move_all()
            kind = self.mode.rsplit("_", 1)[0]
            if kind in PAUSES:
                if self.mode_steps > PAUSES[kind]:
                    self.time += 1
                    self._end_pause(kind)
                elif kind == "goal":
                    self._goal_pause_rules()
                elif "ball_out" in self.rules:
                    self._ball_out(ball_before)
            else:
                self.time += 1
                if not self._clock_rules():
                    self._referee_step(ball_before)
        for p in self.players.values():
            self._recover(p)
            p.hear_own = p.hear_other = 1
            if p.catch_ban > 0:
                p.catch_ban -= 1
        for fn in self.callbacks:
            fn(self)
        if self.keep_history:
            self.history.append(self.snapshot())
        for p in self.players.values():
            if p.connected:
                self._send(p, self.sense_body(p))
                if self.see_after_body and self.mode == "before_kick_off":
                    self._send(p, self.see(p))

    def _apply_dash(self, p, power):
        pr = self.params
        p.counts["dash"] += 1
        if self._set_kicker is not None and self._set_kicker[0] is p:
            self._set_kicker[1] = True
        full = power if power >= 0 else -2.0 * power
        if full < 1e-5:
            return
        spent = min(full, p.stamina + pr.extra_stamina)
        p.stamina = max(0.0, p.stamina - spent)
        if spent == full:
            along = p.effort * power * pr.dash_power_rate
        else:
            # Not enough stamina: two unequal halves, the mean pushes, the
            # difference turns the body.
            if power >= 0:
                halves = (spent, 2.0 * spent * full / (spent + full))
            else:
                halves = (-spent / 2.0, -spent * full / (spent + full))
            a_left, a_right = (p.effort * h * pr.dash_power_rate for h in halves)
            along = (a_left + a_right) / 2.0
            p.ax += along * math.cos(p.body)
            p.ay += along * math.sin(p.body)
            p.body = norm(p.body + (a_left - a_right) / 0.6)
            return
        p.ax += along * math.cos(p.body)
        p.ay += along * math.sin(p.body)

    @staticmethod
    def _commit(p):
        if p.next_body is not None:
            p.body, p.next_body = p.next_body, None
        if p.next_neck is not None:
            p.neck, p.next_neck = p.next_neck, None

    def _move_all(self):
        pr = self.params
        b = self.ball
        if b.ax or b.ay:
            ax, ay = _cut(b.ax, b.ay, pr.ball_accel_max)
            b.vx, b.vy = _cut(b.vx + ax, b.vy + ay, pr.ball_speed_max)
        b.x += b.vx
        b.y += b.vy
        b.vx *= pr.ball_decay
        b.vy *= pr.ball_decay
        b.ax = b.ay = 0.0
        for p in self.players.values():
            self._commit(p)
            if p.agent:
                if p.ax or p.ay:
                    ax, ay = _cut(p.ax, p.ay, pr.player_accel_max)
                    p.vx, p.vy = _cut(p.vx + ax, p.vy + ay, pr.player_speed_max)
                p.x += p.vx
                p.y += p.vy
                p.vx *= pr.player_decay
                p.vy *= pr.player_decay
                p.ax = p.ay = 0.0
            else:
                p.x += p.vx
                p.y += p.vy
            p.x, p.y = _clip(p.x, -57.5, 57.5), _clip(p.y, -39.0, 39.0)
        if self.holder is not None:
            g = self.holder
            b.x = g.x + pr.touch * math.cos(g.body)
            b.y = g.y + pr.touch * math.sin(g.body)
            b.vx = b.vy = 0.0

    def _recover(self, p):
        pr = self.params
        s = p.stamina
        if s <= pr.recover_dec_thr * pr.stamina_max:
            p.recovery = max(pr.recover_min, p.recovery - pr.recover_dec)
            p.effort = max(pr.effort_min, p.effort - pr.effort_dec)
        if s >= pr.effort_inc_thr * pr.stamina_max:
            p.effort = min(pr.effort_max, p.effort + pr.effort_inc)
        gain = min(p.recovery * pr.stamina_inc_max, pr.stamina_max - s, p.capacity)
        gain = max(gain, 0.0)
        p.capacity -= gain
        p.stamina = s + gain

    # -- referee -------------------------------------------------------------

    def _paused(self):
        return self.mode.rsplit("_", 1)[0] in PAUSES

    def _clock_rules(self):
        """Half time and the end; True when one of them happened."""
        if self.time >= self.end_time:
            self.end_game()
            return True
        if ("halves" in self.rules and self.half == 1
                and self.time == self.params.half_time < self.end_time):
            self.half = 2
            self._referee_says("half_time")
            self.place_ball(0.0, 0.0)
            self._change_mode("before_kick_off")
            return True
        return False

    def _kicking_side(self):
        kind, _, side = self.mode.rpartition("_")
        if kind == "kick_off":
            return side
        return "l" if self.half == 1 else "r"

    def _kick_off_rules(self):
        if "kick_off" not in self.rules:
            return
        kicking = self._kicking_side()
        for p in self.players.values():
            if p.sign * p.x > 0:
                # Back to the own half: a kick-off puts it on the halfway
                # line; before it, the stand-in mirrors it into its half.
                p.x = -p.sign * 0.3 if self.mode != "before_kick_off" else -p.x
            if p.side != kicking:
                self._keep_away(p, 9.45)

    def _keep_away(self, p, radius):
        b = self.ball
        dx, dy = p.x - b.x, p.y - b.y
        distance = math.hypot(dx, dy)
        if distance >= radius:
            return
        if distance == 0.0:
            dx, dy, distance = -p.sign, 0.0, 1.0
        p.x, p.y = b.x + dx / distance * radius, b.y + dy / distance * radius

    def _referee_step(self, ball_before):
        mode = self.mode
        kind, _, side = mode.rpartition("_")
        if mode.startswith("kick_off"):
            self._kick_off_rules()
        if "ball_out" in self.rules and self._ball_out(ball_before):
            return
        if "set_play" in self.rules:
            if kind in SET_PLAYS:
                for p in self.players.values():
                    if p.side != side:
                        self._keep_away(p, 9.45)
                if self.holder is None and (self.ball.vx or self.ball.vy):
                    self._change_mode("play_on")
                    return
            if kind == "goal_kick":
                for p in self.players.values():
                    if p.side != side:
                        self._out_of_area(p, side)
                if not self._in_area(self.ball.x, self.ball.y, side, 0.085):
                    self._change_mode("play_on")
                    return
            if (kind in SET_PLAYS or kind == "goal_kick") and \
                    self.mode_steps >= self.params.drop_ball_time:
                self._drop_ball()
                return
        if ("catch" in self.rules and self.holder is not None
                and mode == "free_kick_" + self.holder.side
                and not self._in_area(self.ball.x, self.ball.y, self.holder.side, 0.085)):
            self.holder = None
            self._change_mode("catch_fault_" + side)
            return
        if mode == "play_on" and "stall" in self.rules:
            b = self.ball
            x, y, count = self._stall or (b.x, b.y, 0)
            if math.hypot(b.x - x, b.y - y) > 3.0:
                x, y, count = b.x, b.y, 0
            else:
                count += 1
            self._stall = (x, y, count)
            if count >= self.params.drop_ball_time:
                self._drop_ball()

    @staticmethod
    def _in_area(x, y, side, margin):
        sign = 1.0 if side == "l" else -1.0
        return 36.0 - margin <= -sign * x <= 52.5 + margin and abs(y) <= 20.16 + margin

    def _out_of_area(self, p, side):
        if not self._in_area(p.x, p.y, side, self.params.player_size):
            return
        sign = 1.0 if side == "l" else -1.0
        edge = 20.16 + self.params.player_size + 0.01
        to_front = abs(-sign * p.x - (36.0 - self.params.player_size - 0.01))
        to_side = edge - abs(p.y)
        if to_front <= to_side:
            p.x = -sign * (36.0 - self.params.player_size - 0.01)
        else:
            p.y = math.copysign(edge, p.y if p.y else 1.0)

    def _ball_out(self, before):
        """Goal or ball out after this step's movement; True when the mode changed."""
        mode = self.mode
        if mode in ("before_kick_off", "goal_l", "goal_r", "time_over"):
            return False
        b = self.ball
        x0, y0 = before
        for end in (1.0, -1.0):
            if end * x0 <= 52.585 < end * b.x:
                crossing = y0 + (b.y - y0) * (end * 52.585 - x0) / (b.x - x0)
                if abs(crossing) <= 7.07 and self._indirect is None:
                    scorer = "l" if end > 0 else "r"
                    self.score[scorer] += 1
                    b.vx = b.vy = 0.0
                    self.holder = None
                    self._change_mode("goal_" + scorer,
                                      f"goal_{scorer}_{self.score[scorer]}")
                    return True
        toucher = self._last_toucher.side if self._last_toucher else None
        if abs(b.x) > 52.585:
            if b.x > 0:
                self._goal_kick("r", b.y) if toucher != "r" else self._corner("l", b)
            else:
                self._goal_kick("l", b.y) if toucher != "l" else self._corner("r", b)
            return True
        if abs(b.y) > 34.085:
            if toucher is None:
                self._drop_ball()
                return True
            self.place_ball(_clip(b.x, -52.5, 52.5), _clip(b.y, -34.0, 34.0))
            self._change_mode("kick_in_" + ("r" if toucher == "l" else "l"))
            return True
        return False

    def _goal_kick(self, side, y):
        self.place_ball(-47.0 if side == "l" else 47.0, math.copysign(9.16, y if y else 1.0))
        self._change_mode("goal_kick_" + side)

    def _corner(self, side, b):
        self.place_ball(math.copysign(51.5, b.x), math.copysign(33.0, b.y if b.y else 1.0))
        self._change_mode("corner_kick_" + side)

    def _drop_ball(self):
        b = self.ball
        x, y = _clip(b.x, -52.5, 52.5), _clip(b.y, -34.0, 34.0)
        if abs(x) >= 36.0 and abs(y) <= 20.16:
            x, y = math.copysign(36.0, x), math.copysign(20.16, y if y else 1.0)
        self.place_ball(x, y)
        self._referee_says("drop_ball")
        for p in self.players.values():
            self._keep_away(p, 9.45)
        self._change_mode("play_on")

    def _goal_pause_rules(self):
        if "kick_off" in self.rules:
            scorer = self.mode[-1]
            for p in self.players.values():
                if p.side == scorer:
                    self._keep_away(p, 9.45)

    def _end_pause(self, kind):
        side = self.mode[-1]
        other = "r" if side == "l" else "l"
        if kind == "goal":
            self.place_ball(0.0, 0.0)
            self._change_mode("kick_off_" + other)
        elif kind == "back_pass":
            self._change_mode("indirect_free_kick_" + other)
        else:
            self.holder = None
            self._change_mode("free_kick_" + other)

    def _offside_candidates(self, kicker, set_play):
        if set_play in ("goal_kick", "kick_in", "corner_kick"):
            self._offside = None
            return
        side, sign = kicker.side, kicker.sign
        defenders = sorted((sign * p.x for p in self.players.values() if p.side != side),
                           reverse=True)
        line = max(0.0, sign * self.ball.x, defenders[1] if len(defenders) > 1 else 0.0)
        candidates = {p.unum for p in self.players.values()
                      if p.side == side and p is not kicker and sign * p.x > line}
        self._offside = (side, candidates, sign * line) if candidates else None

    def _call_offside(self, p):
        line = self._offside[2]
        x = _clip(line, -52.5, 52.5)
        y = _clip(p.y, -34.0, 34.0)
        if abs(x) > 47.0 and abs(y) < 9.16:
            x, y = math.copysign(47.0, x), math.copysign(9.16, y if y else 1.0)
        self.place_ball(x, y)
        self._change_mode("offside_" + p.side)

    def _change_mode(self, mode, announce=None):
        # What the referee remembers of the kicks survives a set-play kick's
        # change to play_on, and nothing else.
        if mode != "play_on":
            self._last_toucher = None
            self._set_kicker = None
            self._offside = None
            self._kicks = []
        self._stall = None
        self.mode = mode
        self.mode_steps = 0
        self.modes.append((self.steps, self.time, mode))
        self._referee_says(announce or mode)

    def _referee_says(self, message):
        for p in self.players.values():
            if p.connected:
                self._send(p, f"(hear {self.time} referee {message})")

    # -- what the players get --------------------------------------------------

    def _send(self, p, text):
        self.outbox.append((p, text))

    def visual_tick(self):
        """One visual tick (3/8 of a step): the players whose see is due get it."""
        for p in self.players.values():
            if not p.connected:
                continue
            p.ticks += 1
            due = VIEW_TICKS[p.view_width] // (2 if p.view_quality == "low" else 1)
            if p.ticks >= due:
                p.ticks = 0
                self._send(p, self.see(p))

    def sense_body(self, p):
        c = p.counts
        speed = math.hypot(p.vx, p.vy)
        heading = math.atan2(p.vy, p.vx) if speed > 0 else 0.0
        relative = int(to_degrees(norm(heading - p.body - p.neck)))
        return (f"(sense_body {self.time} (view_mode {p.view_quality} {p.view_width}) "
                f"(stamina {number(p.stamina)} {number(p.effort)}) "
                f"(speed {number(field_view.q(speed, 0.01))} {relative}) "
                f"(head_angle {int(to_degrees(p.neck))}) (kick {c['kick']}) "
                f"(dash {c['dash']}) (turn {c['turn']}) (say {c['say']}) "
                f"(turn_neck {c['turn_neck']}) (catch {c['catch']}) (move {c['move']}) "
                f"(change_view {c['change_view']}))")

    def _chance(self, probability):
        probability = _clip(probability, 0.0, 1.0)
        if self.rng is None:
            return probability > 0.5
        return self.rng.random() < probability

    def see(self, p):
        """The see text player p gets now."""
        half = self.params.visible_angle / 2 * VIEW_WIDTH[p.view_width]
        high = p.view_quality == "high"
        objects = field_view.landmark_objects(
            p.x, p.y, p.body, p.neck, p.vx, p.vy, half_view=half, high=high,
            changes_shown=lambda dq: not self._chance((dq - 20.0) / 20.0))
        b = self.ball
        ball = self._seen(p, "b", b.x, b.y, b.vx, b.vy, half, high, None)
        if ball:
            objects.append(ball)
        for side in ("l", "r"):
            for unum in range(1, 12):
                o = self.players.get((side, unum))
                if o is None or o is p or (o.agent and not o.connected):
                    continue
                seen = self._seen(p, "p", o.x, o.y, o.vx, o.vy, half, high, o)
                if seen:
                    objects.append(seen)
        objects += field_view.line_objects(p.x, p.y, norm(p.body + p.neck), high=high)
        return f"(see {self.time} {' '.join(objects)})"

    def _seen(self, p, kind, x, y, vx, vy, half, high, other):
        distance = math.hypot(x - p.x, y - p.y)
        rel = to_degrees(field_view.relative_direction(p.x, p.y, p.body, p.neck, x, y))
        direction = int(rint(rel))
        if not (abs(rel) < half and distance < field_view.MAX_OBSERVATION):
            if distance > field_view.VISIBLE_DISTANCE:
                return None
            felt = kind.upper()
            if not high:
                return f"(({felt}) {direction})"
            return f"(({felt}) {number(quantise(distance, field_view.OBJECT_STEP))} {direction})"
        dq, dist_chg, dir_chg = field_view.seen_distance_and_changes(
            p.x, p.y, p.vx, p.vy, x, y, vx, vy, distance, field_view.OBJECT_STEP)
        changes = f" {number(dist_chg)} {number(dir_chg)}"
        if other is None:
            if not high:
                return f"((b) {direction})"
            shown = dq <= 20.0 or (dq < 40.0 and not self._chance((dq - 20.0) / 20.0))
            return f"((b) {number(dq)} {direction}{changes if shown else ''})"
        team = dq < 60.0 and not self._chance((dq - 40.0) / 20.0)
        numbered = team and (dq <= 20.0 or not self._chance((dq - 20.0) / 20.0))
        if numbered:
            name = f'p "{self.team_of(other)}" {other.unum}' + (" goalie" if other.goalie else "")
        elif team:
            name = f'p "{self.team_of(other)}"'
        else:
            name = "p"
        if not high:
            return f"(({name}) {direction})"
        if not numbered:
            return f"(({name}) {number(dq)} {direction})"
        head = p.body + p.neck
        body = int(rint(to_degrees(norm(other.body - head))))
        face = int(rint(to_degrees(norm(other.body + other.neck - head))))
        return f"(({name}) {number(dq)} {direction}{changes} {body} {face})"
