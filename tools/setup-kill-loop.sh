#!/usr/bin/env bash
# Kills `korv-setup --sample-user` at a random moment of its run, then runs it
# once more to the end; RUNS times, each in a fresh private home, data and
# registry folder. Right after each kill the demo company, the sample custom
# install and the logo must each be whole or absent; after the complete run
# they must be whole, equal to those of an uninterrupted run, with
# no half-built ".partial" left beside them, and the run must exit 0.
# Prints one line per run and the figures; exits 1 when any run broke a file.
#   tools/setup-kill-loop.sh PATH/TO/korv-setup [RUNS]
set -euo pipefail

tool="${1:?usage: setup-kill-loop.sh PATH/TO/korv-setup [RUNS]}"
runs="${2:-30}"
[ -x "$tool" ] || { echo "setup-kill-loop: no korv-setup at $tool" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

# korv-setup with its folders below $1; `exec` so that the process started
# in the background is korv-setup itself, which the kill must hit.
in_home() {
  local root="$1"
  shift
  exec env HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache" \
    XDG_RUNTIME_DIR="$work/runtime" KORV_REGISTRY_DIR="$root/registry" QT_QPA_PLATFORM=offscreen "$@"
}

now_ms() { date +%s%3N; }

# The state of the files below $2 against the reference below $3: "absent",
# "whole" or "damaged: ..." for each, and whether temporary files are left.
# $1 "after-kill" allows absent files; "final" wants all of them.
check() {
  python3 - "$@" <<'PY'
import os, sqlite3, sys

mode, root, ref = sys.argv[1:4]
qb = "data/Quellton, Inc./KORV/QuickBooks/"
company = qb + "Harbor Mobile Electronics.qbw"
logo = qb + "Harbor Mobile Electronics logo.png"
installs = "home/Documents/Custom Installs"

def rows(path):
    db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
    try:
        if db.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
            raise ValueError("integrity check fails")
        tables = [r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")]
        found = {}
        for t in tables:
            # By the primary key: the demo's dates follow the day it was written.
            info = db.execute('PRAGMA table_info("%s")' % t).fetchall()
            keys = [c[1] for c in info if c[5] > 0] or [c[1] for c in info]
            found[t] = sorted(repr(r) for r in db.execute('SELECT %s FROM "%s"' % (", ".join(keys), t)))
        return found
    finally:
        db.close()

def tree(path):
    found = {}
    for folder, _, files in os.walk(path):
        for name in files:
            full = os.path.join(folder, name)
            with open(full, "rb") as f:
                found[os.path.relpath(full, path)] = f.read()
    return found

def state(name, read):
    path = os.path.join(root, name)
    if not os.path.exists(path):
        return "absent"
    try:
        return "whole" if read(path) == read(os.path.join(ref, name)) else "damaged: differs from the reference"
    except Exception as e:
        return "damaged: %s" % e

def content(path):
    with open(path, "rb") as f:
        return f.read()

states = {"company": state(company, rows), "logo": state(logo, content), "installs": state(installs, tree)}
partial = [os.path.join(d, n) for d, ds, fs in os.walk(root) for n in ds + fs if n.endswith(".partial")]
aside = [os.path.join(d, n) for d, _, fs in os.walk(root) for n in fs if ".damaged-" in n]
bad = [k for k, v in states.items() if v.startswith("damaged") or (mode == "final" and v != "whole")]
if mode == "final" and (partial or aside):
    bad.append("leftovers")
print(" ".join("%s=%s" % (k, v.split(":")[0]) for k, v in states.items())
      + (" partial=%d" % len(partial) if partial else "") + (" aside=%d" % len(aside) if aside else ""))
for k in bad:
    print("  %s: %s" % (k, states.get(k, ", ".join(partial + aside))), file=sys.stderr)
sys.exit(1 if bad else 0)
PY
}

# The machine-wide settings once (the sample user's password is stored
# under their cipher key). Three uninterrupted runs, started as the killed
# ones are: the first is the reference, the middle one of their times, and a
# fifth more, is the span the kills fall in, so that some runs finish first.
mkdir -p "$work/machine"
(in_home "$work/machine" "$tool" >/dev/null)
times=()
for n in 1 2 3; do
  mkdir -p "$work/reference$n/registry"
  cp "$work/machine/registry/HKEY_LOCAL_MACHINE.reg" "$work/reference$n/registry/"
  start=$(now_ms)
  in_home "$work/reference$n" "$tool" --sample-user >/dev/null &
  wait $!
  times+=($(( $(now_ms) - start )))
done
ref="$work/reference1"
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p)
span=$(( median * 6 / 5 ))
echo "setup-kill-loop: uninterrupted runs take ${times[*]} ms; killing at 0..${span} ms, ${runs} times"

hits=0 finished_first=0 broken_after_kill=0 broken_final=0 failed_final=0
declare -A after_kill=()
for ((i = 1; i <= runs; i++)); do
  root="$work/run$i"
  mkdir -p "$root/registry"
  cp "$work/machine/registry/HKEY_LOCAL_MACHINE.reg" "$root/registry/"
  delay=$(( RANDOM % (span + 1) ))
  in_home "$root" "$tool" --sample-user >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  if kill -9 "$pid" 2>/dev/null; then
    hits=$((hits + 1)); how="killed at ${delay} ms"
  else
    finished_first=$((finished_first + 1)); how="finished before ${delay} ms"
  fi
  wait "$pid" 2>/dev/null || true
  if ! killed_state=$(check after-kill "$root" "$ref"); then
    broken_after_kill=$((broken_after_kill + 1))
  fi
  after_kill["$killed_state"]=$(( ${after_kill["$killed_state"]:-0} + 1 ))
  rc=0
  output=$(in_home "$root" "$tool" --sample-user 2>&1) || rc=$?
  [ "$rc" -eq 0 ] || failed_final=$((failed_final + 1))
  if ! final_state=$(check final "$root" "$ref"); then
    broken_final=$((broken_final + 1))
  fi
  printf 'run %2d: %-22s | after the kill: %-42s | next run: exit %d, %s\n' \
    "$i" "$how" "$killed_state" "$rc" "$final_state"
  [ "$rc" -eq 0 ] || printf '%s\n' "$output" | sed 's/^/    /'
  rm -rf "$root"
done

echo "setup-kill-loop: ${runs} runs, ${hits} killed mid-run, ${finished_first} finished before the kill"
for state in "${!after_kill[@]}"; do
  echo "  after the kill: ${after_kill[$state]} x $state"
done
echo "  damaged after a kill: ${broken_after_kill}; next run failed: ${failed_final}; not whole after the next run: ${broken_final}"
[ "$broken_after_kill" -eq 0 ] && [ "$failed_final" -eq 0 ] && [ "$broken_final" -eq 0 ]
