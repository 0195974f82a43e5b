#!/usr/bin/env bash
# Builds the Debian package (dpkg-buildpackage -us -uc -b) from a copy of the
# checkout in build-deb/ (or the folder given), so that the checkout itself
# stays as it is, and checks it with lintian. The copy goes afterwards; the
# .deb, the .changes and lintian's report stay there.
#
#   scripts/deb.sh [OUTPUT-FOLDER]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "${1:-$here/build-deb}" && cd "${1:-$here/build-deb}" && pwd)"
"$here/scripts/deps.sh" --deb

version="$(sed -n 's/^project(zevanort VERSION \([^ ]*\) .*/\1/p' "$here/CMakeLists.txt")"
changelog="$(cd "$here" && dpkg-parsechangelog -S Version)"
if [ "$version" != "$changelog" ]; then
  echo "deb.sh: debian/changelog has $changelog, the project version is $version" >&2
  exit 1
fi

src="$out/zevanort-$version"
rm -rf "$src" "$out"/zevanort_* "$out"/zevanort-dbgsym_* "$out/lintian.txt"
trap 'rm -rf "$src"' EXIT
mkdir -p "$src"
# The files of the checkout as they are now (tracked, or new and not
# ignored); no build folder comes along.
(cd "$here" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) | tar -C "$src" -xf -

# debhelper gives the build a HOME of its own; the compiler cache of this
# machine is used all the same, by its folder, and a build in the same
# place again finds what it compiled before.
if command -v ccache >/dev/null; then
  export CCACHE_DIR="${CCACHE_DIR:-$(ccache -k cache_dir)}"
  export CCACHE_BASEDIR="$src" CCACHE_NOHASHDIR=1
fi

echo "=== dpkg-buildpackage in $src"
(cd "$src" && dpkg-buildpackage -us -uc -b -j2)

echo "=== lintian"
status=0
lintian --fail-on error --display-info --tag-display-limit 0 "$out/zevanort_${version}_"*.changes \
  | tee "$out/lintian.txt" || status=$?
if [ $status -ne 0 ]; then
  echo "deb.sh: lintian reports errors (see $out/lintian.txt)" >&2
  exit $status
fi
echo "=== $(ls "$out"/zevanort_"${version}"_*.deb) built; lintian reports no errors"
