# Shared by tools/test and tools/run: the packages a fresh Debian 12 machine
# needs, their installation, and the configure and build steps.

QM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QM_BUILD_DIR=${QM_BUILD_DIR:-$QM_ROOT/build}

# Every package the build, the program and the tests need.
QM_PACKAGES=(
  g++ make cmake ninja-build pkg-config ccache git lld
  libgtest-dev libgmock-dev
  qt6-base-dev qt6-qpa-plugins fonts-liberation2
  qt6-webengine-dev qt6-webchannel-dev libqt6webenginecore6-bin
  libsqlite3-dev libboost-dev libboost-regex-dev libxml2-dev zlib1g-dev libpng-dev libsecret-1-dev libxcb1-dev libfontconfig-dev libbenchmark-dev libxml2-utils
  poppler-utils php8.2-cli php8.2-dev php8.2-opcache php8.2-mysql python3
  xvfb openbox xdotool patchelf pkexec
  apache2-bin libapache2-mod-php8.2
  adwaita-icon-theme xdg-utils
  libcurl4-openssl-dev libssl-dev libsodium-dev libarchive-dev zip unzip libssh-dev python3-pyftpdlib python3-openssl openssh-server openssh-client openssl
  ripgrep subversion mercurial
  # tools/tsan's check that the tests it runs plainly start no thread.
  strace
  mariadb-server mariadb-client libmariadb-dev
  # The Volt lexer's oracle: Twig's own lexer, run by the test.
  php-twig
  # The YAML lexer's oracle: PyYAML's scanner, run by the test.
  python3-yaml
  # bench_sqllex's yardstick (Debian's pygmentize), for the benches only.
  python3-pygments
)

qm_install_packages() {
  local missing=() p
  for p in "${QM_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Real code the lexer tests read: the PHP files of Debian's wordpress package.
# Installing the package would pull in a web server and a database client, so
# its .deb is unpacked into a cache folder instead (the tests look there, in
# /usr/share/wordpress and in $QM_WORDPRESS). Without a network the tests that
# need it are skipped, with a message.
QM_WORDPRESS_CACHE=${QM_WORDPRESS_CACHE:-$HOME/.cache/quillmere/wordpress}

# The block templates of WordPress's twentytwentythree theme (a package of its own), which the
# markup completion benchmark opens; unpacked beside the wordpress package.
qm_install_theme_fixture() {
  local template=wp-content/themes/twentytwentythree/templates/home.html
  [ -f "/usr/share/wordpress/$template" ] && return 0
  [ -f "$QM_WORDPRESS_CACHE/usr/share/wordpress/$template" ] && return 0
  local tmp
  tmp=$(mktemp -d)
  if (cd "$tmp" && apt-get download -qq wordpress-theme-twentytwentythree >/dev/null 2>&1) &&
    ls "$tmp"/wordpress-theme-twentytwentythree_*.deb >/dev/null 2>&1; then
    mkdir -p "$QM_WORDPRESS_CACHE"
    dpkg -x "$tmp"/wordpress-theme-twentytwentythree_*.deb "$QM_WORDPRESS_CACHE"
  else
    echo "Could not download the twentytwentythree theme: its markup benchmark case will be skipped." >&2
  fi
  rm -rf "$tmp"
}

qm_install_fixtures() {
  qm_install_theme_fixture
  [ -f /usr/share/wordpress/wp-settings.php ] && return 0
  [ -f "$QM_WORDPRESS_CACHE/usr/share/wordpress/wp-settings.php" ] && return 0
  local tmp
  tmp=$(mktemp -d)
  if (cd "$tmp" && apt-get download -qq wordpress >/dev/null 2>&1) && ls "$tmp"/wordpress_*.deb >/dev/null 2>&1; then
    mkdir -p "$QM_WORDPRESS_CACHE"
    dpkg -x "$tmp"/wordpress_*.deb "$QM_WORDPRESS_CACHE"
    echo "Unpacked wordpress into $QM_WORDPRESS_CACHE"
  else
    echo "Could not download the wordpress package: the tests that lex WordPress will be skipped." >&2
  fi
  rm -rf "$tmp"
}

qm_configure() {
  local ci=OFF
  [ "${CI:-}" = "true" ] && ci=ON
  cmake -S "$QM_ROOT" -B "$QM_BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE="${QM_BUILD_TYPE:-RelWithDebInfo}" -DQM_WERROR=$ci -DQM_SPLIT_DWARF=$ci -DQM_LEAN_DEBUG=$ci -DQM_LEAN_BENCH=$ci -DQM_LEAN_GC=$ci -DQM_BUILD_BENCH=ON "$@"
}

qm_build() {
  cmake --build "$QM_BUILD_DIR" --parallel "${QM_JOBS:-$(nproc)}" "$@"
}

# The processor time (user + system, in seconds) that this shell's finished child processes
# have used so far, their own children included: the difference across a step is what the step
# cost the machine whatever else ran beside it. Run it in the shell that ran the step, not in a
# command substitution (whose children are its own).
qm_children_cpu_file() {
  times > "$1"
}
qm_cpu_seconds() {
  # The second line of `times` holds the children's user and system time ("1m2.500s 0m3.250s");
  # $2 decimals (none unless given).
  sed -n 2p "$1" | awk -v d="${2:-0}" '{ t = 0; for (i = 1; i <= 2; i++) { split($i, a, /[ms]/); t += a[1] * 60 + a[2] } printf "%." d "f", t }'
}

# How fast this machine compiles now, as the build's jobs find it: $1 rounds of $2 compiles at once
# (the build's number of jobs, so that they share the caches and memory as its compiles do) of the
# fixed tools/ci-yardstick.cpp, as a library batch compiles (-O2 -g1, position-independent). Prints
# each compile's processor time (user + system) in seconds with two decimals, one a line; nothing
# for a compile that failed (no figure is then better than a wrong one).
qm_yardstick() {
  local folder round job failed=0
  folder=$(mktemp -d)
  for ((round = 0; round < $1; round++)); do
    for ((job = 0; job < $2; job++)); do
      (
        TIMEFORMAT='%U %S'
        { time "${CXX:-c++}" -std=c++20 -O2 -g1 -fPIC -c "$QM_ROOT/tools/ci-yardstick.cpp" -o "$folder/$job.o" \
          2>"$folder/$job.err"; } 2>"$folder/$job.time" && awk '{ printf "%.2f\n", $1 + $2 }' "$folder/$job.time"
      ) >"$folder/$job.figure" &
    done
    wait
    for ((job = 0; job < $2; job++)); do
      if [ -s "$folder/$job.figure" ]; then cat "$folder/$job.figure"; else failed=1; fi
    done
  done
  [ "$failed" = 0 ] || echo "A yardstick compile failed: its figure is left out." >&2
  rm -rf "$folder"
}

# The yardstick line tools/test prints before its last line (tools/ci-budget reads it: keep its
# form): the median of the compiles' figures, then each figure.
qm_yardstick_summary() {
  [ $# -gt 0 ] || return 0
  local median
  median=$(printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
  echo "Yardstick compile took $median s of processor time (median of $#: $*)."
}

# The line tools/test ends with (tools/ci-budget reads it: keep its form): the build's wall time
# ($1 s), its processor time ($2 s) and that per thousand lines of production and test code, and
# the tests' wall time ($3 s).
qm_build_summary() {
  local klines per_kline
  klines=$(qm_code_klines)
  per_kline=$(awk -v c="$2" -v k="$klines" 'BEGIN { printf "%.2f", c / k }')
  echo "Build took $1 s (processor time $2 s, user + system; $klines thousand lines of production and test code: $per_kline s per thousand), tests took $3 s."
}

# Thousands of lines of production and test code (C and C++ sources and headers, benchmarks and
# tools left out), with one decimal: what the main build's processor time is set against.
qm_code_klines() {
  local files
  if git -C "$QM_ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git -C "$QM_ROOT" ls-files -z -- '*.cpp' '*.cc' '*.c' '*.h' '*.hpp' ':!bench/' ':!tools/' |
      (cd "$QM_ROOT" && xargs -0 cat) | wc -l)
  else
    files=$(cd "$QM_ROOT" && find . \( -path './build*' -o -path ./bench -o -path ./tools -o -path ./.git \) -prune -o \
      -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.h' -o -name '*.hpp' \) -print0 |
      xargs -0 cat | wc -l)
  fi
  awk -v n="$files" 'BEGIN { printf "%.1f", n / 1000 }'
}

# The folder of the WordPress files the benchmarks read (installed or unpacked by
# qm_install_fixtures); prints it, or says so and fails when there is none.
qm_wordpress_folder() {
  qm_install_fixtures >&2
  local folder
  for folder in /usr/share/wordpress "$QM_WORDPRESS_CACHE/usr/share/wordpress"; do
    [ -f "$folder/wp-settings.php" ] && { echo "$folder"; return 0; }
  done
  echo "no WordPress files found" >&2
  return 1
}

# Writes FILE ($1) of at least BYTES ($3) from whole PHP files of the WordPress folder ($2), in a
# fixed order; with fewer PHP files than the size, the same ones again.
qm_join_wordpress_php() {
  local large=$1 wordpress=$2 limit=$3 f part
  : >"$large"
  while IFS= read -r -d '' f; do
    cat "$f" >>"$large"
    [ "$(stat -c %s "$large")" -ge "$limit" ] && break
  done < <(find "$wordpress" -type f -name '*.php' -print0 | sort -z)
  if [ "$(stat -c %s "$large")" -lt "$limit" ]; then
    part=$large.part
    cp "$large" "$part"
    while [ "$(stat -c %s "$large")" -lt "$limit" ]; do cat "$part" >>"$large"; done
    rm -f "$part"
  fi
}

# Waits until the program of process $1 has settled: it used less than a tenth of a second of
# processor time in the last two seconds, or three minutes have passed.
qm_wait_settled() {
  local last now
  last=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
  for _ in $(seq 90); do
    sleep 2
    now=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
    ((now - last < 10)) && return 0
    last=$now
  done
}

# Installs Debian packages that only a benchmark needs (not the build's own list).
qm_bench_install() {
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

# The optimised build the benchmarks measure: QM_BENCH_BUILD_DIR when set (used as it is),
# else build-release/ beside build/, configured here. Builds the targets named (all when
# none) and sets QM_BENCH_BUILD to the folder. A benchmark that runs the program's parts in the
# tests' document host sets QM_BENCH_TESTS=ON first: its target exists only in a build with tests.
qm_bench_build() {
  QM_BENCH_BUILD=${QM_BENCH_BUILD_DIR:-$QM_ROOT/build-release}
  if [ -z "${QM_BENCH_BUILD_DIR:-}" ]; then
    QM_BUILD_DIR=$QM_BENCH_BUILD QM_BUILD_TYPE=Release qm_configure -DQM_BUILD_TESTS=${QM_BENCH_TESTS:-OFF} >/dev/null
  fi
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  QM_BUILD_DIR=$QM_BENCH_BUILD qm_build "${targets[@]}" >/dev/null
}

# The quillmere program a benchmark runs, in QM_BENCH_QM: QM_BENCH_PROGRAM when set (a copy of an
# older build's bin folder, to measure old and new in turns; built by no one), else the one
# qm_bench_build builds.
qm_bench_program() {
  if [ -n "${QM_BENCH_PROGRAM:-}" ]; then
    QM_BENCH_QM=$QM_BENCH_PROGRAM QM_BENCH_BUILD=$(dirname "$QM_BENCH_PROGRAM")
  else
    qm_bench_build quillmere
    QM_BENCH_QM=$QM_BENCH_BUILD/bin/quillmere
  fi
}

# A virtual screen (Xvfb) with a window manager (openbox) at the display given, for what must be
# measured as a user meets it; exports DISPLAY. qm_stop_screen ends both.
QM_SCREEN_PIDS=()
qm_virtual_screen() {
  local display=$1
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  QM_SCREEN_PIDS+=($!)
  for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.05; done
  DISPLAY=$display openbox >/dev/null 2>&1 &
  QM_SCREEN_PIDS+=($!)
  sleep 0.5
  export DISPLAY=$display
  unset QT_QPA_PLATFORM
}

# The visible windows of the virtual screen, largest first ("id width height" a line).
qm_screen_windows() {
  local wid
  for wid in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    xdotool getwindowgeometry --shell "$wid" 2>/dev/null | awk -F= -v w="$wid" \
      '$1 == "WIDTH" { x = $2 } $1 == "HEIGHT" { y = $2 } END { if (x > 1 && y > 1) print w, x, y }'
  done | sort -k2,2nr -k3,3nr
}

# Puts the caret of the editor window $1 about the middle of a file of $2 lines: Ctrl+End, then
# Page Up for half the file.
qm_caret_to_middle() {
  local page
  xdotool key --delay 0 ctrl+End
  sleep 1
  page=$(xdotool getwindowgeometry --shell "$1" | awk -F= '$1 == "HEIGHT" { print int($2 / 18) }')
  xdotool key --delay 2 --repeat $(($2 / 2 / page)) Page_Up
}

qm_stop_screen() {
  local pid
  for pid in "${QM_SCREEN_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${QM_SCREEN_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  QM_SCREEN_PIDS=()
}

