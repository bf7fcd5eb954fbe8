#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the .deb of a Release build folder with cpack and checks it: its file
# list (exactly, with owners and modes), its control fields, the desktop
# entry, the AppStream metainfo, the tour-file type, the installed command
# (version, catalogue) and lintian (no error). Takes seconds: the trial on a
# fresh Debian is packaging/try_fresh_debian.sh, run by hand.
#   check_package.sh BUILD_DIR BUILD_TYPE VERSION
# Exit 77 (skipped) when a tool is missing or the build is not a Release one.
set -euo pipefail
build=$1
type=$2
version=$3

skip() {
  echo "skipped: $*"
  exit 77
}
[ "$type" = Release ] || skip "a $type build is not packaged"
grep -q '^PARCOURS_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && skip "a sanitizer build is not packaged"
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian; do
  command -v "$tool" > /dev/null || skip "$tool is missing"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {
  if "$@"; then return 0; fi
  echo "FAILED: $*"
  failures=$((failures + 1))
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/parcours_"$version"_*.deb)
echo "package: $(basename "$deb")"

# The files of the package, exactly: none missing, none stray (a test
# program or a library's headers installed by mistake), and each with the
# owner and mode Debian expects.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $2, $6}' | sed 's| \./| /|' > "$work/listing"
awk '{print $3}' "$work/listing" | sort > "$work/files"
gui=0
[ -x "$build/src/app/parcours" ] && gui=1
expected=(
  /usr/bin/parcours-cli
  /usr/share/man/man1/parcours-cli.1.gz
  /usr/share/doc/parcours/copyright
  /usr/share/doc/parcours/changelog.gz
  /usr/share/lintian/overrides/parcours
  /usr/share/locale/fr/LC_MESSAGES/parcours-cli.mo
)
[ $gui = 1 ] && expected+=(
  /usr/bin/parcours
  /usr/share/man/man1/parcours.1.gz
  /usr/share/applications/org.parcoursducavalier.Parcours.desktop
  /usr/share/metainfo/org.parcoursducavalier.Parcours.metainfo.xml
  /usr/share/mime/packages/org.parcoursducavalier.Parcours.xml
  /usr/share/icons/hicolor/scalable/apps/org.parcoursducavalier.Parcours.svg
  /usr/share/icons/hicolor/48x48/apps/org.parcoursducavalier.Parcours.png
)
printf '%s\n' "${expected[@]}" | sort > "$work/expected"
if ! diff -u "$work/expected" "$work/files" > "$work/files.diff"; then
  echo "FAILED: the package's files differ from the expected list (- missing, + stray):"
  tail -n +3 "$work/files.diff" | grep '^[-+]'
  failures=$((failures + 1))
fi
wrong_modes=$(awk '$2 != "root/root" || ($3 ~ "^/usr/bin/" ? $1 != "-rwxr-xr-x" : $1 != "-rw-r--r--")' \
  "$work/listing")
if [ -n "$wrong_modes" ]; then
  echo "FAILED: owner or mode (root/root, 0755 programs, 0644 the rest):"
  echo "$wrong_modes"
  failures=$((failures + 1))
fi

check [ "$(dpkg-deb -f "$deb" Version)" = "$version" ]
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
if [ $gui = 1 ]; then
  for d in libqt6widgets6 libqt6gui6 libqt6core6 fonts-liberation fonts-dejavu-core \
    qt6-translations-l10n; do
    check grep -q "$d" <<< "$depends"
  done
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
check [ "$("$root/usr/bin/parcours-cli" --version)" = "parcours-cli $version" ]
# The installed command finds its catalogue beside itself, under any prefix.
if locale -a 2> /dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
  message=$(env -u LANGUAGE -u LC_ALL LANG=fr_FR.UTF-8 "$root/usr/bin/parcours-cli" --bogus 2>&1 || true)
  check grep -q "argument inconnu" <<< "$message"
fi
if [ $gui = 1 ]; then
  check desktop-file-validate "$root/usr/share/applications/org.parcoursducavalier.Parcours.desktop"
  check appstreamcli validate --no-net \
    "$root/usr/share/metainfo/org.parcoursducavalier.Parcours.metainfo.xml"
  check grep -q "<release version=\"$version\"" \
    "$root/usr/share/metainfo/org.parcoursducavalier.Parcours.metainfo.xml"
  # The tour-file type as the MIME database reads it: the glob and the magic.
  if command -v update-mime-database > /dev/null; then
    mkdir -p "$work/mime/packages"
    cp "$root/usr/share/mime/packages/org.parcoursducavalier.Parcours.xml" "$work/mime/packages/"
    update-mime-database "$work/mime" > "$work/mime.log" 2>&1 ||
      { cat "$work/mime.log"; echo "FAILED: update-mime-database"; failures=$((failures + 1)); }
    check grep -q ':application/x-parcours-tour:\*\.pcv$' "$work/mime/globs2"
    check grep -q 'PCVT' "$work/mime/magic"
  elif command -v xmllint > /dev/null; then
    check xmllint --noout "$root/usr/share/mime/packages/org.parcoursducavalier.Parcours.xml"
  fi
fi

lintian --allow-root --tag-display-limit 0 "$deb" > "$work/lintian" 2>&1 || true
cat "$work/lintian"
check bash -c "! grep -q '^E:' '$work/lintian'"

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "package checks passed"
