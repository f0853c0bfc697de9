#!/bin/bash
# scripts/install-deps.sh as players and testers meet it, with dpkg-query, apt-get and sudo
# stood in for: nothing to do when all is there; without root or sudo the missing packages
# and the one command that installs them, and a failing status; through sudo or as root
# the packages installed; the play set without the test tools; and the game configured
# without the test libraries.
set -euo pipefail
script="$BOUNCETRON_SOURCE_DIR/scripts/install-deps.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/bouncetron-setup.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The stand-ins, bash only: dpkg-query answers from the file FAKE_INSTALLED ("*": all
# there), apt-get and sudo write what they were asked to $FAKE_LOG. The real id answers
# through a script of our own rather than a link, so that the chmod below can never reach
# through to the system's file.
make_bin() { # folder, with sudo (yes/no)
  mkdir -p "$1"
  printf '#!/bin/bash\nexec %q "$@"\n' "$(command -v id)" >"$1/id"
  cat >"$1/dpkg-query" <<'SH'
#!/bin/bash
while read -r p; do
  if [[ "$p" == "*" || "$p" == "${*: -1}" ]]; then printf 'install ok installed'; exit 0; fi
done <"$FAKE_INSTALLED"
exit 1
SH
  cat >"$1/apt-get" <<'SH'
#!/bin/bash
echo "apt-get $* (frontend ${DEBIAN_FRONTEND:-unset})" >>"$FAKE_LOG"
SH
  if [[ "$2" == yes ]]; then
    cat >"$1/sudo" <<'SH'
#!/bin/bash
echo "sudo $*" >>"$FAKE_LOG"
SH
  fi
  chmod 755 "$1"/*
}
make_bin "$work/bin" no
make_bin "$work/bin-sudo" yes

as_user=()
if [[ $(id -u) -eq 0 ]]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  # The player's cases run as nobody, who must reach this folder: under a TMPDIR that only
  # root may enter (the test command gives its run one that anybody may) they cannot run.
  if ! "${as_user[@]}" test -x "$work/bin/id"; then
    echo "skipped: nobody cannot reach $work (TMPDIR $TMPDIR is root's alone)"
    exit 77
  fi
fi

# name | who | sudo | installed | set | status
cases=(
  "everything there|user|no|*|test|0"
  "player without rights|user|no|cmake g++|play|1"
  "tester without rights|user|no|make|test|1"
  "player with sudo|user|yes|cmake|play|0"
  "player as root|root|no|cmake|play|0"
  "no set named|user|no|*||2"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name who sudo installed set want <<<"$case"
  echo "-- $name"
  if [[ "$who" == root && $(id -u) -ne 0 ]]; then
    echo "   (not root here: skipped)"
    continue
  fi
  run=$work/$(tr ' ' - <<<"$name")
  mkdir -m 777 "$run"
  tr ' ' '\n' <<<"$installed" >"$run/installed"
  bin=$work/bin
  [[ "$sudo" == yes ]] && bin=$work/bin-sudo
  runner=()
  [[ "$who" == user ]] && runner=("${as_user[@]}")
  status=0
  "${runner[@]}" env -i PATH="$bin" FAKE_INSTALLED="$run/installed" FAKE_LOG="$run/log" \
    /bin/bash "$script" $set >"$run/out" 2>"$run/err" || status=$?
  [[ "$status" == "$want" ]] || { cat "$run/err" >&2; fail "$name: status $status, not $want"; }
  [[ ! -s "$run/out" ]] || fail "$name: wrote to standard output: $(cat "$run/out")"

  case "$name" in
    "everything there")
      [[ ! -s "$run/err" && ! -e "$run/log" ]] || fail "$name: did something: $(cat "$run"/err "$run"/log 2>&1)"
      ;;
    *without\ rights)
      [[ ! -e "$run/log" ]] || fail "$name: ran $(cat "$run/log")"
      # The packages named, then the command: the same packages, none of those installed.
      listed=$(sed -n 2p "$run/err")
      command=$(tail -1 "$run/err")
      [[ -n "$listed" ]] || fail "$name: no packages named: $(cat "$run/err")"
      [[ "$command" == "  apt-get update && apt-get install -y --no-install-recommends $(echo $listed)" ]] ||
        fail "$name: the command '$command' does not install what it named, '$listed'"
      for p in $installed; do
        ! grep -qw -- "$p" <<<"$listed" || fail "$name: names $p, which is installed"
      done
      grep -qw libsdl2-dev <<<"$listed" || fail "$name: does not name libsdl2-dev"
      grep -q "for $set" "$run/err" || fail "$name: does not say what the packages are for"
      ;;
    "no set named")
      grep -q "^usage: .*play|test" "$run/err" || fail "$name: no usage line: $(cat "$run/err")"
      ;;
    *)
      [[ ! -s "$run/err" ]] || fail "$name: complained: $(cat "$run/err")"
      ;;
  esac

  case "$name" in
    "player with sudo")
      grep -qx "sudo apt-get update" "$run/log" || fail "$name: no 'sudo apt-get update': $(cat "$run/log")"
      install=$(grep "^sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends " "$run/log") ||
        fail "$name: no unattended install through sudo: $(cat "$run/log")"
      ;;
    "player as root")
      grep -qx "apt-get update (frontend unset)" "$run/log" || fail "$name: no 'apt-get update': $(cat "$run/log")"
      install=$(grep "^apt-get install -y --no-install-recommends .* (frontend noninteractive)$" "$run/log") ||
        fail "$name: no unattended install: $(cat "$run/log")"
      ;;
    *) install="" ;;
  esac
  if [[ -n "$install" ]]; then
    grep -qw libsdl2-dev <<<"$install" || fail "$name: libsdl2-dev not installed: $install"
    ! grep -qw cmake <<<"$install" || fail "$name: cmake installed again: $install"
    # Playing needs none of the test tools.
    for p in libgtest-dev libbenchmark-dev clang xvfb imagemagick lintian; do
      ! grep -qw -- "$p" <<<"$install" || fail "$name: the play set installs $p"
    done
  fi
done

echo "-- a tester's set holds the player's and the test tools"
run=$work/sets
mkdir -m 777 "$run"
echo none >"$run/installed"
for set in play test; do
  "${as_user[@]}" env -i PATH="$work/bin" FAKE_INSTALLED="$run/installed" \
    /bin/bash "$script" "$set" 2>"$run/$set" >/dev/null || true
  sed -n 2p "$run/$set" | tr ' ' '\n' | sed '/^$/d' | sort >"$run/$set.list"
done
[[ -z "$(comm -23 "$run/play.list" "$run/test.list")" ]] ||
  fail "the test set lacks $(comm -23 "$run/play.list" "$run/test.list" | xargs)"
for p in libgtest-dev libbenchmark-dev clang xvfb imagemagick sox lintian appstream; do
  grep -qx -- "$p" "$run/test.list" || fail "the test set does not install $p"
done
echo "-- the game configures without GoogleTest and Google Benchmark, saying what it skips"
cmake -S "$BOUNCETRON_SOURCE_DIR" -B "$work/no-test-libraries" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/configure.txt" 2>&1 ||
  { cat "$work/configure.txt" >&2; fail "cmake does not configure without the test libraries"; }
for what in Tests Benchmarks; do
  [[ $(grep -c "^-- $what skipped: .* not installed" "$work/configure.txt") == 1 ]] ||
    fail "no one line saying why the ${what,,} are skipped: $(grep -i skipped "$work/configure.txt")"
done
cmake --build "$work/no-test-libraries" --target help >"$work/targets.txt"
grep -qx '\.\.\. bouncetron' "$work/targets.txt" || fail "no game to build without the test libraries"
! grep -q '_tests$\|bouncetron-bench$' "$work/targets.txt" || fail "tests or benchmarks still built"
echo "setup script test passed"
