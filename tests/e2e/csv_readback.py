#!/usr/bin/env python3
"""flowe --csv read back by Python's own csv reader: texts holding double quotes and commas
come back exactly, each line as the seven fields of its record; and two sheets in one file,
under a header, their filled records alone, each led by its sheet's name.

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


def record(number, date, description, total, other, tax_gst, pst):
    return (struct.pack("<h", number) + field(date, 10) + field(description, 26) +
            struct.pack("<dddd", total, other, tax_gst, pst))


def write_sheet(path, records):
    with open(path, "wb") as f:
        f.write(b"FLW" + b"".join(records) + b"0")


def blank(number):
    return record(number, " " * 9, " " * 24, 0.0, 0.0, 0.0, 0.0)


def spreadsheet(flowe, folder):
    """--csv A B --header --filled, as a spreadsheet user asks for it."""
    failures = []
    first = [blank(n + 1) for n in range(20)]
    first[0] = record(1, "05/11/94", 'Inn "Le Coq", 2 nights', 230.0, 0.0, 10.0, 20.0)
    first[6] = record(7, " " * 9, " " * 24, 0.0, 0.0, 0.0, -1.5)  # an amount alone counts
    second = [blank(n + 1) for n in range(20)]
    second[19] = record(20, "06/11/94", "Taxi, airport", 52.5, 2.5, 2.5, 0.0)
    second[3] = record(4, "", "", 0.0, 0.0, 0.0, 0.0)  # empty texts are blank too
    write_sheet(os.path.join(folder, "TRIP.FLW"), first)
    write_sheet(os.path.join(folder, "TRIP2.FLW"), second)
    wanted = [
        ["FILE", "R#", "DATE", "DESCRIPTION", "TAX/GST", "PST", "OTHER", "TOTAL"],
        ["TRIP.FLW", "1", "05/11/94", 'Inn "Le Coq", 2 nights', "10.00", "20.00", "0.00", "230.00"],
        ["TRIP.FLW", "7", " " * 9, " " * 24, "0.00", "-1.50", "0.00", "0.00"],
        ["TRIP2.FLW", "20", "06/11/94", "Taxi, airport", "2.50", "0.00", "2.50", "52.50"],
    ]
    run = subprocess.run([flowe, "--csv", "trip", "trip2", "--header", "--filled"], cwd=folder,
                         env=dict(os.environ, LC_ALL="C.UTF-8"), capture_output=True, timeout=60)
    if run.returncode != 0 or run.stderr:
        failures.append(f"two sheets: status {run.returncode}, {run.stderr!r}")
    rows = list(csv.reader(io.StringIO(run.stdout.decode("utf-8"), newline="")))
    if rows != wanted:
        failures.append(f"two sheets: {rows!r}, wanted {wanted!r}")
    return failures


def main():
    flowe = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        records = []
        for n in range(20):
            date, description = TEXTS[n % len(TEXTS)]
            records.append(record(n + 1, date, description, 10.5 * n, 0.0, 1.25, 0.5))
        write_sheet(os.path.join(folder, "QUOTES.FLW"), records)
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
        failures += spreadsheet(flowe, folder)
    for failure in failures[:40]:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
