#!/usr/bin/env bash
# Makes a bare Debian 12 root to run the distribution on: a minimal system
# (debootstrap --variant=minbase) with only what the target of a portable
# distribution may be assumed to have: glibc, the X11 client libraries,
# fontconfig and FreeType, plus the Japanese locale a Japanese user's desktop
# has. No Qt, no Japanese fonts, no libjpeg, no giflib, no C++ run-time.
#   scripts/make-bare-root.sh ROOT
# The root is made once and kept; a second call returns at once. Needs root.
set -euo pipefail
root=$(realpath -m "$1")
[ -f "$root/.bare-root-complete" ] && exit 0

# The Debian mirror this machine's apt already uses for bookworm.
mirror_of_apt() { apt-cache policy libc6 | awk '$3 == "bookworm/main" {print $2; exit}'; }
mirror=$(mirror_of_apt)
if [ -z "$mirror" ]; then
  apt-get update >/dev/null  # no package lists yet
  mirror=$(mirror_of_apt)
fi
[ -n "$mirror" ] || { echo "make-bare-root: apt knows no mirror of bookworm/main" >&2; exit 1; }

# What an interrupted run left, without following a file system still mounted in it.
if [ -e "$root.partial" ]; then
  findmnt -rn -o TARGET | grep -F "$root.partial/" | sort -r | xargs -r umount -l
  rm -rf --one-file-system "$root.partial"
fi
mkdir -p "$(dirname "$root")"
debootstrap --variant=minbase --include=libx11-6,libxcb1,libfontconfig1,libfreetype6,locales \
  bookworm "$root.partial" "$mirror" >"$root.log" 2>&1 ||
  { tail -n 20 "$root.log" >&2; echo "make-bare-root: debootstrap failed (log: $root.log)" >&2; exit 1; }
echo 'ja_JP.UTF-8 UTF-8' >"$root.partial/etc/locale.gen"
chroot "$root.partial" /usr/sbin/locale-gen >>"$root.log" 2>&1
chroot "$root.partial" /usr/bin/apt-get clean
# apt itself is the only reason minbase has the C++ run-time; a desktop need
# not have it, so neither has this root.
chroot "$root.partial" /usr/bin/dpkg --purge --force-depends apt libapt-pkg6.0 libstdc++6 >>"$root.log" 2>&1
rm -rf "$root.partial/var/lib/apt/lists/"* "$root.partial/var/cache/apt"
touch "$root.partial/.bare-root-complete"
rm -rf "$root"
mv "$root.partial" "$root"
