#!/usr/bin/env bash
# The completion file's answers for a few command lines, in a scratch folder:
#   completion_test.sh PATH_TO_ztsuite.bash
set -uo pipefail
source "$1"
cd "$(mktemp -d)" || exit 1
trap 'rm -rf "$PWD"' EXIT
mkdir out
touch letter.gb letter.hz
status=0
# complete LINE...: the words of a command line whose last word is being typed.
check() {
  local want=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  case $1 in
    XLATE) _ztsuite_xlate ;;
    *) _ztsuite_imtab ;;
  esac
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  if [ "$got" != "$want" ]; then
    echo "for [$*]: got [$got], want [$want]" >&2
    status=1
  fi
}
check "big5 " XLATE --from b
check "hz " XLATE --from gb --to h
check "utf-8 " XLATE --from gb --to u
check " " XLATE --from gb --to z  # ztx is for input only
check "2 " XLATE -e 2
check "--soft-breaks --strict " XLATE --s
check "out " XLATE --from gb --to hz -d o
check "letter.gb letter.hz " XLATE --from gb --to hz let
check "-q " IMTAB1 -q
check "letter.gb letter.hz " IMTAB2 -q le
[ $status -eq 0 ] && echo "completion: all answers as expected"
exit $status
