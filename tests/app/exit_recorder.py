"""Runs a program as its only child and records how it ended, for the tests and benchmarks that
start the application through WebKitWebDriver: the driver is the application's parent there, so
without this step nobody could tell a crash from an end the test asked for.

usage: python3 -I exit_recorder.py <record file> <program> [arguments...]

The program runs with argv [program, arguments...] and exactly the environment this launcher was
given, so it sees what it would have seen started by the driver itself: the same argv,
environment, executable (/proc/self/exe), file descriptors, signal dispositions and process
group. The record file is a JSON object written whole (through a rename): {"pid", "launcher",
"started"} as soon as the program runs, then the same with "status", "ended" and "forwarded" once
it has ended, "status" being its raw wait status, "started" and "ended" CLOCK_MONOTONIC seconds (the
same clock on every process of the machine), "forwarded" the name of a stop signal this launcher
passed on to it, or null. The launcher then ends the way the program ended, by the same signal
or with the same exit status.

The driver ends a session by killing its browser process with SIGKILL, which cannot be passed
on: the program is therefore set to get SIGKILL when this launcher dies (PR_SET_PDEATHSIG), which
ends it at the same moment as before; it then leaves no end in the record. SIGTERM, SIGINT,
SIGHUP and SIGQUIT sent to the launcher are passed on to the program.

Python 3 standard library only.
"""

import ctypes
import json
import os
import resource
import signal
import subprocess
import sys
import time

PR_SET_PDEATHSIG = 1
FORWARDED = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT)


def original_environment():
    """The environment as it was handed to this process. os.environ may already differ from it:
    the interpreter sets LC_CTYPE itself when it starts under the C locale."""
    with open("/proc/self/environ", "rb") as f:
        entries = f.read().split(b"\0")
    env = {}
    for entry in entries:
        name, equals, value = entry.partition(b"=")
        if equals and name not in env:
            env[name] = value
    return env


def write_record(path, record):
    part = f"{path}.{os.getpid()}.part"
    with open(part, "w") as f:
        json.dump(record, f)
    os.replace(part, path)


def end_like(status):
    """Ends this process as the program ended: killed by the same signal, or with its status."""
    if os.WIFSIGNALED(status):
        number = os.WTERMSIG(status)
        # The program has written its core already, if the machine keeps them; one is enough.
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        signal.signal(number, signal.SIG_DFL)
        signal.pthread_sigmask(signal.SIG_UNBLOCK, [number])
        os.kill(os.getpid(), number)
        os._exit(128 + number)  # only reached for a signal whose default is not to end a process
    os._exit(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 1)


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    record_path, argv = sys.argv[1], sys.argv[2:]
    libc = ctypes.CDLL(None, use_errno=True)
    launcher = os.getpid()

    def die_with_launcher():
        libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
        # The launcher may have died before the line above ran; then nobody would kill us later.
        if os.getppid() != launcher:
            os.kill(os.getpid(), signal.SIGKILL)

    # Installed first, so that a stop asked for while the program starts still reaches it.
    forwarded = []
    child = None

    def forward(number, _frame):
        forwarded.append(signal.Signals(number).name)
        if child is not None:
            try:
                os.kill(child.pid, number)
            except ProcessLookupError:
                pass

    for number in FORWARDED:
        signal.signal(number, forward)

    started = time.monotonic()
    try:
        # restore_signals gives back the default SIGPIPE and SIGXFSZ that the interpreter set to
        # ignored (handled signals return to their defaults at exec by themselves); the
        # descriptors this process opened itself are close-on-exec, inherited ones pass on.
        child = subprocess.Popen(argv, executable=argv[0], env=original_environment(), close_fds=False,
                                 restore_signals=True, preexec_fn=die_with_launcher)
    except OSError as error:
        print(f"exit_recorder: cannot run {argv[0]}: {error}", file=sys.stderr)
        write_record(record_path, {"pid": None, "launcher": launcher, "started": started, "status": 127 << 8,
                                   "ended": time.monotonic(), "forwarded": None, "error": str(error)})
        return 127
    record = {"pid": child.pid, "launcher": launcher, "started": started}
    write_record(record_path, record)
    if forwarded:
        os.kill(child.pid, getattr(signal, forwarded[0]))
    # Retried by the interpreter after each forwarded signal.
    _, status = os.waitpid(child.pid, 0)
    record.update(status=status, ended=time.monotonic(), forwarded=forwarded[0] if forwarded else None)
    write_record(record_path, record)
    end_like(status)


if __name__ == "__main__":
    sys.exit(main())
