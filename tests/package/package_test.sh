#!/usr/bin/env bash
# Builds the Debian package from a finished build directory and checks what an operator's
# station gets from it: the file list, Depends, the programs run from an unpacked root
# (a first start there makes the user's working folder from the shipped files), lintian
# and the service unit where those tools are installed.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$build"
rm -f vorn-th-recorder_*.deb
cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/vorn-th-recorder_*.deb)

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
for f in ./usr/bin/vorn-th-recorder ./usr/bin/vorn-th-dbinit ./usr/bin/vorn-th-export \
         ./usr/bin/vorn-node-sim ./usr/bin/vorn-th-ini-set \
         ./usr/share/applications/vorn-th-recorder.desktop \
         ./usr/share/icons/hicolor/scalable/apps/vorn-th-recorder.svg \
         ./usr/share/icons/hicolor/48x48/apps/vorn-th-recorder.png \
         ./usr/share/icons/hicolor/256x256/apps/vorn-th-recorder.png \
         ./usr/share/vorn-th-recorder/WhiteBitmap.bmp \
         ./usr/share/vorn-th-recorder/AlarmSound/Alarm5.wav \
         ./usr/share/doc/vorn-th-recorder/copyright ./usr/share/doc/vorn-th-recorder/changelog.gz \
         ./usr/share/man/man1/vorn-th-recorder.1.gz ./usr/share/man/man1/vorn-th-export.1.gz \
         ./lib/systemd/system/vorn-th-collector.service ./lib/udev/rules.d/60-vorn-th-ftdi.rules; do
  grep -qxF "$f" "$work/files" || fail "missing from the package: $f"
done
# Nothing of the build machine travels along.
if grep -E '/(build|tmp|work)/' "$work/files"; then fail "build paths in the package"; fi

depends=$(dpkg-deb -f "$deb" Depends)
for d in libc6 libqt6widgets6 libsqlite3-0 libudev1 libxlsxwriter adduser qt6-qpa-plugins; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done
for s in postinst prerm postrm md5sums; do
  dpkg-deb -I "$deb" "$s" >/dev/null || fail "control member $s missing"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
bin="$root/usr/bin"
"$bin/vorn-th-recorder" --version | grep -qx 'vorn-th-recorder 0.1.0' || fail "--version"
for p in vorn-th-recorder vorn-th-dbinit vorn-th-export vorn-node-sim vorn-th-ini-set; do
  "$bin/$p" --version >/dev/null || fail "$p --version"
  "$bin/$p" --help | grep -qi usage || fail "$p --help"
done
if ! grep -q 'Exec=vorn-th-recorder' "$root/usr/share/applications/vorn-th-recorder.desktop"; then
  fail "desktop entry"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/vorn-th-recorder.desktop"
fi

# First start from the menu: an empty current folder, so the user's data folder is made
# from the files shipped beside the program.
home="$work/home"; mkdir -p "$home" "$work/empty"
(
  cd "$work/empty"
  HOME="$home" XDG_DATA_HOME= VORN_BACKUP_ROOT="$work/backup" \
    timeout -s TERM 3 "$bin/vorn-th-recorder" --headless >"$work/first.log" 2>&1 || true
)
wd="$home/.local/share/vorn-th-recorder"
for f in sys.ini WhiteBitmap.bmp AlarmSound/Alarm1.wav background/title.bmp; do
  [ -e "$wd/$f" ] || { cat "$work/first.log"; fail "first start did not make $wd/$f"; }
done
[ ! -s "$wd/sys.ini" ] || fail "sys.ini of a first start is not empty"
[ -z "$(ls -A "$work/empty")" ] || fail "the current folder was written to"

if command -v lintian >/dev/null; then
  # Errors fail; warnings are shown for whoever reads the log.
  lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"
fi
if command -v systemd-analyze >/dev/null; then
  unit="$root/lib/systemd/system/vorn-th-collector.service"
  # The unit names /usr/bin/vorn-th-recorder; check it against the unpacked copy.
  sed "s|/usr/bin/vorn-th-recorder|$bin/vorn-th-recorder|" "$unit" >"$work/vorn-th-collector.service"
  MANPATH="$root/usr/share/man" SYSTEMD_LOG_LEVEL=warning \
    systemd-analyze verify "$work/vorn-th-collector.service" >"$work/verify.log" 2>&1 || true
  cat "$work/verify.log"
  # Only what concerns the unit itself: this container's missing units and bus are not.
  if grep -vE 'Cannot add dependency job|Failed to connect|systemd-udev|Unit .* not found' \
       "$work/verify.log" | grep -qiE 'error|invalid|unknown|failed|bad'; then
    fail "systemd-analyze verify"
  fi
fi
echo "package ok: $(basename "$deb")"
