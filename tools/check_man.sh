#!/usr/bin/env bash
# Checks the manual pages: tools/check_man.sh [PAGE...]
# (the configured pages of build/man/ by default; gzipped pages too). Each
# page must lint clean (mandoc -T lint, groff -ww), render with man -l, and
# hold the sections a user looks for; XLATE's page also its menu.
set -euo pipefail
cd "$(dirname "$0")/.."
pages=("$@")
[ ${#pages[@]} -gt 0 ] || pages=(build/man/*.1)
status=0
fail() {
  echo "$1: $2" >&2
  status=1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for page in "${pages[@]}"; do
  source=$work/$(basename "$page" .gz)  # mandoc reads the section from the name
  case "$page" in
    *.gz) gzip -dc "$page" >"$source" ;;
    *) cat "$page" >"$source" ;;
  esac
  lint=$(mandoc -T lint -W style "$source" 2>&1 | sed "s|$source|$page|") || true
  [ -z "$lint" ] || fail "$page" "mandoc: $lint"
  warnings=$(groff -ww -man -z "$source" 2>&1) || true
  [ -z "$warnings" ] || fail "$page" "groff: $warnings"
  text=$(MANWIDTH=80 man -l "$page" 2>&1) || fail "$page" "man -l failed"
  sections=(NAME SYNOPSIS DESCRIPTION OPTIONS "ANSWERS FROM A SCRIPT" FILES "EXIT STATUS" EXAMPLES)
  case "$(basename "$page")" in XLATE.1*) sections+=(MENU) ;; esac
  for section in "${sections[@]}"; do
    grep -q "^$section\$" <<<"$text" || fail "$page" "no section $section"
  done
done
[ $status -eq 0 ] && echo "manual pages: ${#pages[@]} checked"
exit $status
