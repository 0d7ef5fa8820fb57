#!/usr/bin/env bash
# Builds the benchmarks and runs them, each against its reference
# measured in the same run: CopyProductFiles against cp, ShowPicture against
# libjpeg-turbo alone, the setup window's first frame against the same window
# written directly in Qt Widgets, Setup's first frame on its bundled run-time
# folder against the system's Qt and fonts, the window process's peak memory
# with a 100-megapixel picture
# against the sample picture, the two registry keys against parsing the
# whole hive; with Wine, the same picture through a Windows library in the
# picture host's Windows twin and the first frame of the Windows sample
# distribution, in a Wine prefix made for the run. Prints each figure as a
# ratio with the peak memory, then a summary.
#
#   bench/run.sh            uses ./build (configured here when missing)
#   BUILD=build-x bench/run.sh
#   REPS=9 bench/run.sh     repetitions of each (default 7)
set -euo pipefail

cd "$(dirname "$0")/.."
build=${BUILD:-build}
reps=${REPS:-7}
export QT_QPA_PLATFORM=offscreen

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" -j2 --target copy_bench picture_bench startup_bench window_memory_bench hive_bench
twin=no
if command -v wine >/dev/null && grep -q '^CORVALEN_MINGW_CXX:.*mingw' "$build/CMakeCache.txt"; then
  cmake --build "$build" -j2 --target dist_windows
  twin=yes
fi
# The window shows its picture of the day under Japanese weekday names only.
scripts/ensure-locales.sh

out=$(mktemp -d /tmp/bench-run-XXXXXX)
# The twin's own prefix under the run's cache folder keeps its server for a
# few seconds after the last Setup: it is ended before its folder goes.
trap 'if [ -d "$out/wine" ]; then bash tests/windows/wine_prefix.sh end "$out/wine" >/dev/null; fi
      if [ -d "$out/cache/corvalen/wine" ]; then WINEPREFIX="$out/cache/corvalen/wine" wineserver -k 2>/dev/null || true; fi
      rm -rf "$out"' EXIT

run() {  # run <name> <command...>
  local name=$1
  shift
  echo
  # Qt's notes about the offscreen platform are not figures.
  "$@" 2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2) | tee "$out/$name"
}

start=$(date +%s)
run copy "$build/bench/copy_bench" "$reps"
run picture "$build/bench/picture_bench" "$build/imaging" "$reps"
run startup "$build/bench/startup_bench" "$build/dist" "$reps"
run bundling bench/bundling_bench.sh "$build" "$reps"
run memory "$build/bench/window_memory_bench" "$build/dist"
run hive "$build/bench/hive_bench" "$reps"
if [ "$twin" = yes ]; then
  # The twin's prefix, prepared once (not timed), where Setup looks for its
  # own: the cache folder's corvalen/wine.
  bash tests/windows/wine_prefix.sh make "$out/wine" >/dev/null
  mkdir -p "$out/cache/corvalen"
  ln -s "$out/wine/prefix" "$out/cache/corvalen/wine"
  CORVALEN_BENCH_WINEPREFIX="$out/wine/prefix" run picture_twin "$build/bench/picture_bench" "$build/dist-windows" "$reps"
  XDG_CACHE_HOME="$out/cache" run startup_twin "$build/bench/startup_bench" "$build/dist-windows" "$reps"
fi
end=$(date +%s)

ratio() { grep -o 'ratio [0-9.]*' "$out/$1" | head -1 | cut -d' ' -f2; }
echo
echo "Summary ($(nproc) cores, $(( end - start )) s):"
printf '  %-50s ratio %-6s %s\n' \
  "CopyProductFiles / cp (goal 1.05)" "$(ratio copy)" "$(grep -o 'peak memory.*' "$out/copy")" \
  "ShowPicture / libjpeg-turbo (goal 1.25)" "$(ratio picture)" "$(grep -o 'peak memory.*' "$out/picture")" \
  "first frame: Setup / same window in Qt (goal 1.15)" "$(ratio startup)" \
  "$(grep -o 'peak memory [0-9]* MB' "$out/startup" | tr '\n' ' ' | sed 's/peak memory /Setup /; s/ peak memory / MB, reference /; s/ MB MB/ MB/')" \
  "first frame: bundled / system's Qt (goal 1.05)" "$(ratio bundling)" "" \
  "window memory: 100 MP picture / sample (goal 1.5)" "$(ratio memory)" ""
printf '  %-50s %s\n' "registry: two keys of a Wine-sized hive" "$(grep -o 'the two keys in [0-9.]* ms' "$out/hive" | head -1)"
if [ "$twin" = yes ]; then
  median() { grep -o "ShowPicture through the imaging library.*median [0-9.]*" "$out/$1" | grep -o '[0-9.]*$'; }
  printf '  %-50s ratio %s (%s ms against %s ms)\n' "ShowPicture: Windows twin / native host" \
    "$(awk -v a="$(median picture_twin)" -v b="$(median picture)" 'BEGIN { printf "%.2f", a / b }')" \
    "$(median picture_twin)" "$(median picture)"
  printf '  %-50s %s\n' "Windows twin: start in a prepared prefix and bind" \
    "$(grep -o 'library bound: [0-9]* ms' "$out/picture_twin" | grep -o '[0-9]* ms')"
  printf '  %-50s ratio %s\n' "first frame: Windows dist / same window in Qt (1.15)" "$(ratio startup_twin)"
fi
