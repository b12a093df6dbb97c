#!/usr/bin/env bash
# Times a whole `relief-tool trace` of the sample against its limit, the same
# intro's work as a plain program over plain arrays (plain_array_trace), in one
# hyperfine run; checks first that both print the golden trace.
#   bench/trace_timing.sh            (after `make build`; BUILD_DIR and RUNS may be set)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
runs=${RUNS:-30}
tool="$build_dir/relief-tool"
plain="$build_dir/bench/plain_array_trace"
for program in "$tool" "$plain"; do
  [ -x "$program" ] || { echo "trace_timing.sh: build first ($program is missing)" >&2; exit 1; }
done
for program in "$tool trace --dir assets" "$plain assets"; do
  $program | cmp -s - tests/golden/sample.trace || { echo "trace_timing.sh: $program differs from the golden trace" >&2; exit 1; }
done
out=$(mktemp)
trap 'rm -f "$out"' EXIT
hyperfine -N --warmup 3 --runs "$runs" --export-json "$out" \
  -n "relief-tool trace" "$tool trace --dir assets" -n "plain-array limit" "$plain assets" >/dev/null
python3 - "$out" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
def cpu(name):
    r = results[name]
    return (r["user"] + r["system"]) * 1000
tool, plain = cpu("relief-tool trace"), cpu("plain-array limit")
print("| whole run, CPU (user + sys), mean | relief-tool trace | plain-array limit | ratio |")
print("|---|---|---|---|")
print(f"| as built | {tool:.1f} ms | {plain:.1f} ms | {tool / plain:.2f} |")
PY
