#!/bin/sh
# Starts Bouncetron with its data folder as the current directory: the game reads
# basefont.dat and its songs from there.
here=$(dirname "$(readlink -f "$0")")
cd "$here/../share/bouncetron" || exit 1
exec "$here/../libexec/bouncetron/bouncetron"
