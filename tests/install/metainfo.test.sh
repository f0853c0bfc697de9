#!/bin/bash
# The software-centre metadata as built: valid for appstreamcli without a warning, its id
# that of the desktop entry it launches, its newest release the game's version, and its
# screenshots the files in packaging/screenshots, at the sizes it states, and still what the
# game draws.
set -euo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/bouncetron-metainfo.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

metainfo=$(ls "$BOUNCETRON_BINARY_DIR"/packaging/*.metainfo.xml)
[[ $(wc -l <<<"$metainfo") == 1 ]] || fail "not one metainfo file in the build: $metainfo"
id=$(basename "$metainfo" .metainfo.xml)

echo "-- appstreamcli validate"
appstreamcli validate --no-net "$metainfo" >"$work/validate.txt" 2>&1 ||
  { cat "$work/validate.txt" >&2; fail "appstreamcli refuses $metainfo"; }
! grep -q '^[EW]:' "$work/validate.txt" || { cat "$work/validate.txt" >&2; fail "errors or warnings"; }

# One value of the metainfo: the text of the first element matching an XPath-like name.
field() { sed -n "s|.*<$1[^>]*>\([^<]*\)</${1%% *}>.*|\1|p" "$metainfo" | head -1; }
echo "-- the id, the desktop entry it launches, the version"
[[ "$(field id)" == "$id" ]] || fail "the file is named $id, its id is $(field id)"
[[ "$(field 'launchable type="desktop-id"')" == "$id.desktop" ]] ||
  fail "it launches $(field 'launchable type="desktop-id"'), not $id.desktop"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[^=]*=//p' "$BOUNCETRON_BINARY_DIR/CMakeCache.txt")
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[[ "$newest" == "$version" ]] || fail "the newest release is $newest, the game is $version"

echo "-- the screenshots"
bash "$BOUNCETRON_SOURCE_DIR/scripts/make-screenshots.sh" "$BOUNCETRON_BINARY_DIR" "$work/now"
shots=$(grep -o '<image [^>]*>[^<]*</image>' "$metainfo")
[[ -n "$shots" ]] || fail "no screenshots"
while read -r image; do
  width=$(sed 's/.*width="\([0-9]*\)".*/\1/' <<<"$image")
  height=$(sed 's/.*height="\([0-9]*\)".*/\1/' <<<"$image")
  name=$(sed 's|.*/\([^/<]*\)</image>|\1|' <<<"$image")
  file=$BOUNCETRON_SOURCE_DIR/packaging/screenshots/$name
  [[ -f "$file" ]] || fail "the screenshot $name is not in packaging/screenshots"
  [[ $(identify -format '%w %h' "$file") == "$width $height" ]] ||
    fail "$name is $(identify -format '%w x %h' "$file"), the metainfo says $width x $height"
  [[ -f "$work/now/$name" ]] || fail "scripts/make-screenshots.sh does not take $name"
  differing=$(compare -metric AE "$file" "$work/now/$name" null: 2>&1) || true
  [[ "$differing" == 0 ]] ||
    fail "$name: $differing pixels differ from what the game draws now (scripts/make-screenshots.sh)"
done <<<"$shots"
echo "metainfo test passed"
