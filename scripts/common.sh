# Shared by scripts/run and scripts/test: package installation and build helpers.
# Sourced, not run.

# What building the program needs (espeak-ng, sox and vorbis-tools make its sound files).
BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config liblua5.4-dev
  libx11-dev libxtst-dev libgl-dev libgl1-mesa-dev mesa-common-dev libgl1-mesa-dri libglx-mesa0
  portaudio19-dev libasound2-dev libasound2-plugins libstb-dev
  libfreetype-dev fonts-dejavu-core fonts-lohit-deva
  espeak-ng sox vorbis-tools
)
# What the tests need besides: GoogleTest, Google Benchmark, a virtual X server,
# screenshot tools and sound tools for fixtures, and the formatter the format check runs.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-apps x11-utils imagemagick vorbis-tools sox tzdata clang-format clang lld
)
# The test build's compiler and linker (scripts/test; docs/testing.md says why).
TEST_TOOLCHAIN=(
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
  -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld
)

# What the clang test build and the fuzz targets need: clang and its sanitizer and libFuzzer
# runtimes.
CLANG_PACKAGES=(clang libclang-rt-14-dev)

# ensure_packages NAME...: installs those that are missing (needs root or sudo).
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then sudo="sudo"; else
      echo "Missing packages and not root: ${missing[*]}" >&2
      return 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build_jobs: how many jobs the build (and the test run) may use: MORROWGAST_JOBS when it is
# set to a whole number of at least 1, else one per processor.
build_jobs() {
  if [[ "${MORROWGAST_JOBS:-}" =~ ^[1-9][0-9]*$ ]]; then
    echo "$MORROWGAST_JOBS"
    return 0
  fi
  if [ -n "${MORROWGAST_JOBS:-}" ]; then
    echo "MORROWGAST_JOBS=${MORROWGAST_JOBS} is not a whole number of at least 1;" \
      "using one job per processor" >&2
  fi
  nproc 2>/dev/null || echo 2
}

# start_xvfb WIDTHxHEIGHT: starts a virtual X server on a free display, exports DISPLAY and
# registers its shutdown at exit.
start_xvfb() {
  local geometry="$1"
  local n=90
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
  Xvfb ":${n}" -screen 0 "${geometry}x24" -nolisten tcp +extension GLX >/tmp/xvfb-${n}.log 2>&1 &
  XVFB_PID=$!
  trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
  export DISPLAY=":${n}"
  local i
  for i in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X${n}" ] && return 0
    sleep 0.1
  done
  echo "Xvfb did not start on :${n}" >&2
  cat /tmp/xvfb-${n}.log >&2
  return 1
}

# export_test_environment: what every test run needs besides a display: sanitizer options and
# a Mesa that runs no threads of its own.
export_test_environment() {
  # intercept_tls_get_addr=0: clang 14's (and gcc 12's) sanitizer runtime misreads the extent
  # of a thread's dynamic TLS block (Mesa's LLVM) that starts 16 bytes into a page, and the
  # exit-time leak scan then crashes ("Tracer caught signal 11", status 1) in about 1 process in
  # 256 that draws on its main thread.  Our code has no dynamic TLS; fewer roots can only add
  # leak reports, never hide one.  docs/testing.md "LeakSanitizer and dynamic TLS".
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0:${ASAN_OPTIONS:-}"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
  # Mesa's shader cache writes from a thread of its own; tests need no cache between runs.
  export MESA_SHADER_CACHE_DISABLE=true
  # llvmpipe rasterises on the calling thread instead of a pool of one thread per core (16
  # threads that live until exit, as the test display is never closed).  LeakSanitizer's
  # exit-time scan then stops only the test's own threads, and parallel GL tests do not each
  # start a thread per core.
  export LP_NUM_THREADS=0
}
