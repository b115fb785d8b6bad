#!/bin/sh
# The demo launcher stops the demo site however the program ends, and a stopped launcher
# takes the program down with it.
# usage: launcher_test.sh STREVO STREVO_DEMO_SITE STREVO_DEMO_LAUNCHER
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/strevo-launcher.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cp "$1" "$dir/strevo"
cp "$2" "$dir/strevo-demo-site"
cp "$3" "$dir/strevo-demo"
export QT_QPA_PLATFORM=offscreen
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The processes that run this copy of a program.
pids_of() {
    for exe in /proc/[0-9]*/exe; do
        [ "$exe" -ef "$dir/$1" ] 2>/dev/null || continue
        pid=${exe#/proc/}
        echo "${pid%/exe}"
    done
}

# Waits up to 20 s until the command succeeds.
wait_for() {
    tries=0
    until "$@"; do
        tries=$((tries + 1))
        [ "$tries" -ge 200 ] && return 1
        sleep 0.1
    done
}

program_is_up() { [ -n "$(pids_of strevo)" ] && [ -e "$dir/libxl.so" ]; }
program_refused() { [ -n "$(pids_of strevo)" ] && grep -q -- --bogus "$dir/out"; }
launcher_ended() { [ ! -d "/proc/$launcher" ] || grep -q '^[0-9]* ([^)]*) Z' "/proc/$launcher/stat"; }
nothing_runs() { [ -z "$(pids_of strevo)$(pids_of strevo-demo-site)" ]; }

# Starts the launcher, lets the named action end things, and checks how it ended.
check() {
    name=$1 expected_status=$2 action=$3
    shift 3
    "$dir/strevo-demo" "$@" >"$dir/out" 2>&1 &
    launcher=$!
    if [ "$action" = refused ]; then
        # The refusal waits in a message box; SIGTERM answers it like its button.
        wait_for program_refused || fail "$name: the program did not tell"
        kill -TERM "$(pids_of strevo)"
    else
        wait_for program_is_up || fail "$name: the program did not start"
        case $action in
            close) kill -TERM "$(pids_of strevo)" ;;
            crash) kill -KILL "$(pids_of strevo)" ;;
            stop-launcher) kill -TERM "$launcher" ;;
        esac
    fi
    wait_for launcher_ended || { fail "$name: the launcher did not end"; kill -KILL "$launcher"; }
    wait "$launcher"
    status=$?
    [ "$status" = "$expected_status" ] || fail "$name: launcher status $status, expected $expected_status"
    wait_for nothing_runs || fail "$name: still running: $(pids_of strevo) $(pids_of strevo-demo-site)"
    if [ "$action" = close ] || [ "$action" = stop-launcher ]; then
        wait_for test ! -e "$dir/libxl.so" || fail "$name: the library file stayed"
    fi
    kill -KILL $(pids_of strevo) $(pids_of strevo-demo-site) 2>/dev/null
    rm -f "$dir/libxl.so" "$dir/del.sh"
}

check "window closed" 0 close
check "program refuses its arguments" 2 refused --bogus
check "program crashes" 137 crash
check "launcher stopped" 143 stop-launcher

[ "$failures" -eq 0 ] && echo "launcher: all cases passed"
exit "$failures"
