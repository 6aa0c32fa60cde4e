# Shared by the project's scripts: install what is missing, configure and build.
# shellcheck shell=bash
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian 12 packages the build, the tests and the demo need.
PACKAGES=(
    cmake ninja-build g++ pkg-config
    # the launcher's icons are rendered from their drawing at build time
    librsvg2-bin
    qt6-base-dev libqt6sql6-sqlite qt6-webengine-dev qt6-multimedia-dev qt6-charts-dev qt6-tools-dev qt6-translations-l10n
    libsqlite3-dev libjson-c-dev libmariadb-dev libicu-dev libzint-dev libcpp-httplib-dev libxlsxwriter-dev libsodium-dev libqpdf-dev libcups2-dev libxcb1-dev
    mariadb-server mariadb-plugin-mroonga openssl fonts-noto-cjk xvfb xauth libgl1-mesa-dri poppler-utils zbar-tools xlsx2csv cups-daemon cups-client
    # a private session bus for the desktop-notice test
    dbus-daemon
    # the install test validates the software-centre metainfo and reads the icons' sizes
    appstream file
    # the thermal label queue: CUPS's Zebra ZPL driver (rastertolabel) and the PDF rasteriser it needs
    cups cups-filters
)

# install_packages [EXTRA_PACKAGE...]: the list above and any extra ones the caller needs.
install_packages() {
    local missing=()
    for package in "${PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    # Another package manager at work (an unattended upgrade, a second terminal) is waited for, not failed on.
    $sudo apt-get -o DPkg::Lock::Timeout=900 update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -q \
        --no-install-recommends "${missing[@]}"
}

# build DIR [cmake options...]
build() {
    local dir=$1
    shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}
