#!/bin/bash
# Every parameterised case of every GoogleTest program has a name of its own and prints its
# parameters readably, so that a failure says which case failed: no cases known only by
# their number, no raw bytes and no pointers in what they print.
set -euo pipefail
programs=("$BOUNCETRON_BINARY_DIR"/tests/*_tests)
[[ -x "${programs[0]}" ]] || { echo "FAIL: no test programs in $BOUNCETRON_BINARY_DIR/tests" >&2; exit 1; }
bad=0
cases=0
for program in "${programs[@]}"; do
  while IFS= read -r line; do
    cases=$((cases + 1))
    name=${line%%  #*}
    name=${name##* }
    printed=${line#*GetParam() = }
    problem=""
    if [[ "${name##*/}" =~ ^[0-9]+$ ]]; then
      problem="named by its number"
    elif [[ "$printed" =~ -byte\ object\ \< ]]; then
      problem="prints raw bytes"
    elif [[ "$printed" =~ 0x[0-9a-fA-F]{8,} ]]; then
      problem="prints a pointer"
    fi
    if [[ -n "$problem" ]]; then
      echo "$(basename "$program") $name: $problem: ${printed:0:80}"
      bad=$((bad + 1))
    fi
  done < <("$program" --gtest_list_tests | grep 'GetParam() = ')
done
echo "$cases parameterised cases in ${#programs[@]} programs"
((cases > 0)) || { echo "FAIL: no parameterised cases found" >&2; exit 1; }
((bad == 0)) || { echo "FAIL: $bad cases cannot be told apart in a failure report" >&2; exit 1; }
