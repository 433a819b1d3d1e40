#!/bin/sh
# yvk's verbs from the command line: exit codes, and where a script error is reported.
#   cli.sh <wine-run.sh> <yvk.exe> <scratch folder> <fixture plug-in>
run=$1 yvk=$2 scratch=$3 fixture=$4
tree=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch" || exit 1
status=0
# expect <exit code> <text the output must contain> <yvk arguments...>
expect() {
  code=$1 text=$2
  shift 2
  "$run" "$yvk" "$@" >out.txt 2>&1
  got=$?
  if [ $got -ne "$code" ] || ! grep -qF -- "$text" out.txt; then
    echo "yvk $*: exit $got (want $code), output:"; cat out.txt; echo "(want it to contain: $text)"; status=1
  fi
}
printf 'Print "hello", 1 + 2\n' > good.bas
printf 'Print 1\nPrint foo\n' > unknown.bas
printf 'If True Then\nPrint 1\n' > open.bas
printf '\000\001\002binary' > binary.bas
expect 2 "usage: yvk run"
expect 2 "usage: yvk run" run
expect 2 "usage: yvk run" frobnicate
expect 2 "usage: yvk run" apply YVKPicturePlugin.dll
expect 0 "hello 3" run good.bas
expect 0 "hello 3" run good.bas YVKPicturePlugin.dll
expect 2 "unknown.bas:2:7: unknown name foo" run unknown.bas
expect 2 "open.bas:3:1: If at line 1 has no End If" run open.bas
expect 2 "binary.bas:1:1: unexpected byte 0x00" run binary.bas
expect 2 "cannot read missing.bas" run missing.bas
expect 0 "YVKPicturePlugin.dll" inspect
# Where a DLL is looked for: a bare name in the plug-in folder (--plugins, else YVK_PLUGINS, else
# ../../dist beside yvk.exe), a path from the working directory. A failure names the path tried and
# the system's reason, and exits with 1.
fixtures=$(dirname "$fixture")
windows() { printf 'Z:%s' "$1" | tr / '\\'; }
mkdir -p sub && cp "$(printf %s "$fixture" | sed 's/^Z://')" sub/Copied.dll
expect 1 "cannot load NoSuchPlugin.dll: tried " run good.bas NoSuchPlugin.dll
grep -qF "NoSuchPlugin.dll: Module not found" out.txt || { echo "no path and reason:"; cat out.txt; status=1; }
expect 1 "cannot load sub/NoSuch.dll: tried $(windows "$PWD")\\sub\\NoSuch.dll: " inspect sub/NoSuch.dll
expect 1 "cannot load version.dll: tried $(windows "$PWD")\\sub\\version.dll: " --plugins sub inspect version.dll
expect 1 "C:\\windows\\system32\\version.dll: it exports no REALPluginMain" reference x.md C:/windows/system32/version.dll
expect 0 "loaded from $(windows "$PWD")\\sub\\Copied.dll" inspect sub/Copied.dll
# A file that is no DLL: the system's reason names the file where its text has a place for it.
mkdir -p bad && printf 'not a DLL' > bad/Junk.dll
expect 1 "cannot load bad/Junk.dll: tried $(windows "$PWD")\\bad\\Junk.dll: " inspect bad/Junk.dll
! grep -qF "%1" out.txt || { echo "the reason keeps its %1:"; cat out.txt; status=1; }
expect 0 "Copied.dll  version " --plugins sub inspect --brief
expect 0 "Copied.dll  version " inspect --brief Copied.dll --plugins sub
saved=$YVK_PLUGINS
export YVK_PLUGINS=sub
expect 0 "loaded from $(windows "$PWD")\\sub\\Copied.dll" inspect Copied.dll
expect 0 "hello 3" --plugins "$fixtures" run good.bas ScriptFixturePlugin.dll
export YVK_PLUGINS="$saved"
expect 2 "usage: yvk run" inspect --plugins
# The version of each DLL from its version resource: the collection's for every deliverable;
# a string table in another language than US English is found through the resource's translation.
expect 0 "VersionedFixture.dll  version 2.5.1-fixture  0 classes, 0 extensions, 0 global methods" \
  --plugins "$fixtures" inspect --brief VersionedFixture.dll
version=$(cat "$tree/VERSION")
expect 0 "YVKRectPlugin.dll" inspect YVKRectPlugin.dll
grep -qxF "  file version $version" out.txt || { echo "no version line:"; cat out.txt; status=1; }
# --answer N: a message box prints what it was asked to show and answers button N instead of waiting.
printf 'Dim a As New StandardAlertYVK\na.Error = "Go?"\na.Explanation = "Say ""yes"""\na.WindowsButtons = 3\na.Run\nPrint "pressed", a.ResultButton\n' > alert.bas
expect 0 'message box Nil: "Go?\r\nSay ""yes""", flags &h14, answered 7' run --answer 7 alert.bas YVKMenuPlugin.dll
grep -qx 'pressed 7' out.txt || { echo "the alert did not get the answer 7:"; cat out.txt; status=1; }
# Without --answer the box is refused: the run stops before the next line, naming the box and the option.
expect 2 'alert.bas:5:1: a plug-in showed a message box, caption Nil, text "Go?\r\nSay ""yes""" (flags &h14)' run alert.bas YVKMenuPlugin.dll
grep -qF "pass --answer N" out.txt && ! grep -q pressed out.txt || { echo "the refused box:"; cat out.txt; status=1; }
expect 2 "usage: yvk run" run --answer seven alert.bas
expect 2 "usage: yvk run" run --answer 7
# --clock MS: the plug-ins read a clock that moves MS ms at every reading and Sleep moves it instead of
# waiting, so a minute's DelayYVK passes at once, with the same count of turns on every machine.
printf 'Dim turns As Integer\nSub Yield()\n  turns = turns + 1\nEnd Sub\nDelayYVK 60\nPrint "turns", turns\n' > clock.bas
expect 0 "turns 909" run --clock 16 clock.bas YVKMainPlugin.dll
expect 2 "usage: yvk run" run --clock 0 clock.bas
expect 2 "usage: yvk run" run --clock x clock.bas
# A Yield that fails stops the run with its line, after the plug-in returned.
printf 'Sub Yield()\n  Print 1 \\ 0\nEnd Sub\nDelayYVK 1\nPrint "not reached"\n' > failing.bas
expect 2 "failing.bas:2:11: division by zero" run --clock 16 failing.bas YVKMainPlugin.dll
! grep -q "not reached" out.txt || { echo "the run went on after Yield failed"; status=1; }
# Windows Sockets are started for the script, as the host starts them for its programs.
printf 'Print LookupHostbyNameYVK("localhost").AddressesCount > 0\n' > lookup.bas
expect 0 "True" run lookup.bas YVKLookupPlugin.dll
# Probing the mixer leaves stderr quiet: no complaints of the sound library about a missing card.
printf 'Print GetSoundVolumeYVK >= 0, GetSoundMuteYVK Or True\n' > sound.bas
expect 0 "True True" run sound.bas YVKMainPlugin.dll
[ "$(cat out.txt)" = "True True" ] || { echo "more than the script's line:"; cat out.txt; status=1; }
# Faults that the stand-in host saw are reported after the script, with exit code 1.
printf 'LeakFixture\nPrint "done"\n' > leak.bas
printf 'Dim p As New Picture(1, 1)\nOverReleaseFixture(p)\n' > twice.bas
expect 1 "stand-in host: live objects before" run leak.bas "$fixture"
expect 1 "stand-in host: REALUnlockObject on a released object" run twice.bas "$fixture"
# Without arguments the reference goes to docs/reference.md of the working directory.
mkdir -p docs
expect 0 "no description of SquareFixture" --plugins sub reference
grep -qF '### Class SquareFixture' docs/reference.md || { echo "yvk reference wrote no docs/reference.md"; status=1; }
# Items without a description are listed with an empty one and named on stderr.
expect 0 "reference: ScriptFixturePlugin: no description of SquareFixture" reference fixture.md "$fixture"
grep -qF '### Class SquareFixture (superclass ShapeFixture)' fixture.md || { echo "fixture.md lacks SquareFixture"; status=1; }
grep -qF '| `Grow(byref amount as double, byref note as string)` |  |  |' fixture.md || { echo "fixture.md lacks Grow"; status=1; }
# Pixels an operation leaves unwritten are white, as in a new host picture; YVK_PATTERN_FILL=1 shows
# them in the stand-in host's pattern word instead.
printf 'Dim p As New Picture(4, 4)\nDim q As Picture = p.InvertYVK(0, 0, 1, 1)\nPrint q.Pixel(0, 0), q.Pixel(3, 3)\n' > unwritten.bas
expect 0 "&c000000 &cFFFFFF" run unwritten.bas YVKPicturePlugin.dll
export YVK_PATTERN_FILL=1
expect 0 "&c000000 &c3C5AC3" run unwritten.bas YVKPicturePlugin.dll
unset YVK_PATTERN_FILL
# A plug-in's MemoryBlock subclass has the size of the string it is made over, and no byte past it.
printf 'Dim b As StringMemoryBlockYVK = NewStringMemoryBlockYVK("abc")\nPrint b.Size, b.Byte(2)\nb.Byte(3) = 1\n' > subclass.bas
expect 2 "subclass.bas:3:3: bytes 3 to 3 are outside the memory block of 3 bytes" run subclass.bas YVKMainPlugin.dll
grep -qx '3 99' out.txt || { echo "the subclass block did not read its string:"; cat out.txt; status=1; }
"$run" "$yvk" pattern source.png 20 10 || status=1
expect 1 "no picture of 0 x 10" pattern none.png 0 10
expect 1 "no picture of 100000 x 100000" pattern none.png 100000 100000
expect 0 "RotateYVK(angle as double,background as color) as picture: source.png -> turned.png (" \
  apply YVKPicturePlugin.dll source.png turned.png "RotateYVK(30, &cFFFFFF)"
expect 1 "Picture has no member NoSuchYVK" apply YVKPicturePlugin.dll source.png x.png "NoSuchYVK"
expect 1 "the result is Integer, not Picture" apply YVKPicturePlugin.dll source.png x.png "CountColorYVK(&c000000)"
exit $status
