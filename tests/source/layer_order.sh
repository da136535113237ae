#!/bin/sh
# The folders of src/ in layer order, as the layer table of HACKING.md lists
# them: a file of one folder includes only its own folder's headers and
# those of the folders above it. Fails on every include of a folder below,
# on a folder of src/ the table leaves out, and on a table it cannot read.
# Usage: layer_order.sh SOURCE_DIR (the repository's top folder).
set -eu
Top=$1
Hacking=$Top/HACKING.md

# The table's rows that begin with a folder: | `src/NAME/` | ...
Order=$(sed -n 's/^| `src\/\([A-Za-z0-9_]*\)\/` |.*/\1/p' "$Hacking")
if [ -z "$Order" ]; then
    echo "no folder found in the layer table of $Hacking" >&2
    exit 1
fi

# The place of a folder in the order, 1 for the top one; empty for none.
place_of() {
    printf '%s\n' "$Order" | awk -v Name="$1" '$0 == Name { print NR; exit }'
}

Faults=0
for Dir in "$Top"/src/*/; do
    Folder=$(basename "$Dir")
    if [ -z "$(place_of "$Folder")" ]; then
        echo "src/$Folder/ is missing from the layer table of HACKING.md" >&2
        Faults=$((Faults + 1))
    fi
done

for Folder in $Order; do
    Own=$(place_of "$Folder")
    [ -d "$Top/src/$Folder" ] || {
        echo "the layer table names src/$Folder/, which does not exist" >&2
        Faults=$((Faults + 1))
        continue
    }
    # FILE:LINE:FOLDER for every include of a folder of src/.
    Includes=$(cd "$Top" && grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][A-Za-z0-9_]+/' \
        "src/$Folder" | sed -E 's/^([^:]*:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([A-Za-z0-9_]+)\/.*/\1:\2/') || true
    for Found in $Includes; do
        Included=${Found##*:}
        Where=${Found%:*}
        Place=$(place_of "$Included")
        # A folder outside src/ (a library's own headers) has no place.
        if [ -z "$Place" ] && [ ! -d "$Top/src/$Included" ]; then
            continue
        fi
        if [ -z "$Place" ]; then
            echo "$Where: src/$Folder/ includes src/$Included/, which has no layer" >&2
            Faults=$((Faults + 1))
        elif [ "$Place" -gt "$Own" ]; then
            echo "$Where: src/$Folder/ includes src/$Included/, which lies below it" >&2
            Faults=$((Faults + 1))
        fi
    done
done

if [ "$Faults" -gt 0 ]; then
    echo "$Faults include(s) against the layer order: $(printf '%s ' $Order)" >&2
    exit 1
fi
echo "every include keeps the layer order: $(printf '%s ' $Order)"
