#!/usr/bin/env bash
# `lanefire prefs` end to end: set, get, list, export and import on real data folders,
# and a refused import that changes nothing.
#   prefs_command_test.sh LANEFIRE_BINARY SCRATCH_FOLDER
set -uo pipefail
# shellcheck source=../../support/checks.sh
source "$(dirname "$0")/../../support/checks.sh"
lanefire=$1
work=$2
fresh_folder "$work"
a="$work/a"
b="$work/b"

# expect NAME WANTED_EXIT WANTED_STDOUT COMMAND...
expect() {
  local name=$1 code=$2 want=$3
  shift 3
  local got status
  got=$("$@" 2>"$work/stderr")
  status=$?
  [[ $status == "$code" ]] || fail "$name: exit $status, expected $code; stderr: $(cat "$work/stderr")"
  [[ "$got" == "$want" ]] || fail "$name: printed [$got], expected [$want]"
}

tab=$'\t'

# set infers the kind from the text, or takes it from a flag, and prints what it stored.
expect "set int" 0 "coins${tab}int${tab}250" "$lanefire" --data-dir "$a" prefs set coins 250
expect "set negative int" 0 "debt${tab}int${tab}-2147483648" "$lanefire" prefs --data-dir "$a" set debt -2147483648
expect "set float" 0 "volume${tab}float${tab}0.8" "$lanefire" --data-dir "$a" prefs set volume 0.8
expect "set exponent" 0 "far${tab}float${tab}2000" "$lanefire" --data-dir "$a" prefs set far 2e3
expect "set string" 0 "name${tab}string${tab}Ace of Lanes" "$lanefire" --data-dir "$a" prefs set name "Ace of Lanes"
expect "set forced string" 0 "code${tab}string${tab}007" "$lanefire" --data-dir "$a" prefs set --string code 007
expect "set forced float" 0 "speed${tab}float${tab}3" "$lanefire" --data-dir "$a" prefs set --float speed 3
expect "set hex stays text" 0 "hex${tab}string${tab}0x1p3" "$lanefire" --data-dir "$a" prefs set hex 0x1p3
expect "set replaces the kind" 0 "speed${tab}int${tab}4" "$lanefire" --data-dir "$a" prefs set speed 4
expect "set with a tab" 0 "motto${tab}string${tab}go\\tfast" "$lanefire" --data-dir "$a" prefs set motto "go${tab}fast"

# Refused sets: usage errors, nothing stored.
expect "int out of range" 2 "" "$lanefire" --data-dir "$a" prefs set big 2147483648
expect "forced int not a number" 2 "" "$lanefire" --data-dir "$a" prefs set --int coins lots
expect "float out of range" 2 "" "$lanefire" --data-dir "$a" prefs set huge 1e39
expect "missing value" 2 "" "$lanefire" --data-dir "$a" prefs set coins
expect "unknown command" 2 "" "$lanefire" --data-dir "$a" prefs frobnicate
expect "no command" 2 "" "$lanefire" --data-dir "$a" prefs

# get prints the value alone; a missing key fails.
expect "get int" 0 "250" "$lanefire" --data-dir "$a" prefs get coins
expect "get string" 0 "Ace of Lanes" "$lanefire" --data-dir "$a" prefs get name
expect "get raw tab" 0 "go${tab}fast" "$lanefire" --data-dir "$a" prefs get motto
expect "get missing" 1 "" "$lanefire" --data-dir "$a" prefs get big
grep -q 'no key "big"' "$work/stderr" || fail "get missing: no message on stderr"
# The data folder can also come from the environment.
expect "get through LANEFIRE_DATA_DIR" 0 "0.8" env LANEFIRE_DATA_DIR="$a" "$lanefire" prefs get volume

listing="code${tab}string${tab}007
coins${tab}int${tab}250
debt${tab}int${tab}-2147483648
far${tab}float${tab}2000
hex${tab}string${tab}0x1p3
motto${tab}string${tab}go\\tfast
name${tab}string${tab}Ace of Lanes
speed${tab}int${tab}4
volume${tab}float${tab}0.8"
expect "list" 0 "$listing" "$lanefire" --data-dir "$a" prefs list

# export, then import into another folder: the same values.
expect "export" 0 "exported 9 values to $work/backup.json" "$lanefire" --data-dir "$a" prefs export "$work/backup.json"
grep -q '"format": "lanefire-prefs"' "$work/backup.json" || fail "export: no format marker"
expect "set before import" 0 "stale${tab}int${tab}1" "$lanefire" --data-dir "$b" prefs set stale 1
expect "import" 0 "imported 9 values from $work/backup.json" "$lanefire" --data-dir "$b" prefs import "$work/backup.json"
expect "list after import" 0 "$listing" "$lanefire" --data-dir "$b" prefs list

# A bad archive is refused with a message, and the store is unchanged.
sed 's/"int": 250/"int": 2147483648/' "$work/backup.json" >"$work/bad.json"
expect "refused import" 1 "" "$lanefire" --data-dir "$b" prefs import "$work/bad.json"
grep -q '/values/coins/int' "$work/stderr" || fail "refused import: the message does not name the bad value: $(cat "$work/stderr")"
expect "list after refused import" 0 "$listing" "$lanefire" --data-dir "$b" prefs list
printf 'not json' >"$work/garbage.json"
expect "garbage import" 1 "" "$lanefire" --data-dir "$b" prefs import "$work/garbage.json"
expect "missing import file" 1 "" "$lanefire" --data-dir "$b" prefs import "$work/none.json"
expect "list after failed imports" 0 "$listing" "$lanefire" --data-dir "$b" prefs list
expect "export to a missing folder" 1 "" "$lanefire" --data-dir "$b" prefs export "$work/no/such/dir/x.json"

# A data folder that cannot be created is an error, not a crash.
touch "$work/plain-file"
expect "unusable data folder" 1 "" "$lanefire" --data-dir "$work/plain-file/sub" prefs list

finish "prefs command: all checks passed"
