#!/usr/bin/env bash
# pact: deps | build | run | test [--sanitize] [ctest options] | bench [name...] | fuzz [seconds] | package | check
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD=${PACT_BUILD_DIR:-$ROOT/build}

PACKAGES=(
  g++ lld cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n
  libxlsxwriter-dev libminizip-dev libgsf-1-dev nettle-dev libsqlite3-dev libicu-dev libpq-dev
  libpoppler-qt6-dev tesseract-ocr tesseract-ocr-chi-sim
  fonts-wqy-microhei xvfb xdotool poppler-utils postgresql clang-format clang-tidy
  dpkg-dev file desktop-file-utils
)

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

deps() {
  local missing=() p start=$SECONDS
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "pact: installing ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  echo "pact: installing took $((SECONDS - start)) s"
}

# build [target]: everything, or the one target named.
build() {
  local start=$SECONDS
  # One compiler cache for every clone on this machine.
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/pact-ccache}
  export CCACHE_BASEDIR=$ROOT CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  if [ ! -f "$BUILD/build.ninja" ]; then
    # shellcheck disable=SC2086
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache ${PACT_CMAKE_ARGS:-}
  fi
  cmake --build "$BUILD" -j "$(nproc)" ${1:+--target "$1"}
  echo "pact: build took $((SECONDS - start)) s"
}

# libFuzzer on the message parser, built with clang in build-fuzz, for `seconds` (default 60) on a
# copy of the seed corpus; what it finds stays in build-fuzz/corpus, a crash in build-fuzz/crash-*.
fuzz() {
  local seconds=${1:-60} dir=$ROOT/build-fuzz p missing=()
  for p in clang libclang-rt-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "pact: installing ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/pact-ccache}
  export CCACHE_BASEDIR=$ROOT CCACHE_NOHASHDIR=1
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DPACT_FUZZ=ON -DPACT_PCH=OFF
  fi
  cmake --build "$dir" -j "$(nproc)" --target fuzz_protocol
  mkdir -p "$dir/corpus"
  cp "$ROOT"/tests/fuzz/corpus/* "$dir/corpus/"
  "$dir/bin/fuzz_protocol" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus"
}

# A throwaway PostgreSQL cluster in a temporary folder, on a free loopback port.
PG_DIR=
pg_start() {
  local bin run=() port
  bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
  PG_DIR=$(mktemp -d /tmp/pact-pg.XXXXXX)
  if [ "$(id -u)" = 0 ]; then
    chown postgres: "$PG_DIR"
    run=(runuser -u postgres --)
  fi
  local password
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  printf '%s\n' "$password" >"$PG_DIR/pw"
  chmod 600 "$PG_DIR/pw"
  [ "$(id -u)" = 0 ] && chown postgres: "$PG_DIR/pw"
  "${run[@]}" "$bin/initdb" -D "$PG_DIR/data" -U pact --auth=scram-sha-256 --pwfile="$PG_DIR/pw" \
    -E UTF8 --locale=C.UTF-8 >"$PG_DIR/initdb.log" 2>&1 || { cat "$PG_DIR/initdb.log"; return 1; }
  for port in $(seq 55432 55632); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
    if "${run[@]}" "$bin/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w -t 60 \
        -o "-p $port -k $PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
        start >/dev/null; then
      export PACT_PG_HOST=127.0.0.1 PACT_PG_PORT=$port PACT_PG_USER=pact PACT_PG_PASSWORD=$password
      echo "pact: PostgreSQL on 127.0.0.1:$port"
      return 0
    fi
  done
  cat "$PG_DIR/server.log"
  return 1
}

pg_stop() {
  [ -n "$PG_DIR" ] || return 0
  local bin run=()
  bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
  [ "$(id -u)" = 0 ] && run=(runuser -u postgres --)
  "${run[@]}" "$bin/pg_ctl" -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PG_DIR"
  PG_DIR=
}

run_tests() {
  local status=0 start
  cd "$BUILD"
  echo "== tests on SQLite"
  start=$SECONDS
  ctest -LE pg --output-on-failure -j "$(nproc)" "$@" || status=1
  echo "pact: SQLite suites took $((SECONDS - start)) s"
  echo "== database tests on PostgreSQL"
  start=$SECONDS
  trap pg_stop EXIT
  pg_start
  ctest -L pg --output-on-failure -j "$(nproc)" "$@" || status=1
  pg_stop
  echo "pact: PostgreSQL suites took $((SECONDS - start)) s (with the cluster's start and stop)"
  return $status
}

# `test --sanitize`: the same suites built with AddressSanitizer and UndefinedBehaviorSanitizer in
# a folder of their own. The first finding ends its test with a report on stderr; leaks that only
# third-party libraries make are listed, each with its reason, in tests/sanitize/lsan.supp.
use_sanitizers() {
  BUILD=${BUILD%/}-sanitize
  PACT_CMAKE_ARGS="-DPACT_SANITIZE=ON ${PACT_CMAKE_ARGS:-}"
  export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:${ASAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
  export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitize/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
}

# The embedded default: a SQLite installation in run/ on first use, the server (with its window, in
# the background, left running when the client closes) and a client connected to it. Without a
# display the server runs as a service in the foreground.
run_system() {
  local server=$ROOT/run/server client=$ROOT/run/client port
  if [ ! -f "$server/Ser_PactIni.ini" ]; then
    "$BUILD/bin/pactserver" --init sqlite --dir "$server" --company "${PACT_COMPANY:-我的公司}"
  fi
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "pact: no display; pactserver runs as a service here (Ctrl-C ends it)"
    exec "$BUILD/bin/pactserver" --headless --dir "$server"
  fi
  port=$(sed -n 's/^Dk=\([0-9]*\).*/\1/p' "$server/Ser_PactIni.ini")
  if [ ! -f "$client/Cli_PactIni.ini" ]; then
    mkdir -p "$client"
    printf '[Cli_PactSet]\r\nServer=127.0.0.1\r\nDk=%s\r\n' "${port:-5177}" >"$client/Cli_PactIni.ini"
  fi
  # a second server for the same folder only raises the first one's window and ends
  setsid "$BUILD/bin/pactserver" --dir "$server" >/dev/null 2>&1 < /dev/null &
  sleep 1
  echo "pact: pactserver runs (settings in $server); starting pactclient"
  "$BUILD/bin/pactclient" --dir "$client"
}

run_benchmarks() {
  trap pg_stop EXIT
  pg_start
  local b name names=("$@")
  [ ${#names[@]} -gt 0 ] || names=("*")
  for name in "${names[@]}"; do
    for b in "$BUILD"/bin/bench_$name; do
      echo "== $(basename "$b")"
      QT_QPA_PLATFORM=offscreen "$b"
    done
  done
  pg_stop
}

# The Debian packages pact-client, pact-server and pact-common, into build/packages.
package() {
  (cd "$BUILD" && rm -rf packages && cpack -G DEB)
  ls -l "$BUILD"/packages/*.deb
}

# Every C++ file as .clang-format writes it, and clang-tidy's checks (.clang-tidy) clean on every
# source file; tidy reads the compile commands of the build without precompiled headers.
check() {
  local files
  mapfile -t files < <(git -C "$ROOT" ls-files '*.cpp' '*.h')
  (cd "$ROOT" && clang-format --dry-run -Werror "${files[@]}")
  echo "pact: format clean (${#files[@]} files)"
  BUILD=${PACT_NOPCH_DIR:-$ROOT/build-nopch} PACT_CMAKE_ARGS="-DPACT_PCH=OFF" build
  run-clang-tidy -p "${PACT_NOPCH_DIR:-$ROOT/build-nopch}" -j "$(nproc)" -quiet \
    "$ROOT/(client|common|server)/.*\.cpp\$" >"${PACT_NOPCH_DIR:-$ROOT/build-nopch}/tidy.log" 2>&1 || {
    sed "s/\x1b\[[0-9;]*m//g" "${PACT_NOPCH_DIR:-$ROOT/build-nopch}/tidy.log" | grep -E "(warning|error):" | sort -u
    echo "pact: clang-tidy found the above" >&2
    return 1
  }
  echo "pact: clang-tidy clean"
}

case "${1:-}" in
  deps) deps ;;
  build) deps; build ;;
  run) deps; build; run_system ;;
  test)
    shift
    if [ "${1:-}" = --sanitize ]; then shift; use_sanitizers; fi
    deps; build pact_suites; run_tests "$@" ;;
  bench) shift; deps; build; run_benchmarks "$@" ;;
  fuzz) shift; deps; fuzz "$@" ;;
  package) deps; build; package ;;
  check) deps; check ;;
  *) echo "usage: ./pact deps|build|run|test [--sanitize] [ctest options]|bench [name...]|fuzz [seconds]|package|check" >&2; exit 2 ;;
esac
