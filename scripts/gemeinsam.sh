# Shared steps of scripts/run and scripts/test: install what is missing, configure, build.
# Sourced, not run.

projekt=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

als_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

pakete_installieren() {
  local fehlend=()
  local paket
  while read -r paket; do
    case "$paket" in ''|'#'*) continue ;; esac
    if ! dpkg-query -W -f='${Status}' "$paket" 2>/dev/null | grep -q 'install ok installed'; then
      fehlend+=("$paket")
    fi
  done < "$projekt/scripts/pakete"
  if [ ${#fehlend[@]} -gt 0 ]; then
    echo "Installiere: ${fehlend[*]}"
    als_root apt-get update -qq
    als_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${fehlend[@]}"
  fi
}

# The core tests run once under a German locale; Debian's locales package generates it.
deutsches_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    als_root sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | als_root tee -a /etc/locale.gen >/dev/null
    als_root locale-gen >/dev/null
  fi
}

bauen() {
  local ordner=$1
  shift
  cmake -S "$projekt" -B "$projekt/$ordner" -G Ninja "$@"
  cmake --build "$projekt/$ordner" -j "$(nproc)"
}
