"""A PulseAudio server of the caller's own with one null sink, started by
bench/null_sink.sh, for the page's sound checks and figures: the browser
plays into it (PULSE_SERVER), and its monitor can be recorded."""

import os
import shutil
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "bench", "null_sink.sh")
RATE = 48000


class SinkUnavailable(Exception):
    """No sound server can be started here."""


class NullSink:
    def __init__(self, folder):
        for tool in ("pulseaudio", "pactl", "parec"):
            if not shutil.which(tool):
                raise SinkUnavailable("no %s (Debian's pulseaudio and pulseaudio-utils)" % tool)
        done = subprocess.run(
            ["bash", "-c", 'source "$1" && orv_start_null_sink "$2" >&2 && echo "$null_sink_pid"',
             "_", SCRIPT, folder], capture_output=True, text=True)
        if done.returncode != 0:
            raise SinkUnavailable(done.stderr.strip() or "the null sink did not start")
        self.pid = int(done.stdout.split()[-1])
        self.folder = folder
        os.environ["PULSE_SERVER"] = "unix:%s/native" % folder
        os.environ["PULSE_COOKIE"] = "%s/home/cookie" % folder
        self.recorder = None

    def record(self):
        """Records the sink's monitor from now on (stop() ends it)."""
        self.recording = os.path.join(self.folder, "monitor.raw")
        self.recorder = subprocess.Popen(
            ["parec", "-d", "orvantis.monitor", "--format=float32le", "--rate=%d" % RATE,
             "--channels=1", "--raw", "--latency-msec=5", self.recording])

    def stop(self):
        """The samples recorded."""
        self.recorder.terminate()
        self.recorder.wait()
        with open(self.recording, "rb") as f:
            data = f.read()
        return struct.unpack("<%df" % (len(data) // 4), data[:len(data) // 4 * 4])

    def close(self):
        if self.recorder and self.recorder.poll() is None:
            self.recorder.kill()
        try:
            os.kill(self.pid, 15)
        except ProcessLookupError:
            pass


def sounds(samples, loud=1e-2, apart=0.1):
    """How many separate sounds the samples hold: runs of loud samples
    with at least `apart` seconds of quiet between them."""
    count, quiet = 0, apart * RATE
    for x in samples:
        if abs(x) >= loud:
            if quiet >= apart * RATE:
                count += 1
            quiet = 0
        else:
            quiet += 1
    return count
