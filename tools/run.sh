#!/bin/sh
# Builds the module and runs it under hostsim in the folder run/ (its working
# directory: zevuzoze.xml, hwmconfig.xml and wqsysteminfo.xml live there).
# Arguments go to hostsim, e.g. --time 60 or --indent; without --time it
# runs until Ctrl-C.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
sh "$ROOT/tools/build.sh"
mkdir -p "$ROOT/run"
cd "$ROOT/run"
exec "$ROOT/build/tools/hostsim/hostsim" --module "$ROOT/build/plugin/libzevuzoze.so" "$@"
