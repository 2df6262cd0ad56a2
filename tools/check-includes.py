#!/usr/bin/env python3
"""Checks that every file includes what it uses.

A unity build compiles files in batches, where a file that forgot an include
still compiles because a neighbour in its batch made the include. This check
compiles, syntax only, with the flags of a configured build folder:

  - every source and test file of that folder's compile database, except
    those another build folder already compiles on its own (--built-in);
  - every header as the only line of an otherwise empty file, with the flags
    of a source that includes it (directly, or through the fewest other
    headers; else a source of its folder or the nearest folder that has one)
    and without the files the build forces in front of each source
    (-include), which a header cannot count on. A header that is the first
    thing a source includes, in a source compiled on its own here or in a
    --built-in folder without a forced include, has been compiled with
    nothing before it already and is not compiled again.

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
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
COMMENTS = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def tracked_files():
    """The files of the source tree: git's list where there is one, else a walk
    that leaves out build folders and hidden folders."""
    try:
        out = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], check=True, capture_output=True).stdout
        return [os.path.normpath(os.path.join(ROOT, f)) for f in out.decode().split("\0") if f]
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


def source_of(entry):
    return os.path.normpath(os.path.join(entry.get("directory", ""), entry["file"]))


def arguments(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def forces_include(entry):
    return any(a == "-include" or a.startswith("-include") for a in arguments(entry))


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
        if a in ("-c", "-MD", "-MMD") or os.path.normpath(os.path.join(ROOT, a)) == source:
            i += 1
            continue
        if for_header and a == "-include":
            i += 2
            continue
        if for_header and a.startswith("-include"):
            i += 1
            continue
        out.append(a)
        i += 1
    return out + ["-fsyntax-only"]


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def resolve(name, includer, known):
    for base in (os.path.dirname(includer), ROOT):
        target = os.path.normpath(os.path.join(base, name))
        if target in known:
            return target
    return None


def first_include(path, known):
    """The file of the tree that `path` includes before any other line of
    code or preprocessor directive, if there is one."""
    for line in COMMENTS.sub("", read(path)).splitlines():
        line = line.strip()
        if not line:
            continue
        m = INCLUDE.match(line)
        return resolve(m.group(1), path, known) if m else None
    return None


def direct_includers(files, known):
    """For each file of the tree, the files that include it by name, from the
    top folder or from their own."""
    out = {}
    for f in files:
        if not f.endswith(SOURCE_EXTS + HEADER_EXTS):
            continue
        for name in INCLUDE.findall(read(f)):
            target = resolve(name, f, known)
            if target:
                out.setdefault(target, []).append(f)
    return out


def run(job):
    name, argv, stdin, cwd = job
    p = subprocess.run(argv, input=stdin, capture_output=True, text=True, cwd=cwd)
    return name, p.returncode, p.stderr


def main():
    ap = argparse.ArgumentParser(description="Compiles every file on its own, syntax only.")
    ap.add_argument("build_dir")
    ap.add_argument("--built-in", action="append", default=[],
                    help="a build folder without batches, whose files are compiled on their own already")
    ap.add_argument("--jobs", type=int, default=int(os.environ.get("QV_JOBS", os.cpu_count() or 2)))
    ap.add_argument("--only", action="append", default=[], help="check only these files (paths from the top)")
    opts = ap.parse_args()

    database = load_database(os.path.abspath(opts.build_dir))
    tracked = tracked_files()
    known = set(tracked)
    only = {os.path.normpath(os.path.join(ROOT, f)) for f in opts.only}
    built = {}
    for d in opts.built_in:
        for e in load_database(os.path.abspath(d)):
            built.setdefault(source_of(e), e)

    # Sources, with the flags of their own entry. Generated files and unity
    # batches are not files of the tree.
    jobs = []
    entry_of = {}
    by_folder = {}
    for e in database:
        source = source_of(e)
        if source not in known or source in entry_of:
            continue
        entry_of[source] = e
        by_folder.setdefault(os.path.dirname(source), []).append(e)
        if source in built or (only and source not in only):
            continue
        args = syntax_only(arguments(e), source, for_header=False)
        jobs.append((os.path.relpath(source, ROOT), args + [source], None, e.get("directory", ROOT)))

    # Headers that a source compiled on its own includes first.
    proven = set()
    for source, e in list(built.items()) + list(entry_of.items()):
        if source in known and not forces_include(e):
            h = first_include(source, known)
            if h:
                proven.add(h)

    # The rest, each the first and only include of an empty file, with the
    # flags of a source that includes it: a header means what its users'
    # flags make of it.
    includers = direct_includers(tracked, known)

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

    def folder_entry(folder):
        probe = folder
        while len(probe) >= len(ROOT):
            if probe in by_folder:
                return by_folder[probe][0]
            probe = os.path.dirname(probe)
        # A folder of headers only: a folder below it that has sources.
        for f in sorted(by_folder):
            if f.startswith(folder + os.sep):
                return by_folder[f][0]
        return None

    fallback = max(database, key=lambda e: len(arguments(e)))
    headers_proven = 0
    for h in tracked:
        if not h.endswith(HEADER_EXTS) or (only and h not in only):
            continue
        if h in proven and not only:
            headers_proven += 1
            continue
        e = includer_entry(h) or folder_entry(os.path.dirname(h)) or fallback
        args = syntax_only(arguments(e), source_of(e), for_header=True)
        rel = os.path.relpath(h, ROOT)
        jobs.append((rel, args + ["-x", "c++", "-"], f'#include "{rel}"\n', ROOT))

    failed = []
    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        for name, code, err in pool.map(run, jobs):
            if code != 0:
                failed.append(name)
                lines = [l for l in err.splitlines() if "error" in l] or err.splitlines()
                print(f"check-includes: {name} does not compile on its own:")
                for l in lines[:8]:
                    print(f"    {l}")
    sources = sum(1 for j in jobs if j[2] is None)
    headers = len(jobs) - sources
    if failed:
        print(f"check-includes: {len(failed)} of {len(jobs)} files do not compile on their own "
              f"(each must include what it uses)")
        return 1
    print(f"check-includes: {sources} sources and {headers} headers compile on their own, "
          f"{headers_proven} more headers are the first include of a source compiled on its own "
          f"({time.monotonic() - start:.0f} s, {opts.jobs} jobs)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
