#!/usr/bin/env bash
# The Windows sample's imaging library and GIF plug-in under Wine, called as
# a host calls them (SampleCheck.exe): the seven modules load from their
# folder, the four entry points and the three plug-in functions are found by
# their plain names, and what they decode matches an independent decoder
# (ImageMagick) of the same files.
#   sample_library_test.sh WINE_DIR DIST_WINDOWS SAMPLE_CHECK_EXE
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh" "$1"
dist=$(realpath "$2")
check=$(realpath "$3")
for tool in convert compare identify; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

work=$(mktemp -d /tmp/corvalen-winlib.XXXXXX)
source "$(dirname "${BASH_SOURCE[0]}")/../support/processes.sh"

# The modules as an installation holds them: in a System folder of their own.
mkdir -p "$work/System" "$work/out"
cp "$dist"/Img*3.dll "$dist/GifView.spi" "$work/System/"
jpeg=$dist/Image3.jpg
convert "$jpeg" -resize 200x150 "$work/picture.gif"
# A JPEG cut off inside its header.
head -c 120 "$jpeg" >"$work/broken.jpg"
read -r width height < <(identify -format '%w %h\n' "$jpeg")

wine "$check" "$(wine_path "$work/System")" "$(wine_path "$jpeg")" "$(wine_path "$work/picture.gif")" \
  "$(wine_path "$work/broken.jpg")" "$(wine_path "$work/out")" >"$work/report.txt" 2>"$work/wine.log" &
pids+=($!)
status=0
wait "${pids[-1]}" || status=$?
[ "$status" -eq 0 ] || { cat "$work/report.txt" "$work/wine.log"; echo "FAIL: SampleCheck.exe ended with $status"; exit 1; }

# Every fact as a host needs it: JPEG known to the library with its size,
# other files not; a freed image neither freed nor drawn again; mode 1
# refused; GIF read by the plug-in through the handle or the first bytes.
expected="modules loaded 7
entry ImgKitMemFree found
entry ImgKitFileType found
entry ImgKitFileLoad found
entry ImgKitDisplayHdc found
filetype jpeg 1 $width $height 24
filetype gif 0
load gif 0
filetype broken 0
load broken 0
filetype missing 0
load missing 0
load jpeg 1
display natural 1
display half 1
display mode1 0
memfree 1
memfree again 0
display freed 0
plugin loaded 1
entry IsSupported found
entry GetPictureInfo found
entry GetPicture found
supported gif handle 1
supported gif head 1
supported jpeg handle 0
supported jpeg head 0
info jpeg 0
info gif 1 200 150
picture gif 1
transfer gif 1
end"
# Windows programs end their lines with CR LF.
if ! diff <(echo "$expected") <(tr -d '\r' <"$work/report.txt"); then
  echo "FAIL: the library or the plug-in answered otherwise (< expected, > seen)"; exit 1
fi

# The pixels: the natural size as the reference decoder has them, the half
# size close to its resampling, the GIF exactly.
# compare ends with 1 when the pictures differ at all: its figure decides here.
rmse() { { compare -metric RMSE "$1" "$2" null: 2>&1 || true; } | sed -n 's/.*(\(.*\))/\1/p'; }
convert "$jpeg" -filter Box -resize "$((width / 2))x$((height / 2))!" "$work/half.ppm"
for check_case in "natural.ppm $jpeg 0.02" "half.ppm $work/half.ppm 0.05" "gif.ppm $work/picture.gif 0.005"; do
  read -r drawn reference limit <<<"$check_case"
  error=$(rmse "$work/out/$drawn" "$reference")
  echo "sample_library: $drawn differs from the reference by $error (RMSE, at most $limit)"
  awk -v e="$error" -v l="$limit" 'BEGIN { exit !(e != "" && e <= l) }' || { echo "FAIL: $drawn is not the picture"; exit 1; }
done
echo "sample_library: library and plug-in answer and draw as a host expects"
