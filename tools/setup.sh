#!/usr/bin/env bash
# Installs what Lumvex needs on Debian 12 and builds it into build/. Run it as root or as a user
# with sudo: only the package installation runs as root; the build belongs to whoever asked.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/build_owner.sh

# tools/fresh_root.sh checks this list on a bare Debian 12 root: what this machine has from
# elsewhere does not count there.
packages=(
  # build
  cmake g++ make pkg-config qt6-base-dev libgl-dev googletest libgtest-dev libcap-dev
  libsqlite3-dev libexpat1-dev ieee-data libxcb1-dev
  # the formatting test (without clang-format it is left out)
  clang-format-14
  # the translations: lupdate and lrelease, and their CMake functions
  qt6-tools-dev qt6-l10n-tools
  # the program's faces: Korean fixed-pitch and proportional; narrow Latin faces of the design widths
  fonts-nanum fonts-nanum-coding fonts-dejavu-core fonts-droid-fallback fonts-liberation
  # the lab and the peers the tests and the benchmark measure against
  iproute2 nftables dnsmasq-base avahi-daemon minidlna python3 procps util-linux libcap2-bin arp-scan
  nmap time
  # a router advertising an IPv6 prefix, for addresses the lab's hosts form themselves
  radvd
  # the DHCP servers and the client whose leases the tests read, each run only in a lab
  isc-dhcp-client isc-dhcp-server kea-dhcp4-server
  # end-to-end tests with real windows, on a bare X server and under window managers (xfwm4
  # reads its settings over a D-Bus session of its own); xvfb-run needs xauth, which xvfb only
  # recommends, and the tests speak to the buses with gdbus
  xvfb xauth libglib2.0-bin xdotool x11-utils x11-apps x11-xserver-utils imagemagick openbox metacity xfwm4 dbus-daemon
  # the window on a Wayland compositor of its own: weston, headless, and Qt's Wayland plugin
  weston qt6-wayland
  # the window read as a screen reader reads it: the accessibility bus and Debian's bindings
  at-spi2-core python3-pyatspi
  # the desktop notifications of the watch, shown by a real notification daemon
  dunst dbus-bin
  # the install and package tests: the desktop entry, the .deb (dpkg-shlibdeps needs file), the
  # manuals, the AppStream entry, lintian, the zsh and fish completions
  desktop-file-utils dpkg-dev file man-db appstream lintian zsh fish
  # the watch as a service: its unit read by systemd-analyze, its metrics served (prometheus-cpp)
  # and scraped by a real Prometheus, its events sent to the journal (libsystemd)
  systemd prometheus-cpp-dev prometheus libsystemd-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Each service of tools/lab_services.sh is disabled (systemd, or the init script's links) and
# stopped.
. tools/lab_services.sh
for service in "${lab_services[@]}"; do
  if command -v systemctl >/dev/null && systemctl is-enabled --quiet "$service" 2>/dev/null; then
    as_root systemctl disable --now "$service" 2>/dev/null || as_root systemctl disable "$service" || true
  fi
  if [ -x "/etc/init.d/$service" ]; then
    as_root /etc/init.d/"$service" stop >/dev/null 2>&1 || true
    as_root update-rc.d "$service" disable >/dev/null 2>&1 || true
  fi
done
# isc-dhcp-client starts nothing by itself (ifupdown or a network manager would); the lab runs
# its dhclient only inside its own namespaces, with a script of its own that touches nothing of
# this machine.

# LUMVEX_PREFIX=/usr: the package test packages this build instead of compiling one of its own.
# LUMVEX_DEBUG_INFO=OFF: no debug information, a third less compile time.
# The unit tests are built and run in the sanitizer build (tools/test.sh); LUMVEX_UNIT_TESTS=ON
# builds them here as well, for a quicker edit-and-test loop.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMVEX_WERROR="${LUMVEX_WERROR:-OFF}" \
  -DLUMVEX_DEBUG_INFO="${LUMVEX_DEBUG_INFO:-ON}" -DLUMVEX_UNIT_TESTS="${LUMVEX_UNIT_TESTS:-OFF}" \
  -DCMAKE_INSTALL_PREFIX="${LUMVEX_PREFIX:-/usr/local}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build build -j"$(nproc)"
