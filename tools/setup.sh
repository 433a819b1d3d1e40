#!/bin/sh
# Installs everything the build and the tests need on a Debian machine; a no-op where all is present.
set -e
need=""
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for p in g++-mingw-w64-i686 mingw-w64-i686-dev wine wine32:i386 xvfb cmake g++ make googletest libstb-dev xauth clang libclang-rt-14-dev fonts-dejavu-core python3; do
  have "$p" || need="$need $p"
done
[ -z "$need" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
case " $(dpkg --print-foreign-architectures) " in *" i386 "*) ;; *) $SUDO dpkg --add-architecture i386 ;; esac
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $need
