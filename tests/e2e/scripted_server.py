"""A scripted stand-in for the simulation server, for end-to-end tests.

It listens on 127.0.0.1 at an ephemeral port, answers the join request
("(init ...)" or "(reconnect ...)") with the reply it was given, then sends
the scripted datagrams at their times, and records every datagram the agent
sends together with its arrival time. Like the real server it can answer
from a port of its own after the join (player_port=True).

A lost reply (lost_first_reply=True): the first join request is registered
but not answered, as when its reply is lost on the way. The server has
then made a first player, which speaks from a port of its own: the texts
given to script_lost() go from there, timed from that first request, and
what the agent sends there is recorded (Datagram.to_lost_port). A later
request is answered as usual.

Datagrams scripted for the same time are meant to arrive together. Once the
test has told the server the agent's process (attach), such a group is sent
while that process is stopped (SIGSTOP, then SIGCONT), so that all of it
waits in the agent's socket before the agent reads the first one: a loaded
machine could otherwise run the agent between two sends.

Everything is bounded in time: the server stops by itself after `lifetime`
seconds, and every wait takes a timeout.

    with ScriptedServer(join_reply="(init l 7 before_kick_off)") as server:
        server.script(0.0, "(sense_body 0 ...)")   # seconds after the join
        run the agent with -p server.port ...
        server.wait_for(lambda d: d.text == "(bye)", timeout=5)
        texts = server.texts()

Physics mode (PhysicsServer): a stand-in for the simulation server itself,
following its rules for protocol-7.0 players (the world is physics.World),
without noise or collisions. It keeps every player (the agents that join,
and players the script places) and the ball, steps them every `step_ms`,
and sends each agent what the server would: the join reply with
server_param (built from the parameters used), player_param and
player_type; a sense_body after every step; a see at its view width's rate
(normal 2 in 3 cycles, narrow 4, wide 1; twice as many at low quality) with
flags, goals, lines, ball and players; hear for says and referee messages.
Datagrams go out NUL-terminated, each agent's from a port of its own.

A command is applied when it arrives (a dash at the next step, a turn
committed by it). The steps run every step_ms from the first join; the sees
go out on visual ticks every 3/8 of a step counted from each agent's join
(its first normal see 1.5 steps after it; a see due with a step follows
that step's sense_body). The referee runs the play modes: the clock held
before the kick-off and in the pauses; kick-offs, play_on at a set-play
kick, goals, kick-ins, goal and corner kicks, drop balls, the goalie's catch
with its free kick, catch fault or back pass, offside, free-kick fault,
half time and the end (physics.py names the rules that can be switched
off). Not modelled: noise, collisions, goal posts, tackles.

    with PhysicsServer(play_mode="play_on", end_time=60, right="Rivals") as server:
        server.expect_agent("l", 7, -10, 0, body=0)      # the next join of l: 7, there
        server.place_player("r", 5, 5, 3, body=180)      # a scripted opponent
        server.place_ball(-4, 8, vx=0, vy=-1.2)
        run the agent with -p server.port ...
        server.wait_until(lambda s: s.time >= 30, timeout=10)
        me, ball = server.player("l", 7), server.ball()  # true state now
        kicks = server.commands("l", 7, name="kick")
        snapshot = server.at_time(12)                    # state after that cycle

Construction (all optional): step_ms (100; e.g. 20 for long games);
play_mode (the start, "before_kick_off"); left, right (team names of the
sides; otherwise the first team that joins takes the left side, or the
side an agent is expected on); end_time (clock of time_up and time_over,
default 2 x half_time of params); kick_off_after (steps of before_kick_off
after which the referee kicks off by itself); rules (the referee's rules,
physics.ALL_RULES; e.g. ALL_RULES - {"stall"}); seed (draw where the server
draws; default: decide by the middle of its probability: team names up to
50 m, numbers and changes up to 30 m); params (physics.Params); manual
(True: no clock; the test calls step(n)); start_on_join (the steps start at
the first join, else at start()); lifetime (seconds); history (a Snapshot
per step); keep_sent (keep what went to the players, for sent());
see_after_body (before the kick-off a see right after every body report,
besides those of the view rate). script()
of the base class still works: its texts go to every connected agent.

The script's hands, global frame (x towards the right goal, y towards the
bottom line), angles in degrees from +x towards +y, any time:
  place_ball(x, y, vx=0, vy=0)
  place_player(side, unum, x, y, body, neck, vx, vy, goalie, team, stamina=...,
      effort=..., recovery=..., capacity=...): a new number is a scripted
      player, which moves only by the script and by its constant velocity
      (no decay; every agent sees it); an agent's player is put there as is
  expect_agent(side, unum, x, y, body, neck, goalie, team, stamina=...): the
      next join of that side gets this number and pose (expected numbers
      first, lowest first; one kept with goalie=True for a join as goalie;
      others get the lowest free number)
  remove_player(side, unum); set_play_mode(mode, announce=None) (a bare
      change, told to every player); kick_off(side=None) (the referee's:
      ball to the centre, kick_off_l or _r, stamina reset at a half's
      start); end_game() (time_up, time_over); referee(message);
      say_as(side, unum, text) (relayed like a player's say)
  on_step(fn): fn(world) at the end of every step, before the body
      reports; it may call the world's methods (the same names)
  step(n=1): manual mode only: n steps and the sees due before them, after
      every datagram already sent to the server has been applied
  settle(): applies every datagram already sent to the server now (in the
      manual mode before reading its answers: a hear, an error)
Reading (copies, taken under the server's lock):
  time, steps, play_mode, score; ball() -> BallState(x, y, vx, vy);
  player(side, unum) -> PlayerState (x, y, vx, vy, body, neck, stamina,
      effort, recovery, view_width, view_quality, goalie, agent, counts);
  joined() / joined(side, unum); history() -> [Snapshot(step, time, mode,
      ball, players)], one after each step; at_time(t) -> the last snapshot
      of clock t; commands(side, unum, name) -> [Command(step, time, mode,
      side, unum, name, args, result)], result "done", "slot", "refused",
      "missed", "dropped" or "error"; says() -> [Say(step, time, side, unum,
      text, heard_by)]; modes() -> [(step, time, mode)]; sent(side, unum) ->
      [Sent(step, time, side, unum, text, receiver)] (keep_sent=True);
      wait_until(predicate(server), timeout); and received(), texts(),
      wait_for() as above, each Datagram with the sender's (side, unum).
A player's state in the own team's frame: for side r negate x, y, vx, vy
and add 180 to body.
"""

import os
import selectors
import signal
import socket
import threading
import time
from dataclasses import dataclass

import physics


@dataclass
class Datagram:
    """One datagram from the agent."""
    time: float          # seconds since the server started
    text: str
    source: tuple        # (host, port) of the agent
    to_player_port: bool  # arrived at the per-player port, not the join port
    player: tuple = None  # (side, unum) of the sender, in the physics mode
    to_lost_port: bool = False  # arrived at the port of the player whose reply was lost


class ScriptedServer:
    def __init__(self, join_reply="(init l 1 before_kick_off)", player_port=False,
                 lifetime=30.0, lost_first_reply=False):
        """join_reply: the text sent back to each join request, a callable
        (request text -> reply text or None), or None to stay silent.
        lost_first_reply: the first join request gets no reply (see above)."""
        self.join_reply = join_reply
        self.lifetime = lifetime
        self._lock = threading.Lock()
        self._changed = threading.Condition(self._lock)
        self._received = []
        self._scheduled = []      # (seconds after the join, text), sorted
        self._joined_at = None
        self._agent = None        # address of the agent, learnt at its join
        self._agent_pid = None    # its process, stopped while a group is sent
        self._stop = threading.Event()

        self.sock = self._bind()
        self.port = self.sock.getsockname()[1]
        self.player_sock = self._bind() if player_port else None
        self.lost_sock = self._bind() if lost_first_reply else None
        self._lost_scheduled = []  # (seconds after the first request, text), sorted
        self._lost_at = None       # when the first request came
        self._lost_agent = None    # where it came from
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._t0 = time.monotonic()

    @staticmethod
    def _bind():
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind(("127.0.0.1", 0))
        sock.setblocking(False)
        return sock

    # -- script ---------------------------------------------------------

    def script(self, after_join, text):
        """Send text to the agent `after_join` seconds after its join."""
        with self._lock:
            self._scheduled.append((after_join, text))
            self._scheduled.sort(key=lambda item: item[0])

    def script_lost(self, after_request, text):
        """Send text from the port of the player whose reply was lost,
        `after_request` seconds after the first join request."""
        with self._lock:
            self._lost_scheduled.append((after_request, text))
            self._lost_scheduled.sort(key=lambda item: item[0])

    def attach(self, pid):
        """Sends each group of datagrams scripted for the same time while
        the process pid (the agent) is stopped."""
        self._agent_pid = pid

    # -- life -----------------------------------------------------------

    def start(self):
        self._thread.start()
        return self

    def stop(self):
        self._stop.set()
        self._thread.join(timeout=5)
        self.sock.close()
        if self.player_sock:
            self.player_sock.close()
        if self.lost_sock:
            self.lost_sock.close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # -- what the agent sent --------------------------------------------

    def received(self):
        with self._lock:
            return list(self._received)

    def texts(self):
        return [d.text for d in self.received()]

    def wait_for(self, predicate, timeout):
        """True once some datagram satisfies predicate, False after timeout."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                if any(predicate(d) for d in self._received):
                    return True
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    return False
                self._changed.wait(remaining)

    # -- the server's loop ----------------------------------------------

    def _reply_sock(self):
        return self.player_sock or self.sock

    def _send(self, text):
        if self._agent is not None:
            self._reply_sock().sendto(text.encode(), self._agent)

    def _on_datagram(self, sock, data, source):
        text = data.decode(errors="replace")
        now = time.monotonic() - self._t0
        with self._changed:
            self._received.append(Datagram(now, text, source, sock is self.player_sock,
                                           to_lost_port=sock is self.lost_sock))
            self._changed.notify_all()
        if sock is self.sock and text.startswith(("(init", "(reconnect")):
            if self.lost_sock and self._lost_at is None:
                with self._lock:
                    self._lost_at = time.monotonic()
                    self._lost_agent = source
                return
            reply = self.join_reply(text) if callable(self.join_reply) else self.join_reply
            if reply is not None:
                self._agent = source
                self._reply_sock().sendto(reply.encode(), source)
                if self._joined_at is None:
                    self._joined_at = time.monotonic()

    def _send_due(self):
        if self._joined_at is None:
            return
        elapsed = time.monotonic() - self._joined_at
        while True:
            with self._lock:
                if not self._scheduled or self._scheduled[0][0] > elapsed:
                    return
                at = self._scheduled[0][0]
                group = []
                while self._scheduled and self._scheduled[0][0] == at:
                    group.append(self._scheduled.pop(0)[1])
            held = len(group) > 1 and self._hold_agent()
            try:
                for text in group:
                    self._send(text)
            finally:
                if held:
                    self._release_agent()

    def _send_lost_due(self):
        while True:
            with self._lock:
                if self._lost_at is None or not self._lost_scheduled:
                    return
                if self._lost_scheduled[0][0] > time.monotonic() - self._lost_at:
                    return
                text = self._lost_scheduled.pop(0)[1]
            self.lost_sock.sendto(text.encode(), self._lost_agent)

    def _next_due(self):
        """Seconds until the next scripted datagram is due (None: nothing)."""
        with self._lock:
            due = []
            if self._joined_at is not None and self._scheduled:
                due.append(self._scheduled[0][0] - (time.monotonic() - self._joined_at))
            if self._lost_at is not None and self._lost_scheduled:
                due.append(self._lost_scheduled[0][0] - (time.monotonic() - self._lost_at))
            return min(due) if due else None

    def _hold_agent(self):
        """Stops the agent and waits (bounded) until it has stopped."""
        pid = self._agent_pid
        if pid is None:
            return False
        try:
            os.kill(pid, signal.SIGSTOP)
        except ProcessLookupError:
            return False
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline and _process_state(pid) not in ("T", "t", "Z", None):
            time.sleep(0.0002)
        return True

    def _release_agent(self):
        try:
            os.kill(self._agent_pid, signal.SIGCONT)
        except ProcessLookupError:
            pass

    def _run(self):
        selector = selectors.DefaultSelector()
        selector.register(self.sock, selectors.EVENT_READ)
        if self.player_sock:
            selector.register(self.player_sock, selectors.EVENT_READ)
        if self.lost_sock:
            selector.register(self.lost_sock, selectors.EVENT_READ)
        end = self._t0 + self.lifetime
        while not self._stop.is_set() and time.monotonic() < end:
            due = self._next_due()
            wait = 0.005 if due is None else min(0.005, max(due, 0.0))
            for key, _ in selector.select(timeout=wait):
                try:
                    data, source = key.fileobj.recvfrom(65536)
                except BlockingIOError:
                    continue
                self._on_datagram(key.fileobj, data, source)
            self._send_due()
            self._send_lost_due()
        selector.close()


def _process_state(pid):
    """The state letter of a process ("T" when stopped), None when gone."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return None


# -- texts a server sends, for the scripts ----------------------------------

def sense_body(t, stamina=4000, effort=1, speed=(0, 0), head_angle=0, view=("high", "normal"),
               counts=(0,) * 8):
    """A body report in the protocol-7.0 form. counts: the server's counts of
    kick, dash, turn, say, turn_neck, catch, move and change_view."""
    kick, dash, turn, say, neck, catch, move, change = counts
    return (f"(sense_body {t} (view_mode {view[0]} {view[1]}) (stamina {stamina} {effort}) "
            f"(speed {speed[0]} {speed[1]}) (head_angle {head_angle}) (kick {kick}) "
            f"(dash {dash}) (turn {turn}) (say {say}) (turn_neck {neck}) (catch {catch}) "
            f"(move {move}) (change_view {change}))")


def hear_referee(t, text):
    return f"(hear {t} referee {text})"


def team_conf(team, players, formations, names=None):
    """A team.conf text. players: {unum: name}; formations: {name: {unum:
    task line}}; names: formation of each of the five slots (neutral, win1,
    win2, lose1, lose2), by default the first formation for all."""
    first = next(iter(formations))
    names = names or [first] * 5
    slots = ("neutral", "win1", "win2", "lose1", "lose2")
    lines = ["[TeamName]", team, "", "[Players]"]
    lines += [f"{unum} {name}" for unum, name in sorted(players.items())]
    lines += ["", "[FormationsNames]"] + [f"{s} = {n}" for s, n in zip(slots, names)]
    lines += ["", "[FormationsDescriptions]"]
    for name, tasks in formations.items():
        lines.append(f"[{name}]")
        lines += [f"{unum} = {task}" for unum, task in sorted(tasks.items())]
    lines.append("[EndFile]")
    return "\n".join(lines) + "\n"


# -- the physics mode ----------------------------------------------------------

@dataclass(slots=True)
class Sent:
    """A datagram the physics mode sent to a player."""
    step: int
    time: int
    side: str
    unum: int
    text: str
    receiver: physics.PlayerState   # the player's state when it was sent


class PhysicsServer(ScriptedServer):
    """The scripted server in its physics mode: a stand-in for the simulation
    server that keeps the players and the ball (physics.World) and runs the
    game by the server's rules. See the module docstring for the API."""

    def __init__(self, step_ms=100, play_mode="before_kick_off", left=None, right=None,
                 end_time=None, kick_off_after=None, rules=physics.ALL_RULES, seed=None,
                 params=None, manual=False, start_on_join=True, lifetime=60.0,
                 history=True, keep_sent=False, see_after_body=False):
        super().__init__(join_reply=None, lifetime=lifetime)
        # Script callbacks run inside a step and may call the server again.
        self._lock = threading.RLock()
        self._changed = threading.Condition(self._lock)
        params = params or physics.Params()
        params.step_ms = step_ms
        self.world = physics.World(params, play_mode=play_mode, left=left, right=right,
                                   end_time=end_time, kick_off_after=kick_off_after,
                                   rules=rules, seed=seed, history=history,
                                   see_after_body=see_after_body)
        self.step_seconds = step_ms / 1000.0
        self.manual = manual
        self.start_on_join = start_on_join
        self.keep_sent = keep_sent
        self._sent = []
        self._unit = 0            # the clock of events, in eighths of a step
        self._origin = None       # wall time of unit 0 once the steps run
        self._by_address = {}     # (host, port) of an agent -> its player
        self._by_sock = {}        # per-player socket -> player
        self._selector = None

    # -- life -----------------------------------------------------------

    def start(self):
        if not self.manual and not self.start_on_join:
            self._origin = time.monotonic()
        return super().start()

    def stop(self):
        super().stop()
        for sock in list(self._by_sock):
            sock.close()

    # -- the script's hands (global frame, degrees) ------------------------

    def _call(self, method, *args, **kwargs):
        with self._changed:
            result = getattr(self.world, method)(*args, **kwargs)
            self._flush()
            self._changed.notify_all()
            return result

    def place_ball(self, x, y, vx=0.0, vy=0.0):
        self._call("place_ball", x, y, vx, vy)

    def place_player(self, side, unum, x, y, body=None, neck=None, vx=0.0, vy=0.0,
                     goalie=None, team=None, **state):
        self._call("place_player", side, unum, x, y, body, neck, vx, vy, goalie, team, **state)

    def expect_agent(self, side, unum, x=None, y=None, body=None, neck=0.0, goalie=False,
                     team=None, **state):
        self._call("expect_agent", side, unum, x, y, body, neck, goalie, team, **state)

    def remove_player(self, side, unum):
        self._call("remove_player", side, unum)

    def set_play_mode(self, mode, announce=None):
        self._call("set_play_mode", mode, announce)

    def kick_off(self, side=None):
        self._call("kick_off", side)

    def end_game(self):
        self._call("end_game")

    def referee(self, message):
        self._call("referee", message)

    def say_as(self, side, unum, text):
        self._call("say_as", side, unum, text)

    def on_step(self, fn):
        self._call("on_step", fn)

    def settle(self):
        """Applies every datagram already sent to the server now (the
        server's thread would apply it as soon as it runs)."""
        with self._changed:
            self._drain_all()
            self._flush()
            self._changed.notify_all()

    def step(self, n=1):
        """Manual mode: runs n steps (with the sees due before each) at once,
        after every datagram already sent to the server has been applied."""
        assert self.manual, "step() is for manual=True"
        with self._changed:
            for _ in range(n):
                self._drain_all()
                target = (self._unit // 8 + 1) * 8
                while self._unit < target:
                    self._event(self._next_unit())
            self._changed.notify_all()

    # -- reading (under the server's lock; copies) --------------------------

    def _read(self, fn):
        with self._lock:
            return fn(self.world)

    @property
    def time(self):
        return self._read(lambda w: w.time)

    @property
    def steps(self):
        return self._read(lambda w: w.steps)

    @property
    def play_mode(self):
        return self._read(lambda w: w.mode)

    @property
    def score(self):
        return self._read(lambda w: dict(w.score))

    def ball(self):
        return self._read(lambda w: w.ball_state())

    def player(self, side, unum):
        return self._read(lambda w: w.player(side, unum))

    def joined(self, side=None, unum=None):
        """(side, unum) of the connected agents, or whether that one is."""
        keys = self._read(lambda w: sorted(k for k, p in w.players.items() if p.connected))
        return keys if side is None else (side, unum) in keys

    def history(self):
        """A Snapshot after every step so far."""
        return self._read(lambda w: list(w.history))

    def at_time(self, t):
        """The last snapshot with clock t (None before it)."""
        return next((s for s in reversed(self.history()) if s.time == t), None)

    def commands(self, side=None, unum=None, name=None):
        return self._read(lambda w: [c for c in w.commands
                                     if (side is None or c.side == side)
                                     and (unum is None or c.unum == unum)
                                     and (name is None or c.name == name)])

    def says(self):
        return self._read(lambda w: list(w.says))

    def modes(self):
        """(step, time, mode) of every play mode change, the first one included."""
        return self._read(lambda w: list(w.modes))

    def sent(self, side=None, unum=None):
        """What went to the players (keep_sent=True only), each a Sent with
        the receiver's state at that moment (the pose a see was built from)."""
        with self._lock:
            return [m for m in self._sent if (side is None or m.side == side)
                    and (unum is None or m.unum == unum)]

    def wait_until(self, predicate, timeout):
        """True once predicate(server) holds (tested after every step and
        datagram), False after timeout seconds."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while not predicate(self):
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    return False
                self._changed.wait(remaining)
            return True

    # -- the loop -----------------------------------------------------------

    def _next_unit(self):
        """The next eighth of a step with an event: a step every 8, a visual
        tick every 3 (37.5 ms of a 100 ms step)."""
        u = self._unit + 1
        while u % 8 and u % 3:
            u += 1
        return u

    def _event(self, unit):
        self._unit = unit
        if unit % 8 == 0:
            self.world.step()
            self._changed.notify_all()
        if unit % 3 == 0:
            self.world.visual_tick()
        self._flush()

    def _run_due_events(self):
        if self._origin is None or self.manual:
            return
        now = time.monotonic()
        while True:
            unit = self._next_unit()
            if self._origin + unit * self.step_seconds / 8 > now:
                return
            self._event(unit)

    def _next_due(self):
        """Seconds until the next event or scripted datagram (None: none)."""
        with self._lock:
            dues = []
            if self._origin is not None and not self.manual:
                dues.append(self._origin + self._next_unit() * self.step_seconds / 8
                            - time.monotonic())
            if self._joined_at is not None and self._scheduled:
                dues.append(self._scheduled[0][0] - (time.monotonic() - self._joined_at))
            return min(dues) if dues else None

    def _run(self):
        self._selector = selectors.DefaultSelector()
        self._selector.register(self.sock, selectors.EVENT_READ)
        end = self._t0 + self.lifetime
        while not self._stop.is_set() and time.monotonic() < end:
            due = self._next_due()
            wait = 0.005 if due is None else min(0.005, max(due, 0.0))
            ready = self._selector.select(timeout=wait)
            with self._changed:
                for key, _ in ready:
                    self._drain(key.fileobj)
                self._run_due_events()
                self._flush()
                self._changed.notify_all()
            self._send_due()
        self._selector.close()

    def _drain_all(self):
        self._drain(self.sock)
        for sock in list(self._by_sock):
            self._drain(sock)

    def _drain(self, sock):
        while True:
            try:
                data, source = sock.recvfrom(65536)
            except (BlockingIOError, OSError):
                return
            self._on_player_datagram(sock, data.decode(errors="replace"), source)

    def _on_player_datagram(self, sock, text, source):
        player = self._by_sock.get(sock) or self._by_address.get(source)
        now = time.monotonic() - self._t0
        self._received.append(Datagram(now, text, source, sock is not self.sock,
                                       (player.side, player.unum) if player else None))
        if sock is self.sock and text.startswith(("(init", "(reconnect")):
            if player is None or not player.connected:
                self._join(text, source)
            return
        if player is not None and player.connected:
            self.world.execute(player, text)
            if not player.connected:
                self._by_address.pop(source, None)
            self._flush()

    def _join(self, text, source):
        player = self.world.join(text)
        if player is None:
            for _, reply in [m for m in self.world.outbox if m[0] is None]:
                self.sock.sendto((reply + "\0").encode(), source)
            self.world.outbox = [m for m in self.world.outbox if m[0] is not None]
            return
        if player.sock is None:
            player.sock = self._bind()
            self._by_sock[player.sock] = player
            if self._selector is not None:
                self._selector.register(player.sock, selectors.EVENT_READ)
        player.address = source
        self._by_address[source] = player
        if self._joined_at is None:
            self._joined_at = time.monotonic()
            self._agent = source
            if self.start_on_join and not self.manual and self._origin is None:
                self._origin = time.monotonic()
        self._flush()

    def _flush(self):
        outbox, self.world.outbox = self.world.outbox, []
        for player, text in outbox:
            if player is None or not player.connected or player.address is None:
                continue
            try:
                player.sock.sendto((text + "\0").encode(), player.address)
            except OSError:
                continue
            if self.keep_sent:
                self._sent.append(Sent(self.world.steps, self.world.time, player.side,
                                       player.unum, text, player.state()))

    def _send(self, text):
        """A scripted datagram (script()) goes to every connected agent."""
        with self._lock:
            for player in self.world.players.values():
                if player.connected and player.address is not None:
                    player.sock.sendto(text.encode(), player.address)
