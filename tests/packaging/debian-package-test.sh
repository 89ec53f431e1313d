#!/usr/bin/env bash
# Builds the Debian package from this build, checks its control data, contents and lintian's
# verdict, and installs it with dpkg into an empty root.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null) || fail "cpack"
deb="$(ls "$work"/out/quorvant_*.deb)"

info="$(dpkg-deb --info "$deb")"
grep -q "Package: quorvant" <<<"$info" || fail "package name"
# Runtime dependencies come from the binaries: the Qt, SNMP and curl libraries must be there.
depends="$(echo "$info" | sed -n 's/^ Depends: //p')"
for library in libqt6widgets6 libqt6printsupport6 libsnmp40 libcurl4 libqt6keychain1 libc6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

contents="$(dpkg-deb --contents "$deb")"
for path in ./usr/bin/quorvant ./usr/bin/quorvant-cli ./usr/bin/kestrel-sim \
    ./usr/libexec/quorvant/quorvant-cli-tools \
    ./usr/share/applications/com.velmark.quorvant.desktop \
    ./usr/share/mime/packages/com.velmark.quorvant.xml \
    ./usr/share/metainfo/com.velmark.quorvant.metainfo.xml \
    ./usr/share/man/man1/quorvant-cli.1.gz ./usr/share/doc/quorvant/user-guide.html \
    ./usr/share/doc-base/quorvant ./usr/share/lintian/overrides/quorvant; do
  grep -q " $path\$" <<<"$contents" || fail "package lacks $path"
done

# Errors and warnings fail; the informational tags that matter are checked one by one: an
# override that no longer applies, hardening that did not reach a program, the user guide not
# registered with doc-base.
lintian --fail-on error,warning --display-info --suppress-tags-from-file /dev/null "$deb" \
  >"$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt" >&2; fail "lintian found errors or warnings"; }
unwanted="unused-override|mismatched-override|hardening-no-relro|hardening-no-bindnow"
unwanted+="|possible-documentation-but-no-doc-base-registration"
# Checked string functions need an optimising build, which a package is.
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
[ "$build_type" = Debug ] || unwanted+="|hardening-no-fortify-functions"
if grep -E ": ($unwanted)( |$)" "$work/lintian.txt" >&2; then
  fail "lintian: the tags above"
fi

# An empty root with just a dpkg database: dependencies are not there, so they are not checked.
# It has no shell, so the maintainer scripts run outside it with DPKG_ROOT naming it (where they
# change nothing of this machine).
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root --no-triggers \
  --force-script-chrootless -i "$deb" >"$work/dpkg.txt" 2>&1 ||
  { cat "$work/dpkg.txt" >&2; fail "dpkg -i"; }
dpkg --root="$root" -s quorvant | grep -q "Status: install ok installed" || fail "not installed"
[ -x "$root/usr/bin/quorvant-cli" ] || fail "quorvant-cli not installed"
"$root/usr/bin/quorvant-cli" --version | grep -q "^quorvant-cli (Quorvant)" || fail "installed --version"
status=0
out="$("$root/usr/bin/quorvant-cli" plot "$work/missing.leq" "$work/graph.png" 2>&1)" || status=$?
[ "$status" = 2 ] && grep -q "Failed to open the logfile!" <<<"$out" ||
  fail "installed quorvant-cli plot: status $status: $out"
echo "package ok: $(basename "$deb")"
