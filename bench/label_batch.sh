#!/usr/bin/env bash
# Speed and memory of a whole label job: tarvel-label-batch prints N distinct
# EAN-13 labels (five text lines and a price each) to a 600 dpi PDF. Reports
# labels per second and peak resident memory for each N, and the memory each
# label adds between the smallest and the largest run.
#   bash bench/label_batch.sh [N ...]     (default 280 2800 28000 100000)
# With BEFORE set to another build of the tool (say, of an earlier commit),
# each N runs on that tool first and then on this one, for a comparison
# made on one machine in one run; the memory per label is this tool's.
#   BEFORE=/tmp/old/tarvel-label-batch bash bench/label_batch.sh 2800 28000
# With LAYOUTS set, each N also runs with every ready-made layout (--layout)
# on the same records, with its time per label against 经典's.
#   LAYOUTS=1 bash bench/label_batch.sh 2800
# With READBACK=1 each N also runs with --no-verify (every label's barcode
# is read back before a job is sent unless that is given), and the share
# of the job's time the read-back takes is printed: (this - no-verify) / this.
#   READBACK=1 bash bench/label_batch.sh 280 2800 28000
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh >/dev/null
tool=build/bin/tarvel-label-batch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(280 2800 28000 100000)

descriptors() {  # N distinct EAN-13 labels with their check digits
  awk -v n="$1" 'BEGIN {
    for (i = 0; i < n; i++) {
      d = sprintf("690102%06d", i); s = 0
      for (k = 1; k <= 12; k++) s += substr(d, k, 1) * ((k % 2) ? 1 : 3)
      printf "%s%d;编号:%05d;品名:衬衣;型号:xl-%d;单位:件;产地:本地服装厂;单价:%d.50\n", d, (10 - s % 10) % 10, i, i, i % 100
    }
  }'
}

# One run of a tool on the descriptors of $work/in.txt; prints its row and
# leaves the peak memory in kb.
run() {  # label tool n [tool options...]
  /usr/bin/time -f '%e %M' -o "$work/time" "$2" "${@:4}" --dpi 600 --pdf "$work/out.pdf" "$work/in.txt" 2>/dev/null
  read -r secs kb < "$work/time"
  pdf=$(stat -c %s "$work/out.pdf")
  awk -v t="$1" -v n="$3" -v s="$secs" -v kb="$kb" -v pdf="$pdf" \
    'BEGIN { printf "%-7s%8d %10.2f %12.0f %12.1f %10.1f\n", t, n, s, (s > 0 ? n / s : 0), kb / 1024, pdf / 1048576 }'
}

printf '%-7s%8s %10s %12s %12s %10s\n' tool labels seconds labels/s peak_MB pdf_MB
first_n=""; first_kb=""; last_n=""; last_kb=""
for n in "${counts[@]}"; do
  descriptors "$n" > "$work/in.txt"
  [ -z "${BEFORE:-}" ] || run before "$BEFORE" "$n"
  if [ -n "${READBACK:-}" ]; then
    run no-rb "$tool" "$n" --no-verify
    plain=$secs
  fi
  run this "$tool" "$n"
  [ -z "${READBACK:-}" ] ||
    awk -v a="$plain" -v b="$secs" 'BEGIN { printf "read-back share: %.1f %%\n", (b > 0 ? (b - a) * 100 / b : 0) }'
  classic=$secs; classic_kb=$kb
  if [ -n "${LAYOUTS:-}" ]; then
    while read -r layout; do
      [ "$layout" = "经典" ] && continue
      run "$layout" "$tool" "$n" --layout "$layout"
      awk -v l="$layout" -v a="$secs" -v c="$classic" \
        'BEGIN { printf "  %s: %.2f times the time of 经典 per label\n", l, (c > 0 ? a / c : 0) }'
    done < <("$tool" --layout list)
  fi
  [ -n "$first_n" ] || { first_n=$n; first_kb=$classic_kb; }
  last_n=$n; last_kb=$classic_kb
done
if [ "$last_n" != "$first_n" ]; then
  awk -v a="$first_n" -v ka="$first_kb" -v b="$last_n" -v kb="$last_kb" \
    'BEGIN { printf "memory per additional label: %.2f KB\n", (kb - ka) / (b - a) }'
fi
