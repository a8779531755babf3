#!/usr/bin/env bash
# The executable as a newcomer meets it: refusals on stderr with the usage exit code and
# nothing on stdout, the scene list, and the data folder a running game holds.
#   command_line_test.sh MODE LANEFIRE SCRATCH_FOLDER
set -uo pipefail
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
mode=$1
lanefire=$2
work=$3
fresh_folder "$work"
data="$work/data"

# expect NAME EXIT STREAM FRAGMENT COMMAND...: the command exits with EXIT, prints a line
# holding FRAGMENT on STREAM (out or err) and nothing at all on the other stream.
expect() {
  local name=$1 code=$2 stream=$3 fragment=$4
  shift 4
  "$@" >"$work/out" 2>"$work/err"
  local status=$?
  local other=err
  [[ $stream == err ]] && other=out
  [[ $status == "$code" ]] || fail "$name: exit $status, expected $code; stderr: $(cat "$work/err")"
  grep -qF -- "$fragment" "$work/$stream" ||
    fail "$name: no \"$fragment\" on std$stream: $(cat "$work/$stream")"
  [[ ! -s "$work/$other" ]] || fail "$name: std$other is not empty: $(cat "$work/$other")"
}

# The one line of a refusal.
one_line() {
  [[ $(wc -l <"$work/err") == 1 ]] || fail "$1: more than one line: $(cat "$work/err")"
}

# holds_lock PID: waits up to 20 s for PID to hold the data folder.
holds_lock() {
  for _ in $(seq 200); do
    [[ "$(cat "$data/lanefire.lock" 2>/dev/null)" == "$1" ]] && return 0
    sleep 0.1
  done
  return 1
}

case "$mode" in
rejects_bad_flags)
  for bad in "--frames lots" "--frames 99999999999999999999" "--frames -5" "--seed 1.5"; do
    # shellcheck disable=SC2086 # the flag and its value are two words
    expect "$bad" 2 err "lanefire: ${bad%% *}: " "$lanefire" $bad --headless --data-dir "$data"
    one_line "$bad"
  done
  expect "unknown flag" 2 err 'unknown flag "--bogus"' "$lanefire" --bogus
  expect "prefs without a command" 2 err "prefs needs a command" "$lanefire" prefs
  ;;
refuses_unknown_scene)
  expect "unknown scene" 2 err "--list-scenes" \
    "$lanefire" --headless --frames 10 --scene Nowhere --data-dir "$data"
  one_line "unknown scene"
  grep -q 'no scene "Nowhere"' "$work/err" || fail "the line does not name the scene"
  ! grep -q "LoadScene\|keeps running" "$work/err" || fail "engine words: $(cat "$work/err")"
  expect "a scene in other letters" 2 err 'did you mean "Racer"?' \
    "$lanefire" --headless --frames 10 --scene racer --data-dir "$data"
  ;;
refuses_missing_assets)
  expect "missing assets" 2 err "--assets: \"$work/none\" is not a folder" \
    "$lanefire" --headless --frames 10 --assets "$work/none" --data-dir "$data"
  ;;
refuses_bad_scene_files)
  mkdir -p "$work/assets/scenes"
  printf '{"scenes": {"Broken": "broken.json", "Gone": "gone.json"}}' >"$work/assets/scenes/scenes.json"
  printf '{"objects": [' >"$work/assets/scenes/broken.json"
  expect "missing scene file" 1 err "gone.json is missing" \
    "$lanefire" --headless --frames 10 --assets "$work/assets" --scene Gone --data-dir "$data"
  expect "broken scene file" 1 err "broken.json" \
    "$lanefire" --headless --frames 10 --assets "$work/assets" --scene Broken --data-dir "$data"
  ! grep -q "keeps running" "$work/err" || fail "a run that ends says a scene keeps running"
  ;;
lists_scenes)
  expect "list" 0 out "Loading.json  (default)" "$lanefire" --list-scenes
  grep -q "^  Racer  *Racer.json$" "$work/out" || fail "Racer: $(cat "$work/out")"
  grep -q "^  TweenDemo  *TweenDemo.json$" "$work/out" || fail "TweenDemo: $(cat "$work/out")"
  grep -q "^  Stunt 48  *stunt/stunt_48.json$" "$work/out" || fail "Stunt 48: $(cat "$work/out")"
  # A listed scene whose file is not there is marked.
  mkdir -p "$work/assets/scenes"
  printf '{"scenes": {"Here": "here.json", "Gone": "gone.json"}}' >"$work/assets/scenes/scenes.json"
  printf '{"objects": []}' >"$work/assets/scenes/here.json"
  expect "list with a gap" 0 out "here.json" "$lanefire" --list-scenes --assets "$work/assets"
  grep -q "^  Gone .*(missing)$" "$work/out" || fail "Gone is not marked missing: $(cat "$work/out")"
  if grep -q "^  Here .*(missing)$" "$work/out"; then fail "Here is marked missing"; fi
  ;;
holds_its_data_folder)
  # A game running until told to stop, paced to the clock so that it idles.
  "$lanefire" --headless --realtime --frames 0 --data-dir "$data" >"$work/game.out" 2>&1 &
  game=$!
  holds_lock "$game" || fail "the game did not take the lock"
  expect "second copy" 1 err "(process $game)" "$lanefire" --headless --frames 1 --data-dir "$data"
  expect "set beside the game" 1 err "(process $game)" "$lanefire" --data-dir "$data" prefs set _COINS_ 5
  grep -q -- "--force" "$work/err" || fail "the refusal does not mention --force"
  expect "get beside the game" 1 err "not stored yet" "$lanefire" --data-dir "$data" prefs get _COINS_
  grep -q "uses 1000 (coins)" "$work/err" || fail "get does not say what the game uses: $(cat "$work/err")"
  "$lanefire" --data-dir "$data" prefs set --force probe 1 >/dev/null 2>&1 || fail "--force was refused"
  # Ctrl+C ends the run as any other end does, and lets the folder go.
  kill -INT "$game"
  wait "$game" || fail "the game ended with $? after Ctrl+C: $(cat "$work/game.out")"
  [[ ! -e "$data/lanefire.lock" ]] || fail "the lock file outlived the game"
  expect "set after the game" 0 out "_COINS_" "$lanefire" --data-dir "$data" prefs set _COINS_ 5
  # A killed game leaves its file behind, but no lock.
  "$lanefire" --headless --realtime --frames 0 --data-dir "$data" >/dev/null 2>&1 &
  game=$!
  holds_lock "$game" || fail "the second game did not take the lock"
  kill -KILL "$game"
  wait "$game" 2>/dev/null
  expect "set after a killed game" 0 out "_COINS_" "$lanefire" --data-dir "$data" prefs set _COINS_ 6
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac

finish "ok: $mode"
