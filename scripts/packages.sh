# Debian packages Travik needs to build, test and run; sourced by scripts/run and scripts/test.
TRAVIK_PACKAGES=(
    build-essential cmake ninja-build
    qt6-base-dev qt6-svg-dev libqt6sql6-sqlite libgl-dev
    sqlite3 libsqlite3-dev libbenchmark-dev fonts-noto-color-emoji
    libxlsxwriter-dev libzip-dev zlib1g-dev libqrencode-dev pkg-config
)

# Installs whichever of the packages are missing, through sudo when not root.
travik_install_packages() {
    local missing=()
    local package
    for package in "${TRAVIK_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

# What scripts/fuzz needs besides: clang, its libFuzzer and sanitizer
# runtimes (libclang-rt-14-dev on Debian 12) and llvm-symbolizer for the
# stack traces. Not part of the test suite's list.
TRAVIK_FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm)
