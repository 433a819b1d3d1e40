#!/bin/sh
# The soak run fails, naming every count, when handles, GDI and USER objects, memory and host objects
# are made to grow on purpose: the counts it judges are live and the check sees them grow. The passes
# are counted, not timed, so a slow machine only takes longer.
#   soak_leaks.sh tools/soak.sh
out=$(sh "$1" --seconds 3 --iterations 90 --no-build --leak handles,gdi,user,memory,host 2>&1)
status=$?
printf '%s\n' "$out"
[ "$status" -eq 1 ] || { echo "soak_leaks: the run should fail (exit 1), it gave $status"; exit 1; }
for count in handles gdi user private_kib strings; do
  printf '%s\n' "$out" | grep -q "^$count .* GREW to" || { echo "soak_leaks: $count was not seen to grow"; exit 1; }
done
echo "soak_leaks: every count made to grow was caught"
