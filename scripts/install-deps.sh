#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need; quiet when all are there.
set -euo pipefail

packages=(
    cmake g++ make clang-format
    qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libxkbcommon-dev
    libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
    tdsodbc unixodbc-dev odbcinst
    postgresql-15
    xvfb xauth x11-utils imagemagick poppler-utils fonts-dejavu-core
    dpkg-dev file desktop-file-utils appstream lintian help2man
    pkg-config libsqlite3-dev libpq-dev libgmime-3.0-dev libcurl4-openssl-dev xdg-utils python3-aiosmtpd openssl
    xdotool x11-xserver-utils python3-pyatspi dbus dbus-x11 at-spi2-core qt6ct
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" != 0 ]; then
    echo "Missing packages (run as root to install them): ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
