#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor. Arguments go to
# the editor (for example a file to open, named from the folder the script
# is run in).
#
# The build folder `build` is configured only the first time, with the
# switches tools/test.sh gives it too (tools/configs.sh): after that the
# build step itself configures again when a CMake file changed, so a start
# with nothing to rebuild costs the package check and one look of the build
# tool.
set -euo pipefail
# File names given relative to the user's folder are opened from there: the
# build runs in the project's folder, the program in the user's.
user_dir=$PWD
cd "$(dirname "$0")/.."
root=$PWD
source tools/configs.sh
tools/install-deps.sh >/dev/null
if [ -f build/build.ninja ]; then
  # A failed build stops here rather than starting the program it left.
  set +e
  CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 cmake --build build -j "${QV_JOBS:-$(nproc)}" --target quillvane |
    grep -v '^ninja: no work to do\.$'
  status=${PIPESTATUS[0]}
  set -e
  [ "$status" -eq 0 ] || exit "$status"
else
  tools/build.sh build --target quillvane "${QV_NORMAL_BUILD[@]}"
fi
cd "$user_dir"
exec "$root/build/app/quillvane" "$@"
