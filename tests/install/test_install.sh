#!/usr/bin/env bash
# The installed program: installs the build into a temporary prefix, validates the desktop entry and
# the AppStream metainfo, starts the installed program once offscreen with a tel: link and checks that
# its data went to the per-user location and nothing under the prefix changed, and that the desktop
# entry installed for a user becomes the handler of tel: links. The user has the settings file of an
# earlier build: its values are taken into the file under the product's name, and it is left as it is.
# Usage: test_install.sh <build dir>
set -euo pipefail
build="$1"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/vantuai lib/vantuai/vantuai lib/vantuai/libvantuai_webpages.so lib/vantuai/installed-copy lib/vantuai/share/sounds/ring.wav \
         share/applications/vantuai.desktop share/metainfo/example.vantuai.Softphone.metainfo.xml \
         share/icons/hicolor/48x48/apps/vantuai.png share/icons/hicolor/scalable/apps/vantuai.svg; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
[ "$(readlink "$prefix/bin/vantuai")" = "../lib/vantuai/vantuai" ] || fail "bin/vantuai does not lead to the program"
# The audio-only media library, where the build makes one, lies beside the program.
media=""
if grep -q '^VANTUAI_AUDIO_ONLY_MEDIA:BOOL=ON' "$build/CMakeCache.txt"; then
  media="$prefix/lib/vantuai/libmediastreamer.so.12"
  [ -e "$media" ] || fail "not installed: lib/vantuai/libmediastreamer.so.12"
fi
# So does the SIP stack with the program's fixes.
sipstack=""
if grep -q '^VANTUAI_PATCHED_SIP_STACK:BOOL=ON' "$build/CMakeCache.txt"; then
  sipstack="$prefix/lib/vantuai/libbellesip.so.1"
  [ -e "$sipstack" ] || fail "not installed: lib/vantuai/libbellesip.so.1"
fi

desktop-file-validate "$prefix/share/applications/vantuai.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "$prefix/share/metainfo/example.vantuai.Softphone.metainfo.xml" \
  || fail "metainfo invalid"
grep -q '^MimeType=.*x-scheme-handler/tel;' "$prefix/share/applications/vantuai.desktop" \
  || fail "the desktop entry does not handle tel:"

# The installed program, started once as a user would from a tel: link.
listing() { (cd "$prefix" && find . -printf '%p %s %T@ %m\n' | sort); }
before="$(listing)"
home="$work/home"
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
old_settings="$home/.config/Brelko Softphone/RedavUV.conf"
mkdir -p "$(dirname "$old_settings")"
printf '[General]\nRun=0\nKeptFromEarlierBuild=yes\n' >"$old_settings"
old_before="$(md5sum <"$old_settings")"
log="$home/.local/share/vantuai/data/logs"
env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
  QT_QUICK_BACKEND=software QTWEBENGINE_DISABLE_SANDBOX=1 \
  "$prefix/bin/vantuai" tel:0312345678 >"$work/out.txt" 2>&1 &
pid=$!
for _ in $(seq 1 300); do
  [ -n "$(ls -A "$log" 2>/dev/null)" ] && [ -e "$home/.local/share/vantuai/data/sftpdata" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/out.txt" >&2; fail "the installed program ended early"; }
  sleep 0.1
done
sleep 1
kill -0 "$pid" 2>/dev/null || { cat "$work/out.txt" >&2; fail "the installed program ended"; }
if [ -n "$media" ]; then
  grep -qF "$media" "/proc/$pid/maps" || fail "the installed program does not load the media library beside it"
fi
if [ -n "$sipstack" ]; then
  grep -qF "$sipstack" "/proc/$pid/maps" || fail "the installed program does not load the SIP stack beside it"
fi
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the installed program did not end on SIGTERM"
wait "$pid" || true
pid=""

[ -e "$home/.local/share/vantuai/data/sftpdata" ] || fail "no settings database in the per-user location"
[ -n "$(ls -A "$log")" ] || fail "no program log in the per-user location"
grep -rq "\[main\]argc: 2" "$log" || fail "the program log does not show the link argument"
after="$(listing)"
settings="$home/.config/vantuai/vantuai.conf"
[ -e "$settings" ] || fail "no settings file under the product's name"
grep -qx 'KeptFromEarlierBuild=yes' "$settings" || fail "the earlier build's settings were not taken over: $(cat "$settings")"
grep -qx 'Run=0' "$settings" || fail "the settings file does not record the normal end: $(cat "$settings")"
[ "$(md5sum <"$old_settings")" = "$old_before" ] || fail "the earlier build's settings file changed"
grep -rqF "[settings] took 2 value(s) from the settings file of an earlier version, $old_settings" "$log" \
  || fail "the program log does not say that the earlier settings were taken over"
[ "$before" = "$after" ] || { diff <(echo "$before") <(echo "$after") >&2; fail "the program wrote under the prefix"; }

# The desktop entry installed for a user handles tel: links.
export XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_DATA_DIRS="$prefix/share"
desktop-file-install --dir="$XDG_DATA_HOME/applications" "$prefix/share/applications/vantuai.desktop"
HOME="$home" xdg-mime default vantuai.desktop x-scheme-handler/tel
handler="$(HOME="$home" xdg-mime query default x-scheme-handler/tel)"
[ "$handler" = "vantuai.desktop" ] || fail "tel: handler is '$handler'"

echo "PASS: installed under $prefix, data per user, tel: handled by $handler"
