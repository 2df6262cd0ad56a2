#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor. Arguments go to
# the editor (for example a file to open).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh build --target quillvane -DCMAKE_BUILD_TYPE=Release
exec build/app/quillvane "$@"
