#!/usr/bin/env python3
"""Makes the Debian package from the existing build with CPack (into a temporary folder) and checks
it: exactly the installed files under /usr with sensible modes, the control fields, a Depends field
computed from the executable's shared libraries, a stripped executable, and the same validated data
files as a plain install, now pointing at /usr/bin/terrace.

usage: package_test.py <build dir> <project version> <built executable>
"""

import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True

from installed_files import EXPECTED_FILES, Checks, check_data_files, run  # noqa: E402

# Libraries the executable certainly links, by the Debian package that ships them.
HEADLINE_DEPENDS = ["libc6", "libstdc++6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libsqlite3-0", "libcurl4",
                    "libsecret-1-0"]
# Libraries only the tests and benchmarks link: the installed executable must not need them.
TEST_ONLY = ["libgtest", "libgmock", "libbenchmark", "libcpp-httplib"]


def package_names(depends):
    """The package names of a Depends value, alternatives included, with their version bounds."""
    names = {}
    for clause in filter(None, (c.strip() for c in depends.split(","))):
        for alternative in clause.split("|"):
            match = re.match(r"\s*([a-z0-9][a-z0-9.+-]*)(?::\w+)?\s*(\(.*\))?\s*$", alternative)
            if match:
                names[match.group(1)] = match.group(2)
    return names


def needed_packages(executable):
    """soname -> the installed Debian package holding the library that each NEEDED entry of the
    executable resolves to (None when dpkg knows no owner)."""
    needed = re.findall(r"\(NEEDED\).*\[(.+)\]", run("readelf", "-d", str(executable)).stdout)
    resolved = dict(re.findall(r"^\s*(\S+) => (/\S+)", run("ldd", str(executable)).stdout, re.M))
    owners = {}
    for soname in needed:
        owners[soname] = None
        path = resolved.get(soname, "")
        # With merged /usr the loader may name /lib where dpkg recorded /usr/lib, or the reverse.
        for candidate in (path, "/usr" + path, path.removeprefix("/usr")):
            found = run("dpkg", "-S", candidate) if candidate else None
            if found and found.returncode == 0:
                owners[soname] = found.stdout.split(":")[0]
                break
    return owners


def listed_files(deb):
    """path -> (mode text, owner) for every entry of the package's data that is not a folder."""
    listing = run("dpkg-deb", "-c", str(deb)).stdout
    files = {}
    for line in listing.splitlines():
        fields = line.split(None, 5)
        if len(fields) == 6 and not fields[0].startswith("d"):
            files[fields[5]] = (fields[0], fields[1])
    return files


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    build, version, built = Path(sys.argv[1]).resolve(), sys.argv[2], Path(sys.argv[3])
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="terrace-package-") as scratch:
        out = Path(scratch)
        started = time.monotonic()
        made = run("cpack", "-G", "DEB", "--config", str(build / "CPackConfig.cmake"), "-B", str(out / "cpack"))
        if not checks.check("cpack makes the Debian package", made.returncode == 0, made.stdout + made.stderr):
            return checks.exit_status()
        print(f"packaged in {time.monotonic() - started:.1f} s")
        debs = list((out / "cpack").glob("*.deb"))
        if not checks.check("exactly one .deb", len(debs) == 1, str(debs)):
            return checks.exit_status()
        deb = debs[0]
        architecture = run("dpkg", "--print-architecture").stdout.strip()
        checks.check("the file is named after package, version and architecture",
                     deb.name == f"terrace_{version}_{architecture}.deb", deb.name)

        files = listed_files(deb)
        expected = {f"./usr/{f}" for f in EXPECTED_FILES}
        checks.check("the package holds exactly the installed files under /usr", set(files) == expected,
                     f"missing {sorted(expected - set(files))}, unexpected {sorted(set(files) - expected)}")
        checks.check("every file belongs to root",
                     all(owner == "root/root" for _, owner in files.values()), str(files))
        modes_ok = all(mode == ("-rwxr-xr-x" if path == "./usr/bin/terrace" else "-rw-r--r--")
                       for path, (mode, _) in files.items())
        checks.check("the executable is 0755 and the data files 0644", modes_ok, str(files))

        fields = {}
        for name in ("Package", "Version", "Architecture", "Maintainer", "Section", "Description", "Depends"):
            fields[name] = run("dpkg-deb", "-f", str(deb), name).stdout.strip()
        checks.check("Package, Version and Architecture are terrace, the project version, this machine's",
                     (fields["Package"], fields["Version"], fields["Architecture"]) == ("terrace", version, architecture),
                     str(fields))
        checks.check("a maintainer with a mail address and a description are set",
                     re.fullmatch(r".+ <[^@\s]+@[^@\s]+>", fields["Maintainer"]) is not None
                     and fields["Description"].startswith("2026 football World Cup"), str(fields))

        depends = package_names(fields["Depends"])
        for name in HEADLINE_DEPENDS:
            checks.check(f"Depends holds {name}", name in depends, fields["Depends"])
        owners = needed_packages(built)
        checks.check("the executable's shared libraries are found and belong to packages",
                     len(owners) > len(HEADLINE_DEPENDS) and None not in owners.values(), str(owners))
        missing = sorted({package for package in owners.values() if package and package not in depends})
        checks.check("Depends holds the package of every library the executable links", not missing,
                     f"missing {missing} in {fields['Depends']}")
        leaked = [name for name in depends if any(name.startswith(t) for t in TEST_ONLY)]
        checks.check("Depends holds no library that only the tests link", not leaked, str(leaked))

        root = out / "root"
        extracted = run("dpkg-deb", "-x", str(deb), str(root))
        if checks.check("dpkg-deb unpacks the package", extracted.returncode == 0, extracted.stderr):
            sections = run("readelf", "-S", "-W", str(root / "usr/bin/terrace")).stdout
            checks.check("the packaged executable is stripped of debug information",
                         ".debug_info" not in sections and ".symtab" not in sections)
            check_data_files(checks, root / "usr", Path("/usr/bin/terrace"))
    return checks.exit_status()


if __name__ == "__main__":
    sys.exit(main())
