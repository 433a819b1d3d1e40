#!/bin/sh
# Set up, build both configurations and run every test: the Windows tests under Wine and the native
# tests under the sanitizers.
set -e
cd "$(dirname "$0")/.."
./tools/setup.sh
./tools/build.sh
status=0
(cd build/win && ctest --output-on-failure) || status=1
(cd build/native && ctest --output-on-failure) || status=1
exit $status
