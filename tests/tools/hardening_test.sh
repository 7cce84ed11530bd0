#!/usr/bin/env bash
# The programs as the package ships them carry the distribution's hardening,
# read from the files by readelf: full RELRO (a GNU_RELRO segment and
# BIND_NOW), the stack protector (calls of __stack_chk_fail) and
# _FORTIFY_SOURCE (checked variants of libc functions, __*_chk). The checked
# variants appear only where a call's buffer size is known when compiling:
# the tools print with printf and fprintf and must show them; the window
# program has no such call (its copies are of sizes known at run time only).
#   hardening_test.sh BUILD_DIR
set -euo pipefail
bin=$1/bin
failed=0
for entry in tarvel-label: tarvel-label-batch:fortified tarvel-barcode:fortified; do
  program=${entry%%:*}
  file=$bin/$program
  [ -x "$file" ] || { echo "$program: not built"; failed=1; continue; }
  segments=$(readelf -lW "$file")
  dynamic=$(readelf -dW "$file")
  symbols=$(readelf --dyn-syms -W "$file")
  missing=()
  grep -q 'GNU_RELRO' <<<"$segments" || missing+=("RELRO")
  grep -Eq '\(BIND_NOW\)|Flags:.*BIND_NOW|Flags:.* NOW' <<<"$dynamic" || missing+=("BIND_NOW")
  grep -q ' __stack_chk_fail' <<<"$symbols" || missing+=("stack protector")
  if [ "${entry#*:}" = fortified ]; then
    grep -Eq ' __[a-z0-9_]+_chk(@|$)' <<<"$symbols" || missing+=("_FORTIFY_SOURCE")
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "$program lacks: ${missing[*]}"
    failed=1
  else
    echo "$program: RELRO, BIND_NOW, stack protector; checked calls: $(grep -Eo ' __[a-z0-9_]+_chk(@|$)' <<<"$symbols" | tr -d ' @' | sort -u | tr '\n' ' ')"
  fi
done
exit $failed
