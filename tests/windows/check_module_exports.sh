#!/usr/bin/env bash
# The Windows module exports exactly what the Linux module exports, and imports only
# system DLLs (its run-time libraries are linked in).
#   check_module_exports.sh <objdump> <Windows module> <Linux module>
set -euo pipefail
objdump=$1 windows_module=$2 linux_module=$3

if [ ! -f "$linux_module" ]; then
  echo "FAIL: no Linux module at $linux_module to compare with (build the Linux configuration first)"
  exit 1
fi
headers="$("$objdump" -p "$windows_module")"
windows_exports="$(awk '/\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
                        table && /^\t\[ *[0-9]+\] / { print $NF; next }
                        table { table = 0 }' <<<"$headers" | sort)"
linux_exports="$(nm -D --defined-only --extern-only "$linux_module" | awk '{ print $NF }' | sort)"
echo "Windows exports: $(echo $windows_exports)"
echo "Linux exports:   $(echo $linux_exports)"
status=0
if [ "$windows_exports" != "$linux_exports" ] || [ -z "$windows_exports" ]; then
  echo "FAIL: the export tables differ"
  status=1
fi

imports="$(sed -n 's/^\tDLL Name: //p' <<<"$headers" | sort -u)"
echo "Imports: $(echo $imports)"
system='^(kernel32|user32|gdi32|shell32|shlwapi|ole32|oleaut32|advapi32|comdlg32|comctl32|msvcrt|msimg32|ws2_32|wininet|api-ms-win-.*)\.dll$'
while read -r dll; do
  [ -z "$dll" ] && continue
  if ! tr '[:upper:]' '[:lower:]' <<<"$dll" | grep -Eq "$system"; then
    echo "FAIL: the module needs $dll beside it"
    status=1
  fi
done <<<"$imports"
[ $status -eq 0 ] && echo "PASS"
exit $status
