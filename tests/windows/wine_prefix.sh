#!/usr/bin/env bash
# The Wine prefix that the Windows tests of one run share.
#   wine_prefix.sh make DIR   a fresh prefix in DIR/prefix, made by wineboot
#   wine_prefix.sh end DIR    ends everything that runs in it and removes DIR
set -euo pipefail
action=$1
source "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh" "$2"

case "$action" in
  make)
    rm -rf "$wine_dir"
    # Wine links the prefix's desktop to this folder when it exists.
    mkdir -p "$HOME/Desktop"
    wineboot -i
    # wineboot leaves the prefix's services running for a while; the prefix
    # is ready when they have ended.
    wineserver -w
    [ -f "$WINEPREFIX/system.reg" ] || { echo "FAIL: wineboot made no prefix"; exit 1; }
    echo "wine_prefix: made $WINEPREFIX ($(du -sh "$WINEPREFIX" | cut -f1))"
    ;;
  end)
    if [ -d "$WINEPREFIX" ]; then wineserver -k || true; fi
    rm -rf "$wine_dir"
    echo "wine_prefix: ended and removed $WINEPREFIX"
    ;;
  *)
    echo "usage: wine_prefix.sh make|end DIR"; exit 2 ;;
esac
