#!/usr/bin/env python3
"""Measures the installer window under Wine and Xvfb against a minimal
program with a plain window of the same size (tests/fixtures/plain_window),
side by side in one run. Prints:
- the time from process start to the first painted frame, for each round
  and as median and minimum, and the ratio installer/minimal against the
  goal of 1.3 (tests/fixtures/paint_timer starts the program and watches
  the screen from inside Wine, counting from the process's creation time);
- the processor time (user + system, from /proc of its Wine process) each
  program takes while its first screen sits idle, the installer's after
  its background download of the archive finished, and the wineserver's
  and our Xvfb's over the same time; then closes the installer as a user
  would and checks that it ends with 500 (cancelled);
- what comes before the first frame: the log records the installer wrote
  (by the paint timer's clock, and before its own "First frame shown."),
  and from one more start with Wine's loader trace, the DLLs loaded and
  the time to DialogBoxParam;
- the executable's size (bench/size_report.py) now and before the window's
  resources.
With --before, an earlier build's lite_installer.exe (built for the same
service port) runs in the same rounds, so both builds are measured side by
side on one machine at one time.

Run after scripts/setup.sh:
  python3 bench/window_first_paint.py [--rounds 5] [--idle 10] [--before OLD.exe]
LITE_BUILD_DIR picks the build (build, the i386 product, by default);
LITE_SERVICE_PORT the loopback services' port; LITE_WINEPREFIX the prefix
that is copied.
"""
import argparse
import datetime
import os
import re
import statistics
import subprocess
import sys
import tempfile
import textwrap
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from wine_session import (BUILD, CLOCK_TICKS, FIXTURES, ROOT, display, loader_for, machine_line,  # noqa: E402
                          pe_machine, require, run, scratch_prefix, unix_cpu_ms, wine_unix_pid,
                          windows_path)
from services.server import make_server  # noqa: E402

INSTALLER = BUILD / "lite_installer.exe"
PLAIN = FIXTURES / "plain_window.exe"
TIMER = FIXTURES / "paint_timer.exe"
PROBE = FIXTURES / "window_probe.exe"
SIGNED_SETUP = BUILD / "signed-modules" / "test_setup.exe"
INSTALLER_TITLE, PLAIN_TITLE = "Zelmar", "Plain"
WM_SYSCOMMAND, SC_CLOSE = 0x0112, 0xF060
EXIT_USER_CANCELLED = 500
GOAL_RATIO = 1.3
# The i386 size before the window's resources (README, "Size").
SIZE_BEFORE_WINDOW = 549_376


class WindowedRun:
    """One program started through paint_timer, whose output goes to a file
    (a Wine service started on the way would hold a pipe open)."""

    def __init__(self, env, wine, title, program, timeout):
        self.env, self.wine, self.title, self.timeout = env, wine, title, timeout
        self.output = tempfile.TemporaryFile("w+")
        self.process = subprocess.Popen(
            [wine, str(TIMER), "first-paint", f"--title={title}", f"--timeout={int(timeout * 1000)}",
             "--", windows_path(program)],
            env=env, stdin=subprocess.DEVNULL, stdout=self.output, stderr=subprocess.STDOUT)
        painted = self._wait_for(r"^visible_ms=", timeout + 30, "the first painted frame")
        fields = {key: float(value) for key, value in re.findall(r"(\w+)=(-?[\d.]+)", painted)}
        self.first_paint_ms = fields["first_paint_ms"]
        self.visible_ms = fields["visible_ms"]
        # None for a window whose pixels kept changing.
        self.settled_ms = fields["settled_ms"] if fields["settled_ms"] >= 0 else None
        self.pid = int(fields["pid"])
        clocks = self._wait_for(r"^first_paint_tick=", 30, "the first paint's clocks")
        clocks = {key: int(value) for key, value in re.findall(r"(\w+)=(\d+)", clocks)}
        self.first_paint_tick = clocks["first_paint_tick"]
        self.created_tick = clocks["created_tick"]
        self.first_paint_utc_ms = clocks["first_paint_utc_ms"]

    def text(self):
        self.output.seek(0)
        return self.output.read()

    def _wait_for(self, pattern, timeout, what):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ended = self.process.poll() is not None
            match = re.search(pattern + r".*$", self.text(), re.M)
            if match:
                return match.group(0)
            if ended:
                raise RuntimeError(f"{self.title}: paint_timer ended ({self.process.returncode}) "
                                   f"before {what}: {self.text().strip()}")
            time.sleep(0.05)
        raise RuntimeError(f"{self.title}: no {what} within {timeout:.0f} s: {self.text().strip()}")

    def close(self):
        """Closes the window as its system menu would; the exit code."""
        if self.process.poll() is None:
            run([self.wine, str(PROBE), "post", f"--title={self.title}", "--timeout=5000",
                 f"--message={WM_SYSCOMMAND}", f"--wparam={SC_CLOSE}"], self.env, timeout=60)
        line = self._wait_for(r"^exit_code=", self.timeout, "the exit after closing")
        self.process.wait(timeout=30)
        return int(line.split("=")[1])

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


# Wine's trace prefix with +timestamp,+pid: "SSS.mmm:PPPP:TTTT:class:channel:function ".
TRACE_LINE = re.compile(r"^\s*(\d+)\.(\d{3}):([0-9a-f]{4,8}):[0-9a-f]{4,8}:(\w+):(\w+):(\w+) (.*)$")
LOADED = re.compile(r'Loaded L?"([^"]+)"')


def traced_start(env, wine, title, program, timeout):
    """One more, untimed start of |program| with Wine's loader and dialog
    traces on: the DLLs its process loaded before the first painted frame,
    in order, and the ms from its creation to the first dialog template
    parsed (DialogBoxParam; None for a window that is no dialog)."""
    traced_env = dict(env, WINEDEBUG="+timestamp,+pid,+loaddll,+dialog")
    current = WindowedRun(traced_env, wine, title, program, timeout)
    try:
        current.close()
    finally:
        current.kill()
    dlls, dialog_tick = [], None
    for line in current.text().splitlines():
        match = TRACE_LINE.match(line)
        if not match or int(match.group(3), 16) != current.pid:
            continue
        tick = int(match.group(1)) * 1000 + int(match.group(2))
        if tick > current.first_paint_tick:
            continue
        channel = match.group(5)
        if channel == "loaddll":
            loaded = LOADED.search(match.group(7))
            if loaded:
                dlls.append(loaded.group(1).replace("\\\\", "\\").rsplit("\\", 1)[-1].lower())
        elif channel == "dialog" and dialog_tick is None:
            dialog_tick = tick
    before_dialog = None if dialog_tick is None else dialog_tick - current.created_tick
    return dlls, before_dialog, current.first_paint_tick - current.created_tick


LOG_RECORD = re.compile(r"^(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)\.(\d{3}) (\d+):\d+ ")


def log_records_before(prefix, pid, utc_ms):
    """The records process |pid| wrote into the installer's log up to
    |utc_ms| (ms since 1601 UTC, the paint timer's clock, which sees a
    frame one poll late), and those before its own "First frame shown."
    record (None for a build that writes none)."""
    log = Path(prefix) / "drive_c" / "users" / "root" / "Temp" / "lite_installer.log"
    if not log.exists():
        return 0, None
    epoch = datetime.datetime(1601, 1, 1)
    by_clock, before_own, own_seen = 0, 0, False
    for line in log.read_text(errors="replace").splitlines():
        match = LOG_RECORD.match(line)
        if not match or int(match.group(8)) != pid:
            continue
        fields = [int(part) for part in match.groups()[:7]]
        when = datetime.datetime(*fields[:6], fields[6] * 1000)
        if (when - epoch) // datetime.timedelta(milliseconds=1) <= utc_ms:
            by_clock += 1
        if "First frame shown." in line:
            own_seen = True
        elif not own_seen:
            before_own += 1
    return by_clock, before_own if own_seen else None


def download_finished(services, prefix, deadline):
    """Waits for the installer's log line of the downloaded archive and
    tells how many archive requests the services served; an error with the
    log's last lines when the line does not come."""
    log = Path(prefix) / "drive_c" / "users" / "root" / "Temp" / "lite_installer.log"
    while time.monotonic() < deadline:
        text = log.read_text(errors="replace") if log.exists() else ""
        if "Module downloaded: " in text:
            return sum("setup.arc" in request["path"] for request in services.state.snapshot())
        time.sleep(0.2)
    text = log.read_text(errors="replace") if log.exists() else "(no log)"
    tail = "\n".join(text.splitlines()[-15:])
    raise RuntimeError(f"the installer logged no finished download in time; its log ends:\n{tail}")


def idle_figures(prefix, program, seconds, xvfb_pid):
    """The processor time, in ms, that |program|'s Wine process takes over
    |seconds|, with the wall time and the wineserver's and our Xvfb's time
    over the same period. Read from /proc: for another process Wine's
    GetProcessTimes gives no user or kernel time."""
    # paint_timer names the program among its own arguments.
    pid = wine_unix_pid(prefix, lambda names: program.name.lower() in names
                        and TIMER.name.lower() not in names)
    if pid is None:
        raise RuntimeError(f"no Unix process runs {program.name} in {prefix}")
    server = wine_unix_pid(prefix, lambda names: any(n.startswith("wineserver") for n in names))
    watched = {"wineserver": server, "Xvfb": xvfb_pid}
    watched = {name: other for name, other in watched.items() if other}
    before = {name: unix_cpu_ms(other) for name, other in watched.items()}
    first, began = unix_cpu_ms(pid), time.monotonic()
    time.sleep(seconds)
    last, wall = unix_cpu_ms(pid), (time.monotonic() - began) * 1000
    if first is None or last is None:
        raise RuntimeError(f"{program.name} ended while it was measured")
    user, system = last[0] - first[0], last[1] - first[1]
    others = {}
    for name, other in watched.items():
        after = unix_cpu_ms(other)
        if before[name] and after:
            others[name] = sum(after) - sum(before[name])
    return user + system, user, system, wall, others


def print_idle(label, figures):
    cpu, user, system, wall, others = figures
    share = 100 * cpu / wall if wall else 0
    extra = "".join(f"; {name} {ms:.0f} ms" for name, ms in others.items())
    print(f"  {label:<10} {cpu:7.1f} ms in {wall / 1000:.1f} s = {share:5.2f} % of one core "
          f"(user {user:.0f}, system {system:.0f}){extra}")


def size_lines():
    """The size report's first line for each build's executable, and how
    the i386 one compares with the size before the window's resources."""
    lines = []
    i386 = ROOT / "build" / "lite_installer.exe"
    for exe in dict.fromkeys([INSTALLER, i386]):
        if not exe.exists():
            continue
        report = subprocess.run([sys.executable, str(ROOT / "bench" / "size_report.py"), str(exe)],
                                capture_output=True, text=True, timeout=120)
        machine = "x86-64" if pe_machine(exe) == 0x8664 else "i386"
        first = report.stdout.splitlines()[0] if report.stdout else report.stderr.strip()
        name = exe.relative_to(ROOT) if exe.is_relative_to(ROOT) else exe
        lines.append(f"  {machine:<7} {name}: {first}")
        if machine == "i386":
            size = exe.stat().st_size
            lines.append(f"  i386 before the window's resources: {SIZE_BEFORE_WINDOW:,} bytes; now "
                         f"{size:,} bytes ({size - SIZE_BEFORE_WINDOW:+,}, "
                         f"{size / SIZE_BEFORE_WINDOW:.2f}x)")
    return lines or ["  no lite_installer.exe built"]


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5, help="timed rounds of each program")
    parser.add_argument("--idle", type=float, default=10, help="seconds of idle measured")
    parser.add_argument("--timeout", type=float, default=120,
                        help="seconds to wait for each window and for the download")
    parser.add_argument("--before", type=Path,
                        help="an earlier build's lite_installer.exe (same service port), "
                             "measured in the same rounds as 'before'")
    args = parser.parse_args()
    if args.rounds < 1 or args.idle <= 0 or args.timeout <= 0:
        parser.error("--rounds, --idle and --timeout must be positive")
    port = int(os.environ.get("LITE_SERVICE_PORT", "18080"))
    require(INSTALLER, PLAIN, TIMER, PROBE, SIGNED_SETUP, FIXTURES / "test_root_store.exe",
            *([args.before] if args.before else []))
    print(machine_line())
    wine = loader_for(INSTALLER)
    print(f"build: {BUILD} ({'x86-64' if wine != 'wine' else 'i386'}, loader {wine})")

    programs = {"installer": (INSTALLER_TITLE, INSTALLER), "minimal": (PLAIN_TITLE, PLAIN)}
    if args.before:
        programs = {"before": (INSTALLER_TITLE, args.before.resolve()), **programs}
        print(f"before: {args.before}")
    installers = [name for name in programs if name != "minimal"]
    first_paint = {name: [] for name in programs}
    visible = {name: [] for name in programs}
    settled = {name: [] for name in programs}
    records = {name: [] for name in installers}
    traced = {}
    exits = []
    with display() as (screen, xvfb_pid), tempfile.TemporaryDirectory() as scratch, \
            scratch_prefix(scratch, screen) as env:
        services = make_server("127.0.0.1", port)
        threading.Thread(target=services.serve_forever, daemon=True).start()
        services.cdn.put("setup.arc", SIGNED_SETUP.read_bytes())
        runs = []
        try:
            # One untimed start of each first: Wine's first start of a
            # program in a fresh prefix pays for loading its libraries.
            for round_ in range(args.rounds + 1):
                for name, (title, program) in programs.items():
                    current = WindowedRun(env, wine, title, program, args.timeout)
                    runs.append(current)
                    exits.append((name, current.close()))
                    if round_:
                        first_paint[name].append(current.first_paint_ms)
                        visible[name].append(current.visible_ms)
                        settled[name].append(current.settled_ms)
                        if name in records:
                            records[name].append(log_records_before(
                                env["WINEPREFIX"], current.pid, current.first_paint_utc_ms))
            for name, (title, program) in programs.items():
                traced[name] = traced_start(env, wine, title, program, args.timeout)

            idle = {}
            plain = WindowedRun(env, wine, PLAIN_TITLE, PLAIN, args.timeout)
            runs.append(plain)
            idle["minimal"] = idle_figures(env["WINEPREFIX"], PLAIN, args.idle, xvfb_pid)
            plain_exit = plain.close()

            installer_exits, archive_requests = {}, {}
            for name in installers:
                services.state.reset()
                program = programs[name][1]
                installer = WindowedRun(env, wine, INSTALLER_TITLE, program, args.timeout)
                runs.append(installer)
                archive_requests[name] = download_finished(services, env["WINEPREFIX"],
                                                           time.monotonic() + args.timeout)
                idle[name] = idle_figures(env["WINEPREFIX"], program, args.idle, xvfb_pid)
                installer_exits[name] = installer.close()
        finally:
            for started in runs:
                started.kill()
            services.shutdown()

    print(f"\nFirst painted frame, ms from process creation ({args.rounds} rounds, "
          f"after one untimed start of each):")
    for name in programs:
        print(f"  {name:<10} " + " ".join(f"{ms:7.1f}" for ms in first_paint[name]) +
              f"   median {statistics.median(first_paint[name]):7.1f}  min {min(first_paint[name]):7.1f}")
    for name in installers:
        median_ratio = statistics.median(first_paint[name]) / statistics.median(first_paint["minimal"])
        min_ratio = min(first_paint[name]) / min(first_paint["minimal"])
        verdict = "holds" if median_ratio <= GOAL_RATIO else "does NOT hold"
        print(f"  ratio {name}/minimal: median {median_ratio:.2f}, min {min_ratio:.2f}; "
              f"goal at most {GOAL_RATIO}x: {verdict} (by the medians)")
    print("  medians of the window shown (still unpainted) and of its whole first frame (child"
          "\n  controls paint after the window's background; pixels then still for 200 ms):")
    for name in programs:
        whole = [ms for ms in settled[name] if ms is not None]
        whole_text = f"{statistics.median(whole):7.1f}" if whole else "    n/a"
        kept_changing = len(settled[name]) - len(whole)
        print(f"  {name:<10} shown {statistics.median(visible[name]):7.1f}   whole frame {whole_text}"
              + (f"   ({kept_changing} round(s) kept changing for 5 s)" if kept_changing else ""))
    unexpected = [(name, code) for name, code in exits
                  if code != (EXIT_USER_CANCELLED if name != "minimal" else 0)]
    if unexpected:
        print(f"  unexpected exit codes after closing: {unexpected}")

    print("\nBefore the first painted frame: log records written (each timed round, by the paint "
          "timer's clock),\n  and from one more start with Wine's loader trace (slower): ms to "
          "DialogBoxParam and the DLLs loaded:")
    for name in programs:
        dlls, before_dialog, traced_paint = traced[name]
        counts = " ".join(str(count) for count, _ in records.get(name, [])) or "-"
        own = [count for _, count in records.get(name, []) if count is not None]
        if own:
            counts += f" (before its own \"First frame shown.\": {' '.join(map(str, own))})"
        dialog_text = f"{before_dialog} ms" if before_dialog is not None else "no dialog"
        print(f"  {name:<10} log records {counts}; traced start: DialogBoxParam at {dialog_text}, "
              f"first frame at {traced_paint} ms; {len(dlls)} DLLs:")
        print(textwrap.fill(" ".join(dlls), width=100, initial_indent="    ",
                            subsequent_indent="    "))

    print(f"\nIdle first screen for {args.idle:g} s (an installer's after its download finished), "
          f"\n  processor time in steps of {1000 / CLOCK_TICKS:g} ms:")
    for name in (*installers, "minimal"):
        print_idle(name, idle[name])
    for name in installers:
        expected = "as expected" if installer_exits[name] == EXIT_USER_CANCELLED else \
            f"expected {EXIT_USER_CANCELLED}"
        print(f"  {name}: {archive_requests[name]} archive request(s) served; closed with "
              f"WM_SYSCOMMAND SC_CLOSE: exit code {installer_exits[name]} ({expected})")
    print(f"  minimal: exit code {plain_exit}")

    print("\nSize (bench/size_report.py):")
    print("\n".join(size_lines()))


if __name__ == "__main__":
    try:
        main()
    except (RuntimeError, OSError, subprocess.TimeoutExpired) as error:
        sys.exit(f"window_first_paint: {error}")
