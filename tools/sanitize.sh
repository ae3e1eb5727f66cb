#!/usr/bin/env bash
# Builds korv and the whole test suite with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, with the shared sanitizer runtime that
# the in-process server libraries need) and runs the suite. Run it before
# landing a change to a reader of outside bytes, to object lifetimes or to
# threads:
#
#   tools/sanitize.sh                      # build-asan/ next to build/, whole suite
#   tools/sanitize.sh build-asan -R Registry   # a build folder, then ctest arguments
#
# With --thread first, it builds with ThreadSanitizer instead (in build-tsan/
# unless a folder follows) and runs the tests of the code where threads
# meet: the remoting server with requests side by side, the HTTP host of the
# test services (over HTTP and through a server library), the chat test
# service (its idle watch and hooks against polling clients), the
# QuickBooks exchange against its stand-in, in process and through its
# server library and connector, the saves that wait on it while a call is
# held or lost, and the windows that wait on a call or a print running on
# another thread:
#
#   tools/sanitize.sh --thread             # build-tsan/, those tests
#   tools/sanitize.sh --thread build-tsan -R ChatService
#
# Any sanitizer report fails the test it happens in (the process stops at the
# first report, which is in the test's output). KORV_JOBS sets the build jobs
# (default 5), KORV_TEST_JOBS the parallel tests (default 8). Needs the Debian
# packages clang and libclang-rt-14-dev; the first build takes as long as a
# normal one (the thread mode builds only its tests' targets).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode=address
if [ "${1:-}" = "--thread" ]; then
  mode=thread
  shift
fi
if [ "$mode" = thread ]; then
  build="${1:-$root/build-tsan}"
else
  build="${1:-$root/build-asan}"
fi
[ $# -gt 0 ] && shift

if [ "$mode" = thread ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKORV_SANITIZE=thread >/dev/null
  cmake --build "$build" -j "${KORV_JOBS:-5}" --target test_platform_remoting test_testsvc_chat test_quickbooks \
    test_testsvc_channels test_platform_widgets \
    test_backoffice_transaction_header test_backoffice_save_once
  # A gap of clang 14's runtime, named there.
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tools/tsan-suppressions.txt${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
  # The pinned-certificate test makes its certificate with a child process,
  # and clang 14's runtime fails a check of its own in a child forked from
  # threads.
  [ $# -gt 0 ] || set -- -R '^(BinMessage|Registries|RemotingServer|ChatServiceLimitsTest|ChatServiceFixture|QBLibraryTest|QBStandInTest|QBConnectorTest|QBLostAnswerTest|RoundTripTest|ChannelFailureTest|SlowClientTest|HostileRequestTest|BlockingCallWindow|OutputProgress|ScheduledTransactionTest|LostAnswerPropertyTest|SaveOncePropertyTest)\.' \
    -E '^QBConnectorTest\.HttpsTrustsOnlyThePinnedCertificate$'
  ctest --test-dir "$build" --output-on-failure --timeout 480 -j "${KORV_TEST_JOBS:-8}" "$@"
  exit
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKORV_SANITIZE=ON >/dev/null
cmake --build "$build" -j "${KORV_JOBS:-5}"

# The web engine's own code (Chromium inside libQt6WebEngineCore) deletes
# objects by a type of another size, which is none of ours to mend.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:new_delete_type_mismatch=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# Leaks inside Qt, PDFium, fontconfig and Chromium, each named there.
export LSAN_OPTIONS="suppressions=$root/tools/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
ctest --test-dir "$build" --output-on-failure --timeout 480 -j "${KORV_TEST_JOBS:-8}" "$@"
