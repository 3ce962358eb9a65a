#!/usr/bin/env bash
# Sets up, builds and starts the program. With no meter attached (no USB serial
# device), it starts the meter emulator and points the program at it, with
# settings in a folder of their own so that the user's settings stay untouched.
#   KD7M_USE_EMULATOR=1   use the emulator even when a meter is attached
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build=${KD7M_BUILD_DIR:-$top/build}
bin=$build/bin

meter_attached() {
    compgen -G "/dev/ttyUSB*" >/dev/null || compgen -G "/dev/ttyACM*" >/dev/null
}

launch() {
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "No display found: starting the program on a virtual display (xvfb-run)."
        xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
    else
        "$@"
    fi
}

if meter_attached && [ -z "${KD7M_USE_EMULATOR:-}" ]; then
    exec_args=("$bin/kd7m")
    launch "${exec_args[@]}"
    exit $?
fi

demo=$build/demo-settings
mkdir -p "$demo"
emulator_log=$demo/emulator.out
"$bin/kd7m_meter_emulator" --link "$demo/meter-port" >"$emulator_log" 2>&1 &
emulator=$!
trap 'kill $emulator 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    grep -q '^device: ' "$emulator_log" 2>/dev/null && break
    sleep 0.1
done
device=$(sed -n 's/^device: //p' "$emulator_log")
[ -n "$device" ] || { echo "The meter emulator did not start:"; cat "$emulator_log"; exit 1; }
echo "No meter attached: the meter emulator answers on $device (port 1)."

ini=$demo/KD7M.ini
if ! grep -q '^\[Comm%20Settings\]' "$ini" 2>/dev/null; then
    printf '[Comm%%20Settings]\nUSBPort=1\n' >"$ini"
fi
# Port 1 of the demo settings is the emulator's device of this run.
sed -i '/^Device1=/d' "$ini"
sed -i "s|^\[Comm%20Settings\]|[Comm%20Settings]\nDevice1=$device|" "$ini"

launch "$bin/kd7m" --settings-dir "$demo"
