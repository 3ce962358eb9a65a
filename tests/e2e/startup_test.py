"""Starts the emulator and the program on the X display, as a person would,
presses OK in the port dialog and checks what the program did."""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time


def wait_for(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def start_display():
    """Starts a virtual X display on a number the server finds free itself, so that a
    display of another program on this machine cannot take the test's place."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number:
        raise AssertionError("the virtual display did not start")
    os.environ["DISPLAY"] = ":" + number
    return server


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--screenshot", help="save a picture of the port dialog here")
    args = parser.parse_args()
    display = start_display()

    work = tempfile.mkdtemp(prefix="kd7m-e2e-")
    out_path = os.path.join(work, "emulator.out")
    out = open(out_path, "w")
    # The program opens the meter by a name of its own, as a meter's fixed device name is:
    # the pseudo-terminal's number may belong to another test's meter by the time it reopens.
    link = os.path.join(work, "meter")
    emulator = subprocess.Popen([os.path.join(args.bin, "kd7m_meter_emulator"), "--link", link], stdout=out)
    program = None
    try:
        read_out = lambda: open(out_path).read()
        device = wait_for(lambda: [l[8:] for l in read_out().splitlines() if l.startswith("device: ")], 10,
                          "the emulator's device")[0]
        with open(os.path.join(work, "KD7M.ini"), "w") as ini:
            ini.write("[Comm%%20Settings]\nUSBPort=1\nDevice1=%s\n" % link)

        env = dict(os.environ, QT_QPA_PLATFORM="xcb", HOME=work)
        program = subprocess.Popen([os.path.join(args.bin, "kd7m"), "--settings-dir", work], env=env)

        def dialog_window():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Meradyn Q31x/Q32x $"],
                                   capture_output=True, text=True).stdout.split()
            return found[0] if found else None

        window = wait_for(dialog_window, 30, "the port dialog")

        def status():
            emulator.send_signal(signal.SIGUSR1)
            time.sleep(0.2)
            return read_out()

        # The meter on the stored port answers the first probe; the load ends
        # after the probe's half-second wait.
        time.sleep(1.0)
        assert "requests: 1\n" in status(), status()
        assert "request: R 059\\r43" in status()
        if args.screenshot:
            subprocess.run(["import", "-window", window, args.screenshot], check=True)

        def holds_device():
            fds = "/proc/%d/fd" % program.pid
            return any(os.path.realpath(os.path.join(fds, fd)) == device for fd in os.listdir(fds))

        assert not holds_device(), "the probe leaves the port closed"
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False)
        subprocess.run(["xdotool", "key", "--window", window, "Return"], check=True)

        def settings_stored():
            text = open(os.path.join(work, "KD7M.ini")).read()
            return "checksum_disabled=0" in text and "USBPort=1" in text

        wait_for(settings_stored, 10, "the settings after OK")
        wait_for(holds_device, 10, "the meter's port open in the program")
        wait_for(lambda: "line: 115200,n,8,1" in status(), 10, "the port at 115200,n,8,1")
        assert program.poll() is None, "the program ended"
        print("1 passed, 0 failed")
        return 0
    finally:
        if program and program.poll() is None:
            program.terminate()
            program.wait(10)
        emulator.terminate()
        emulator.wait(10)
        display.terminate()
        display.wait(10)


if __name__ == "__main__":
    sys.exit(main())
