#!/bin/sh
# The main job on the sample catalogue: writes the catalogue with the
# project's generator the first time, then answers a few real queries.
set -e
cd "$(dirname "$0")"
bin=${VORN_BIN:-build/bin}
cat_dir=${VORN_SAMPLE:-sample-catalogue}
if [ ! -f "$cat_dir/z169.bin" ]; then
  echo "Writing the sample catalogue (27,425,433 stars) into $cat_dir ..."
  "$bin/vorn-mkcat" "$cat_dir"
fi
export VORNroot="$PWD/$cat_dir"
set -x
"$bin/vorn" -c 187.5 -45.5 -r 3
"$bin/vorn" -i 12345678
"$bin/vorn" -b 6,4 -s m -m 10 -e s -c 12:30:00 -60:00:00
printf '10.68 -41.27\n# a comment line\n0 42 44.3 -30 16 9\n' | "$bin/vorn" -r 1 -m 5
