"""Start-up over a damaged app.db: the application moves the file aside, keeps its bytes, logs it
at Error and runs on a new database."""

import glob
import os

# Not a database: the opening of such a file fails with "file is not a database".
DAMAGED_BYTES = b"PK\x03\x04 not a database, a half-downloaded archive" + bytes(4000)


def damage_database(home):
    """Writes a file that is not a database where app.db belongs, before the first start."""
    os.makedirs(home.data_dir, mode=0o700, exist_ok=True)
    with open(home.database, "wb") as f:
        f.write(DAMAGED_BYTES)


def database_set_aside(checks, session, home):
    """After a start over the file that damage_database wrote."""
    outcome = session.invoke("get_schedule")
    checks.check("with a damaged app.db the application starts and answers commands",
                 outcome[0] == "resolved", outcome)
    set_aside = glob.glob(home.database + ".broken-*")
    main_files = [path for path in set_aside if not path.endswith(("-wal", "-shm"))]
    kept = None
    if len(main_files) == 1:
        with open(main_files[0], "rb") as f:
            kept = f.read() == DAMAGED_BYTES
    checks.check("the damaged app.db is moved aside to app.db.broken-<UTC stamp> with its bytes",
                 len(main_files) == 1 and kept, set_aside)
    version = home.query("PRAGMA user_version")[0][0]
    checks.check("the new app.db is migrated", version == 5, version)
    errors = home.log_lines("[ERROR]")
    checks.check("setting the file aside is logged once at Error, naming where it went",
                 len(errors) == 1 and main_files and main_files[0] in errors[0], errors)
