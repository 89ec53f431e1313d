#!/usr/bin/env bash
# The station's service unit: systemd's own check of the file, then the unit's command line and
# environment run as the service would run them, against a meter that does not answer.
set -euo pipefail
source_dir="$1"
cli="$2"
unit="$source_dir/packaging/quorvant-monitor@.service"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! command -v systemd-analyze >/dev/null 2>&1; then
  echo "systemd-analyze is not installed; the unit is not checked" >&2
  exit 77
fi
# The instance as installed, its program taken from this build.
sed "s|/usr/bin/quorvant-cli|$cli|" "$unit" >"$work/quorvant-monitor@test.service"
systemd-analyze verify --man=no "$work/quorvant-monitor@test.service" >"$work/verify.txt" 2>&1 ||
  { cat "$work/verify.txt" >&2; fail "systemd-analyze verify"; }
grep -v "Failed to resolve\|network-online" "$work/verify.txt" >&2 && fail "warnings" || true

for setting in ProtectSystem=strict NoNewPrivileges=yes PrivateTmp=yes Restart=on-failure \
    StateDirectory=quorvant LogsDirectory=quorvant User=quorvant Type=notify WatchdogSec=30; do
  grep -qx "$setting" "$unit" || fail "the unit lacks $setting"
done

# The same command line, %i being the instance and %t the runtime folder.
mkdir -m 700 "$work/run-test"
printf 'device = 127.0.0.1:9\nout = %s/station.leq\nduration = 1\n' "$work" >"$work/test.conf"
exec_start="$(sed -n 's/^ExecStart=//p' "$unit" | sed "s|/usr/bin/quorvant-cli|$cli|;s|/etc/quorvant/%i.conf|$work/test.conf|")"
environment="$(sed -n 's/^Environment=//p' "$unit" | sed "s|%t/quorvant-%i|$work/run-test|")"
status=0
(cd "$work" && env -i PATH=/usr/bin:/bin $environment $exec_start) >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 3 ] || { cat "$work/err.txt" >&2; fail "exit status $status, not 3"; }
grep -q "does not answer\|no valid reading" "$work/err.txt" || { cat "$work/err.txt" >&2; fail "no reason given"; }
if grep -q "QStandardPaths\|XDG_RUNTIME_DIR" "$work/err.txt"; then
  cat "$work/err.txt" >&2
  fail "Qt warnings at start"
fi
echo "unit verified and its command line ran"
