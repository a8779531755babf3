# Sourced by the tests that drive the executable from bash: checks that count their
# failures and go on, so one run reports every broken check.
#   fresh_folder DIR   empties DIR (made when missing)
#   fail MESSAGE...    reports one failed check
#   finish SUMMARY     exits 1 after any failure, else prints SUMMARY and exits 0
failures=0

fresh_folder() {
  rm -rf "$1"
  mkdir -p "$1"
}

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

finish() {
  if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "$1"
  exit 0
}
