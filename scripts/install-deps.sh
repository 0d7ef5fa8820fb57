#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the benchmarks and the
# sample distribution need. Safe to run again; does nothing new when all is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6svg6 libxcb1-dev
  libturbojpeg0-dev libjpeg62-turbo-dev libgif-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fontconfig libfontconfig-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  liblnk-utils desktop-file-utils
  xvfb xauth x11-utils xdg-utils
  locales imagemagick openbox fluxbox
  patchelf qt6-wayland qt6-wayland-dev weston debootstrap xdotool binutils
  bindfs dbus at-spi2-core python3-pyatspi
  # Windows modules and the Windows sample: Wine runs them, Debian's cross
  # compiler for 32-bit Windows builds them (wine32 comes through multiarch).
  wine wine32:i386 wine64 gcc-mingw-w64-i686 g++-mingw-w64-i686
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# wine32 is a package of the i386 architecture; the update below then lists it.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
# Another installation running at the same time holds the lock for a while.
apt_wait=(-o DPkg::Lock::Timeout=600)
$SUDO apt-get "${apt_wait[@]}" update
$SUDO apt-get "${apt_wait[@]}" install -y --no-install-recommends "${missing[@]}"
