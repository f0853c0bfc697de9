#!/bin/bash
# Measures what the set-up scripts install on a fresh Debian 12: the packages of a set and
# everything they pull in (no recommends, as install-deps.sh asks), by apt-get's own
# simulation against a package database that holds only a fresh system, the packages of
# priority required with apt and what they depend on, built from this machine's database.
# Prints the package count and the installed size of each set. Not part of the test suite.
#
#   bash bench/measure-setup-size.sh [SET=PACKAGES...]
#   (default: play and test from install-deps.sh, and "all" = today's single set)
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d "${TMPDIR:-/tmp}/bouncetron-setup-size.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - /var/lib/dpkg/status "$work/status" <<'PYTHON'
import re, sys
stanzas = open(sys.argv[1]).read().strip().split("\n\n")
by_name = {}
for stanza in stanzas:
    fields = dict(re.findall(r"^([A-Za-z-]+): ?(.*)$", stanza, re.M))
    if "install ok installed" in fields.get("Status", ""):
        by_name[fields["Package"]] = (fields, stanza)
provided = {}
for name, (fields, _) in by_name.items():
    for p in fields.get("Provides", "").split(","):
        if p.strip():
            provided.setdefault(p.split()[0].split(":")[0], name)
wanted = [n for n, (f, _) in by_name.items() if f.get("Priority") == "required" or n == "apt"]
keep = set()
while wanted:
    name = wanted.pop()
    if name in keep:
        continue
    keep.add(name)
    fields = by_name[name][0]
    for key in ("Depends", "Pre-Depends"):
        for alternatives in fields.get(key, "").split(","):
            for choice in alternatives.split("|"):
                target = choice.strip().split(" ")[0].split(":")[0]
                target = target if target in by_name else provided.get(target)
                if target:
                    wanted.append(target)
                    break
with open(sys.argv[2], "w") as out:
    for name in sorted(keep):
        out.write(by_name[name][1] + "\n\n")
print(f"fresh system: {len(keep)} packages", file=sys.stderr)
PYTHON

# The sets as install-deps.sh names them, read from the script itself.
sets=("$@")
if ((${#sets[@]} == 0)); then
  eval "$(sed -n '/^play_packages=(/,/)/p; /^test_packages=(/,/)/p' scripts/install-deps.sh)"
  sets=("play=${play_packages[*]}" "test=${play_packages[*]} ${test_packages[*]}")
  # Today's single set, before the split (what every player installed).
  sets+=("all=cmake g++ make pkg-config libsdl2-dev libadplug-dev libpng-dev libgtest-dev
    libbenchmark-dev clang libclang-rt-14-dev xvfb xauth xdotool imagemagick sox
    desktop-file-utils xfonts-base x11-utils")
fi
for set in "${sets[@]}"; do
  name=${set%%=*}
  # shellcheck disable=SC2086
  apt-get -s -o Dir::State::status="$work/status" install --no-install-recommends ${set#*=} \
    >"$work/$name.txt" 2>&1 || { cat "$work/$name.txt" >&2; exit 1; }
  awk '/^Inst / { print $2 }' "$work/$name.txt" >"$work/$name.list"
  kib=$(xargs apt-cache show --no-all-versions <"$work/$name.list" |
    awk '/^Installed-Size:/ { s += $2 } END { print s + 0 }')
  printf '%-5s %4d packages, %7.1f MiB installed\n' "$name" "$(wc -l <"$work/$name.list")" \
    "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')"
done
