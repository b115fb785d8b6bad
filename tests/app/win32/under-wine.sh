# What the Wine end-to-end scripts share; sourced by window-under-wine and zip-under-wine.
# Before sourcing, set `me` (the script's name in its messages), `windows_build` (the Windows
# build: its Wine prefix window-prefix and strevo-window-probe.exe) and `shots` (where a
# failure leaves its screenshot). It gives
#   $work          a temporary folder, removed at exit (kept with KEEP_WORK=1)
#   cleanup_more   a function the script may define, run at exit before the display goes
#   fail TEXT      tells, leaves a screenshot, ends the script
#   start_display  a virtual display (Xvfb) for Wine's windows, as DISPLAY
#   prepare_prefix the Wine prefix, made once, with a CJK font for the window's texts
#   read_window, click NAME, type_into NAME TEXT
#                  the controls of the window titled Strevo1.6, found by the window probe,
#                  in the arrays left, top, width, height, checked, enabled and text
# Needs wine64, Xvfb, xdotool, ImageMagick's import and the zh_CN.UTF-8 locale.

if ! locale -a | grep -qix 'zh_CN.utf8'; then
    echo "$me: the zh_CN.UTF-8 locale is missing (locale-gen zh_CN.UTF-8)" >&2
    exit 1
fi

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEPREFIX=$windows_build/window-prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Code page 936 for the program's texts and paths needs a Chinese UTF-8 locale.
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
unset QT_QPA_PLATFORM

work=$(mktemp -d)
xvfb_pid=
cleanup_more() { :; }
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    cleanup_more
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
# A failure leaves the screen as it was in the screenshot folder.
fail() {
    echo "$me: $*" >&2
    [ -n "${DISPLAY:-}" ] && import -window root "$shots/$me-failure.png" 2>/dev/null || true
    exit 1
}

start_display() {
    local display_file=$work/display
    # Room for the window at 200 %.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -s "$display_file" ] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$display_file")
}

# A prefix of our own, made once; the UI font is replaced by a CJK font that is installed.
prepare_prefix() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        "$wine" wineboot -i >/dev/null 2>&1
    fi
    # A server that wineboot left running does as well as a new one (-p then says so and fails).
    "$wineserver" -p 2>/dev/null || true
    "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Microsoft YaHei UI' /t REG_SZ \
        /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
}

declare -A left top width height checked enabled text
probe() { "$wine" "$windows_build/bin/strevo-window-probe.exe" Strevo1.6 2>/dev/null | tr -d '\r'; }
read_window() {
    local report name l t w h c e rest
    report=$(probe)
    while read -r name l t w h c e rest; do
        [ -n "$name" ] || continue
        left[$name]=$l top[$name]=$t width[$name]=$w height[$name]=$h checked[$name]=${c:-} enabled[$name]=${e:-}
        text[$name]=${rest:-}
    done <<<"$report"
}

# A click in the middle of a control; on a radio button or check box, on its circle or box.
click() {
    local name=$1 x y
    if [[ $name == 单选框_* || $name == 复选框_* ]]; then x=$((left[$name] + 6)); else x=$((left[$name] + width[$name] / 2)); fi
    y=$((top[$name] + height[$name] / 2))
    xdotool mousemove "$x" "$y" click 1
    sleep 0.2
}

# Replaces an edit box's text by typing. xdotool types a character outside the keyboard map
# by mapping it onto a spare key for a moment; typed in one go with a pause between keys,
# Wine reads each key while its mapping holds, but now and then it reads one too late. The
# text is typed again (at most three times) until the box holds it.
type_into() {
    local name=$1 wanted=$2 attempt
    for attempt in 1 2 3; do
        click "$name"
        xdotool key End shift+Home BackSpace
        sleep 0.2
        xdotool type --delay 300 "$wanted"
        sleep 0.3
        read_window
        [ "${text[$name]}" = "$wanted" ] && return 0
    done
    fail "$name holds '${text[$name]}', not '$wanted'"
}
