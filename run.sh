#!/usr/bin/env bash
# Sets up, builds and starts Quillbox.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
program="build/dist/desktop client/Quillbox"
if [[ ! -x "$program" ]]; then
  echo "Quillbox was not built: it needs Qt 6 Widgets (qt6-base-dev, see scripts/install-deps.sh)." >&2
  exit 1
fi
cd "build/dist/desktop client"
exec ./Quillbox "$@"
