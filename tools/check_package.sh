#!/usr/bin/env bash
# Checks a Debian package of the suite: tools/check_package.sh FILE.deb
# lintian reports no error; it holds exactly the programs, the table, the
# manual pages, the copyright file and the changelog, with its dependencies
# computed; and the programs extracted from it run and find their table.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "package: $1" >&2
  status=1
}

echo "lintian $(basename "$deb")"
lintian --fail-on error "$deb" || fail "lintian reports errors"

expected="./usr/bin/IMTAB1
./usr/bin/IMTAB2
./usr/bin/XLATE
./usr/libexec/ztsuite/install
./usr/share/bash-completion/completions/IMTAB1
./usr/share/bash-completion/completions/IMTAB2
./usr/share/bash-completion/completions/XLATE
./usr/share/doc/ztsuite/changelog.gz
./usr/share/doc/ztsuite/copyright
./usr/share/man/man1/IMTAB1.1.gz
./usr/share/man/man1/IMTAB2.1.gz
./usr/share/man/man1/XLATE.1.gz
./usr/share/man/man1/ztsuite.1.gz
./usr/share/ztsuite/GB2BIG.TAB"
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
[ "$files" = "$expected" ] || fail "contents differ:
$(diff <(echo "$expected") <(echo "$files") || true)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6; do
  grep -q "$library (>= " <<<"$depends" || fail "Depends has no $library: $depends"
done

# The programs as the package installs them, in a tree of their own: they
# must find GB2BIG.TAB relative to themselves.
root=$work/root
dpkg-deb -x "$deb" "$root"
[ ! -e /usr/share/ztsuite/GB2BIG.TAB ] ||
  echo "note: /usr/share/ztsuite/GB2BIG.TAB exists here, and would be found first"
mkdir "$work/run"
cd "$work/run"
for program in usr/bin/XLATE usr/bin/IMTAB1 usr/bin/IMTAB2 usr/libexec/ztsuite/install; do
  name=$(basename "$program")
  version=$("$root/$program" --version) || fail "$name --version failed"
  [[ $version == "$name "*"(ZT utility suite "* ]] || fail "$name --version: $version"
  "$root/$program" --help | grep -q "^Usage: $name" || fail "$name --help"
done
printf '\xb0\xa1\xd2\xbb' >gb.txt
printf '2\n' | "$root/usr/bin/XLATE" gb.txt big5.txt >/dev/null || fail "XLATE entry 2 failed"
[ "$(xxd -p big5.txt)" = b0daa440 ] || fail "XLATE entry 2 gave $(xxd -p big5.txt)"
printf '3\n' | "$root/usr/bin/XLATE" big5.txt back.txt >/dev/null || fail "XLATE entry 3 failed"
cmp -s gb.txt back.txt || fail "XLATE entry 3 gave $(xxd -p back.txt)"
printf 'a \xb0\xa1\r\n' >t.gb
printf '\n' | "$root/usr/bin/IMTAB1" t.gb T.DIC >/dev/null || fail "IMTAB1 failed"
printf 'ab \xa4\x40\xa4\x41\r\n' >t.b5
printf '\n' | "$root/usr/bin/IMTAB2" t.b5 P.DIC >/dev/null || fail "IMTAB2 failed"
printf '\n\n' | "$root/usr/libexec/ztsuite/install" >/dev/null || fail "install failed"
[ "$(wc -c <_ZTV.INI)" -eq 209 ] || fail "install wrote no _ZTV.INI of 209 bytes"
cd - >/dev/null
tools/check_man.sh "$root"/usr/share/man/man1/*.1.gz || fail "manual pages"

[ $status -eq 0 ] && echo "package: $(basename "$deb") checked"
exit $status
