#!/usr/bin/env bash
# Every library that Setup, our helper programs and the bundled Qt plug-ins
# load must come from the distribution folder, unless the target is allowed
# to have it (distribution/bundle-runtime.sh --assumed). Run on a machine with
# Qt installed, so a library taken from the system shows up here.
#   ldd_test.sh DIST BUNDLE_SCRIPT
set -euo pipefail
dist=$(realpath "$1")
mapfile -t assumed < <(bash "$2" --assumed)
runtime=$dist/setup-runtime
unset LD_LIBRARY_PATH

is_assumed() {
  local pattern
  for pattern in "${assumed[@]}"; do
    # shellcheck disable=SC2053
    [[ $1 == $pattern ]] && return 0
  done
  return 1
}

checked=()
for f in "$dist/Setup" "$runtime"/* "$runtime"/plugins/*/*.so; do
  [ -f "$f" ] && [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  [ "$f" = "$dist/Setup" ] || [[ $f == */plugins/* ]] || [ -x "$f" ] || continue
  checked+=("$f")
done
[ -x "$dist/Setup" ] || { echo "FAIL: $dist/Setup is missing"; exit 1; }
ls "$runtime"/plugins/platforms/libqxcb.so "$runtime"/plugins/platforms/libqwayland-generic.so >/dev/null

failures=0
qt_seen=0
for f in "${checked[@]}"; do
  while read -r name path; do
    if [ "$path" = "not" ]; then
      echo "FAIL: ${f#"$dist"/} needs $name, which is not found"
      failures=$((failures + 1))
    elif [[ $(realpath "$path") == "$runtime/lib/"* ]]; then
      [[ $name == libQt6* ]] && qt_seen=$((qt_seen + 1))
    elif ! is_assumed "$name"; then
      echo "FAIL: ${f#"$dist"/} takes $name from the system ($path)"
      failures=$((failures + 1))
    fi
  done < <(ldd "$f" | awk '$2 == "=>" {print $1, $3}')
done
if [ "$qt_seen" -eq 0 ]; then
  echo "FAIL: no Qt library was resolved inside $runtime/lib"
  failures=$((failures + 1))
fi
echo "ldd_test: ${#checked[@]} files, $qt_seen Qt libraries from the distribution, $failures failures"
[ "$failures" -eq 0 ]
