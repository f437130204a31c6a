#!/usr/bin/env bash
# The window on a virtual display with a window manager: it opens on the
# local address with the bridge key, the page reaches the core, links leave
# the window by the policy, a second start brings the window back to the
# front, closing it while changes cannot be saved asks first, and closing it
# ends the program with "exiting" in the log.
set -euo pipefail

BIN=$(realpath "${1:?usage: window_test.sh path/to/brisko}")

if [[ -z "${BRISKO_WINDOW_TEST_DISPLAY:-}" ]]; then
  for tool in xvfb-run xdotool openbox sqlite3; do
    command -v "$tool" >/dev/null || { echo "window test: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
  done
  export BRISKO_WINDOW_TEST_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$@"
fi

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- log"; cat "$WORK/data/tandora.log" 2>/dev/null || true
  echo "--- handed to the desktop"; cat "$WORK/opened.txt" 2>/dev/null || true
  echo "--- program output"; cat "$WORK/brisko.err" 2>/dev/null || true
  exit 1
}

# Polls a command until it succeeds, for at most $1 seconds.
wait_for() {
  local limit=$1; shift
  local until=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < until)) || return 1
    sleep 0.2
  done
}

log_has() { grep -qF -- "$1" "$WORK/data/tandora.log"; }
opened_has() { grep -qF -- "$1" "$WORK/opened.txt"; }

openbox >/dev/null 2>&1 &
PIDS+=($!)
wait_for 10 xdotool getactivewindow || wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK || true
sleep 1

# The desktop's link handler, replaced by a recorder.
mkdir -p "$WORK/bin" "$WORK/site" "$WORK/data"
cat >"$WORK/bin/xdg-open" <<REC
#!/bin/sh
printf '%s\n' "\$*" >>"$WORK/opened.txt"
REC
chmod +x "$WORK/bin/xdg-open"

# A page that reads its key from the address, asks the core for round2(1.005)
# and hands the answer to the mail handler, then sets up a vault; two links
# open new windows, and the lower half adds an item and saves.
cat >"$WORK/site/index.html" <<'HTML'
<!doctype html>
<html><head><meta charset="utf-8"><title>window test</title>
<style>
  body { margin: 0; font: 28px sans-serif; }
  a { position: fixed; top: 0; height: 50vh; width: 50vw; display: flex; align-items: center;
      justify-content: center; color: #123; text-decoration: none; }
  #upi { left: 0; background: #d8f0e0; }
  #ftp { left: 50vw; background: #f6dede; }
  #edit { left: 0; top: 50vh; width: 100vw; background: #e0e4f6; }
</style></head>
<body>
<a id="upi" href="upi://pay?pa=shop@upi&am=10" target="_blank">Pay by UPI</a>
<a id="ftp" href="ftp://example.org/file" target="_blank">Old file link</a>
<a id="edit" href="#edit">Add an item</a>
<script>
  const key = new URLSearchParams(location.hash.slice(1)).get('token');
  const call = (op, args = []) =>
    fetch('/api/call', { method: 'POST', headers: { Authorization: 'Bearer ' + key, 'Content-Type': 'application/json' },
                         body: JSON.stringify({ op, args }) }).then(r => r.json());
  const tell = (what) => { location.href = 'mailto:' + what + '@example.org'; };
  call('round2', [1.005])
    .then(a => tell('bridge-' + (a.ok ? a.result : 'refused')))
    .then(() => new Promise(done => setTimeout(done, 500)))
    .then(() => call('checkVault'))
    .then(() => call('setupPin', ['135790', { name: 'Window Shop' }]))
    .then(a => tell('vault-' + (a.ok ? 'ready' : 'refused')))
    .catch(() => tell('bridge-failed'));
  // The click is told first, so the test knows it landed before it waits for the save.
  document.getElementById('edit').addEventListener('click', (e) => {
    e.preventDefault();
    tell('clicked');
    new Promise(done => setTimeout(done, 300))
      .then(() => call('addIngredient', [{ name: 'Haldi' }]))
      .then(() => call('flushSave'))
      .then(a => tell('saved-' + a.result));
  });
</script>
</body></html>
HTML

PORT=$(( 40000 + RANDOM % 20000 ))
export PATH="$WORK/bin:$PATH" TANDORA_STATIC_DIR="$WORK/site"
"$BIN" --port "$PORT" --data-dir "$WORK/data" >"$WORK/brisko.out" 2>"$WORK/brisko.err" &
FIRST=$!
PIDS+=("$FIRST")

wait_for 60 log_has "window created" || fail "the window was not created"
WID=$(xdotool search --sync --onlyvisible --name '^Brisko$' | head -1)
[[ -n "$WID" ]] || fail "no visible window titled Brisko"
eval "$(xdotool getwindowgeometry --shell "$WID")"
[[ "$WIDTH" == 1280 && "$HEIGHT" == 860 ]] || fail "window is ${WIDTH}x${HEIGHT}, not 1280x860"
[[ ! -s "$WORK/brisko.out" ]] || fail "with a window nothing goes to standard output"

# The log road, in order, without the key.
expected="webview args: --disable-features=ThirdPartyStoragePartitioning,StorageKey
starting
http server listening on 127.0.0.1:$PORT
listener ready=true; creating window from config
window created"
actual=$(sed 's/^\[[0-9]*\] //' "$WORK/data/tandora.log")
[[ "$actual" == "$expected" ]] || fail "the start-up lines differ: $actual"
grep -q "token" "$WORK/data/tandora.log" && fail "the log mentions the key"

# The page loaded from the local address, found its key and reached the core.
wait_for 30 opened_has "mailto:bridge-1.01@example.org" || fail "the page did not get round2 through the bridge"

# The window cannot be made smaller than its minimum.
xdotool windowsize "$WID" 200 200
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$WID")"
((WIDTH >= 420 && HEIGHT >= 560)) || fail "the window shrank to ${WIDTH}x${HEIGHT}"
xdotool windowsize "$WID" 1280 860
sleep 0.5

# Links asking for a new window: a payment link goes to the desktop, an old scheme is refused.
xdotool mousemove --window "$WID" 300 400 click 1
wait_for 15 opened_has "upi://pay?pa=shop@upi&am=10" || fail "the upi link did not reach the desktop handler"
xdotool mousemove --window "$WID" 980 400 click 1
wait_for 15 log_has "blocked new window for scheme ftp" || fail "the ftp link was not refused"
[[ $(xdotool search --onlyvisible --name '^Brisko$' | wc -l) == 1 ]] || fail "a link opened a second window"

# Minimised, then a second start: it ends at once and the first comes back to the front.
xdotool windowminimize --sync "$WID"
xdotool search --onlyvisible --name '^Brisko$' | grep -qx "$WID" && fail "the window did not minimise"
lines_before=$(wc -l <"$WORK/data/tandora.log")
start=$SECONDS
timeout 20 "$BIN" --port "$PORT" --data-dir "$WORK/data" >"$WORK/second.out" 2>"$WORK/second.err" || fail "the second copy failed"
((SECONDS - start <= 5)) || fail "the second copy took $((SECONDS - start)) s to end"
grep -q "already running" "$WORK/second.err" || fail "the second copy did not say the program runs already"
wait_for 10 sh -c "xdotool search --onlyvisible --name '^Brisko\$' | grep -qx $WID" || fail "the window did not come back"
wait_for 10 sh -c "[ \"\$(xdotool getactivewindow)\" = $WID ]" || fail "the window is not the active one"
kill -0 "$FIRST" 2>/dev/null || fail "the first copy ended"
[[ $(wc -l <"$WORK/data/tandora.log") == "$lines_before" ]] || fail "the second copy wrote to the log"

# A developer may pass a command that takes a picture of the display here.
if [[ -n "${BRISKO_WINDOW_SHOT:-}" ]]; then ${BRISKO_WINDOW_SHOT} || fail "the screenshot command failed"; fi

# Closing while the database refuses the program's writes (another writer
# holds it) asks first; keeping the window open keeps the program running.
wait_for 30 opened_has "mailto:vault-ready" || fail "the page did not set up the vault"
mkfifo "$WORK/hold"
sqlite3 "$WORK/data/brisko.db" <"$WORK/hold" >"$WORK/held.txt" 2>&1 &
PIDS+=($!)
exec 3>"$WORK/hold"
printf ".timeout 5000\nBEGIN IMMEDIATE;\nSELECT 'held';\n" >&3
wait_for 10 grep -q held "$WORK/held.txt" || fail "the database could not be held"
# A window just brought back from the task bar may let the first click
# pass by; the page tells each click it gets, so click until one lands.
for _ in 1 2 3 4 5; do
  xdotool windowactivate --sync "$WID"
  xdotool mousemove --window "$WID" 640 700 click 1
  wait_for 5 opened_has "mailto:clicked" && break
done
opened_has "mailto:clicked" || fail "the page did not get the click on the item link"
wait_for 30 opened_has "mailto:saved-false" || fail "a save the database refused did not answer false"
asking() { xdotool search --onlyvisible --name 'unsaved changes' | grep -q .; }
# As with the click, a busy desktop may drop the key press: press it again
# while no question shows.
for _ in 1 2 3; do
  xdotool windowactivate --sync "$WID" key --clearmodifiers alt+F4
  wait_for 10 asking && break
done
asking || fail "closing with unsaved changes did not ask"
kill -0 "$FIRST" 2>/dev/null || fail "the program ended with unsaved changes"
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name 'unsaved changes' | head -1)" key Escape
wait_for 10 sh -c "! xdotool search --onlyvisible --name 'unsaved changes' | grep -q ." || fail "the question stayed"
sleep 0.5
kill -0 "$FIRST" 2>/dev/null || fail "keeping the window open ended the program"
log_has "could not be saved: database is locked" || fail "the failed save was not logged"
printf "ROLLBACK;\n.quit\n" >&3
exec 3>&-

# Closing the window ends the program (the changes are saved first).
xdotool windowactivate --sync "$WID" key --clearmodifiers alt+F4
for _ in $(seq 1 100); do kill -0 "$FIRST" 2>/dev/null || break; sleep 0.1; done
kill -0 "$FIRST" 2>/dev/null && fail "the program did not end when its window closed"
wait "$FIRST" || fail "the program ended with status $?"
[[ $(tail -1 "$WORK/data/tandora.log") == *"] exiting" ]] || fail "the last log line is not exiting"
log_has "saved again" || fail "the save after the database was released was not logged"
log_has "exiting with unsaved" && fail "changes were left unsaved at the end"

echo "window test passed"
