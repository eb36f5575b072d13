#!/usr/bin/env python3
"""flowe --csv read back by Python's own csv reader: texts holding double quotes and commas
come back exactly, each line as the seven fields of its record.

Usage: csv_readback.py PATH-TO-FLOWE
"""
import csv
import io
import os
import struct
import subprocess
import sys
import tempfile

TEXTS = [  # (date, description), each within its room of 9 and 25
    ('a"b,', 'say "hi", then'),
    ('"', '"'),
    ('""', '""quoted"" ,'),
    (',', 'a,"b",c'),
    ('x', '"x"'),
    ('', ''),
]


def field(text, size):
    raw = text.encode("ascii")
    return raw + b"\0" * (size - len(raw))


def main():
    flowe = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        records = []
        for n in range(20):
            date, description = TEXTS[n % len(TEXTS)]
            records.append(struct.pack("<h", n + 1) + field(date, 10) + field(description, 26) +
                           struct.pack("<dddd", 10.5 * n, 0.0, 1.25, 0.5))
        with open(os.path.join(folder, "QUOTES.FLW"), "wb") as f:
            f.write(b"FLW" + b"".join(records) + b"0")
        for locale in ("C", "C.UTF-8"):
            run = subprocess.run([flowe, "--csv", "quotes"], cwd=folder,
                                 env=dict(os.environ, LC_ALL=locale), capture_output=True, timeout=60)
            if run.returncode != 0 or run.stderr:
                failures.append(f"{locale}: status {run.returncode}, {run.stderr!r}")
            rows = list(csv.reader(io.StringIO(run.stdout.decode("ascii"), newline="")))
            if len(rows) != 20:
                failures.append(f"{locale}: {len(rows)} rows")
            for n, row in enumerate(rows):
                date, description = TEXTS[n % len(TEXTS)]
                wanted = [str(n + 1), date, description, "1.25", "0.50", "0.00", f"{10.5 * n:.2f}"]
                if row != wanted:
                    failures.append(f"{locale} line {n + 1}: {row!r}, wanted {wanted!r}")
    for failure in failures[:40]:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
