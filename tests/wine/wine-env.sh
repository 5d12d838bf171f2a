# shellcheck shell=bash
# Sourced by the Wine helpers. Every run uses a prefix of the build's own, stays quiet, and can
# never stop to ask a question: no debugger on a crash, no Mono or Gecko installer, no menu
# entries written into the user's desktop.

# tw_wine_env PREFIX [EXTRA_OVERRIDES]: the environment for running programs in PREFIX.
tw_wine_env() {
  export WINEPREFIX="$1" WINEARCH=win32 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d${2:+;$2}"
}

# tw_wine_prefix PREFIX: makes the prefix once; a run that was cut short is redone.
tw_wine_prefix() {
  local prefix=$1
  # A case that hides the system's ddraw.dll gives it back when it ends; this covers one that was
  # killed first.
  local ddraw=$prefix/drive_c/windows/system32/ddraw.dll
  [ -f "$ddraw.away" ] && mv "$ddraw.away" "$ddraw"
  [ -f "$prefix/.tw-ready" ] && return 0
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    [ -f "$prefix/.tw-ready" ] && exit 0
    rm -rf "$prefix"
    tw_wine_env "$prefix"
    echo "wine: making the prefix $prefix (once)" >&2
    env -u DISPLAY wineboot -i </dev/null >/dev/null 2>&1 || exit 1
    wineserver -w
    # A crash ends the program at once instead of opening a dialog.
    env -u DISPLAY wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD \
      /d 0 /f </dev/null >/dev/null 2>&1 || exit 1
    wineserver -w
    touch "$prefix/.tw-ready"
  ) 9>"$prefix.lock"
}
