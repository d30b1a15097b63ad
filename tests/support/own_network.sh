#!/bin/sh
# Runs a test program in a network namespace of its own with only loopback up, so
# tests that bind fixed ports or scan 127.0.0.0/24 can run side by side.
exec unshare -n sh -c 'ip link set lo up && exec "$0" "$@"' "$@"
