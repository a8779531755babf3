#!/bin/bash
# The game's executable with a window, off screen, recording and replaying, its console
# and its log file:
#   cli_test.sh MODE LANEFIRE SCRATCH_DIR
# Exit 0 passes, 77 skips (no offscreen video here), anything else fails.
set -u
mode="$1"
game="$2"
dir="$3"
rm -rf "$dir"
mkdir -p "$dir"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

summary_without_time() {
    grep -o 'frames=.*' "$1" | sed 's/ real_time=[0-9.]*s//'
}

case "$mode" in
no-display)
    # No display server and no --headless: one line that says what to do, and failure.
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game" --frames 1 \
        --data-dir "$dir/data" >"$dir/out" 2>"$dir/err" && fail "a run without a display succeeded"
    [ "$(wc -l <"$dir/err")" -eq 1 ] || { cat "$dir/err" >&2; fail "expected one error line"; }
    grep -q -- "--headless" "$dir/err" || fail "the line does not suggest --headless"
    ;;
record-replay)
    # A recorded headless run and its replay end in the same state.
    "$game" --headless --frames 150 --seed 99 --record "$dir/run.rec" --data-dir "$dir/data" \
        >"$dir/recorded" 2>&1 || { cat "$dir/recorded" >&2; fail "recording run failed"; }
    grep -q "^end 150$" "$dir/run.rec" || fail "the recording is not complete"
    # The replay takes its seed from the file, not from a different --seed.
    "$game" --headless --seed 5 --replay "$dir/run.rec" --data-dir "$dir/data" \
        >"$dir/replayed" 2>&1 || { cat "$dir/replayed" >&2; fail "replay failed"; }
    a="$(summary_without_time "$dir/recorded")"
    b="$(summary_without_time "$dir/replayed")"
    [ -n "$a" ] && [ "$a" = "$b" ] || fail "recorded \"$a\" but replayed \"$b\""
    ;;
bad-replay)
    printf 'lanefire-input-recording 1\nseed 1\nscene Racer\nframe 1p-6 2\ne 0 1 0 0p+0 0p+0 0p+0\n' \
        >"$dir/cut.rec"
    "$game" --headless --replay "$dir/cut.rec" --data-dir "$dir/data" >"$dir/out" 2>"$dir/err" &&
        fail "a truncated recording was played"
    [ "$(wc -l <"$dir/err")" -eq 1 ] || { cat "$dir/err" >&2; fail "expected one error line"; }
    grep -q "cut.rec" "$dir/err" || fail "the error does not name the file"
    "$game" --headless --replay "$dir/missing.rec" --data-dir "$dir/data" >/dev/null 2>&1 &&
        fail "a missing recording was played"
    "$game" --headless --record "$dir/a.rec" --replay "$dir/cut.rec" >/dev/null 2>&1 &&
        fail "--record with --replay was accepted"
    ;;
screenshot)
    "$game" --offscreen --frames 3 --screenshot "$dir/shot.png" --data-dir "$dir/data" \
        >"$dir/out" 2>&1
    rc=$?
    if [ $rc -ne 0 ] && grep -q "no display" "$dir/out"; then
        echo "no offscreen video driver here" >&2
        exit 77
    fi
    [ $rc -eq 0 ] || { cat "$dir/out" >&2; fail "the offscreen run failed"; }
    [ "$(head -c 8 "$dir/shot.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
        fail "no PNG written"
    "$game" --headless --frames 3 --screenshot "$dir/x.png" >/dev/null 2>&1 &&
        fail "a headless screenshot was accepted"
    [ ! -e "$dir/x.png" ] || fail "a headless run wrote a screenshot"
    # With no display at all, a screenshot run draws off screen by itself.
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game" --scene RenderDemo --frames 3 \
        --screenshot "$dir/demo.png" --data-dir "$dir/data" >"$dir/out" 2>&1 ||
        { cat "$dir/out" >&2; fail "a screenshot run without a display failed"; }
    [ "$(head -c 8 "$dir/demo.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
        fail "no PNG written without a display"
    ;;
quiet-console)
    # Information lines stay off the console unless asked for (the run's summary is not
    # one: it always prints); the log file has every line, and each run moves the one
    # before aside. A scene of its own keeps the game's content out of it.
    logs="$dir/data/logs"
    mkdir -p "$dir/assets/scenes"
    printf '{"scenes": {"Quiet": "Quiet.json", "Typo": "Typo.json"}}' >"$dir/assets/scenes/scenes.json"
    printf '{"objects": [{"name": "A"}]}' >"$dir/assets/scenes/Quiet.json"
    printf '{"objects": [{"name": "A", "components": [{"type": "NoSuchPart"}]}]}' \
        >"$dir/assets/scenes/Typo.json"
    run() { "$game" --headless --assets "$dir/assets" --data-dir "$dir/data" "$@" >"$dir/out" 2>"$dir/err"; }
    only_summary() {
        [ "$(grep -vc '^lanefire: frames=' "$dir/out")" -eq 0 ] && [ ! -s "$dir/err" ] ||
            { cat "$dir/out" "$dir/err" >&2; fail "$1 printed more than its summary"; }
    }
    run --scene Quiet --frames 3 --seed 7 --record "$dir/run.rec" ||
        { cat "$dir/err" >&2; fail "the recording run failed"; }
    only_summary "the recording run"
    # The replay's note that it takes the recording's seed is an information line.
    run --seed 5 --replay "$dir/run.rec" || { cat "$dir/err" >&2; fail "the replay failed"; }
    only_summary "the replay"
    grep -q "^\[ *[0-9.]*\] lanefire: --replay uses the recording's seed 7" "$logs/lanefire.log" ||
        fail "the log file misses the replay's information line"
    grep -q '\] lanefire: recorded 3 frames' "$logs/lanefire.1.log" ||
        fail "the log of the run before was not kept"
    run --seed 5 --replay "$dir/run.rec" --verbose || fail "the verbose replay failed"
    grep -q "^lanefire: --replay uses the recording's seed 7" "$dir/out" ||
        fail "--verbose does not show the information line"
    # An unknown component is an error line: on stderr, and in the file, even when quiet.
    run --scene Typo --frames 1
    [ "$(grep -c '^error: .*NoSuchPart' "$dir/err")" -eq 1 ] && [ "$(wc -l <"$dir/err")" -eq 1 ] ||
        { cat "$dir/err" >&2; fail "expected one error line naming the component"; }
    grep -q '\] error: .*NoSuchPart' "$logs/lanefire.log" || fail "the error is not in the file"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "ok: $mode"
