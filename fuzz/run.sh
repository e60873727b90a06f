#!/usr/bin/env bash
# Runs every fuzz target for FUZZ_SECONDS (default 60) on its seeds, a dictionary of JSON tokens
# and a seed nested 100,000 deep that is generated here rather than kept in the repository.
# Usage: fuzz/run.sh BUILD_DIR [TARGET...]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: fuzz/run.sh BUILD_DIR [TARGET...]}"
shift
targets=("$@")
((${#targets[@]})) || targets=(schedule_reader football_data_reader ai_answer_reader bridge_message store_file_reader manifest_reader)
seconds="${FUZZ_SECONDS:-60}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# '[' and '{"a":' 100,000 times over, each closed again: deep enough that any reader which
# follows nesting without a limit shows it.
deep_arrays="$(python3 -c 'import sys; sys.stdout.write("[" * 100000 + "]" * 100000)')"
deep_objects="$(python3 -c 'import sys; sys.stdout.write("{\"a\":" * 100000 + "1" + "}" * 100000)')"
# Just over the readers' bounds: a list one element over 1,000, texts one character over 200 and
# 1,000, and an answer one character over 65,536 in both protocols' shapes.
wide_list="$(python3 -c 'import sys; sys.stdout.write("{\"matches\":[" + "{}," * 1000 + "{}]}")')"
long_texts="$(python3 -c 'import sys; sys.stdout.write("{\"matches\":[{\"team1\":\"" + "x" * 201 + "\",\"status\":\"" + "x" * 1001 + "\"}]}")')"
long_answer="$(python3 -c 'import sys; t = "球" * 65537; sys.stdout.write("{\"choices\":[{\"message\":{\"content\":\"" + t + "\"}}],\"content\":[{\"type\":\"text\",\"text\":\"" + t + "\"}]}")')"

status=0
for target in "${targets[@]}"; do
  corpus="$work/$target"
  mkdir -p "$corpus"
  cp "$here/seeds/$target/"* "$corpus/"
  prefix=""
  # The AI answer target reads its first byte as the status; 0 means 200.
  [ "$target" = ai_answer_reader ] && prefix=$'\x01'
  printf '%s%s' "$prefix" "$deep_arrays" >"$corpus/deep_arrays.json"
  printf '%s%s' "$prefix" "$deep_objects" >"$corpus/deep_objects.json"
  printf '%s%s' "$prefix" "$wide_list" >"$corpus/wide_list.json"
  printf '%s%s' "$prefix" "$long_texts" >"$corpus/long_texts.json"
  printf '%s%s' "$prefix" "$long_answer" >"$corpus/long_answer.json"
  echo "== $target: ${seconds} s"
  # Findings are written to the work directory's artifacts folder and reported below.
  mkdir -p "$work/artifacts/$target"
  if ! "$build/${target}_fuzz" "$corpus" -dict="$here/json.dict" -max_total_time="$seconds" \
      -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix="$work/artifacts/$target/" \
      2>"$work/$target.log"; then
    status=1
    tail -n 60 "$work/$target.log"
    for finding in "$work/artifacts/$target/"*; do
      [ -e "$finding" ] || continue
      mkdir -p "$build/findings"
      cp "$finding" "$build/findings/"
      echo "finding kept: $build/findings/$(basename "$finding")"
    done
  else
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done)' "$work/$target.log" || true
  fi
done
exit $status
