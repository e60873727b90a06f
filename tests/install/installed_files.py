"""What an install of Terrace holds, and readers for the files it installs: the desktop entry with
its Exec line, PNG sizes, the metainfo. Shared by install_test.py and package_test.py.

Python 3 standard library only.
"""

import struct
import subprocess
import xml.etree.ElementTree as ElementTree

APP_ID = "com.terrace.app"

# Every file an install puts under its prefix, and nothing else.
EXPECTED_FILES = {
    "bin/terrace",
    f"share/applications/{APP_ID}.desktop",
    f"share/icons/hicolor/32x32/apps/{APP_ID}.png",
    f"share/icons/hicolor/128x128/apps/{APP_ID}.png",
    f"share/icons/hicolor/256x256/apps/{APP_ID}.png",
    f"share/metainfo/{APP_ID}.metainfo.xml",
}


class Checks:
    """A tally of named checks; the script fails when any failed."""

    def __init__(self):
        self.failed = []

    def check(self, name, ok, detail=""):
        print(("ok   " if ok else "FAIL ") + name + ("" if ok or not detail else f": {detail}"), flush=True)
        if not ok:
            self.failed.append(name)
        return ok

    def exit_status(self):
        if self.failed:
            print(f"{len(self.failed)} check(s) failed: " + ", ".join(self.failed))
            return 1
        print("all checks passed")
        return 0


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def read_desktop_entry(path):
    """The keys of the [Desktop Entry] group, values unescaped as desktop-entry strings."""
    entry = {}
    group = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("["):
                group = line
                continue
            if group == "[Desktop Entry]":
                key, _, value = line.partition("=")
                entry[key.strip()] = _unescape_string(value.strip())
    return entry


def _unescape_string(value):
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    out = []
    i = 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value) and value[i + 1] in escapes:
            out.append(escapes[value[i + 1]])
            i += 2
        else:
            out.append(value[i])
            i += 1
    return "".join(out)


def exec_arguments(exec_value):
    """The argument list of an Exec value (already unescaped as a string): blanks separate
    arguments, double quotes group them, and inside quotes a backslash escapes '"', '`', '$' and
    '\\'; '%%' is a literal '%'."""
    args = []
    current = None
    quoted = False
    i = 0
    while i < len(exec_value):
        c = exec_value[i]
        if quoted:
            if c == "\\" and i + 1 < len(exec_value) and exec_value[i + 1] in '"`$\\':
                current += exec_value[i + 1]
                i += 1
            elif c == '"':
                quoted = False
            else:
                current += c
        elif c == '"':
            quoted = True
            current = current or ""
        elif c == " ":
            if current is not None:
                args.append(current)
            current = None
        else:
            current = (current or "") + c
        i += 1
    if quoted:
        raise ValueError(f"unterminated quote in Exec value {exec_value!r}")
    if current is not None:
        args.append(current)
    return [arg.replace("%%", "%") for arg in args]


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", header[16:24])


def check_data_files(checks, root, expected_executable):
    """The checks every install and the package share: the validators accept the desktop entry
    and the metainfo; the entry starts `expected_executable` and names the installed icons; the
    icons are the size their folder says; the metainfo points at the entry and the executable."""
    desktop = root / f"share/applications/{APP_ID}.desktop"
    metainfo = root / f"share/metainfo/{APP_ID}.metainfo.xml"

    validated = run("desktop-file-validate", str(desktop))
    checks.check("desktop-file-validate accepts the desktop entry without a remark",
                 validated.returncode == 0 and not (validated.stdout + validated.stderr).strip(),
                 validated.stdout + validated.stderr)
    validated = run("appstreamcli", "validate", "--no-net", "--strict", str(metainfo))
    checks.check("appstreamcli accepts the metainfo without a remark", validated.returncode == 0,
                 validated.stdout + validated.stderr)

    entry = read_desktop_entry(desktop)
    try:
        argv = exec_arguments(entry.get("Exec", ""))
    except ValueError as error:
        argv = [str(error)]
    checks.check("the desktop entry starts the installed executable with no arguments",
                 argv == [str(expected_executable)], f"Exec={entry.get('Exec')!r}")
    checks.check("the desktop entry is named 看台, Terrace in English",
                 entry.get("Name") == "看台" and entry.get("Name[en]") == "Terrace", str(entry))
    checks.check("the desktop entry's icon is the application id", entry.get("Icon") == APP_ID,
                 entry.get("Icon", ""))

    for size in (32, 128, 256):
        icon = root / f"share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"
        checks.check(f"the {size}x{size} icon is {size} pixels square",
                     icon.exists() and png_size(icon) == (size, size),
                     str(png_size(icon) if icon.exists() else "missing"))

    component = ElementTree.parse(metainfo).getroot()
    launchable = component.find("launchable")
    checks.check("the metainfo's id and launchable name the desktop entry",
                 component.findtext("id") == APP_ID
                 and launchable is not None and launchable.get("type") == "desktop-id"
                 and launchable.text == desktop.name)
    checks.check("the metainfo provides the installed executable's name",
                 component.findtext("provides/binary") == expected_executable.name)
    return entry
