"""A scripted stand-in for the simulation server, for end-to-end tests.

It listens on 127.0.0.1 at an ephemeral port, answers the join request
("(init ...)" or "(reconnect ...)") with the reply it was given, then sends
the scripted datagrams at their times, and records every datagram the agent
sends together with its arrival time. Like the real server it can answer
from a port of its own after the join (player_port=True).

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
"""

import os
import selectors
import signal
import socket
import threading
import time
from dataclasses import dataclass


@dataclass
class Datagram:
    """One datagram from the agent."""
    time: float          # seconds since the server started
    text: str
    source: tuple        # (host, port) of the agent
    to_player_port: bool  # arrived at the per-player port, not the join port


class ScriptedServer:
    def __init__(self, join_reply="(init l 1 before_kick_off)", player_port=False,
                 lifetime=30.0):
        """join_reply: the text sent back to each join request, a callable
        (request text -> reply text or None), or None to stay silent."""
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
            self._received.append(Datagram(now, text, source, sock is self.player_sock))
            self._changed.notify_all()
        if sock is self.sock and text.startswith(("(init", "(reconnect")):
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

    def _next_due(self):
        """Seconds until the next scripted datagram is due (None: nothing)."""
        with self._lock:
            if self._joined_at is None or not self._scheduled:
                return None
            return self._scheduled[0][0] - (time.monotonic() - self._joined_at)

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
