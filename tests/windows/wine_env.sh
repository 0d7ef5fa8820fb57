# Sourced by the Windows tests with the folder of the run's shared Wine
# prefix: sets the environment of every Wine start (the prefix, a home of its
# own so that Wine's desktop and user folders stay inside the test folder, no
# debug output, no offer to install Mono or Gecko, no menu entries written)
# and `wine_path`. Ends the test as skipped (77) where Wine is missing.
wine_dir=$(realpath -m "$1")
for tool in wine wineboot wineserver; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/install-deps.sh)"; exit 77; }
done
export WINEPREFIX=$wine_dir/prefix
export HOME=$wine_dir/home
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# wine_path HOST_PATH: the same file as Windows code in the prefix names it
# (through drive Z:, which Wine maps to /).
wine_path() {
  local path
  path=$(realpath -m "$1")
  printf 'Z:%s' "${path//\//\\}"
}
