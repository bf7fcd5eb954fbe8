#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the .deb on a fresh, minimal Debian 12 made with debootstrap and
# tries it there as a new user would: both programs start, the command answers
# in English and, once the system has a French locale, in French, the window
# draws its French texts (a screenshot under Xvfb), the man pages render, the
# desktop entry, the metainfo and the tour-file type are read by their tools.
#
#   sudo packaging/try_fresh_debian.sh DEB [ROOT]
#
# ROOT (default /tmp/parcours-fresh) is made with debootstrap when it does not
# exist; an existing ROOT is used as it is, so make a new one to try a package
# from scratch. The mirror and the apt settings are those of this machine.
# Needs root, debootstrap and the network; takes minutes, so CI does not run
# it. The screenshot lands in ROOT/tmp/parcours-window.png (or .xwd when
# netpbm is missing here).
#
# The package is installed without its Recommends, so that its Depends alone
# are shown to be enough. The tools of the checks (Xvfb, man-db, ...) are
# installed only after the programs have been started without them.
set -euo pipefail

deb=${1:?usage: $0 DEB [ROOT]}
root=${2:-/tmp/parcours-fresh}
[ "$(id -u)" -eq 0 ] || { echo "run as root (debootstrap and chroot)" >&2; exit 1; }
[ -f "$deb" ] || { echo "no such package: $deb" >&2; exit 1; }

# The first Debian mirror this machine's apt knows of.
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2> /dev/null |
  awk '$1 == "deb" && $0 ~ /debian/ && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' || true)
if [ -z "$mirror" ]; then
  mirror=$(cat /etc/apt/sources.list.d/*.sources 2> /dev/null |
    awk '$1 == "URIs:" && $2 ~ /debian/ && $2 !~ /security/ { print $2; exit }' || true)
fi
mirror=${mirror:-http://deb.debian.org/debian}

if [ ! -d "$root" ]; then
  command -v debootstrap > /dev/null || { echo "debootstrap is missing (apt-get install debootstrap)" >&2; exit 1; }
  echo "== debootstrap bookworm from $mirror into $root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" > "$root.debootstrap.log" 2>&1 ||
    { tail -20 "$root.debootstrap.log"; exit 1; }
fi

# This machine's apt sources and settings, so that the root reaches the same
# registry the same way.
cp /etc/resolv.conf "$root/etc/resolv.conf"
if ls /etc/apt/sources.list.d/*.sources > /dev/null 2>&1; then
  rm -f "$root/etc/apt/sources.list"
fi
cp -a /etc/apt/sources.list.d/. "$root/etc/apt/sources.list.d/"
[ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$root/etc/apt/sources.list"
# Of the settings, those that say how to reach it (Acquire::...).
for conf in /etc/apt/apt.conf.d/*; do
  if grep -q '^[[:space:]]*Acquire' "$conf"; then cp "$conf" "$root/etc/apt/apt.conf.d/"; fi
done

mounted=()
mount_in() {
  mount "$@"
  mounted=("${*: -1}" "${mounted[@]}")
}
cleanup() {
  for m in "${mounted[@]}"; do umount "$m" || umount -l "$m" || true; done
}
trap cleanup EXIT
mount_in -t proc proc "$root/proc"
mount_in --bind /dev "$root/dev"
mount_in -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
mount_in -t tmpfs tmpfs "$root/dev/shm"

in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    DEBIAN_FRONTEND=noninteractive "$@"
}
step() { echo; echo "== $*"; }
# Prints a command as typed, then what it gives and its exit status.
show() {
  echo "\$ $*"
  local rc=0
  in_root "$@" 2>&1 || rc=$?
  echo "[exit $rc]"
}

step "apt-get install ./$(basename "$deb") (no Recommends)"
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root sh -c "cd /tmp && apt-get install -y --no-install-recommends ./$(basename "$deb")" |
  grep -E '^(The following NEW|  |[0-9]+ upgraded|Setting up parcours)' || true

step "the command"
show parcours-cli --version
show parcours-cli --start c2 --target 64 --json
show env LANG=fr_FR.UTF-8 parcours-cli --bogus
show env LANG=C parcours-cli --open /tmp/missing.pcv

step "the libraries of both programs and of Qt's X11 plugin resolve"
for f in /usr/bin/parcours /usr/bin/parcours-cli \
  /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so; do
  if in_root ldd "$f" | grep -q 'not found'; then
    in_root ldd "$f" | grep 'not found'
  else
    echo "$f: every library found"
  fi
done
show sh -c 'ls /usr/share/qt6/translations/qtbase_fr.qm /usr/share/fonts/truetype/*/ | head -20'

step "a tour to open"
show parcours-cli --start c1 --target 55 --save /tmp/c1-55.pcv

step "the window under Xvfb, handed the tour (Xvfb and xauth installed as test tools)"
in_root apt-get install -y -qq --no-install-recommends xvfb xauth > /dev/null
in_root rm -rf /tmp/fb
in_root mkdir -p /tmp/fb
# Xvfb keeps its screen in /tmp/fb/Xvfb_screen0 (XWD); copied once the
# replay of the tour has had time to end, while the window is still up.
in_root sh -c 'xvfb-run -a -s "-screen 0 900x700x24 -fbdir /tmp/fb" \
  sh -c "parcours /tmp/c1-55.pcv > /tmp/parcours.log 2>&1 & pid=\$!; sleep 20; \
         cp /tmp/fb/Xvfb_screen0 /tmp/parcours-window.xwd; \
         if kill -0 \$pid 2> /dev/null; then echo \"parcours is up after 20 s\"; kill \$pid; \
         else echo \"parcours ended early\"; fi"'
echo "its output:"
cat "$root/tmp/parcours.log"
if command -v xwdtopnm > /dev/null && command -v pnmtopng > /dev/null; then
  xwdtopnm "$root/tmp/parcours-window.xwd" 2> /dev/null | pnmtopng > "$root/tmp/parcours-window.png"
  echo "screenshot: $root/tmp/parcours-window.png"
else
  echo "screenshot: $root/tmp/parcours-window.xwd"
fi

step "the French locale, once the system has it (locales installed)"
in_root apt-get install -y -qq --no-install-recommends locales > /dev/null
in_root sh -c 'echo "fr_FR.UTF-8 UTF-8" > /etc/locale.gen && locale-gen > /dev/null'
show env LANG=fr_FR.UTF-8 parcours-cli --bogus
show env LANG=fr_FR.UTF-8 parcours-cli --open /tmp/missing.pcv

step "man pages (man-db installed as a test tool)"
in_root apt-get install -y -qq --no-install-recommends man-db > /dev/null
for page in parcours-cli parcours; do
  echo "\$ man $page | head"
  in_root env MANWIDTH=80 LANG=C.UTF-8 man "$page" 2>&1 | head -12
  echo "warnings of man --warnings $page:"
  in_root env MANWIDTH=80 LANG=C.UTF-8 man --warnings "$page" 2>&1 > /dev/null | head -5
done

step "desktop entry, metainfo, icon, tour-file type"
in_root apt-get install -y -qq --no-install-recommends desktop-file-utils appstream \
  shared-mime-info xdg-utils libfile-mimeinfo-perl file > /dev/null
show desktop-file-validate /usr/share/applications/org.parcoursducavalier.Parcours.desktop
show appstreamcli validate --no-net /usr/share/metainfo/org.parcoursducavalier.Parcours.metainfo.xml
show file /usr/share/icons/hicolor/48x48/apps/org.parcoursducavalier.Parcours.png \
  /usr/share/icons/hicolor/scalable/apps/org.parcoursducavalier.Parcours.svg
show update-mime-database /usr/share/mime
show cp /tmp/c1-55.pcv /tmp/no-extension
show xdg-mime query filetype /tmp/c1-55.pcv
show xdg-mime query filetype /tmp/no-extension
show update-desktop-database /usr/share/applications
show xdg-mime query default application/x-parcours-tour

step "remove"
show apt-get remove -y -qq parcours
show sh -c 'ls /usr/bin/parcours* 2>&1'
