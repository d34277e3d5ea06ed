#!/usr/bin/env bash
# The systemd unit of the server (dist/orvantis-server.service) checked by
# systemd-analyze verify, with ExecStart pointing at the server of the
# build (verify wants the program to be there), and its sandboxing options
# there. Exit status 77 (skipped) where systemd-analyze is missing or cannot
# run here.
#
#   unit_test.sh UNIT SERVER_BINARY
set -euo pipefail
unit="$1"
server="$2"
command -v systemd-analyze >/dev/null || { echo "no systemd-analyze (Debian's systemd): skipped"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

for option in DynamicUser=yes StateDirectory=orvantis-server ProtectSystem=strict NoNewPrivileges=yes \
    PrivateTmp=yes ProtectHome=yes PrivateDevices=yes CapabilityBoundingSet= SystemCallFilter=@system-service; do
  grep -qx "$option" "$unit" || fail "the unit lacks $option"
done
grep -q '^ExecStart=/usr/bin/orvantis-server .*--state %S/orvantis-server' "$unit" ||
  fail "ExecStart does not run the installed server on its state folder"

sed "s|^ExecStart=/usr/bin/orvantis-server|ExecStart=$server|" "$unit" >"$work/orvantis-server.service"
if ! SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no "$work/orvantis-server.service" \
    >"$work/verify.txt" 2>&1; then
  # Without a running systemd (a container), verify may not be able to
  # load its own units; that says nothing about this one.
  if grep -q -e "Failed to initialize manager" -e "Failed to setup working directory" "$work/verify.txt"; then
    cat "$work/verify.txt"
    echo "systemd-analyze cannot run here: skipped"
    exit 77
  fi
  cat "$work/verify.txt" >&2
  fail "systemd-analyze verify"
fi
# verify prints what it finds wrong about the unit and still exits 0 for some.
if grep -i "orvantis-server.service" "$work/verify.txt" >&2; then fail "systemd-analyze verify warns"; fi
exit "$failed"
