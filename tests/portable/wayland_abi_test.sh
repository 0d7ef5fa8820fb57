#!/usr/bin/env bash
# Our Wayland buffer integration declares two private base classes of Qt's
# Wayland client by hand (qtplugins/WaylandClientAbi.h). Its vtables must be
# laid out as the installed Qt's: as long as the bases' in libQt6WaylandClient,
# and the integration's functions in the same slots as in Qt's own OpenGL
# integration, which names them.
#   wayland_abi_test.sh PLUGIN      (the plug-in as built, with its symbols)
set -euo pipefail
plugin=$1
library_path() { ldconfig -p | awk -v name="$1" '$1 == name && !found {print $NF; found = 1}'; }
qt_client=$(library_path libQt6WaylandClient.so.6)
qt_egl=$(library_path libQt6WaylandEglClientHwIntegration.so.6)
[ -n "$qt_client" ] && [ -n "$qt_egl" ] || { echo "FAIL: Qt's Wayland client libraries are not installed"; exit 1; }

# symbol_row LIBRARY NM_OPTION SYMBOL_PATTERN: "address size" of the one matching symbol.
symbol_row() {
  local rows
  rows=$(nm ${2:+"$2"} -S --defined-only "$1" | awk -v p="$3" '$4 ~ p {print $1, $2}')
  [ "$(wc -l <<<"$rows")" -eq 1 ] && [ -n "$rows" ] || { echo "FAIL: no single $3 in $1" >&2; return 1; }
  echo "$rows"
}

# slot_names LIBRARY NM_OPTION VTABLE_PATTERN: the methods in each slot of
# the vtable, one slot a line ("-" for an empty or pure slot). Functions with
# the same code may share an address, so a slot may name several.
slot_names() {
  local library=$1 option=$2 start size
  read -r start size < <(symbol_row "$library" "$option" "$3")
  local -A name_at=() target_at=()
  while read -r address name; do
    local at=$((16#$address))
    [[ " ${name_at[$at]:-} " == *" $name "* ]] || name_at[$at]+=" $name"
  done < <(
    nm ${option:+"$option"} --defined-only "$library" | awk '$2 ~ /^[TtWw]$/ {print $1, $3}' | c++filt |
      sed -E 's/^([0-9a-f]+) .*::(~?[A-Za-z_][A-Za-z0-9_]*)\(.*$/\1 \2/; s/ ~.*/ ~/')
  while read -r offset _ type addend; do
    [ "$type" = R_X86_64_RELATIVE ] || continue
    target_at[$((16#$offset))]=$((16#$addend))
  done < <(readelf -rW "$library")
  local slot
  # The first two entries are the offset to the top and the type information.
  for ((slot = 16#$start + 16; slot < 16#$start + 16#$size; slot += 8)); do
    local target=${target_at[$slot]:-}
    local names=${name_at[${target:-x}]:- -}
    echo "${names# }"
  done
}

failures=0
check_size() {
  local ours theirs
  ours=$(symbol_row "$plugin" '' "$1" | cut -d' ' -f2)
  theirs=$(symbol_row "$qt_client" -D "$2" | cut -d' ' -f2)
  if [ "$ours" != "$theirs" ]; then
    echo "FAIL: vtable of $1 is 0x$ours bytes, Qt's $2 0x$theirs"
    failures=$((failures + 1))
  fi
}
check_size '^_ZTVN12_GLOBAL__N_120ShmBufferIntegrationE$' '^_ZTVN15QtWaylandClient31QWaylandClientBufferIntegrationE$'
check_size '^_ZTV26ShmBufferIntegrationPlugin$' '^_ZTVN15QtWaylandClient37QWaylandClientBufferIntegrationPluginE$'

mapfile -t ours < <(slot_names "$plugin" '' '^_ZTVN12_GLOBAL__N_120ShmBufferIntegrationE$')
mapfile -t theirs < <(slot_names "$qt_egl" -D '^_ZTVN15QtWaylandClient34QWaylandEglClientBufferIntegrationE$')
[ "${#theirs[@]}" -eq 10 ] || { echo "FAIL: Qt's OpenGL integration has ${#theirs[@]} slots, not 10"; failures=$((failures + 1)); }
for i in "${!theirs[@]}"; do
  if [ "${theirs[i]}" = - ] || [ "${theirs[i]}" != "${theirs[i]% *}" ] || [[ " ${ours[i]:-} " != *" ${theirs[i]} "* ]]; then
    echo "FAIL: slot $i is ${ours[i]:-missing} in the plug-in, ${theirs[i]} in Qt"
    failures=$((failures + 1))
  fi
done
echo "wayland_abi: ${#theirs[@]} slots (${theirs[*]}), $failures failures"
[ "$failures" -eq 0 ]
