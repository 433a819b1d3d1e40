#!/bin/sh
# Checks that objects built with AVX2 code generation define no symbol but their own *_AVX2 entry
# points. An inline function from a shared header emitted there as a mergeable copy could be chosen
# by the linker for every caller, and would then crash on processors without AVX2.
#   check-avx2-symbols.sh <nm> <object>...   (objects whose name lacks "avx2" are skipped)
nm=$1; shift
status=0
for object in "$@"; do
  case "$object" in *avx2*) ;; *) continue ;; esac
  foreign=$("$nm" -g --defined-only -C "$object" | awk '{ $1 = ""; $2 = ""; print }' | grep -v '_AVX2(' )
  if [ -n "$foreign" ]; then
    echo "$object defines symbols other callers could bind to:"
    echo "$foreign"
    status=1
  fi
done
exit $status
