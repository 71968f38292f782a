#!/usr/bin/env bash
# Installs what Lumvex needs on Debian 12 and builds it into build/. Run it as root or as a user
# with sudo: only the package installation runs as root; the build belongs to whoever asked.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/build_owner.sh

packages=(
  # build
  cmake g++ make pkg-config qt6-base-dev libgl-dev googletest libgtest-dev libcap-dev
  libsqlite3-dev libexpat1-dev ieee-data libxcb1-dev
  # the translations: lupdate and lrelease, and their CMake functions
  qt6-tools-dev qt6-l10n-tools
  # the program's faces: Korean fixed-pitch and proportional; narrow Latin faces of the design widths
  fonts-nanum fonts-nanum-coding fonts-dejavu-core fonts-droid-fallback fonts-liberation
  # the lab and the peers the tests and the benchmark measure against
  iproute2 nftables dnsmasq-base avahi-daemon minidlna python3 procps util-linux libcap2-bin arp-scan
  nmap time
  # the lab's DHCP clients (dnsmasq-base above is its DHCP servers; it has no service of its own)
  isc-dhcp-client
  # end-to-end tests with real windows, on a bare X server and under window managers (xfwm4
  # reads its settings over a D-Bus session of its own)
  xvfb xdotool x11-utils x11-apps x11-xserver-utils imagemagick openbox metacity xfwm4 dbus-daemon
  # the window read as a screen reader reads it: the accessibility bus and Debian's bindings
  at-spi2-core python3-pyatspi
  # the desktop notifications of the watch, shown by a real notification daemon
  dunst dbus-bin
  # the install and package tests: the desktop entry, the .deb (dpkg-shlibdeps needs file), the
  # manuals, the AppStream entry, lintian, the zsh and fish completions
  desktop-file-utils dpkg-dev file man-db appstream lintian zsh fish
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# minidlna's own system service would serve this machine's own network; the lab starts one of
# its own in each namespace that asks for it.
if command -v systemctl >/dev/null && systemctl is-enabled --quiet minidlna 2>/dev/null; then
  as_root systemctl disable --now minidlna 2>/dev/null || as_root systemctl disable minidlna || true
fi
if [ -x /etc/init.d/minidlna ] && [ -e /run/minidlna/minidlna.pid ]; then
  as_root /etc/init.d/minidlna stop >/dev/null 2>&1 || true
fi
# isc-dhcp-client starts nothing by itself (ifupdown or a network manager would); the lab runs
# its dhclient only inside its own namespaces, with a script of its own that touches nothing of
# this machine.

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMVEX_WERROR="${LUMVEX_WERROR:-OFF}"
cmake --build build -j"$(nproc)"
