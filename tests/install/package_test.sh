#!/usr/bin/env bash
# The Debian package of a build, made as scripts/package.sh makes it
# (cpack -G DEB), into a temporary folder: its name, the files it holds
# (those of the install rules, the game in /usr/games, the data as the
# build ships it), its dependencies worked out from the binary (and
# libcurl4, which the game loads itself; the binary must not link it), its
# maintainer and changelog, lintian's verdict (no error, and every other
# tag explained in the README), and the files for the desktop checked by
# their own tools where those are installed (desktop-file-validate,
# appstreamcli, man and groff). The unpacked package's game runs.
#
#   package_test.sh BUILD_DIR VERSION SOURCE_DIR
# Exit status 77 (skipped) where cpack or dpkg-deb is missing.
set -euo pipefail
build="$(cd "$1" && pwd)"
version="$2"
source="$(cd "$3" && pwd)"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "no $tool here: skipped"; exit 77; }
done
work="$(mktemp -d)"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; exit 1; }
deb="$work/out/orvantis_${version}_amd64.deb"
[ -f "$deb" ] || { ls "$work/out" >&2; fail "no $(basename "$deb")"; exit 1; }

# Exactly the files of the install.
{
  echo ./usr/games/orvantis
  while read -r name; do echo "./usr/share/orvantis/$name"; done <"$build/data-files.txt"
  echo ./usr/share/applications/orvantis.desktop
  for size in 16 22 24 32 48 64 128 256; do echo "./usr/share/icons/hicolor/${size}x${size}/apps/orvantis.png"; done
  echo ./usr/share/man/man6/orvantis.6.gz
  echo ./usr/share/metainfo/org.orvantis.orvantis.metainfo.xml
  for doc in README.md LICENSE copyright changelog.gz; do echo "./usr/share/doc/orvantis/$doc"; done
  echo ./usr/share/lintian/overrides/orvantis
} | sort >"$work/expected.txt"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$work/listed.txt"
diff -u "$work/expected.txt" "$work/listed.txt" >&2 || fail "the package's files (above: - missing, + extra)"

# The libraries the binary links, as dependencies; and libcurl4, which the
# game loads itself to send a run, so that the binary does not name it.
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libsdl2 libpng libpulse0 libstdc++ libc6 libcurl4; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section $(dpkg-deb -f "$deb" Section)"
[[ "$(dpkg-deb -f "$deb" Description)" == *"MIT licence"* ]] || fail "the description names no licence"
[[ "$(dpkg-deb -f "$deb" Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] ||
  fail "the maintainer is no name with an address: $(dpkg-deb -f "$deb" Maintainer)"

# lintian: no error, and each other tag it gives (warnings, notes) is in
# the README, which says why it stays.
if command -v lintian >/dev/null; then
  lintian --fail-on none --display-info --pedantic "$deb" >"$work/lintian.txt" 2>/dev/null || true
  grep -q '^E: ' "$work/lintian.txt" && { cat "$work/lintian.txt" >&2; fail "lintian finds errors"; }
  while read -r tag; do
    grep -qF "\`$tag\`" "$source/README.md" || fail "lintian's $tag is not explained in the README"
  done < <(awk '/^[WIPX]: / {print $3}' "$work/lintian.txt" | sort -u)
else
  echo "no lintian here: the package is not checked by it"
fi

# The data as the build ships it, never the game's folder.
root="$work/root"
dpkg-deb -x "$deb" "$root"
needed="$(objdump -p "$root/usr/games/orvantis" | awk '$1 == "NEEDED" {print $2}')"
[[ "$needed" == *libSDL2* ]] || fail "the packaged game's libraries cannot be read: $needed"
[[ "$needed" != *libcurl* ]] || fail "the game links libcurl, which it should load only to send a run"
while read -r name; do
  cmp -s "$build/data/$name" "$root/usr/share/orvantis/$name" || fail "$name is not the shipped one"
done <"$build/data-files.txt"
grep -q "MIT License" "$root/usr/share/doc/orvantis/LICENSE" || fail "LICENSE"
[ "$(zcat "$root/usr/share/doc/orvantis/changelog.gz" | head -1)" = "orvantis ($version) unstable; urgency=medium" ] ||
  fail "the changelog does not begin with version $version"
grep -qx "Exec=/usr/games/orvantis" "$root/usr/share/applications/orvantis.desktop" ||
  fail "the desktop entry does not start /usr/games/orvantis"
grep -q "LICENSE" "$root/usr/share/doc/orvantis/README.md" || fail "the README does not name the licence"

# Icons at their sizes: width and height from each PNG's header.
for size in 16 22 24 32 48 64 128 256; do
  read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$root/usr/share/icons/hicolor/${size}x${size}/apps/orvantis.png")
  [ $((w3 * 256 + w4)) = "$size" ] && [ $((h3 * 256 + h4)) = "$size" ] && [ $((w1 + w2 + h1 + h2)) = 0 ] ||
    fail "the ${size}x${size} icon has another size"
done

# The unpacked package, read-only, runs from any folder.
chmod -R a-w "$root"
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && HOME="$work/home" "$root/usr/games/orvantis" --version) >"$work/version.txt" ||
  fail "--version exits with $?"
[ "$(cat "$work/version.txt")" = "orvantis $version" ] || fail "--version says $(cat "$work/version.txt")"
(cd "$work/elsewhere" && HOME="$work/home" "$root/usr/games/orvantis" --help) >"$work/help.txt" || fail "--help"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/orvantis.desktop" >&2 || fail "desktop-file-validate"
  grep -q '^Categories=.*ArcadeGame;' "$root/usr/share/applications/orvantis.desktop" || fail "not an ArcadeGame"
else
  echo "no desktop-file-validate here: the desktop entry is not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.orvantis.orvantis.metainfo.xml" \
    >"$work/appstream.txt" 2>&1 || { cat "$work/appstream.txt" >&2; fail "appstreamcli validate"; }
  grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.orvantis.orvantis.metainfo.xml" ||
    fail "the metadata's release is not $version"
else
  echo "no appstreamcli here: the AppStream metadata is not validated"
fi

# The manual page renders without a warning, and holds every option and
# key that --help names, in the same words.
page="$root/usr/share/man/man6/orvantis.6.gz"
if command -v man >/dev/null; then
  rendered="$(MANWIDTH=2000 man --warnings -E UTF-8 -l "$page" 2>"$work/man-warnings.txt" | col -b)"
  [ ! -s "$work/man-warnings.txt" ] || { cat "$work/man-warnings.txt" >&2; fail "man warns"; }
  flat="$(echo "$rendered" | tr -s ' \n' ' ')"
  while IFS= read -r line; do
    entry="$(echo "$line" | sed -E 's/^  ([^ ].*[^ ]|[^ ])  +(.*)$/\1|\2/')"
    [[ "$entry" == *"|"* ]] || continue
    term="${entry%%|*}"
    [[ "$flat" == *"$term "* ]] || fail "the manual page lacks $term"
  done <"$work/help.txt"
else
  echo "no man here: the manual page is not rendered"
fi
if command -v groff >/dev/null; then
  zcat "$page" | groff -man -ww -z 2>"$work/groff-warnings.txt" || fail "groff"
  [ ! -s "$work/groff-warnings.txt" ] || { cat "$work/groff-warnings.txt" >&2; fail "groff warns"; }
fi
exit "$failed"
