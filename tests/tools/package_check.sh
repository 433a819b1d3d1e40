#!/bin/sh
# The release zip: made twice from a copy of the built dist/ with the same bytes, unpacked, its sums
# checked, and every DLL loaded from the unpacked folder by the stand-in host; then the refusals
# (an incomplete dist/, a missing or malformed version, a DLL of another version or of none, missing
# link maps, unknown linked code).
#   package_check.sh <wine-run.sh> <yvk.exe> <dist folder> <link maps folder> <scratch folder>
run=$1 yvk=$2 dist=$3 maps=$4 scratch=$5
root=$(cd "$(dirname "$0")/../.." && pwd)
package="python3 $root/tools/package.py"
plugins="YVKPicturePlugin YVKResPlugin YVKMainPlugin YVKLargeStreamPlugin YVKRamStreamPlugin
  YVKDirectorySizePlugin YVKIconPlugin YVKLookupPlugin YVKRectPlugin YVKFontPlugin YVKMenuPlugin"
rm -rf "$scratch" && mkdir -p "$scratch/dist" && cd "$scratch" || exit 1
status=0
fail() { echo "$*"; status=1; }
for p in $plugins; do cp "$dist/$p.dll" dist/ || exit 1; done
version=$(tr -d '\n' < "$root/VERSION")
folder=YVK-plugins-$version

# The same dist/ gives the same bytes, whatever the time stamps of its files.
$package --dist dist --maps "$maps" --out first.zip || fail "the package of a complete dist/ failed"
touch -d '2001-02-03 04:05:06' dist/*.dll
$package --dist dist --maps "$maps" || fail "the package under its default name failed"
cmp first.zip "dist/$folder.zip" || fail "two packages of the same dist/ differ"

# Unpacked: exactly the DLLs, the texts and the examples, each as it was, and sums over all the rest.
python3 -m zipfile -e first.zip unpacked || exit 1
{ for p in $plugins; do echo "$p.dll"; done
  printf '%s\n' INSTALL.txt NOTICE.txt SHA256SUMS reference.md
  (cd "$root" && find examples -type f)
} | sort > expected.txt
(cd "unpacked/$folder" && find . -type f | sed 's#^\./##' | sort) > unpacked.txt
diff -u expected.txt unpacked.txt || fail "the zip holds other files than expected (want - / got +)"
(cd "unpacked/$folder" && sha256sum --strict --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
cut -c67- "unpacked/$folder/SHA256SUMS" | sort > summed.txt
grep -vx SHA256SUMS unpacked.txt | diff -u - summed.txt || fail "SHA256SUMS does not cover every other file"
for p in $plugins; do cmp "dist/$p.dll" "unpacked/$folder/$p.dll" || fail "$p.dll changed in the zip"; done
cmp "$root/docs/reference.md" "unpacked/$folder/reference.md" || fail "reference.md is not docs/reference.md"
grep -qx "YVK plug-in collection $version" "unpacked/$folder/INSTALL.txt" || fail "INSTALL.txt lacks the version"
! grep -n '@[A-Z0-9_]*@' "unpacked/$folder/INSTALL.txt" || fail "INSTALL.txt keeps a placeholder (above)"
# Every DLL starts through the MinGW-w64 runtime and calls into libgcc, so the notice names both for all.
for part in "GCC runtime support" "MinGW-w64 runtime"; do
  grep -A1 "^$part" "unpacked/$folder/NOTICE.txt" | grep -qx "In: every DLL" || fail "NOTICE.txt lacks $part in every DLL"
done

# Every DLL loads from the unpacked folder by its absolute path; once the folder is moved away the same
# path no longer loads, so the load came from there and not from dist/.
for p in $plugins; do
  "$run" "$yvk" inspect "Z:$PWD/unpacked/$folder/$p.dll" > inspect.txt 2>&1 && grep -q 'class ' inspect.txt ||
    { fail "$p.dll from the unpacked folder did not load:"; cat inspect.txt; }
done
mv "unpacked/$folder" unpacked/moved
for p in $plugins; do
  "$run" "$yvk" inspect "Z:$PWD/unpacked/$folder/$p.dll" > inspect.txt 2>&1 &&
    fail "$p.dll loaded from a folder that is no longer there"
done

# refuse <text the error must contain> <package.py arguments...>: exit code 1, the text on stderr, and
# neither a zip nor a partial file left beside the output; an older zip under that name stays as it was.
mkdir -p out && cp first.zip out/kept.zip
refuse() {
  text=$1
  shift
  $package --out out/kept.zip "$@" > refused.txt 2>&1
  got=$?
  if [ $got -ne 1 ] || ! grep -qF -- "$text" refused.txt; then
    fail "package.py $*: exit $got (want 1), output:"; cat refused.txt; echo "(want it to contain: $text)"
  fi
  [ "$(ls -A out)" = kept.zip ] && cmp -s first.zip out/kept.zip || fail "package.py $*: left $(ls -A out) in out/"
}
mkdir -p incomplete empty nomaps
for p in $plugins; do [ "$p" = YVKRectPlugin ] || [ "$p" = YVKMenuPlugin ] || cp "dist/$p.dll" incomplete/; done
refuse "lacks 2 of the eleven DLLs: YVKRectPlugin.dll, YVKMenuPlugin.dll" --dist incomplete --maps "$maps"
refuse "lacks 11 of the eleven DLLs: YVKPicturePlugin.dll" --dist empty --maps "$maps"
refuse "lacks the link maps YVKPicturePlugin.map" --dist dist --maps nomaps
refuse "no version file" --dist dist --maps "$maps" --version-file no-such-VERSION
for bad in "1.0" "1.0.0.0" "v1.0.0" "1.0.0-beta" "01.0.0" "" "1.0.0
2.0.0"; do
  printf '%s\n' "$bad" > bad-VERSION
  refuse "must hold MAJOR.MINOR.PATCH" --dist dist --maps "$maps" --version-file bad-VERSION
done
printf '1.65536.0\n' > bad-VERSION
refuse "each part of MAJOR.MINOR.PATCH is at most 65535" --dist dist --maps "$maps" --version-file bad-VERSION
# A DLL that does not carry the version file's version (built before VERSION changed, or without a
# resource) would contradict the zip's name and INSTALL.txt.
printf '9.9.9\n' > later-VERSION
refuse "YVKRectPlugin.dll carries version $version, not the 9.9.9 of the version file" \
  --dist dist --maps "$maps" --version-file later-VERSION
mkdir -p unversioned && cp dist/*.dll unversioned/ && cp "$yvk" unversioned/YVKRectPlugin.dll
refuse "YVKRectPlugin.dll carries no version resource" --dist unversioned --maps "$maps"
# Code of the toolchain that no notice covers stops the package instead of going out unnamed.
mkdir -p unknown && cp "$maps"/*.map unknown/ && echo "LOAD /usr/lib/other/libfoo.o" >> unknown/YVKRectPlugin.map
refuse "YVKRectPlugin.dll contains /usr/lib/other/libfoo.o, which no notice" --dist dist --maps unknown
exit $status
