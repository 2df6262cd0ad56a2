#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor. Arguments go to
# the editor (for example a file to open).
#
# The build folder is configured only the first time: after that the build
# step itself configures again when a CMake file changed, so a start with
# nothing to rebuild costs the package check and one look of the build tool.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh >/dev/null
if [ -f build/build.ninja ]; then
  CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 cmake --build build -j "${QV_JOBS:-$(nproc)}" --target quillvane |
    grep -v '^ninja: no work to do\.$' || true
else
  tools/build.sh build --target quillvane -DCMAKE_BUILD_TYPE=Release
fi
exec build/app/quillvane "$@"
