# Sourced by run.sh and test.sh: installs the Debian packages the build needs when one
# is missing (as root), or says the one command to run.
VTH_PACKAGES=(
  g++ cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev
  libsqlite3-dev sqlite3 libssl-dev libudev-dev
  libpq-dev postgresql
  qt6-base-dev qt6-multimedia-dev qt6-translations-l10n
  libxlsxwriter-dev liborcus-dev libboost-dev libfreexl-dev
  fonts-wqy-microhei fonts-arphic-uming fonts-arphic-ukai
  qt6-svg-dev ccache dpkg-dev lintian desktop-file-utils help2man
  poppler-utils python3-xlwt
)

vth_missing_packages() {
  local p missing=()
  for p in "${VTH_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "${missing[@]}"
}

vth_ensure_packages() {
  local missing
  missing=$(vth_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
  else
    echo "Missing packages. Run:"
    echo "  sudo apt-get update && sudo apt-get install -y $missing"
    exit 1
  fi
}
