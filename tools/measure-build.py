#!/usr/bin/env python3
"""Measures a clean build: per compiled unit the seconds (wall and CPU), the
peak memory and the object size, plus the contract libraries' sizes and the
whole build's wall time.

  tools/measure-build.py [--source DIR] [--build DIR] [--cores 0] [--jobs 1]
                         [--targets contracts|all|<target>...] [--keep]

--targets contracts (the default) builds only the libraries generated from
contract definition files; all builds everything. The build runs pinned to
--cores with taskset, without ccache, in a fresh build folder (a temporary
one unless --build is given), with the project's build type. The report goes
to standard output; every unit's record also to <build>/measure.jsonl.
"""
import argparse
import json
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

LOG_ENV = "KORV_MEASURE_LOG"


def launch(argv):
    """Compiler launcher: runs the compile and appends one record to the log."""
    start = time.monotonic()
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    rc = subprocess.call(argv)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    log = os.environ.get(LOG_ENV)
    if log and rc == 0 and "-c" in argv and "-o" in argv:
        obj = argv[argv.index("-o") + 1]
        source = argv[argv.index("-c") + 1]
        record = {
            "source": source, "object": obj, "wall": round(wall, 2),
            "cpu": round(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime, 2),
            "peak_mb": round(after.ru_maxrss / 1024),
            "object_kb": round(os.path.getsize(obj) / 1024) if os.path.exists(obj) else 0,
        }
        with open(log, "a") as f:
            f.write(json.dumps(record) + "\n")
    return rc


def contract_targets(build):
    """The targets whose sources the contract generator writes."""
    commands = json.loads((build / "compile_commands.json").read_text())
    names = set()
    for c in commands:
        parts = Path(c["file"]).parts
        if "contractgen" in parts:
            names.add(parts[parts.index("contractgen") + 1])
    return sorted(names)


def generated(record):
    return "/contractgen/" in record["source"]


def report(build, records, wall, targets):
    ordinary = [r for r in records if not generated(r)]
    gen = sorted((r for r in records if generated(r)), key=lambda r: -r["cpu"])
    print(f"build folder: {build}")
    print(f"targets: {' '.join(targets)}")
    print(f"wall time of the build: {wall:.0f} s for {len(records)} compiled units")
    print()
    print(f"{'unit':60} {'wall s':>7} {'cpu s':>7} {'peak MB':>8} {'object KB':>10}")

    def row(r):
        name = r["source"]
        if len(name) > 60:
            name = "..." + name[-57:]
        print(f"{name:60} {r['wall']:7.1f} {r['cpu']:7.1f} {r['peak_mb']:8} {r['object_kb']:10}")

    for r in gen:
        row(r)
    if ordinary:
        cpu = statistics.median(r["cpu"] for r in ordinary)
        wall_m = statistics.median(r["wall"] for r in ordinary)
        mem = statistics.median(r["peak_mb"] for r in ordinary)
        obj = statistics.median(r["object_kb"] for r in ordinary)
        print(f"{'median of ' + str(len(ordinary)) + ' ordinary units':60} {wall_m:7.1f} {cpu:7.1f} {mem:8.0f} {obj:10.0f}")
        slowest = max(ordinary, key=lambda r: r["cpu"])
        print("slowest ordinary unit:")
        row(slowest)
    if gen:
        print(f"generated units: {len(gen)}, cpu s total {sum(r['cpu'] for r in gen):.1f}, "
              f"slowest {gen[0]['cpu']:.1f}")
    print()
    libs = sorted(build.rglob("libcontracts*.a")) + sorted(build.rglob("libecho_contract.a"))
    for lib in libs:
        print(f"{lib.name:40} {lib.stat().st_size / 1e6:8.1f} MB")


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--launch":
        sys.exit(launch(sys.argv[2:]))
    here = Path(__file__).resolve().parent
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--source", type=Path, default=here.parent)
    p.add_argument("--build", type=Path)
    p.add_argument("--cores", default="0")
    p.add_argument("--jobs", type=int, default=1)
    p.add_argument("--targets", nargs="+", default=["contracts"])
    p.add_argument("--keep", action="store_true", help="keep the temporary build folder")
    p.add_argument("--build-type", default="RelWithDebInfo")
    args = p.parse_args()

    build = args.build or Path(tempfile.mkdtemp(prefix="korv-measure-"))
    if build.exists():
        shutil.rmtree(build)
    build.mkdir(parents=True)
    log = build / "measure.jsonl"
    env = dict(os.environ, CCACHE_DISABLE="1", **{LOG_ENV: str(log)})
    launcher = f"{sys.executable};{Path(__file__).resolve()};--launch"
    subprocess.check_call(
        ["cmake", "-S", str(args.source), "-B", str(build), "-G", "Ninja",
         f"-DCMAKE_BUILD_TYPE={args.build_type}", f"-DCCACHE_PROGRAM={launcher}"],
        env=env, stdout=subprocess.DEVNULL)
    targets = args.targets
    if targets == ["contracts"]:
        targets = contract_targets(build)
    start = time.monotonic()
    subprocess.check_call(
        ["taskset", "-c", args.cores, "cmake", "--build", str(build), "-j", str(args.jobs),
         "--target", *targets], env=env, stdout=subprocess.DEVNULL)
    wall = time.monotonic() - start
    records = [json.loads(line) for line in log.read_text().splitlines()] if log.exists() else []
    report(build, records, wall, targets)
    if not args.build and not args.keep:
        shutil.rmtree(build)


if __name__ == "__main__":
    main()
