#!/usr/bin/env bash
# Installs with apt-get the Debian packages named after PURPOSE (as root; an
# ordinary user is told which are missing, exit 1). Nothing to do without any:
#   tools/install_missing.sh PURPOSE [PACKAGE...]
set -euo pipefail
purpose=$1
shift
[ $# -gt 0 ] || exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing $purpose: $* (run as root, or install them with apt-get)" >&2
  exit 1
fi
echo "installing with apt-get: $*"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null
