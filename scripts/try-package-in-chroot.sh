#!/usr/bin/env bash
# Tries the Debian package as a shop PC gets it: a fresh Debian 12 (debootstrap, minimal), the
# package installed there with apt, the program started by a normal user on an X server of
# this machine, then removed again. Needs root, debootstrap, Xvfb and sqlite3; not run by CI.
#   sudo scripts/try-package-in-chroot.sh [PACKAGE.deb] [ROOT]
# ROOT (default /var/tmp/deb12-root) is made on the first run and reused afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(realpath "${1:-$(ls -1 build-package/aftersales_*.deb | tail -n 1)}")
root=${2:-/var/tmp/deb12-root}
mirror=${MIRROR:-http://deb.debian.org/debian}

if [ ! -d "$root/etc" ]; then
  debootstrap --variant=minbase bookworm "$root" "$mirror"
  printf 'deb %s bookworm main\ndeb %s bookworm-updates main\ndeb http://deb.debian.org/debian-security bookworm-security main\n' \
    "$mirror" "$mirror" > "$root/etc/apt/sources.list"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

mounted=()
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  for target in "${mounted[@]}"; do umount "$target" || true; done
}
trap cleanup EXIT
mount_in() { mount "$@"; mounted=("${@: -1}" "${mounted[@]}"); }
mount_in -t proc proc "$root/proc"
mount_in --bind /dev "$root/dev"
mount_in --bind /dev/pts "$root/dev/pts"
mkdir -p "$root/tmp/.X11-unix"
mount_in --bind /tmp/.X11-unix "$root/tmp/.X11-unix"

in_root() { chroot "$root" "$@"; }
as_dealer() { chroot "$root" su - dealer -c "$1"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

echo "== apt install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./tmp/$(basename "$deb")" | tail -n 3

echo "== the program and the plugins it loads find their libraries"
in_root sh -c 'ldd /usr/bin/aftersales /usr/lib/*/qt6/plugins/platforms/libqxcb.so /usr/lib/*/qt6/plugins/sqldrivers/*.so /usr/lib/*/qt6/plugins/iconengines/*.so' \
  | grep 'not found' && fail "missing libraries"
in_root aftersales --version

echo "== a new user starts it"
in_root id dealer >/dev/null 2>&1 || in_root useradd -m -s /bin/bash dealer
in_root rm -rf /home/dealer/.local/share/aftersales /home/dealer/.local/state/aftersales
as_dealer 'aftersales --paths'
for n in $(seq 70 99); do [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }; done
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
as_dealer "DISPLAY=$display nohup aftersales >/tmp/aftersales.out 2>&1 & echo \$! >/tmp/aftersales.pid"
database="$root/home/dealer/.local/share/aftersales/DataBase/server.db"
for _ in $(seq 60); do [ -s "$database" ] && break; sleep 1; done
sleep 3
pid=$(cat "$root/tmp/aftersales.pid")
kill -0 "$pid" 2>/dev/null || { cat "$root/tmp/aftersales.out"; fail "the program ended at its start"; }
kill "$pid"
operators=$(sqlite3 -readonly "$database" 'select count(*) from admin')
[ "$operators" -gt 0 ] || fail "no operator in $database"
echo "database made: ${database#"$root"} ($operators operator)"
cat "$root/tmp/aftersales.out"

echo "== apt remove leaves the user's data"
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q aftersales | tail -n 1
[ ! -e "$root/usr/bin/aftersales" ] || fail "the program is still installed"
[ -s "$database" ] || fail "the user's database went with the package"
echo "OK"
