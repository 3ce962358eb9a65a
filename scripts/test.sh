#!/usr/bin/env bash
# Sets up, checks the formatting, builds and runs every test, in two passes:
#   normal    a RelWithDebInfo build in build/ (KD7M_BUILD_DIR)
#   sanitize  the same tree built with AddressSanitizer and UndefinedBehaviorSanitizer
#             in build-sanitize/ (KD7M_SANITIZE_BUILD_DIR); the first finding fails its test
# usage: scripts/test.sh [--normal | --sanitize]    (default: both passes)
#   KD7M_JOBS=N   compile and test jobs (default: every core)
# Each pass configures, checks that setup.sh installs every package the configured build
# found, builds once and runs CTest. Every step runs even after an earlier one failed, so
# that one run shows every fault; the exit status is 1 when any step failed.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

passes=(normal sanitize)
case ${1:-} in
    "") ;;
    --normal) passes=(normal) ;;
    --sanitize) passes=(sanitize) ;;
    *)
        echo "usage: $0 [--normal | --sanitize]" >&2
        exit 2
        ;;
esac
jobs=${KD7M_JOBS:-$(nproc)}
failed=()

"$top/scripts/setup.sh" || exit 1

"$top/scripts/check_format.sh" || failed+=("format")

# The check lies in the shared tools beside the checkout (for a git worktree: beside
# its main checkout); without them only CI must fail.
setup_check=$top/../shared/tools/setup-covers-build
if [ ! -x "$setup_check" ] && common=$(git -C "$top" rev-parse --path-format=absolute --git-common-dir 2>/dev/null); then
    setup_check=$(dirname "$(dirname "$common")")/shared/tools/setup-covers-build
fi
check_setup_covers() {
    local build=$1
    if [ ! -x "$setup_check" ]; then
        echo "no $setup_check: the set-up check is skipped"
        [ -z "${CI:-}" ]
        return
    fi
    (cd "$top" && "$setup_check" scripts/setup.sh "$build")
}

run_pass() {
    local pass=$1 build cmake_args=() env=()
    case $pass in
        normal)
            build=${KD7M_BUILD_DIR:-$top/build}
            ;;
        sanitize)
            build=${KD7M_SANITIZE_BUILD_DIR:-$top/build-sanitize}
            cmake_args=(-DKD7M_SANITIZE=ON)
            # Test discovery runs the programs at build time, so the options hold for the build too.
            env=(ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=0
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1)
            ;;
    esac
    echo "== $pass pass in $build"
    if ! cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_args[@]}" >/dev/null; then
        failed+=("$pass: configure")
        return
    fi
    check_setup_covers "$build" || failed+=("$pass: set-up check")
    if ! env "${env[@]}" cmake --build "$build" --parallel "$jobs"; then
        failed+=("$pass: build")
        return
    fi
    (cd "$build" && env "${env[@]}" ctest --output-on-failure --parallel "$jobs" --timeout 600) ||
        failed+=("$pass: tests")
}

for pass in "${passes[@]}"; do
    run_pass "$pass"
done

if ((${#failed[@]})); then
    printf 'FAILED: %s\n' "${failed[@]}"
    exit 1
fi
echo "every check passed (${passes[*]})"
