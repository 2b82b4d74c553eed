#!/bin/sh
# The installed manual pages name the folders of the prefix they were
# installed to, whatever prefix the build was configured for:
#   installed_pages_test.sh CMAKE BUILD-DIR CONFIGURED-PREFIX MANDIR LIBEXECDIR DATADIR
# (the last three as configured, relative to the prefix).
# Installs the build twice (and once more through DESTDIR) and looks for the
# installer's and the table's folders in the pages.
set -eu
cmake=$1 build=$2 configured=$3 mandir=$4 libexecdir=$5 datadir=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "$1" >&2
  status=1
}

# check PAGES-FOLDER PREFIX OTHER...: the pages name PREFIX's folders, none
# of the others'.
check() {
  pages=$1 prefix=$2
  shift 2
  grep -qF "$prefix/$libexecdir/install" "$pages/ztsuite.1" ||
    fail "ztsuite.1 under $prefix does not name $prefix/$libexecdir/install"
  grep -qF "$prefix/$datadir" "$pages/XLATE.1" ||
    fail "XLATE.1 under $prefix does not name $prefix/$datadir"
  for other in "$@"; do
    if grep -nF "$other/" "$pages"/*.1; then fail "the pages under $prefix name $other"; fi
  done
}

"$cmake" --install "$build" --prefix "$work/one" >/dev/null
"$cmake" --install "$build" --prefix "$work/two/" >/dev/null
check "$work/one/$mandir/man1" "$work/one" "$configured" "$work/two"
check "$work/two/$mandir/man1" "$work/two" "$configured" "$work/one"

DESTDIR=$work/staging "$cmake" --install "$build" --prefix /opt/zt >/dev/null
check "$work/staging/opt/zt/$mandir/man1" /opt/zt "$configured" "$work/staging"
exit $status
