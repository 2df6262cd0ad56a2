#!/usr/bin/env python3
"""Checks that every file includes what it uses.

A unity build compiles files in batches, where a file that forgot an include
still compiles because a neighbour in its batch made the include. This check
compiles, syntax only, with the flags of a configured build folder:

  - every source and test file of that folder's compile database, except
    those another build folder already compiles on its own (--built-in);
  - every header of the source tree as the only line of an otherwise empty
    file, with the flags of a source that includes it (directly, or through
    the fewest other headers; else a source of its folder or the nearest
    folder that has one) and without the files the build forces in front of
    each source (-include), which a header cannot count on.

Usage: tools/check-includes.py BUILD_DIR [--built-in OTHER_BUILD_DIR ...]
                               [--jobs N] [--only PATH ...]
Prints each file that does not compile with its compiler's first errors and
exits with 1 when there is one; prints a one-line count otherwise.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_EXTS = (".cpp", ".cc", ".c")
HEADER_EXTS = (".h", ".hpp")


def tracked_files():
    """The files of the source tree: git's list where there is one, else a walk
    that leaves out build folders and hidden folders."""
    try:
        out = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], check=True, capture_output=True).stdout
        return [os.path.join(ROOT, f) for f in out.decode().split("\0") if f]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for top, dirs, names in os.walk(ROOT):
            dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build")]
            files.extend(os.path.join(top, n) for n in names)
        return files


def load_database(build_dir):
    path = os.path.join(build_dir, "compile_commands.json")
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except OSError as e:
        sys.exit(f"check-includes: cannot read {path}: {e.strerror} (configure the folder first)")


def arguments(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def syntax_only(args, source, for_header):
    """The entry's compiler call with only the flags that decide what the
    code means: no launcher, no output, no dependency file, no source."""
    # A compiler launcher (ccache) comes first when the build uses one.
    while args and os.path.basename(args[0]) in ("ccache", "sccache", "distcc"):
        args = args[1:]
    out = [args[0]]
    i = 1
    while i < len(args):
        a = args[i]
        if a in ("-o", "-MF", "-MT", "-MQ"):
            i += 2
            continue
        if a in ("-c", "-MD", "-MMD", source) or os.path.abspath(a) == source:
            i += 1
            continue
        if for_header and a == "-include":
            i += 2
            continue
        if for_header and a.startswith("-include") and len(a) > len("-include"):
            i += 1
            continue
        out.append(a)
        i += 1
    return out + ["-fsyntax-only"]


def compiled_alone(build_dirs):
    """Sources that one of these folders compiles as translation units of
    their own (a unity build's batches name its own generated files)."""
    files = set()
    for d in build_dirs:
        for e in load_database(d):
            files.add(os.path.normpath(os.path.join(e.get("directory", ""), e["file"])))
    return files


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def direct_includers(files):
    """For each file of the tree, the files that include it by name, from the
    top folder or from their own."""
    known = set(files)
    out = {}
    for f in files:
        if not f.endswith(SOURCE_EXTS + HEADER_EXTS):
            continue
        try:
            with open(f, encoding="utf-8", errors="replace") as fh:
                text = fh.read()
        except OSError:
            continue
        for name in INCLUDE.findall(text):
            for base in (os.path.dirname(f), ROOT):
                target = os.path.normpath(os.path.join(base, name))
                if target in known:
                    out.setdefault(target, []).append(f)
                    break
    return out


def run(job):
    name, argv, stdin, cwd = job
    start = time.monotonic()
    p = subprocess.run(argv, input=stdin, capture_output=True, text=True, cwd=cwd)
    return name, p.returncode, p.stderr, time.monotonic() - start


def main():
    ap = argparse.ArgumentParser(description="Compiles every file on its own, syntax only.")
    ap.add_argument("build_dir")
    ap.add_argument("--built-in", action="append", default=[],
                    help="a build folder whose files are compiled on their own already")
    ap.add_argument("--jobs", type=int, default=int(os.environ.get("QV_JOBS", os.cpu_count() or 2)))
    ap.add_argument("--only", action="append", default=[], help="check only these files (paths from the top)")
    opts = ap.parse_args()

    build_dir = os.path.abspath(opts.build_dir)
    database = load_database(build_dir)
    tracked = [os.path.normpath(f) for f in tracked_files()]
    tracked_set = set(tracked)
    skip = compiled_alone(os.path.abspath(d) for d in opts.built_in)
    only = {os.path.normpath(os.path.join(ROOT, f)) for f in opts.only}

    jobs = []
    # Sources, with the flags of their own entry. Generated files and unity
    # batches are not files of the tree.
    by_folder = {}
    entry_of = {}
    seen = set()
    for e in database:
        source = os.path.normpath(os.path.join(e.get("directory", ""), e["file"]))
        if source not in tracked_set or source in seen:
            continue
        seen.add(source)
        by_folder.setdefault(os.path.dirname(source), []).append(e)
        entry_of[source] = e
        if source in skip or (only and source not in only):
            continue
        args = syntax_only(arguments(e), source, for_header=False)
        jobs.append((os.path.relpath(source, ROOT), args + [source], None, e.get("directory", ROOT)))

    # Headers, each the first and only include of an empty file, with the
    # flags of a source that includes it: a header means what its users'
    # flags make of it.
    includers = direct_includers(tracked)

    def includer_entry(header):
        level, visited = [header], {header}
        while level:
            for h in level:
                for f in includers.get(h, ()):
                    if f in entry_of:
                        return entry_of[f]
            level = [f for h in level for f in includers.get(h, ()) if f.endswith(HEADER_EXTS) and f not in visited]
            visited.update(level)
        return None

    def flags_for(folder):
        probe = folder
        while True:
            if probe in by_folder:
                return by_folder[probe][0]
            if probe == ROOT or len(probe) <= len(ROOT):
                break
            probe = os.path.dirname(probe)
        # A folder below this one that has sources (a folder of headers only).
        for f in sorted(by_folder):
            if f.startswith(folder + os.sep):
                return by_folder[f][0]
        return None

    fallback = max(database, key=lambda e: len(arguments(e)))
    for h in tracked:
        if not h.endswith(HEADER_EXTS) or (only and h not in only):
            continue
        e = includer_entry(h) or flags_for(os.path.dirname(h)) or fallback
        source = os.path.normpath(os.path.join(e.get("directory", ""), e["file"]))
        args = syntax_only(arguments(e), source, for_header=True)
        lang = "c" if args[0].endswith(("gcc", "cc", "clang")) and not args[0].endswith("++") else "c++"
        rel = os.path.relpath(h, ROOT)
        jobs.append((rel, args + ["-x", lang, "-"], f'#include "{rel}"\n', ROOT))

    failed = []
    start = time.monotonic()
    slowest = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        for name, code, err, seconds in pool.map(run, jobs):
            slowest.append((seconds, name))
            if code != 0:
                failed.append(name)
                lines = [l for l in err.splitlines() if "error" in l] or err.splitlines()
                print(f"check-includes: {name} does not compile on its own:")
                for l in lines[:8]:
                    print(f"    {l}")
    elapsed = time.monotonic() - start
    sources = sum(1 for j in jobs if j[2] is None)
    headers = len(jobs) - sources
    if failed:
        print(f"check-includes: {len(failed)} of {len(jobs)} files do not compile on their own "
              f"(each must include what it uses)")
        return 1
    slowest.sort(reverse=True)
    print(f"check-includes: {sources} sources and {headers} headers compile on their own "
          f"({elapsed:.0f} s, {opts.jobs} jobs; slowest {slowest[0][1] if slowest else '-'})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
