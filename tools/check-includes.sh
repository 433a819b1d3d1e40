#!/bin/sh
# Checks that no deliverable's folder includes another deliverable's code: every #include in a source
# under picture/ display/ system/ streams/ filesystem/ lookup/ interface/ must name a file of its own
# folder, of frame/ (shared by all), or one outside the tree (system and library headers). Code that
# two deliverables need belongs in frame/, which itself includes no deliverable's code, since it is
# compiled into every plug-in. Each offending line is printed as file:line.
#   check-includes.sh [tree]   (default: the tree this script is in)
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
deliverables="picture display system streams filesystem lookup interface"
for folder in $deliverables frame; do
  [ -d "$folder" ] || { echo "no folder $folder in $(pwd)"; exit 2; }
done

# Each include as "file<TAB>line<TAB>included path".
includes=$(find $deliverables frame -type f \
    \( -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.inc' -o -name '*.S' \) |
  LC_ALL=C sort | xargs awk '
    match($0, /^[ \t]*#[ \t]*include[ \t]*["<][^">]+[">]/) {
      spec = substr($0, RSTART, RLENGTH)
      sub(/^[^"<]*["<]/, "", spec)
      sub(/[">]$/, "", spec)
      printf "%s\t%d\t%s\n", FILENAME, FNR, spec
    }') || exit 2

# A path with "." and ".." steps taken out; a ".." above the tree is kept, so it reaches no folder here.
normalise() {
  printf '%s\n' "$1" | awk -F/ '{
    n = 0
    for (i = 1; i <= NF; i++) {
      if ($i == "" || $i == ".") continue
      if ($i == ".." && n > 0 && part[n] != "..") { n--; continue }
      part[++n] = $i
    }
    out = ""
    for (i = 1; i <= n; i++) out = out (i > 1 ? "/" : "") part[i]
    print out
  }'
}

status=0
tab=$(printf '\t')
while IFS=$tab read -r file line spec; do
  [ -n "$file" ] || continue
  own=${file%%/*}
  # The compiler looks beside the including file first, then in the tree's top folder where a target
  # adds it to the include path.
  beside=$(normalise "$(dirname "$file")/$spec")
  if [ -e "$beside" ]; then
    target=$beside
  elif [ -e "$spec" ]; then
    target=$(normalise "$spec")
  else
    continue  # not a file of this tree
  fi
  top=${target%%/*}
  [ "$top" = "$own" ] && continue
  for folder in $deliverables; do
    if [ "$top" = "$folder" ]; then
      if [ "$own" = frame ]; then
        echo "$file:$line: includes \"$spec\", code of $folder/; frame/ is compiled into every plug-in"
      else
        echo "$file:$line: includes \"$spec\", code of $folder/; shared code belongs in frame/"
      fi
      status=1
    fi
  done
done <<EOF
$includes
EOF
exit $status
