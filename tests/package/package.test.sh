#!/bin/bash
# The Debian package as a distribution builds it: dpkg-buildpackage in a clean copy of the
# source tree, without a compiler warning; lintian without an error; every file where Debian
# keeps games and nothing of the tests; the desktop entry starting /usr/games/bouncetron and
# the metainfo valid; and the game, unpacked into a throw-away root, started from another
# folder to its main menu in a real window and out through item 7 with status 0.
#
# It builds the whole game again, so it runs only when BOUNCETRON_PACKAGE_TEST=1 (as
# scripts/test.sh sets it); BOUNCETRON_PACKAGE_JOBS sets the build's jobs (default: all
# cores).
set -euo pipefail
if [[ "${BOUNCETRON_PACKAGE_TEST:-}" != 1 ]]; then
  echo "skipped: builds the Debian package only with BOUNCETRON_PACKAGE_TEST=1 (scripts/test.sh)"
  exit 77
fi
source "$BOUNCETRON_SOURCE_DIR/tests/e2e/x_session.sh"
x_session_start

x_note "dpkg-buildpackage in a clean copy of the tree"
source_copy=$x_work/source/bouncetron
mkdir -p "$source_copy"
if git -C "$BOUNCETRON_SOURCE_DIR" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # What a checkout of this tree would hold, uncommitted changes included.
  (cd "$BOUNCETRON_SOURCE_DIR" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [[ -e "$file" ]] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | tar -xf - -C "$source_copy"
else
  tar -C "$BOUNCETRON_SOURCE_DIR" --exclude=./.git --exclude='./build*' --exclude='./obj-*' \
    -cf - . | tar -xf - -C "$source_copy"
fi
jobs=${BOUNCETRON_PACKAGE_JOBS:-$(nproc)}
started=$SECONDS
(cd "$source_copy" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b) \
  >"$x_work/build.log" 2>&1 </dev/null ||
  { tail -40 "$x_work/build.log" >&2; x_fail "dpkg-buildpackage failed"; }
x_note "built in $((SECONDS - started)) s with $jobs jobs"
if grep -E '^[^ ]+:[0-9]+(:[0-9]+)?: warning:' "$x_work/build.log" >"$x_work/warnings.txt"; then
  head -20 "$x_work/warnings.txt" >&2
  x_fail "the package build has $(wc -l <"$x_work/warnings.txt") compiler warnings"
fi
debs=("$x_work"/source/bouncetron_*.deb)
[[ ${#debs[@]} == 1 && -f "${debs[0]}" ]] || x_fail "not one bouncetron_*.deb: ${debs[*]}"
deb=${debs[0]}

x_note "lintian"
lintian --fail-on error --display-info "$deb" >"$x_work/lintian.txt" 2>&1 ||
  { cat "$x_work/lintian.txt" >&2; x_fail "lintian finds errors"; }
sed 's/^/   /' "$x_work/lintian.txt"

x_note "what goes where"
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; /\/$/d' | sort >"$x_work/files.txt"
id=$(basename "$(grep '^/usr/share/metainfo/.*\.metainfo\.xml$' "$x_work/files.txt")" .metainfo.xml)
[[ -n "$id" ]] || x_fail "no metainfo in the package"
for file in /usr/games/bouncetron /usr/libexec/bouncetron/bouncetron \
  /usr/share/games/bouncetron/basefont.dat /usr/share/games/bouncetron/mking.zvr \
  /usr/share/games/bouncetron/sonata.zvr /usr/share/games/bouncetron/groovy.zvr \
  /usr/bin/bouncetron-zvr /usr/bin/bouncetron-font \
  "/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml" \
  /usr/share/man/man6/bouncetron.6.gz /usr/share/man/man1/bouncetron-zvr.1.gz \
  /usr/share/man/man1/bouncetron-font.1.gz /usr/share/doc/bouncetron/copyright; do
  grep -qxF "$file" "$x_work/files.txt" || x_fail "the package has no $file"
done
for side in 16 32 48 64 128 256; do
  grep -qxF "/usr/share/icons/hicolor/${side}x${side}/apps/bouncetron.png" "$x_work/files.txt" ||
    x_fail "the package has no ${side}-pixel icon"
done
! grep -v '^/usr/' "$x_work/files.txt" || x_fail "files outside /usr"
! grep -E 'replay|bench|_tests|bouncetron-icon|textfont' "$x_work/files.txt" ||
  x_fail "the package carries build or test programs"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[^=]*=//p' "$BOUNCETRON_BINARY_DIR/CMakeCache.txt")
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] ||
  x_fail "the package is version $(dpkg-deb -f "$deb" Version), the game $version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libadplug libpng; do
  grep -q "$library" <<<"$depends" || x_fail "the package does not depend on $library: $depends"
done

root=$x_work/root
dpkg-deb -x "$deb" "$root"
x_note "desktop entry and metainfo"
desktop_entry=$root/usr/share/applications/$id.desktop
desktop-file-validate "$desktop_entry" >"$x_work/desktop.log" 2>&1 &&
  [[ ! -s "$x_work/desktop.log" ]] ||
  { cat "$x_work/desktop.log" >&2; x_fail "desktop-file-validate: the desktop entry"; }
grep -qx 'Exec=/usr/games/bouncetron' "$desktop_entry" ||
  x_fail "the desktop entry does not start /usr/games/bouncetron: $(grep '^Exec=' "$desktop_entry")"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$x_work/metainfo.log" 2>&1 ||
  { cat "$x_work/metainfo.log" >&2; x_fail "appstreamcli refuses the metainfo"; }

x_note "the unpacked game, started from a folder without data, to its menu and out"
elsewhere=$x_work/elsewhere
mkdir -p "$elsewhere"
(cd "$elsewhere" && exec env SDL_AUDIODRIVER=dummy "$root/usr/games/bouncetron" \
  >"$x_work/game.out" 2>"$x_work/game.err" </dev/null) &
x_game_pid=$!
x_session_pids+=("$x_game_pid")
x_game_window_wait 20
x_snap_until 20 "$x_work/menu.png" menu_on_item_1 || x_fail "no main menu with its highlight"
x_keys Up Return
x_game_wait_exit 10
[[ "$x_exit_status" == 0 ]] || x_fail "item 7 left with status $x_exit_status"
echo "package test passed"
