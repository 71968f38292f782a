#!/usr/bin/env bash
# Checks the package list of tools/setup.sh the way a new machine would: makes a fresh Debian 12
# root with debootstrap, copies this tree into it (the committed files with the changes to them
# not yet committed), and runs tools/setup.sh and all of tools/test.sh there as root. A package
# that this machine has from elsewhere but setup.sh does not install fails there. Not part of
# CI: it fetches a whole system from the archive and takes long.
#   tools/fresh_root.sh [--variant minbase|default] [--cores N] [--keep] [DIR]
# DIR (default: a new folder under /var/tmp) is removed again at the end unless --keep is given
# or it already held a root, which is then used as it is, without debootstrap.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: $0 [--variant minbase|default] [--cores N] [--keep] [DIR]" >&2
  exit 2
}
variant=minbase cores=$(nproc) keep=0 root=
while [ $# -gt 0 ]; do
  case "$1" in
    --variant) [ $# -ge 2 ] || usage; variant=$2; shift ;;
    --cores) [ $# -ge 2 ] || usage; cores=$2; shift ;;
    --keep) keep=1 ;;
    -*) usage ;;
    *) [ -z "$root" ] || usage; root=$1 ;;
  esac
  shift
done
case "$variant" in minbase | default) ;; *) usage ;; esac
case "$cores" in '' | *[!0-9]* | 0) usage ;; esac
if [ "$(id -u)" != 0 ]; then
  echo "$0: needs root (debootstrap, chroot and the lab's network namespaces)" >&2
  exit 1
fi
command -v debootstrap >/dev/null || apt-get install -y --no-install-recommends debootstrap

# The root's mounts live in a mount namespace of this script's own, so they end with it however
# it ends; the trap below still takes them down in order, after what runs inside has ended.
if [ -z "${LUMVEX_FRESH_ROOT_NS:-}" ]; then
  LUMVEX_FRESH_ROOT_NS=1 exec unshare --mount --propagation private "$0" \
    --variant "$variant" --cores "$cores" $([ "$keep" = 0 ] || echo --keep) ${root:+"$root"}
fi

made=0
if [ -z "$root" ]; then
  root=$(mktemp -d /var/tmp/lumvex-fresh-root.XXXXXX)
  chmod 755 "$root"
elif [ ! -e "$root/etc/debian_version" ]; then
  mkdir -p "$root"
else
  keep=1
fi
root=$(realpath "$root")

processes_in_root() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
  done
  return 0
}
clean_up() {
  local pids
  pids=$(processes_in_root)
  [ -z "$pids" ] || kill $pids 2>/dev/null || true
  sleep 1
  pids=$(processes_in_root)
  [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
  mountpoint -q "$root" && umount -R -l "$root"
  if [ "$made" = 1 ] && [ "$keep" = 0 ]; then
    rm -rf --one-file-system "$root"
  else
    echo "fresh_root: the root stays in $root"
  fi
}
trap clean_up EXIT

if [ ! -e "$root/etc/debian_version" ]; then
  made=1
  start=$SECONDS
  debootstrap $([ "$variant" = default ] || echo --variant="$variant") bookworm "$root" \
    >"$root.debootstrap.log" 2>&1 || { tail -20 "$root.debootstrap.log" >&2; exit 1; }
  rm -f "$root.debootstrap.log"
  echo "fresh_root: debootstrap ($variant) took $((SECONDS - start)) s"
fi
# The root shares this machine's network: no service that a package brings starts there (the
# lab starts its own inside its namespaces).
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

rm -rf "$root/root/lumvex"
mkdir -p "$root/root/lumvex"
if git rev-parse --git-dir >/dev/null 2>&1; then
  tree=$(git stash create)
  git archive "${tree:-HEAD}" | tar -x -C "$root/root/lumvex"
else
  tar -c --exclude='./build*' . | tar -x -C "$root/root/lumvex"
fi

# The root is a mount point of its own, so that ip netns exec can make its mounts private there.
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys"
mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev"
mount -t tmpfs -o mode=0755 tmpfs "$root/run"

# A login's environment and nothing of this one's: no locale, no display.
in_root() {
  taskset -c "0-$((cores - 1))" chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c 'cd /root/lumvex && "$@"' bash "$@"
}
status=0
start=$SECONDS
in_root tools/setup.sh || status=$?
echo "fresh_root: tools/setup.sh took $((SECONDS - start)) s on $cores cores (exit $status)"
# What would speak on this machine's own network is left disabled.
. tools/lab_services.sh
for service in "${lab_services[@]}"; do
  if in_root systemctl is-enabled --quiet "$service" 2>/dev/null; then
    echo "fresh_root: $service is enabled after tools/setup.sh" >&2
    status=1
  fi
done
if [ "$status" = 0 ]; then
  start=$SECONDS
  in_root tools/test.sh || status=$?
  echo "fresh_root: tools/test.sh took $((SECONDS - start)) s on $cores cores (exit $status)"
fi
echo "fresh_root: the root takes $(du -sh --one-file-system "$root" | cut -f1)"
exit "$status"
