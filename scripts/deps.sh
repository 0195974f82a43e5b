#!/usr/bin/env bash
# Installs the Debian packages that building (and with --test testing, with
# --bench the benchmark, with --sanitize the sanitizer and fuzz builds, with
# --check the format and clang-tidy checks, with --deb the Debian package)
# needs, as root; as another user it prints the apt-get line to run.
set -euo pipefail
# librsvg2-bin draws the icon's PNG sizes from its SVG; cairo draws zevconv's
# page formats; SDL2_image reads the tracing program's underlay images.
build_pkgs=(build-essential cmake pkg-config ccache libsdl2-dev libsdl2-image-dev libpng-dev libcairo2-dev
  console-setup-linux hershey-fonts-data librsvg2-bin)
# The linters of the desktop entry, the metainfo and the manual pages, and
# setpriv (util-linux) to run the installed suite as other users; the
# readers of zevconv's page formats (rsvg-convert, poppler's pdfinfo and
# pdftoppm, qpdf).
test_pkgs=(libgtest-dev libgmock-dev hp2xx python3-ezdxf python3-pil ghostscript libtiff-tools netpbm xvfb xdotool
  desktop-file-utils appstream mandoc util-linux librsvg2-bin poppler-utils qpdf)
# The sanitizer build and the fuzz targets: clang with its sanitizer and
# libFuzzer run times, and llvm-symbolizer for readable reports.
sanitize_pkgs=(clang-14 libclang-rt-14-dev llvm-14)
# scripts/format.sh and scripts/tidy.sh.
check_pkgs=(clang-format-14 clang-tidy-14)
# fig2dev draws its raster formats through Ghostscript and netpbm; valgrind
# counts instructions for bench/converters.sh --instructions.
bench_pkgs=(fig2dev time ghostscript netpbm python3 python3-pil xvfb xdotool valgrind)
# The package build and its check.
deb_pkgs=(debhelper dpkg-dev lintian git)
want=("${build_pkgs[@]}")
case "${1:-}" in
  --test) want+=("${test_pkgs[@]}") ;;
  --bench) want+=("${bench_pkgs[@]}") ;;
  --sanitize) want+=("${sanitize_pkgs[@]}") ;;
  --check) want+=("${check_pkgs[@]}") ;;
  --deb) want+=("${deb_pkgs[@]}") ;;
esac
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  echo "deps.sh: installing ${missing[*]} ..." >&2
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Please install the missing packages first:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
