#!/usr/bin/env python3
"""How long the program takes to its first paint, held against the least
toolkit program (bench/start_frame, built with the benchmarks), and how long
tools/run.sh takes to the same paint when there is nothing to build.

Beside them starts bench/start_skeleton: the main window's toolkit parts as
the program makes them for its first drawing, without the program's own
work. Its start against the least program's is what the toolkit's parts
cost; the program's against it is what the program adds to them.

The programs start alternately, round after round, on a virtual display of
their own (Xvfb, no window manager), in a scratch home whose settings switch
the tip of the day off, with the toolkit's OpenGL set-up off
(GDK_GL=disable) and the switches QUILLVANE_REPORT_STARTUP and
QUILLVANE_EXIT_AFTER_FIRST_PAINT: each prints the monotonic clock at its
first paint and closes its window. A start is the time from the launch of
the process to that paint; the exit is the time from that paint to the end
of the process. One start of each, not counted, comes first, so that the
programs' files are in memory and the program's font cache is written.

On a busy machine single starts vary widely; the ratio of the medians of
alternating starts is what compares. The load is printed before and after.

  tools/start-times.py [--runs 11] [--build build] [--run-sh-runs 5]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAINT = re.compile(r"first paint at (\d+) us of the monotonic clock")


def start_xvfb():
    """A virtual display of our own; returns the server and its name."""
    if not shutil.which("Xvfb"):
        sys.exit("start-times: Xvfb is missing (tools/install-deps.sh installs it)")
    r, w = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            server.kill()
            sys.exit("start-times: Xvfb did not start")
        number += chunk
    os.close(r)
    return server, ":" + number.decode().strip()


def run_once(name, cmd, env):
    """Starts one program; returns (ms to the first paint, ms from it to the exit)."""
    t0 = time.monotonic_ns() // 1000
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True, errors="replace")
    try:
        _, err = proc.communicate(timeout=300)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        sys.exit(f"start-times: {name} did not end within 300 s")
    t_end = time.monotonic_ns() // 1000
    m = PAINT.search(err)
    if proc.returncode != 0 or not m:
        sys.exit(f"start-times: {name} failed (exit {proc.returncode}):\n{err}")
    paint = int(m.group(1))
    return (paint - t0) / 1000.0, (t_end - paint) / 1000.0


def load():
    one, five, _ = os.getloadavg()
    return f"load {one:.1f} (1 min), {five:.1f} (5 min) on {os.cpu_count()} processors"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--runs", type=int, default=11, help="counted starts of each program (11)")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="the normal build folder (build)")
    ap.add_argument("--run-sh-runs", type=int, default=5,
                    help="counted starts through tools/run.sh, 0 for none (5; only with the build folder build)")
    a = ap.parse_args()

    program = os.path.join(a.build, "app", "quillvane")
    frame = os.path.join(a.build, "bench", "start_frame")
    skeleton = os.path.join(a.build, "bench", "start_skeleton")
    for f in (program, frame, skeleton):
        if not os.access(f, os.X_OK):
            sys.exit(f"start-times: {f} is missing: build with -DQV_WITH_GUI=ON -DQV_BENCH=ON")
    run_sh_runs = a.run_sh_runs
    if run_sh_runs and os.path.realpath(a.build) != os.path.realpath(os.path.join(ROOT, "build")):
        print("start-times: tools/run.sh starts build/app/quillvane only: its starts are left out")
        run_sh_runs = 0

    scratch = tempfile.mkdtemp(prefix="qv-start-times-")
    server = None
    try:
        server, display = start_xvfb()
        config = os.path.join(scratch, "config")
        os.makedirs(os.path.join(config, "quillvane"))
        with open(os.path.join(config, "quillvane", "settings.ini"), "w") as f:
            f.write("[VEZudiriz]\nStartUp=1\n")
        env = dict(os.environ)
        for k in ("WAYLAND_DISPLAY", "GDK_BACKEND"):
            env.pop(k, None)
        env.update(DISPLAY=display, HOME=scratch, XDG_CONFIG_HOME=config,
                   XDG_CACHE_HOME=os.path.join(scratch, "cache"), XDG_DATA_HOME=os.path.join(scratch, "data"),
                   GDK_GL="disable", QUILLVANE_REPORT_STARTUP="1", QUILLVANE_EXIT_AFTER_FIRST_PAINT="1")
        members = [("start_frame", [frame], a.runs), ("start_skeleton", [skeleton], a.runs),
                   ("quillvane", [program], a.runs)]
        if run_sh_runs:
            members.append(("tools/run.sh", [os.path.join(ROOT, "tools", "run.sh")], run_sh_runs))
        print(f"start-times: {load()}; display {display}, no window manager")
        for name, cmd, _ in members:
            run_once(name, cmd, env)
        starts = {name: [] for name, _, _ in members}
        exits = {name: [] for name, _, _ in members}
        for i in range(max(n for _, _, n in members)):
            for name, cmd, n in members:
                if i < n:
                    s, e = run_once(name, cmd, env)
                    starts[name].append(s)
                    exits[name].append(e)
        print(f"start-times: {load()}")
        for name, _, _ in members:
            s = starts[name]
            print(f"{name:14s} start to first paint: median {statistics.median(s):7.1f} ms "
                  f"(min {min(s):.1f}, max {max(s):.1f}, {len(s)} starts); "
                  f"first paint to exit: median {statistics.median(exits[name]):6.1f} ms")
        median = {name: statistics.median(starts[name]) for name in starts}
        print(f"ratio of the medians, quillvane / start_frame: {median['quillvane'] / median['start_frame']:.2f}")
        print(f"  the toolkit's parts, start_skeleton / start_frame: {median['start_skeleton'] / median['start_frame']:.2f}")
        print(f"  the program's own work, quillvane / start_skeleton: {median['quillvane'] / median['start_skeleton']:.2f}")
        if run_sh_runs:
            more = median["tools/run.sh"] - median["quillvane"]
            print(f"tools/run.sh reaches the first paint {more / 1000:.2f} s after the program's own start would")
    finally:
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
