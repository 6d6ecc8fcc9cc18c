#!/usr/bin/env bash
# The Debian package as a distribution would take it: packs the build with CPack as scripts/package
# does (into a temporary directory; the build directory is left as it is), and checks it with lintian
# (no error) and by its contents: the copyright file in the machine-readable format covering the
# program and the rebuilt libraries, the changelog and the manual page compressed in Debian's way, no
# maintainer scripts, stripped binaries, and the program and its modules built with Debian's hardening
# (read-only relocations bound at start, stack protector; every source of the program and its web
# pages module compiled with _FORTIFY_SOURCE=2: the compiler puts checked calls only where a size is
# known, and the program has none of them, which lintian reports as information).
# Usage: test_package.sh <build dir>
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.txt" 2>&1) \
  || { cat "$work/cpack.txt" >&2; fail "cpack failed"; }
debs=("$work"/out/vantuai_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -e "${debs[0]}" ] || fail "cpack made no single package: ${debs[*]}"
deb="${debs[0]}"
version="$(dpkg-deb -f "$deb" Version)"
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1))"

# lintian: every tag listed, the errors fail the test.
lintian --tag-display-limit 0 --display-info "$deb" >"$work/lintian.txt" 2>&1 || true
cat "$work/lintian.txt"
if grep -q '^E: ' "$work/lintian.txt"; then fail "lintian reports errors"; fi
grep -q '^[EW]: .*\(hardening\|unstripped\|no-copyright\|changelog\|manpage\|ldconfig\|description\)' "$work/lintian.txt" \
  && fail "lintian warns about what this package must get right"

dpkg-deb -x "$deb" "$work/root"
dpkg-deb -e "$deb" "$work/control"
doc="$work/root/usr/share/doc/vantuai"

# No maintainer scripts: nothing to do on install or removal (ldconfig does nothing for /usr/lib/vantuai).
for script in preinst postinst prerm postrm triggers; do
  [ ! -e "$work/control/$script" ] || fail "the package has a $script: $(cat "$work/control/$script")"
done
# What the desktop needs beside the libraries: Qt's Japanese texts and the icon theme the icons go into.
depends="$(dpkg-deb -f "$deb" Depends)"
for package in qt6-translations-l10n hicolor-icon-theme; do
  grep -qE "(^|, )$package(,|$| )" <<<"$depends" || fail "the package does not depend on $package: $depends"
done
# A real extended description, more than the summary.
[ "$(dpkg-deb -f "$deb" Description | tail -n +2 | grep -c .)" -ge 4 ] || fail "no extended description"

# The copyright file: the machine-readable format, the program's licence pointing at the common
# licence, and the rebuilt libraries with the source releases they come from and where our patches are.
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' <<<"$(head -1 "$doc/copyright")" \
  || fail "the copyright file is not machine-readable"
grep -q '^License: GPL-3+$' "$doc/copyright" && grep -q '/usr/share/common-licenses/GPL-3' "$doc/copyright" \
  || fail "the copyright file does not give the GPL-3+ with its common licence"
media="$(sed -n 's/^set(VANTUAI_MEDIA_DEBIAN_VERSION "\(.*\)")$/\1/p' "$(dirname "$0")/../../cmake/MediaStack.cmake")"
sipstack="$(sed -n 's/^set(VANTUAI_SIPSTACK_DEBIAN_VERSION "\(.*\)")$/\1/p' "$(dirname "$0")/../../cmake/SipStack.cmake")"
grep -qF "apt-get source mediastreamer2=$media" "$doc/copyright" || fail "copyright: no source of mediastreamer2 $media"
grep -qF "apt-get source belle-sip=$sipstack" "$doc/copyright" || fail "copyright: no source of belle-sip $sipstack"
grep -q '^Files: mediastreamer2/\*$' "$doc/copyright" && grep -q '^Files: belle-sip/\*$' "$doc/copyright" \
  || fail "copyright: no paragraphs of the bundled libraries"
if grep -q '^VANTUAI_PATCHED_SIP_STACK:BOOL=ON' "$build/CMakeCache.txt"; then
  diff -r "$(dirname "$0")/../../cmake/sip-stack-patches" "$doc/belle-sip-patches" >/dev/null \
    || fail "the SIP stack's patches in the package are not those the build applies"
fi

# The changelog and the manual page, gzip -9n (no name, no time stamp), the changelog of this version.
for f in "$doc/changelog.Debian.gz" "$work/root/usr/share/man/man1/vantuai.1.gz"; do
  [ -e "$f" ] || fail "not in the package: ${f#"$work/root"}"
  [ "$(od -An -tx1 -j4 -N4 "$f" | tr -d ' ')" = "00000000" ] || fail "${f#"$work/root"} carries a time stamp"
done
grep -qF "vantuai ($version)" <<<"$(zcat "$doc/changelog.Debian.gz" | head -1)" || fail "the changelog's latest entry is not $version"
LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$work/root/usr/share/man/man1/vantuai.1.gz" 2>"$work/man.txt" >/dev/null
[ ! -s "$work/man.txt" ] || { cat "$work/man.txt" >&2; fail "the manual page has groff warnings"; }

# Every ELF file stripped; the program, its web pages module and the rebuilt libraries hardened.
elves=0
while IFS= read -r -d '' f; do
  # (Each output is read whole before grep looks at it: grep -q would end a pipe early.)
  case "$(file -b "$f")" in ELF*) ;; *) continue ;; esac
  elves=$((elves + 1))
  name="${f#"$work/root"}"
  sections="$(readelf -SW "$f")"; segments="$(readelf -lW "$f")"; dynamic="$(readelf -dW "$f")"
  symbols="$(readelf --dyn-syms -W "$f")"
  ! grep -q '\.symtab\|\.debug_' <<<"$sections" || fail "not stripped: $name"
  grep -q 'GNU_RELRO' <<<"$segments" || fail "no read-only relocations: $name"
  grep -q 'BIND_NOW\|FLAGS.*NOW' <<<"$dynamic" || fail "relocations not bound at start (-z now): $name"
  grep -q ' UND __stack_chk_fail' <<<"$symbols" || fail "no stack protector: $name"
done < <(find "$work/root/usr/lib/vantuai" -type f -print0)
[ "$elves" -ge 2 ] || fail "only $elves binaries in /usr/lib/vantuai"
# The rebuilt libraries do have checked calls (the flags reach their own build).
for lib in libmediastreamer.so.12 libbellesip.so.1; do
  f="$work/root/usr/lib/vantuai/$lib"
  [ ! -e "$f" ] || grep -qE ' UND __[a-z0-9_]+_chk@' <<<"$(readelf --dyn-syms -W "$f")" || fail "no fortified calls: $lib"
done
# Every source of the program, its core and its web pages module compiled with the hardening flags.
python3 - "$build/compile_commands.json" <<'PY' || fail "sources of the program compiled without Debian's hardening flags"
import json, sys
wanted = ("-D_FORTIFY_SOURCE=2", "-fstack-protector-strong", "-Werror=format-security")
def target(command):
    words = command.split()
    output = words[words.index("-o") + 1] if "-o" in words else ""
    return output.split("CMakeFiles/")[-1].split(".dir/")[0]
ours = [c for c in json.load(open(sys.argv[1]))
        if target(c["command"]) in ("vantuai", "vantuai_core", "vantuai_webpages")]
bare = [c["file"] for c in ours if not all(w in c["command"].split() for w in wanted)]
print(f"{len(ours)} sources of the program, {len(bare)} without the flags", *bare[:5], sep="\n")
sys.exit(1 if bare or len(ours) < 10 else 0)
PY

echo "PASS: $(basename "$deb"): no lintian error, $elves binaries stripped and hardened, copyright, changelog, manual page"
