#!/bin/bash
# Writes to the database belong to the stores below the windows: no window class may hold
# an insert, update or delete statement. A window is a class deriving from a widget, a
# dialog or another window of the program.
set -u
src=${1:?usage: $0 SOURCE_DIR}
window_base='public[[:space:]]+(Q[A-Za-z]*(Widget|Dialog|Window|View|Box|Frame|Browser)|RecordEditor|TFrm_[A-Za-z_]+|Tfrm_[A-Za-z_]+|[A-Za-z]*Window)\b'
statement='(insert[[:space:]]+into|update[[:space:]]+([A-Za-z_]+|%[0-9])[[:space:]]+set|delete[[:space:]]+from)'
found=0
while IFS= read -r header; do
  for file in "$header" "${header%.h}.cpp"; do
    [[ -f $file ]] || continue
    if grep -n -i -E "$statement" "$file"; then
      echo "^ $file is a window and writes to the database itself" >&2
      found=1
    fi
  done
done < <(grep -l -r -E --include='*.h' "$window_base" "$src")
# Nor does a store show anything: it hands its failure back to the window that called it.
widget_headers=$(cd "$src/widgets" && ls *.h | sed 's/\./\\./' | paste -s -d '|')
if grep -n -E "#include[[:space:]]*[<\"](${widget_headers}|QMessageBox|QApplication|QWidget|QDialog)[>\"]" \
     "$src"/records/*.h "$src"/records/*.cpp; then
  echo "^ a store includes a message box or a widget" >&2
  found=1
fi
if (( found )); then exit 1; fi
echo "no window writes to the database, no store shows a message"
