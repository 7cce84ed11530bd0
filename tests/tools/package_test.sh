#!/usr/bin/env bash
# The Debian package as a fresh machine gets it: `cpack -G DEB` from the build
# folder, lintian without errors, unpacked with dpkg -x into a temporary root,
# and the menu entry's command started there (offscreen) with a home of its
# own: it must come up, create its database and keep running.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; exit 1; }
deb=$(ls "$tmp"/out/tarvel-label_*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Depends

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" 2>&1 | tee "$tmp/lintian.log"
  if grep -q '^E:' "$tmp/lintian.log"; then echo "lintian reports errors"; exit 1; fi
else
  echo "lintian is missing (scripts/setup.sh installs it)"; exit 1
fi

root=$tmp/root
dpkg -x "$deb" "$root"
for f in usr/bin/tarvel-label usr/bin/tarvel-label-batch usr/bin/tarvel-barcode \
         usr/lib/tarvel-label/help.html usr/share/applications/tarvel-label.desktop \
         usr/share/icons/hicolor/scalable/apps/tarvel-label.svg usr/share/doc/tarvel-label/copyright; do
  [ -e "$root/$f" ] || { echo "missing from the package: $f"; exit 1; }
done

# The command of the menu entry, found in the unpacked root.
cmd=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/usr/share/applications/tarvel-label.desktop")
[ "$cmd" = tarvel-label ] || { echo "menu entry starts '$cmd'"; exit 1; }
mkdir -p "$tmp/home"
HOME=$tmp/home XDG_DATA_HOME=$tmp/home/.local/share XDG_CONFIG_HOME=$tmp/home/.config \
  QT_QPA_PLATFORM=offscreen PATH="$root/usr/bin:$PATH" "$cmd" >"$tmp/run.log" 2>&1 &
pid=$!
for _ in $(seq 1 50); do
  sleep 0.2
  kill -0 "$pid" 2>/dev/null || { echo "tarvel-label ended at start:"; cat "$tmp/run.log"; exit 1; }
  db=$(find "$root" "$tmp/home" -name qvsdat.qvy 2>/dev/null | head -n 1)
  [ -n "$db" ] && break
done
[ -n "$db" ] || { echo "tarvel-label made no database"; cat "$tmp/run.log"; exit 1; }
sleep 1
kill -0 "$pid" 2>/dev/null || { echo "tarvel-label ended after start:"; cat "$tmp/run.log"; exit 1; }
echo "tarvel-label runs from the package; its database: ${db#$tmp/}"
# The batch tool of the package prints too.
printf '6901028095884;x;-\n' | QT_QPA_PLATFORM=offscreen HOME=$tmp/home \
  "$root/usr/bin/tarvel-label-batch" --shop S --pdf "$tmp/one.pdf" --dpi 100
[ -s "$tmp/one.pdf" ] || { echo "the packaged tarvel-label-batch wrote nothing"; exit 1; }
# Purging removes the data a root run of an earlier version left beside the
# program, and the folder when nothing else is in it; the maintainer script
# runs on a root of its own (DPKG_ROOT, as dpkg --root gives it).
dpkg-deb -e "$deb" "$tmp/control"
[ -x "$tmp/control/postrm" ] || { echo "the package has no postrm"; exit 1; }
purged=$tmp/purged
for extra in none notes.txt; do
  rm -rf "$purged"
  mkdir -p "$purged/usr/lib/tarvel-label/qvsdat"
  echo data >"$purged/usr/lib/tarvel-label/qvsdat/qvsdat.qvy"
  echo ini >"$purged/usr/lib/tarvel-label/qvu.ini"
  echo bad >"$purged/usr/lib/tarvel-label/qvu.ini.bad"
  [ "$extra" = none ] || echo "the admin's" >"$purged/usr/lib/tarvel-label/$extra"
  DPKG_ROOT=$purged sh "$tmp/control/postrm" remove
  [ -e "$purged/usr/lib/tarvel-label/qvsdat/qvsdat.qvy" ] || { echo "remove took the data"; exit 1; }
  DPKG_ROOT=$purged sh "$tmp/control/postrm" purge
  left=$(cd "$purged/usr/lib" && find . -mindepth 1 | sort | tr '\n' ' ')
  if [ "$extra" = none ]; then want=""; else want="./tarvel-label ./tarvel-label/$extra "; fi
  [ "$left" = "$want" ] || { echo "after purge ($extra): '$left', wanted '$want'"; exit 1; }
done
echo "purge ok"
echo "package ok"
