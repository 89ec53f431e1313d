#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree a desktop expects: programs that
# answer --version and --help, a valid desktop entry and AppStream file, the .leq file type (by
# name and by the format's magic bytes), icons, manual pages that match --help, the user guide.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/usr"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

id=com.velmark.quorvant
for file in bin/quorvant bin/quorvant-cli bin/kestrel-sim libexec/quorvant/quorvant-cli-tools \
    share/applications/$id.desktop share/mime/packages/$id.xml share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
    share/icons/hicolor/256x256/apps/$id.png \
    share/man/man1/quorvant.1.gz share/man/man1/quorvant-cli.1.gz share/man/man1/kestrel-sim.1.gz \
    share/doc/quorvant/user-guide.html share/doc/quorvant/copyright share/doc/quorvant/changelog.gz \
    share/bash-completion/completions/quorvant-cli share/zsh/vendor-completions/_quorvant-cli \
    share/bash-completion/completions/quorvant share/bash-completion/completions/kestrel-sim \
    share/zsh/vendor-completions/_quorvant; do
  [ -f "$prefix/$file" ] || fail "missing $file"
done
for size in 16 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  file "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not a ${size}px PNG"
done

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null ||
  fail "AppStream metainfo"

version="$(sed -n 's/^project(Quorvant VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")"
[ -n "$version" ] || fail "no project version found"
for program in quorvant quorvant-cli kestrel-sim; do
  out="$("$prefix/bin/$program" --version)" || fail "$program --version exit status"
  echo "$out" | head -1 | grep -qx "$program (Quorvant) $version" || fail "$program --version: $out"
  help="$("$prefix/bin/$program" --help)" || fail "$program --help exit status"
  grep -q "^Usage: $program" <<<"$help" || fail "$program --help has no usage line"
  grep -q "Exit status" <<<"$help" || fail "$program --help names no exit statuses"
  # The manual page must carry every option --help names.
  page="$(zcat "$prefix/share/man/man1/$program.1.gz" | sed 's/\\-/-/g')"
  for option in $(echo "$help" | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
    grep -qF -- "$option" <<<"$page" || fail "$program.1 lacks $option"
  done
  for section in EXAMPLES FILES '"EXIT STATUS"'; do
    grep -qx "\.SH $section" <<<"$page" || fail "$program.1 has no $section section"
  done
done

# quorvant-cli finds its tools program in the installed tree: a tools command answers with its
# own message and status.
status=0
out="$("$prefix/bin/quorvant-cli" plot "$work/missing.leq" "$work/graph.png" 2>&1)" || status=$?
[ "$status" = 2 ] && grep -q "Failed to open the logfile!" <<<"$out" ||
  fail "installed quorvant-cli plot: status $status: $out"

# The .leq type, by name and, for a log renamed without its extension, by its magic bytes.
mime="$work/mime-home"
mkdir -p "$mime"
cp -r "$prefix/share/mime" "$mime/"
update-mime-database "$mime/mime" >/dev/null
printf '\x43\x27\x18\x90\x00\x00\x00\x00' >"$work/concert.leq"
printf '\x41\x27\x18\x90\x00\x00\x00\x00' >"$work/renamed-log"
for sample in concert.leq renamed-log; do
  type="$(XDG_DATA_HOME="$mime" XDG_DATA_DIRS="$mime:/usr/share" xdg-mime query filetype "$work/$sample")"
  [ "$type" = "application/x-quorvant-leq" ] || fail "$sample is '$type'"
done
echo "install tree ok ($prefix)"
