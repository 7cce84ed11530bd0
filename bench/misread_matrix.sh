#!/usr/bin/env bash
# Read/misread matrix of printed labels: random EAN-13 and Code 128 labels
# (fixed seed: 280 EAN-13 with every leading digit, 280 Code 128 of 4 to 10
# characters, 0 to 6 text lines) are printed by tarvel-label-batch and read
# back cell by cell with zbar (bench/misread_judge), rendered two ways:
#   - the PDF file, rasterised by Ghostscript and by poppler, black and white
#     and grey (anti-aliased), at 200, 203, 300 and 600 dpi;
#   - through a private CUPS scheduler whose raster queues state their media
#     at the exact size (A4 = 595.28 x 841.89 pt, 40 x 30 mm = 113.39 x
#     85.04 pt) and rasterise with CUPS's own filters (pdftopdf, gstoraster)
#     at 150, 203, 300 and 600 dpi, one bit a dot: the raster the printer gets.
# Each row: how many of 280 read, how many read as another code (misread).
#   bash bench/misread_matrix.sh [--no-cups | --cups-only]
#   bash bench/misread_matrix.sh --check TOOL JUDGE   (the test: one-bit
#     rasters only; fails on any misread, and where every code must read,
#     see below, on a PDF row under 279 of 280 or a CUPS row under 280)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
check=false
if [ "${1:-}" = "--check" ]; then
  check=true
  tool=$2
  judge=$3
  set --
else
  bash scripts/setup.sh >/dev/null
  cmake --build build --target tarvel-label-batch misread_judge -j"$(nproc)" >/dev/null
  tool=$root/build/bin/tarvel-label-batch
  judge=$root/build/bench/misread_judge
fi
failed=0
# verdict ROW MIN_READ: the row's line, and in a check whether it passes.
verdict() {
  local line=$1 least=$2
  echo "$line"
  $check || return 0
  # A code refused by name (too wide for its cell) is no misread.
  if grep -q 'refused' <<<"$line" && [ "$least" = 0 ]; then return 0; fi
  local read misread
  read=$(sed -n 's/.*read \([0-9]*\) misread.*/\1/p' <<<"$line")
  misread=$(sed -n 's/.*misread \([0-9]*\) .*/\1/p' <<<"$line")
  if [ -z "$read" ] || [ "$misread" != 0 ] || [ "$read" -lt "$least" ]; then
    echo "  FAILED: at least $least must read and none misread"
    failed=1
  fi
}
work=$(mktemp -d)
cupsd_pid=""
cleanup() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

python3 - "$work" <<'EOF'
import random, sys
work = sys.argv[1]
rnd = random.Random(22)
words = ["品名:衬衣", "型号:XL", "单位:件", "产地:本地服装厂", "颜色:蓝", "等级:一等品",
         "规格:500g", "货号:A-17", "面料:棉", "编号:00017"]
def lines():
    return [rnd.choice(words) for _ in range(rnd.randint(0, 6))]
def price():
    return "单价:%d.%02d" % (rnd.randint(1, 999), rnd.randint(0, 99))
with open(work + "/ean13.txt", "w") as f:
    for i in range(280):
        d = str(i % 10) + "".join(rnd.choice("0123456789") for _ in range(11))
        s = sum(int(c) * (1 if k % 2 == 0 else 3) for k, c in enumerate(d))
        code = d + str((10 - s % 10) % 10)
        f.write(";".join([code] + lines() + [price()]) + "\n")
with open(work + "/code128.txt", "w") as f:
    for i in range(280):
        n = rnd.randint(4, 10)
        code = rnd.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + "".join(
            rnd.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") for _ in range(n - 1))
        f.write(";".join([code] + lines() + [price()]) + "\n")
EOF

row() {  # path renderer stock dpi symbology -> one line of the matrix
  printf '%-34s %-12s %5s %-8s %s\n' "$1" "$2" "$3" "$4" "$5"
}
printf '%-34s %-12s %5s %-8s %s\n' "path" "stock" "dpi" "symbols" "result (of 280)"

# --- the PDF file, rasterised by Ghostscript and poppler --------------------
[ "${1:-}" = "--cups-only" ] || for stock in a4-4x7 roll-40x30; do
  for sym in ean13 code128; do
    pdf=$work/$stock-$sym.pdf
    # --no-verify: the matrix judges every label as printed, also those the
    # read-back before printing would stop (the roll's long Code 128).
    "$tool" --no-verify --shop 测试商店 --format one --stock "$stock" --pdf "$pdf" "$work/$sym.txt" >/dev/null 2>&1
    for dpi in 200 203 300 600; do
      ways="gs-mono gs-grey poppler-mono poppler-grey"
      $check && ways="gs-mono poppler-mono"
      for way in $ways; do
        out=$work/r-$way
        rm -rf "$out" && mkdir -p "$out"
        case $way in
          gs-mono) gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pbmraw -r"$dpi" -sOutputFile="$out/p%04d.pnm" "$pdf" ;;
          gs-grey) gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pgmraw -dGraphicsAlphaBits=4 -dTextAlphaBits=4 -r"$dpi" -sOutputFile="$out/p%04d.pnm" "$pdf" ;;
          poppler-mono) pdftoppm -mono -r "$dpi" "$pdf" "$out/p" ;;
          poppler-grey) pdftoppm -gray -r "$dpi" "$pdf" "$out/p" ;;
        esac
        result=$("$judge" --stock "$stock" --dpi "$dpi" --expect "$work/$sym.txt" $(ls "$out"/p* | sort) 2>/dev/null)
        # The sheet's PDF is for whatever printer takes it: every code reads
        # at every resolution. The roll's is made for 203 dpi label
        # printers (modules of 1 or 2 of their dots): there EAN-13 reads;
        # elsewhere, and for Code 128 too long for 2 dots a module in 40 mm,
        # nothing may misread.
        least=0
        if [ "$stock" = a4-4x7 ] || { [ "$dpi" = 203 ] && [ "$sym" = ean13 ]; }; then least=279; fi
        verdict "$(row "PDF file, $way" "$stock" "$dpi" "$sym" "$result")" "$least"
      done
    done
  done
done

[ "${1:-}" != "--no-cups" ] || exit $failed

# --- a private CUPS scheduler with raster queues ------------------------------
chmod 755 "$work"
mkdir -p "$work"/{spool,cache,state,tmp,log,out,bin/backend,ppd}
chmod 1777 "$work/out" "$work/tmp"
for sub in daemon filter monitor notifier driver cgi-bin; do ln -s /usr/lib/cups/$sub "$work/bin/$sub"; done
cat > "$work/bin/backend/capture" <<'EOF'
#!/bin/sh
# Writes each job's data (here: the CUPS raster) to the file in the URI.
if [ $# -eq 0 ]; then echo 'file capture "Unknown" "Capture"'; exit 0; fi
out="${DEVICE_URI#capture:}"
if [ $# -ge 6 ]; then cat "$6" > "$out.part"; else cat > "$out.part"; fi
mv "$out.part" "$out"
EOF
chmod 755 "$work/bin/backend/capture"
cat > "$work/cupsd.conf" <<EOF
Listen $work/cups.sock
WebInterface No
Browsing Off
LogLevel info
DefaultPolicy open
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy open>
  JobPrivateAccess all
  JobPrivateValues none
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF
cat > "$work/cups-files.conf" <<EOF
ServerRoot $work
ServerBin $work/bin
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
TempDir $work/tmp
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
Printcap $work/printcap
EOF
/usr/sbin/cupsd -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" &
cupsd_pid=$!
export CUPS_SERVER=$work/cups.sock CUPS_SERVERROOT=$work HOME=$work
for _ in $(seq 100); do lpstat -r 2>/dev/null | grep -q 'is running' && break; sleep 0.1; done

# A raster printer's PPD: media at its exact size, one bit of black a dot.
ppd() {  # name dpi media-name width-pt height-pt
  cat <<EOF
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "$1.PPD"
*Manufacturer: "Bench"
*Product: "($1)"
*ModelName: "Bench $1"
*ShortNickName: "Bench $1"
*NickName: "Bench $1"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsModelNumber: 0
*cupsManualCopies: True
*cupsFilter2: "application/vnd.cups-raster application/vnd.cups-raster 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: $3
*PageSize $3/$3: "<</PageSize[$4 $5]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: $3
*PageRegion $3/$3: "<</PageSize[$4 $5]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: $3
*ImageableArea $3/$3: "0 0 $4 $5"
*DefaultPaperDimension: $3
*PaperDimension $3/$3: "$4 $5"
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 20 AnySetup *Resolution
*DefaultResolution: $2dpi
*Resolution $2dpi/$2 dpi: "<</HWResolution[$2 $2]/cupsBitsPerColor 1/cupsColorSpace 3/cupsColorOrder 0>>setpagedevice"
*CloseUI: *Resolution
EOF
}

queue() {  # name dpi media width height
  ppd "$@" > "$work/ppd/$1.ppd"
  lpadmin -p "$1" -E -v "capture:$work/out/$1.ras" -P "$work/ppd/$1.ppd" 2>/dev/null
}
for dpi in 150 203 300 600; do queue "a4-$dpi" "$dpi" A4 595.28 841.89; done
queue roll-203 203 w113h85 113.39 85.04

print_queue() {  # queue stock dpi
  local q=$1 stock=$2 dpi=$3
  for sym in ean13 code128; do
    rm -f "$work/out/$q.ras"
    local status=0
    "$tool" --no-verify --shop 测试商店 --format one --stock "$stock" --printer "$q" "$work/$sym.txt" >/dev/null 2>&1 || status=$?
    local result="no job arrived"
    if [ "$status" = 1 ]; then  # the tool refused a code, by name
      local least=280
      if [ "$sym" = code128 ] && [ "$dpi" = 150 ]; then least=0; fi
      verdict "$(row "CUPS raster queue (gstoraster)" "$stock" "$dpi" "$sym" "refused: a code too wide for its cell")" "$least"
      continue
    fi
    for _ in $(seq 600); do [ -e "$work/out/$q.ras" ] && [ -z "$(lpstat -o "$q" 2>/dev/null)" ] && break; sleep 0.5; done
    [ -e "$work/out/$q.ras" ] && result=$("$judge" --stock "$stock" --dpi "$dpi" --expect "$work/$sym.txt" "$work/out/$q.ras" 2>/dev/null)
    # A Code 128 of 9 or 10 characters has 123 or 145 modules: at 150 dpi
    # (2 dots a module, 1/75 in) it is wider than the 2 in cell and the job
    # is refused (above), and on the 40 mm roll at 203 dpi only 1 dot a
    # module fits, which no scanner takes; such labels must not misread,
    # but need not read.
    local least=280
    if [ "$sym" = code128 ] && { [ "$dpi" = 150 ] || [ "$stock" = roll-40x30 ]; }; then least=0; fi
    verdict "$(row "CUPS raster queue (gstoraster)" "$stock" "$dpi" "$sym" "$result")" "$least"
  done
}
for dpi in 150 203 300 600; do print_queue "a4-$dpi" a4-4x7 "$dpi"; done
print_queue roll-203 roll-40x30 203
exit $failed
