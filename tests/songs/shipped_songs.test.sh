#!/bin/bash
# The three songs the game ships: each loads in the game's own loader, its channels reach
# the loop point together when the music is called every 5 ms, whatever the time of day the
# clock starts from (its floats are coarser later in the day and round sums differently),
# and at any call interval from a microsecond to 40 ms, and one pass lasts as long as the
# song is meant to before it starts again.
set -euo pipefail
zvr="$BOUNCETRON_BINARY_DIR/tools/zvr/bouncetron-zvr"
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# song, shortest and longest pass in seconds
while read -r song shortest longest; do
  file="$BOUNCETRON_DATA_DIR/$song.zvr"
  result=$("$zvr" check "$file" 2>&1) || true
  if [[ "$result" != "SongLoaded 1" ]]; then
    fail "$song.zvr does not load: $result"
    continue
  fi
  # Midnight, just before a power of two seconds (1024), and through the day.
  for start in 0 1000 30000 50000 80000 86000; do
    report=$("$zvr" sync "$file" --interval 0.005 --loops 2 --start "$start" 2>&1) ||
      fail "$song.zvr from $start s: the channels part at the loop point: $(tail -n 1 <<<"$report")"
  done
  # sync's own sweep: at least a dozen intervals from 1 us to 40 ms, some just above 5 ms,
  # several times of day, two loops; the channels meet each end within 10 ms.
  sweep=$("$zvr" sync "$file" 2>&1) || true
  verdict=$(awk '
    /^[0-9]+ call intervals, from [0-9]+ times of day, [0-9]+ loops/ { starts = $5; loops = $8 }
    /^  calls .* apart: widest spread/ {
      n++; interval = $2 + 0; spread = $7 + 0
      if (n == 1 || interval < lowest) lowest = interval
      if (interval > highest) highest = interval
      if (interval > 0.005 && interval <= 0.0055) nearFive = 1
      if (spread > 0.010) apart = apart sprintf(" %s s apart: %s s;", $2, $7)
    }
    END {
      if (n < 12 || lowest > 0.000001 || highest < 0.04 || !nearFive || starts < 4 || loops < 2)
        print "the sweep is too narrow: " n " intervals from " lowest " to " highest " s, " starts " starts, " loops " loops"
      else if (apart != "") print "the channels part:" apart
    }' <<<"$sweep")
  [[ -z "$verdict" ]] || fail "$song.zvr: $verdict"
  report=$("$zvr" sync "$file" --interval 0.005 --start 0 --loops 1 2>&1) || true
  # One pass ends when the last channel of the first loop meets its end command.
  pass=$(awk '/^loop 2/{exit} /ends at/{if ($5 > end) end = $5} END{print end + 0}' <<<"$report")
  awk -v t="$pass" -v lo="$shortest" -v hi="$longest" 'BEGIN{exit !(t >= lo && t <= hi)}' ||
    fail "$song.zvr: one pass lasts $pass s, wanted $shortest to $longest s"
done <<'SONGS'
mking 60 120
sonata 60 120
groovy 45 90
SONGS
exit $failed
