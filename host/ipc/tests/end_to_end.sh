#!/usr/bin/env bash
# desktrio-print from other processes against desktrio running headless under a script:
# the files are queued, the spooler's window lists them, and printer 0's file receives
# exactly their bytes.   end_to_end.sh DESKTRIO DESKTRIO_PRINT
set -euo pipefail
desktrio=$1
client=$2
work=$(mktemp -d /tmp/desktrio-e2e.XXXXXX)
dpid=
cleanup() {
  exec 3>&- 2>/dev/null || true
  if [ -n "$dpid" ]; then kill "$dpid" 2>/dev/null || true; wait "$dpid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "end_to_end: $*" >&2
  for f in stdout stderr client.out; do
    [ -f "$work/$f" ] && { echo "--- $f" >&2; cat "$work/$f" >&2; }
  done
  exit 1
}

mkdir -p "$work/c/DOCS" "$work/run" "$work/outside"
chmod 0700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
export XDG_CONFIG_HOME="$work/config"  # the printer it is given is remembered there
printf 'one\ttab\r\n' >"$work/c/DOCS/A.TXT"
printf 'two' >"$work/c/B.TXT"
printf '\traw' >"$work/c/PIC.XOL"
printf 'gone' >"$work/c/TMP.TXT"
printf 'secret' >"$work/outside/S.TXT"

# Not running yet: a clear answer.
if "$client" "$work/c/B.TXT" >"$work/client.out" 2>&1; then fail "queued without desktrio"; fi
grep -q "desktrio is not running" "$work/client.out" || fail "no word that desktrio is not running"

mkfifo "$work/script"
"$desktrio" --ui headless --script "$work/script" --drive "C=$work/c" \
  --printer "file:$work/out.prn" >"$work/stdout" 2>"$work/stderr" &
dpid=$!
exec 3>"$work/script"
say() { printf '%s\n' "$@" >&3; }
say "menu Print Spooler" "printer busy"

socket="$work/run/desktrio/print.sock"
for _ in $(seq 200); do [ -S "$socket" ] && break; sleep 0.05; done
[ -S "$socket" ] || fail "desktrio never listened at $socket"

# A client runs while desktrio sleeps a little at a time, taking what the socket posts.
run_client() {
  "$client" "$@" >"$work/client.out" 2>&1 &
  local cpid=$! rc=0
  for _ in $(seq 300); do
    kill -0 "$cpid" 2>/dev/null || break
    say "sleep 100"
    sleep 0.1
  done
  wait "$cpid" || rc=$?
  return $rc
}

run_client --copies 2 "$work/c/DOCS/A.TXT" "$work/c/B.TXT" "$work/c/PIC.XOL" ||
  fail "desktrio-print did not queue the files"
grep -qx 'queued C:\\B.TXT' "$work/client.out" || fail "no acknowledgement for B.TXT"
run_client --delete "$work/c/TMP.TXT" || fail "desktrio-print did not queue TMP.TXT"
if run_client --delete "$work/outside/S.TXT"; then fail "a file outside the drives was queued"; fi
grep -q "is not on any of desktrio's drives" "$work/client.out" || fail "no word about the drives"

say "show spooler" "printer ready" "drain" "show spooler"
exec 3>&-
wait "$dpid" || fail "desktrio ended with status $?"
dpid=

grep -qx 'line 0 " A       .TXT " -' "$work/stdout" || fail "the list does not show A.TXT first"
grep -qx 'line 1 " B       .TXT " -' "$work/stdout" || fail "the list does not show B.TXT"
grep -qx 'line 2 " PIC     .XOL " -' "$work/stdout" || fail "the list does not show PIC.XOL"
grep -qx 'line 3 " TMP     .TXT " -' "$work/stdout" || fail "the list does not show TMP.TXT"
[ "$(grep -c '^line 0 "" -$' "$work/stdout")" = 1 ] || fail "the queue did not empty"

printf 'one     tab\r\none     tab\r\n\ftwotwo\f\traw\trawgone\f' >"$work/expected.prn"
cmp "$work/expected.prn" "$work/out.prn" || fail "the printer's file holds other bytes"
[ ! -e "$work/c/TMP.TXT" ] || fail "TMP.TXT was not deleted after printing"
[ -e "$work/outside/S.TXT" ] || fail "a file outside the drives went"
[ ! -e "$socket" ] || fail "the socket outlived desktrio"
echo "end_to_end: ok"
