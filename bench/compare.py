#!/usr/bin/env python3
"""Unpacks each benchmark corpus with dorvane-cli and with general-purpose extractors, into a
fresh empty folder on the same file system for every run, alternating the tools, and prints one
table: median wall time, peak resident size, and dorvane-cli's time as a fraction of each tool's
in the same round (median of the per-round fractions), against the target for that pair.
Exits with 1 when a target is missed.

    bench/compare.py [--runs N] [--corpora compressed,stored,small-100,...] [--cores N]
                     [--work DIR] [--cli PATH] [--growth]
"""
import argparse
import os
import platform
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "release")
CLI = os.path.join(BUILD, "dorvane-cli")
CORPUS = os.path.join(BUILD, "dorvane-bench-corpus")
# Trees of stored files shaped as game data has them: 10, 100 or 1,000 files a folder, small
# (200 B to 4 KiB) or medium (16 to 64 KiB), their data in walk order or scattered.
SHAPES = [f"{sizes}-{per}{order}" for sizes in ("small", "medium") for per in (10, 100, 1000)
          for order in ("", "-scattered")]
CORPORA = ",".join(["compressed", "stored", "small", "scattered"] + SHAPES + ["single"])

# The most dorvane-cli's time may be as a fraction of each tool's on the same tree.
TARGETS = {
    ("compressed", "unzip -q"): 0.3,
    ("compressed", "bsdtar -xf (zip)"): 0.5,
    # The same tree from an uncompressed tar: the cost of writing alone, the floor.
    ("compressed", "tar -xf (floor)"): 1.2,
    ("stored", "tar -xf"): 0.5,
    ("stored", "bsdtar -xf (zip)"): 0.8,
    ("stored", "bsdtar -xf (tar)"): 0.8,
    ("single", "gzip -dc"): 0.6,
    ("single", "libdeflate-gunzip -c"): 0.7,
}
# Every shape of small files: at most 0.6 of tar's time and of bsdtar's.
for _kind in ["small", "scattered"] + SHAPES:
    for _tool in ("tar -xf", "bsdtar -xf (zip)", "bsdtar -xf (tar)"):
        TARGETS[(_kind, _tool)] = 0.6
# Every archive corpus is unpacked in less than this; the single file is held whole by design.
RSS_LIMIT_MIB = 64


def prepare(kind, work):
    """Makes the corpus and its zip, tar and gzip forms once; later runs reuse them."""
    folder = os.path.join(work, kind)
    stamp = os.path.join(folder, ".complete")
    if os.path.exists(stamp):
        return folder
    print(f"# making the {kind} corpus in {folder}", file=sys.stderr)
    subprocess.run([CORPUS, kind, folder], check=True)
    tree = os.path.join(folder, "tree")
    if kind == "single":
        with open(os.path.join(folder, "single.gz"), "wb") as out:
            subprocess.run(["gzip", "-6", "-c", os.path.join(tree, "single.bin")], stdout=out,
                           check=True)
    else:
        if kind not in SHAPES:
            level = "-6" if kind == "compressed" else "-0"
            subprocess.run(["zip", "-q", "-r", level, os.path.join(folder, "corpus.zip"), "."],
                           cwd=tree, check=True)
        subprocess.run(["tar", "-cf", os.path.join(folder, "corpus.tar"), "."], cwd=tree,
                       check=True)
    files = sum(len(names) for _, _, names in os.walk(tree))
    with open(os.path.join(folder, ".files"), "w") as f:
        f.write(str(files))
    shutil.rmtree(tree)
    open(stamp, "w").close()
    return folder


def tools(kind, folder, cli):
    """(name, argv builder taking the output folder, file to send standard output to or None)."""
    pkg = os.path.join(folder, "corpus.pkg")
    zipf = os.path.join(folder, "corpus.zip")
    tarf = os.path.join(folder, "corpus.tar")
    if kind == "single":
        zl = os.path.join(folder, "single.zl")
        gz = os.path.join(folder, "single.gz")
        return [
            ("dorvane-cli", lambda o: [cli, "zl", zl, o], None),
            ("gzip -dc", lambda o: ["gzip", "-dc", gz], "single.bin"),
            ("libdeflate-gunzip -c", lambda o: ["libdeflate-gunzip", "-c", gz], "single.bin"),
        ]
    listed = [("dorvane-cli", lambda o: [cli, "pkg", pkg, o], None)]
    if kind not in SHAPES:
        listed += [
            ("unzip -q", lambda o: ["unzip", "-q", zipf, "-d", o], None),
            ("bsdtar -xf (zip)", lambda o: ["bsdtar", "-xf", zipf, "-C", o], None),
        ]
    if kind == "compressed":
        listed += [("tar -xf (floor)", lambda o: ["tar", "-xf", tarf, "-C", o], None)]
    else:
        listed += [
            ("tar -xf", lambda o: ["tar", "-xf", tarf, "-C", o], None),
            ("bsdtar -xf (tar)", lambda o: ["bsdtar", "-xf", tarf, "-C", o], None),
        ]
    return listed


def clean(out_dir):
    """Removes a run's output and lets the system write back what removing it left, so that the
    next run does not pay for the last one's clean-up."""
    shutil.rmtree(out_dir, ignore_errors=True)
    os.sync()


def file_count(folder):
    """How many files the corpus's tree held, or None for a corpus made before it was counted."""
    try:
        with open(os.path.join(folder, ".files")) as f:
            return int(f.read())
    except OSError:
        return None


def pinned(argv, cores):
    """The command run on the first `cores` processors only, as a machine with that many has."""
    return argv if cores is None else ["taskset", "-c", f"0-{cores - 1}"] + argv


def run_once(argv, out_dir, stdout_name):
    """Runs one extraction; returns (seconds, peak resident KiB)."""
    os.makedirs(out_dir)
    sink = open(os.path.join(out_dir, stdout_name), "wb") if stdout_name else subprocess.DEVNULL
    # Linux keeps a process's peak resident size across exec, so the tool is started from the
    # small /usr/bin/time rather than from this Python process, whose size it would inherit.
    rss_file = out_dir + ".rss"
    start = time.perf_counter()
    proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss_file] + argv, stdout=sink,
                          stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if sink is not subprocess.DEVNULL:
        sink.close()
    if proc.returncode != 0:
        raise RuntimeError(f"{' '.join(argv)} failed: {proc.stderr.decode()}")
    with open(rss_file) as f:
        kib = int(f.read().split()[-1])
    os.unlink(rss_file)
    return seconds, kib


# The growth measurements: the small tree at 1x, 4x and 16x (15, 60 and 240 folders of 399
# files: 16x still fits one catalogue) and one compressed item of 64 MiB, 256 MiB and 1 GiB.
GROWTH = [("small", 15, "files", 15 * 399), ("small", 60, "files", 60 * 399),
          ("small", 240, "files", 240 * 399), ("big-compressed", 64, "MiB", 64),
          ("big-compressed", 256, "MiB", 256), ("big-compressed", 1024, "MiB", 1024)]


def growth(args, cli):
    """Prints time and peak memory against the amount of work, and the time per unit."""
    print("| corpus | work | median time (s) | time per unit | peak RSS (MiB) |")
    print("|---|---:|---:|---:|---:|")
    for kind, scale, unit, amount in GROWTH:
        folder = os.path.join(args.work, f"{kind}-{scale}")
        stamp = os.path.join(folder, ".complete")
        if not os.path.exists(stamp):
            print(f"# making {kind} at {scale} in {folder}", file=sys.stderr)
            subprocess.run([CORPUS, kind, folder, str(scale)], check=True)
            shutil.rmtree(os.path.join(folder, "tree"))
            open(stamp, "w").close()
        pkg = os.path.join(folder, "corpus.pkg")
        times, peaks = [], []
        for round_ in range(args.runs + 1):
            out_dir = os.path.join(args.work, "out")
            clean(out_dir)
            seconds, kib = run_once([cli, "pkg", pkg, out_dir], out_dir, None)
            clean(out_dir)
            if round_ > 0:
                times.append(seconds)
                peaks.append(kib)
        median = statistics.median(times)
        per = f"{median / amount * 1e6:.1f} µs/file" if unit == "files" else \
            f"{median / amount * 1024:.2f} s/GiB"
        print(f"| {kind} | {amount:,} {unit} | {median:.3f} | {per} | {max(peaks) / 1024:.1f} |")
        sys.stdout.flush()
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cores", type=int, default=None,
                        help="run every tool on the first N processors only")
    parser.add_argument("--corpora", default=CORPORA)
    parser.add_argument("--work", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--cli", default=CLI, help="the dorvane-cli to measure")
    parser.add_argument("--growth", action="store_true",
                        help="time and memory against the amount of work, instead of the table")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    if args.growth:
        return growth(args, cli)

    cores = f", every tool on {args.cores} of them" if args.cores else ""
    print(f"# {platform.node()}: {os.cpu_count()} cores{cores}, {platform.platform()}")
    print(f"# {args.runs} rounds per corpus; every run into a fresh folder under {args.work}; "
          f"tools alternate within a round; inputs warm in the page cache; each output removed "
          f"and written back before the next run")
    print()
    print("| corpus | tool | median time (s) | µs/file | peak RSS (MiB) | dorvane-cli / tool | "
          "target | held |")
    print("|---|---|---:|---:|---:|---:|---:|---|")
    missed = []
    for kind in args.corpora.split(","):
        folder = prepare(kind, args.work)
        listed = tools(kind, folder, cli)
        times = {name: [] for name, _, _ in listed}
        rss = {name: [] for name, _, _ in listed}
        ratios = {name: [] for name, _, _ in listed}
        for round_ in range(args.runs + 1):  # round 0 warms the cache and is not counted
            order = listed if round_ % 2 == 0 else list(reversed(listed))
            this_round = {}
            for name, argv, stdout_name in order:
                out_dir = os.path.join(args.work, "out")
                clean(out_dir)
                seconds, kib = run_once(pinned(argv(out_dir), args.cores), out_dir, stdout_name)
                clean(out_dir)
                this_round[name] = seconds
                if round_ > 0:
                    times[name].append(seconds)
                    rss[name].append(kib)
            if round_ > 0:
                for name in this_round:
                    ratios[name].append(this_round["dorvane-cli"] / this_round[name])
        for name, _, _ in listed:
            peak = max(rss[name]) / 1024
            ratio = statistics.median(ratios[name])
            if name == "dorvane-cli":
                limit = RSS_LIMIT_MIB if kind != "single" else None
                held = limit is None or peak < limit
                target = f"RSS < {limit} MiB" if limit else ""
            else:
                limit = TARGETS.get((kind, name))
                held = limit is None or ratio <= limit
                target = f"≤ {limit:.2f}" if limit else ""
            if not held:
                missed.append(f"{kind}: {name}")
            shown = "" if name == "dorvane-cli" else f"{ratio:.2f}"
            median = statistics.median(times[name])
            files = file_count(folder) if kind != "single" else None
            per_file = f"{median / files * 1e6:.1f}" if files else ""
            print(f"| {kind} | {name} | {median:.3f} | {per_file} | {peak:.1f} | "
                  f"{shown} | {target} | {'yes' if held else '**no**'} |")
        sys.stdout.flush()
    print()
    if missed:
        print("Targets missed: " + "; ".join(missed))
        return 1
    print("Every target held.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
