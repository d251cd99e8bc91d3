# Shared by scripts/test and scripts/demo: build folder, configure and build, a private X display and Wine prefix.
# Every process started here is recorded and stopped by fq_cleanup, which callers install as an EXIT trap.

FQ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
FQ_BUILD=${FQ_BUILD_DIR:-$FQ_ROOT/build}
case "$FQ_BUILD" in /*) ;; *) FQ_BUILD=$FQ_ROOT/$FQ_BUILD ;; esac
FQ_XVFB_PID=
FQ_WINE_STARTED=

fq_need_setup() {
  local tool
  for tool in i686-w64-mingw32-g++-posix i686-w64-mingw32-widl wine wineserver Xvfb cmake ninja python3 openssl; do
    command -v "$tool" >/dev/null 2>&1 || return 0
  done
  [ -d /usr/src/googletest ] || return 0
  [ -f /usr/i686-w64-mingw32/include/zlib.h ] || return 0
  local pkg
  for pkg in wine32:i386 fonts-wine fonts-wqy-microhei xauth; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || return 0
  done
  return 1
}

fq_setup() {
  if fq_need_setup; then
    bash "$FQ_ROOT/scripts/setup"
  fi
}

# One run per build folder (and so per Wine prefix): scripts/test, scripts/demo and scripts/fuzz build
# into it, start its prefix and stop it at the end, so a second run at the same time would break the
# first. The second one stops at once and names the run that holds the folder. Helpers started by the
# holding run that source this file again (FQ_LOCKED_BUILD names the folder it holds) pass through.
fq_lock_build() {
  local what=${1:-${0##*/}}
  [ "${FQ_LOCKED_BUILD:-}" = "$FQ_BUILD" ] && return 0
  mkdir -p "$FQ_BUILD" || return 1
  local lock="$FQ_BUILD/.fq-run.lock"
  # Descriptor 9 holds the lock. Programs that may outlive the run (Xvfb, the persistent wineserver and
  # Wine's services) are started with it closed, so the lock ends with the run even when it is killed.
  # Opened for append: the holder's line must stay readable until this run holds the lock.
  exec 9>>"$lock" || return 1
  if ! flock -n 9; then
    local holder
    holder=$(cat "$lock" 2>/dev/null)
    exec 9>&-
    echo "$what: $FQ_BUILD is in use by ${holder:-another run}; wait for it to end, or give this run" \
      "another build folder (FQ_BUILD_DIR)." >&2
    return 1
  fi
  printf '%s (pid %s, started %s)\n' "$what" "$$" "$(date -u '+%Y-%m-%d %H:%M:%S UTC')" >"$lock"
  export FQ_LOCKED_BUILD="$FQ_BUILD"
}

# Runs a command (scripts/test: ctest) so that an interrupt of the run reaches it and is told as an
# interrupt, not as the command's failure: 130 after INT or TERM, else the command's status.
fq_interruptible() {
  local what=$1
  shift
  local pid rc stopped=
  "$@" &
  pid=$!
  # A command started in the background of a script ignores INT: it is told by TERM.
  trap 'stopped=1; kill -TERM "$pid" 2>/dev/null' INT TERM
  # wait returns early when a trapped signal arrives; the command may still be ending.
  while :; do
    wait "$pid"
    rc=$?
    kill -0 "$pid" 2>/dev/null || break
  done
  trap 'exit 130' INT TERM
  if [ -n "$stopped" ]; then
    echo "$what was interrupted: it did not run to its end, so a failure listed above may be one it stopped." >&2
    return 130
  fi
  return "$rc"
}

# After a sample program ran: true when the step failed, with the reason on stderr (the program's
# failure, or that it ended well without writing what it was to write); false when it succeeded and
# every named file exists.
fq_step_failed() {
  local what=$1 rc=$2 file missing=
  shift 2
  for file in "$@"; do
    [ -f "$file" ] || missing="$missing $file"
  done
  if [ "$rc" -ne 0 ]; then
    echo "$what failed (exit code $rc)." >&2
  elif [ -n "$missing" ]; then
    echo "$what ended without an error but did not write:$missing" >&2
  else
    return 1
  fi
  return 0
}

# Builds everything, or only the named targets (and what they depend on).
fq_build() {
  if [ ! -f "$FQ_BUILD/build.ninja" ]; then
    cmake -S "$FQ_ROOT" -B "$FQ_BUILD" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$FQ_ROOT/cmake/toolchain-mingw32.cmake" >/dev/null
  fi
  if [ "$#" -gt 0 ]; then
    cmake --build "$FQ_BUILD" --parallel "$(nproc)" --target "$@"
  else
    cmake --build "$FQ_BUILD" --parallel "$(nproc)"
  fi
}

# Wine's helper processes of our prefix end a moment after the server; wait for them (found by their
# environment; zombies have already ended).
fq_wait_prefix_gone() {
  local i pid busy
  for i in $(seq 50); do
    busy=
    for pid in $(pgrep -f 'wine|\.exe' 2>/dev/null); do
      [ "$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1)" = Z ] && continue
      if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
        busy=1
        break
      fi
    done
    [ -z "$busy" ] && return 0
    sleep 0.1
  done
}

fq_cleanup() {
  if [ -n "$FQ_WINE_STARTED" ]; then
    WINEPREFIX="$WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX="$WINEPREFIX" wineserver -w >/dev/null 2>&1 || true
    fq_wait_prefix_gone
  fi
  if [ -n "$FQ_XVFB_PID" ]; then
    kill "$FQ_XVFB_PID" 2>/dev/null || true
    wait "$FQ_XVFB_PID" 2>/dev/null || true
  fi
  FQ_XVFB_PID=
  FQ_WINE_STARTED=
}

# Our own Xvfb on a free display (Xvfb picks it and writes the number to the pipe).
fq_start_display() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 9>&- &
  FQ_XVFB_PID=$!
  local n
  if ! read -r -t 20 n <"$fifo"; then
    rm -f "$fifo"
    echo "could not start Xvfb" >&2
    return 1
  fi
  rm -f "$fifo"
  export DISPLAY=":$n"
}

# Wine's programs of our prefix now running, one line each (their command lines, found by their environment).
fq_prefix_programs() {
  local pid
  for pid in $(pgrep -f '\.exe' 2>/dev/null); do
    [ "$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1)" = Z ] && continue
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null
    echo
  done
}

# A sound running prefix has exactly one services.exe and one rpcss.exe; a prefix booted under a server
# that was already persistent has two services.exe and no rpcss.exe, and every call that needs RpcSs
# (the running-object table, OLE local servers) then waits 10 s and fails. rpcss starts a moment after
# services: wait up to 10 s for it.
fq_prefix_sound() {
  local i list
  for i in $(seq 100); do
    list=$(fq_prefix_programs)
    if [ "$(grep -c '\\services\.exe' <<<"$list")" -eq 1 ] && [ "$(grep -c '\\rpcss\.exe' <<<"$list")" -eq 1 ]; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Makes a new prefix: wineboot first, under a server of its own that is let end, then our settings.
fq_make_prefix() {
  mkdir -p "$WINEPREFIX"
  WINEDLLOVERRIDES="mscoree,mshtml=d" wineboot -i >/dev/null 2>&1 9>&-
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
  local face link='wqy-microhei.ttc,WenQuanYi Micro Hei'
  for face in Tahoma "DejaVu Sans" "Segoe UI" Arial "Microsoft Sans Serif" SimSun; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$face" /t REG_MULTI_SZ /d "$link" /f >/dev/null
  done
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v '宋体' /d 'WenQuanYi Micro Hei' /f >/dev/null
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'SimSun' /d 'WenQuanYi Micro Hei' /f >/dev/null
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v '微软雅黑' /d 'WenQuanYi Micro Hei' /f >/dev/null
  # The boot's own server must end before the persistent one starts.
  wineserver -w
  touch "$WINEPREFIX/.fq-ready"
}

# The persistent server of our prefix and Wine's services, started detached from any pipe: started by a
# test under ctest they would hold ctest's output pipe open after the test ends.
fq_run_prefix() {
  wineserver -p 9>&-
  FQ_WINE_STARTED=1
  wine cmd /c exit 0 </dev/null >/dev/null 2>&1 9>&-
}

fq_stop_prefix() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  fq_wait_prefix_gone
}

# Debian's Wine does not look in fonts-wine's folder: the prefix's own Fonts folder is where it finds
# Tahoma (the framework's default face) and the other Windows faces.
fq_prefix_fonts() {
  local ttf
  for ttf in /usr/share/wine/fonts/*.ttf; do
    [ -f "$ttf" ] && [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/${ttf##*/}" ] &&
      cp "$ttf" "$WINEPREFIX/drive_c/windows/Fonts/"
  done
  return 0
}

# A private prefix in the build tree, made once (wineboot, then the persistent server that keeps every
# later run fast) and checked each time it starts.
fq_start_wine() {
  export WINEPREFIX="$FQ_BUILD/wineprefix"
  export WINEDEBUG=-all
  export WINEARCH=win32
  [ -f "$WINEPREFIX/.fq-ready" ] || fq_make_prefix
  fq_prefix_fonts
  fq_run_prefix
  if ! fq_prefix_sound; then
    echo "fq_start_wine: $WINEPREFIX runs $(fq_prefix_programs | grep -c '\\services\.exe') services.exe and" \
      "$(fq_prefix_programs | grep -c '\\rpcss\.exe') rpcss.exe (one of each expected): rebuilding it" >&2
    fq_stop_prefix
    rm -rf "$WINEPREFIX"
    fq_make_prefix
    fq_prefix_fonts
    fq_run_prefix
    if ! fq_prefix_sound; then
      echo "fq_start_wine: the rebuilt prefix $WINEPREFIX still lacks one services.exe and one rpcss.exe" >&2
      return 1
    fi
  fi
}
