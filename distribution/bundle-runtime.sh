#!/usr/bin/env bash
# Makes the distribution folder portable: everything Setup and our helper
# programs need at run time, beyond what every Linux desktop has, is copied
# into one folder of ours beside Setup, which they find through a run path
# relative to themselves ($ORIGIN).
#
#   bundle-runtime.sh DIST QT_PLUGIN_DIR OWN_PLUGIN_DIR FONT_FILE... [-- LICENCE_FILE...]
#   bundle-runtime.sh --assumed    the libraries the target must have
#
# DIST/setup-runtime/
#   lib/       the libraries, named by their SONAME, stripped, run path $ORIGIN
#   plugins/   Qt's plug-ins and our own (from OWN_PLUGIN_DIR), laid out as Qt
#              expects (platforms/, wayland-*/)
#   fonts/     the fonts the form's font names stand for, with their licence
#   *          our own helper programs (run path $ORIGIN/lib)
#   manifest.txt  what was bundled from where, and the oldest glibc that runs it
#
# This file is the one list of what is bundled and what is not.
set -euo pipefail


# Qt's plug-ins, relative to its plug-in folder.
plugins=(
  platforms/libqxcb.so                        # X11
  platforms/libqwayland-generic.so            # Wayland, windows in shared memory
  platforms/libqoffscreen.so                  # no display at all (headless runs, tests)
  wayland-shell-integration/libxdg-shell.so   # the window role every current compositor speaks
  wayland-shell-integration/libwl-shell-plugin.so  # the role older compositors speak
  wayland-decoration-client/libbradient.so    # a title bar where the compositor draws none
)
# Our own plug-ins: every one in OWN_PLUGIN_DIR (qtplugins/ builds them), today
#   wayland-graphics-integration-client/libcorvalen-shm.so: shared-memory buffers
#     that let Qt 6.4 draw its title bar (the decoration above) at all; Setup
#     chooses it for itself while its window system starts.
# Left out on purpose:
#   platforms/libqwayland-egl.so, xcbglintegrations/, Qt's wayland-graphics-integration-client/:
#     OpenGL buffers; the window paints in software, and Qt falls back to it.
#   imageformats/: pictures are decoded by the imaging library and the plug-ins;
#     BMP is built into Qt Gui, the icon is read by our own code.
#   platforminputcontexts/, platformthemes/, iconengines/: input methods and
#     desktop themes; the window is fixed and takes only plain keys.

# Libraries the target must have: glob patterns on the SONAME, with why.
assumed=(
  # glibc: tied to the system's own loader and kernel interface.
  'ld-linux*.so.*' libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1
  libresolv.so.2 libutil.so.1 libanl.so.1
  # fontconfig and FreeType: the desktop's font configuration and rasteriser
  # (their configuration files come with them and must match the system's).
  libfontconfig.so.1 libfreetype.so.6
  # What fontconfig and FreeType themselves need; installed with them.
  libexpat.so.1 libpng16.so.16 libz.so.1 libbrotlidec.so.1 libbrotlicommon.so.1 libuuid.so.1
  # The sanitizers' run-time of a checking build belongs to the compiler.
  'libasan.so.*' 'libubsan.so.*' 'liblsan.so.*' 'libtsan.so.*'
)
# Everything else is bundled, including the C++ run-time (Qt itself is C++
# and links it dynamically, so one shared copy must serve Qt and us), the X11
# client libraries (a desktop with only a Wayland compositor lacks them, yet
# Qt Gui links them through libGLX) and the Wayland client library.

# bundle-runtime.sh --assumed: prints the patterns above, one a line (tests).
if [ "${1:-}" = --assumed ]; then
  printf '%s\n' "${assumed[@]}"
  exit 0
fi

dist=$(realpath "$1")
qt_plugins=$2
own_plugins=$3
shift 3
fonts=()
licences=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do fonts+=("$1"); shift; done
[ $# -gt 0 ] && shift
licences=("$@")

runtime=$dist/setup-runtime

is_assumed() {
  local name=$1 pattern
  for pattern in "${assumed[@]}"; do
    # shellcheck disable=SC2053
    [[ $name == $pattern ]] && return 0
  done
  return 1
}

is_elf() { [ -f "$1" ] && [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = '177ELF' ]; }

# Start afresh: a library no longer needed must not linger.
rm -rf "$runtime/lib" "$runtime/plugins" "$runtime/fonts" "$runtime/manifest.txt"
mkdir -p "$runtime/lib" "$runtime/plugins" "$runtime/fonts"

# What needs libraries: Setup, our helper programs in setup-runtime/, the plug-ins.
declare -A rpath_of=()
rpath_of[$dist/Setup]='$ORIGIN/setup-runtime/lib'
for f in "$runtime"/*; do
  if is_elf "$f" && [ -x "$f" ]; then rpath_of[$f]='$ORIGIN/lib'; fi
done
declare -A plugin_source=()
for p in "${plugins[@]}"; do plugin_source[$p]=$qt_plugins/$p; done
if [ -d "$own_plugins" ]; then
  while IFS= read -r -d '' f; do
    p=${f#"$own_plugins"/}
    plugins+=("$p")
    plugin_source[$p]=$f
  done < <(find "$own_plugins" -mindepth 2 -maxdepth 2 -name '*.so' -print0 | sort -z)
fi
for p in "${plugins[@]}"; do
  mkdir -p "$runtime/plugins/$(dirname "$p")"
  cp -L "${plugin_source[$p]}" "$runtime/plugins/$p"
  chmod 644 "$runtime/plugins/$p"
  rpath_of[$runtime/plugins/$p]='$ORIGIN/../../lib'
done

# Resolve every need through the system's loader and copy what is not assumed.
declare -A source_of=()
for f in "${!rpath_of[@]}"; do
  # A run path from an earlier bundling must not hide the system's copies.
  patchelf --remove-rpath "$f"
  out=$(ldd "$f")
  if grep -q 'not found' <<<"$out"; then
    echo "bundle-runtime: $f needs a library that is not installed:" >&2
    grep 'not found' <<<"$out" >&2
    exit 1
  fi
  while read -r name _ path _; do
    [ -n "$path" ] || continue
    is_assumed "$name" && continue
    source_of[$name]=$path
  done < <(awk '$2 == "=>" && $3 ~ /^\// {print $1, $2, $3}' <<<"$out")
done

for name in "${!source_of[@]}"; do
  cp -L "${source_of[$name]}" "$runtime/lib/$name"
  chmod 644 "$runtime/lib/$name"
  strip --strip-unneeded "$runtime/lib/$name"
  patchelf --set-rpath '$ORIGIN' "$runtime/lib/$name"
done
for p in "${plugins[@]}"; do strip --strip-unneeded "$runtime/plugins/$p"; done
for f in "${!rpath_of[@]}"; do patchelf --set-rpath "${rpath_of[$f]}" "$f"; done

for font in "${fonts[@]}"; do cp -L "$font" "$runtime/fonts/"; done
for licence in "${licences[@]}"; do cp -L "$licence" "$runtime/fonts/"; done
chmod 644 "$runtime"/fonts/*

# The oldest glibc that runs the whole distribution: the newest symbol
# version that any of its programs, modules or libraries asks for.
glibc=$(find "$dist" -type f -print0 | while IFS= read -r -d '' f; do
  is_elf "$f" && objdump -T "$f" 2>/dev/null | grep -o 'GLIBC_[0-9][0-9.]*' || true
done | sed 's/GLIBC_//' | sort -uV | tail -n 1)

{
  echo "glibc minimum: $glibc"
  echo "assumed on the target: glibc, fontconfig, FreeType (and what they need)"
  echo "bundled libraries:"
  for name in $(printf '%s\n' "${!source_of[@]}" | sort); do echo "  $name <- ${source_of[$name]}"; done
  echo "Qt plug-ins:"
  printf '  %s\n' "${plugins[@]}"
  echo "fonts:"
  for font in "${fonts[@]}"; do echo "  $(basename "$font")"; done
} >"$runtime/manifest.txt"
echo "bundle-runtime: ${#source_of[@]} libraries, ${#plugins[@]} plug-ins, ${#fonts[@]} fonts; glibc $glibc or newer"
