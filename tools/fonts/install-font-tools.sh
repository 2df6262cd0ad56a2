#!/usr/bin/env bash
# Installs what tools/fonts/makefonts.py needs: fontforge's Python module,
# fontTools, and the Debian font packages the program's fonts are built
# from. Building and testing the program don't need any of this: the
# generated fonts are committed under resources/fonts.
set -euo pipefail

PACKAGES=(
  python3 python3-fontforge python3-fonttools
  fonts-texgyre fonts-texgyre-math fonts-dejavu-core fonts-dejavu-extra
  fonts-stix fonts-katex fonts-liberation
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-font-tools: everything is installed"
  exit 0
fi
echo "install-font-tools: installing ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
