#!/bin/sh
# Checks that objects built with AVX2 or AVX-512 code generation define no symbol but their own *_AVX2
# or *_AVX512 entry points. An inline function from a shared header emitted there as a mergeable copy
# could be chosen by the linker for every caller, and would then crash on processors without them.
# Also checks that no other object holds an AVX-512 instruction (a ZMM or mask register, an embedded
# broadcast), so only the entry points chosen at load can reach one.
#   check-avx2-symbols.sh <nm> <object>...   (objdump is the one beside nm)
nm=$1; shift
objdump="${nm%nm}objdump"
status=0
for object in "$@"; do
  case "$object" in
    *avx512*) own='_AVX512(' ;;
    *avx2*) own='_AVX2(' ;;
    *)
      # A disassembler that fails must fail the check, not pass it with an empty listing.
      if ! listing=$("$objdump" -d "$object"); then
        echo "$objdump cannot disassemble $object"
        status=1
      elif printf '%s\n' "$listing" | grep -qE '%zmm|%k[0-7]|\{1to'; then
        echo "$object holds AVX-512 instructions outside the AVX-512 variants"
        status=1
      fi
      continue ;;
  esac
  foreign=$("$nm" -g --defined-only -C "$object" | awk '{ $1 = ""; $2 = ""; print }' | grep -vF "$own" )
  if [ -n "$foreign" ]; then
    echo "$object defines symbols other callers could bind to:"
    echo "$foreign"
    status=1
  fi
done
exit $status
