#!/usr/bin/env bash
# What bundling costs at start: the first painted frame of Setup on the
# distribution's own run-time folder (its Qt and the libraries behind it, its
# Qt plug-ins, its fonts) against the same program on the system's Qt,
# plug-ins and fonts. Prints both medians and their ratio (goal 1.05 or less).
#
#   bench/bundling_bench.sh [build folder] [repetitions]
#
# Setup itself cannot report its first frame, so the timed program is
# startup_bench's child, which runs Setup's entry steps with the same code,
# placed beside Setup in two copies of the distribution:
#   bundled/  the distribution as built; the program gets Setup's run path
#             ($ORIGIN/setup-runtime/lib), so it loads what Setup loads.
#   system/   the same folder without setup-runtime/lib, plugins and fonts,
#             and no run path on the program or the picture host: the
#             system's loader, Qt plug-ins and fontconfig fonts.
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:-build}
reps=${2:-${REPS:-7}}
dist=$build/dist
bench=$build/bench/startup_bench
for f in "$dist/Setup" "$dist/setup-runtime/lib" "$bench"; do
  [ -e "$f" ] || { echo "bundling_bench: $f is missing (build the dist and startup_bench targets)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/bundling-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

cp -a "$dist" "$work/bundled"
cp "$bench" "$work/bundled/startup_bench"
patchelf --set-rpath "$(patchelf --print-rpath "$dist/Setup")" "$work/bundled/startup_bench"

cp -a "$dist" "$work/system"
rm -rf "$work/system/setup-runtime/lib" "$work/system/setup-runtime/plugins" "$work/system/setup-runtime/fonts"
cp "$bench" "$work/system/startup_bench"
patchelf --remove-rpath "$work/system/startup_bench" "$work/system/setup-runtime/picture-host"

# The two copies load what they are meant to: Qt from inside the bundled
# folder in one, from outside it in the other.
qt_of() { ldd "$1" | awk '$1 == "libQt6Widgets.so.6" {print $3}'; }
case "$(qt_of "$work/bundled/startup_bench")" in
  "$work/bundled/"*) ;;
  *) echo "bundling_bench: the bundled copy does not load the bundled Qt" >&2; exit 1 ;;
esac
case "$(qt_of "$work/system/startup_bench")" in
  "$work/"* | "") echo "bundling_bench: the system copy does not load the system's Qt" >&2; exit 1 ;;
esac

"$bench" --bundling "$work/bundled" "$work/system" "$reps"
