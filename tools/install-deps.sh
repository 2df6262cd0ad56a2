#!/usr/bin/env bash
# Installs, from Debian's packages, what building and testing need and the
# machine lacks. Does nothing (and needs no network) when all is present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev lld
  zlib1g-dev libpng-dev libjpeg-dev libgif-dev libhpdf-dev libxerces-c-dev
  libfreetype-dev libfontconfig-dev libcairo2-dev
  libwxgtk3.2-dev libespeak-ng-dev libcurl4-openssl-dev bison
  xvfb xauth libxtst-dev fonts-liberation openbox xclip xdotool dbus dbus-x11 at-spi2-core libatspi2.0-dev libatk1.0-dev openssl desktop-file-utils shared-mime-info
  libxml2-utils w3c-sgml-lib xdg-user-dirs locales python3
  texlive-latex-base texlive-fonts-recommended poppler-utils ghostscript python3-pylatexenc
  pngcheck libjpeg-turbo-progs libgdk-pixbuf2.0-bin imagemagick emf2svg librsvg2-bin qpdf
)

# One question to dpkg for all of them: a package it does not know at all is
# not listed, so missing is what is not listed as installed.
declare -A installed=()
while read -r name want ok state; do
  [ "$ok $state" = "ok installed" ] && installed[${name%%:*}]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
