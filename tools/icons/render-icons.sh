#!/usr/bin/env bash
# Renders packaging/icons/quorvant.svg into the PNG sizes the desktop expects, each drawn from the
# vector at its own size (headless Chromium and ImageMagick; the PNGs are committed, so the build needs no renderer).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for size in 16 24 32 48 64 128 256; do
  cat >"$work/icon.html" <<HTML
<html><body style="margin:0;background:transparent">
<img src="file://$root/packaging/icons/quorvant.svg" width="$size" height="$size">
</body></html>
HTML
  chromium --headless=new --no-sandbox --disable-gpu --disable-background-networking \
    --disable-component-update --disable-sync --no-first-run --hide-scrollbars \
    --user-data-dir="$work/profile" --default-background-color=00000000 \
    --window-size=400,400 --screenshot="$work/shot.png" \
    "file://$work/icon.html" >/dev/null 2>&1
  # The browser window has a minimum size: shoot a larger page and keep the icon's corner.
  convert "$work/shot.png" -crop "${size}x${size}+0+0" +repage -strip \
    "$root/packaging/icons/quorvant-$size.png"
done
