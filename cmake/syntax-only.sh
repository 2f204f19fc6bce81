#!/bin/sh
# The compiler launcher of the <library>_alone targets (cmake/Kavrolinth.cmake):
# runs the compile command it is given for syntax only and leaves an empty
# object behind, so the build tool sees the step done and its dependency file
# (written all the same) reruns it when a header changes. The precompiled
# header such a target starts from is made as usual.
out=""
prev=""
pch=0
for arg in "$@"; do
    [ "$prev" = "-o" ] && out="$arg"
    [ "$arg" = "-emit-pch" ] && pch=1
    prev="$arg"
done
if [ "$pch" = 1 ] || [ -z "$out" ]; then
    exec "$@"
fi
"$@" -fsyntax-only || exit $?
: >"$out"
