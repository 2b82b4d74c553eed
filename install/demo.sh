#!/usr/bin/env bash
# The installer run from a script (plain mode: its output is not a terminal),
# its answers from a pipe, in the current (scratch) folder; shows the
# settings file "_ZTV.INI" it writes for several video adapters.
set -uo pipefail
BIN=${BIN:?BIN must name the folder of the built programs}
SRC=${SRC:?SRC must name the source tree}
install=$BIN/install
failed=0

# run EXPECTED_EXIT ANSWERS [ZTV_VIDEO value]: one installer run, shown.
run() {
  local expected=$1 answers=$2 code
  if [ $# -ge 3 ]; then
    echo "\$ printf '${answers//$'\n'/\\n}' | ZTV_VIDEO=$3 install"
    printf '%s' "$answers" | ZTV_VIDEO=$3 "$install"
  else
    echo "\$ printf '${answers//$'\n'/\\n}' | install      (no ZTV_VIDEO: a VGA in mode 2)"
    printf '%s' "$answers" | env -u ZTV_VIDEO "$install"
  fi
  code=$?
  echo "exit code: $code"
  if [ "$code" -ne "$expected" ]; then
    echo "UNEXPECTED: exit code $code, expected $expected"
    failed=1
  fi
}

show() {
  echo "--- _ZTV.INI ($(wc -c < _ZTV.INI) bytes), cat -A:"
  cat -A _ZTV.INI
}

echo "=== An older, longer _ZTV.INI is in the folder:"
cp "$SRC/install/samples/old_ZTV.INI" _ZTV.INI
echo "$(wc -c < _ZTV.INI) bytes"

echo
echo "=== 1. Present-day PC: two key presses (two lines), the settings file replaced whole"
run 0 $'\n\n'
show
echo "--- od -A x -t x1z:"
od -A x -t x1z -v _ZTV.INI

echo
echo "=== 2. IBM 8514 in mode 1: supported, recorded as mode 0"
run 0 $'\n\n' 6,1
show | sed -n '1,7p'

echo
echo "=== 3. IBM 3270 PC: not supported, the user answers y and goes on (a 210-byte file)"
run 0 $'y\n\n' 10,0
show | sed -n '1,7p'
cp _ZTV.INI kept.ini

echo
echo "=== 4. Hercules card, the user answers n: aborted, the file stays as it was"
run 1 $'n\n' 7,0
cmp -s _ZTV.INI kept.ini && echo "_ZTV.INI unchanged" || { echo "UNEXPECTED: _ZTV.INI changed"; failed=1; }

echo
echo "=== 5. No adapter (ZTV_VIDEO=none): detection fails"
run 1 '' none

echo
echo "=== 6. A read-only _ZTV.INI, run as user nobody: refused, kept"
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
if id nobody >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null &&
   mkdir ro && chmod 777 ro && (cd ro && as_nobody test -x "$install"); then
  cp kept.ini ro/_ZTV.INI && chmod 444 ro/_ZTV.INI
  (cd ro && printf '\n\n' | as_nobody env -u ZTV_VIDEO "$install")
  code=$?
  echo "exit code: $code"
  [ "$code" -eq 1 ] || { echo "UNEXPECTED: exit code $code, expected 1"; failed=1; }
  cmp -s ro/_ZTV.INI kept.ini && echo "_ZTV.INI unchanged" || { echo "UNEXPECTED: changed"; failed=1; }
  ls -A ro
else
  echo "(skipped: needs root, setpriv, and a build that the user nobody may run)"
fi

echo
echo "Files in the folder:"
ls -A
exit $failed
