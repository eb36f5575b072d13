#!/usr/bin/env python3
"""flowe --totals over sheets of three provinces, read back: the CSV by Python's own csv
reader, the table split on its columns. Each sheet's line equals, to the cent, the totals
of that sheet's claim form, each province's line those of the form of its sheets, the last
line those of the form of all; the province lines name their taxes, and a sheet's province
is the one of the settings of its folder (or of the user's file).

Usage: totals_readback.py PATH-TO-FLOWE
"""
import csv
import io
import os
import random
import struct
import subprocess
import sys
import tempfile


def record(number, description, total, other, tax_gst, pst):
    raw = description.encode("ascii")
    return (struct.pack("<h", number) + b"01/02/26" + b"\0" * 2 + raw + b"\0" * (26 - len(raw)) +
            struct.pack("<dddd", total, other, tax_gst, pst))


def blank(number):
    return struct.pack("<h", number) + b" " * 9 + b"\0" + b" " * 24 + b"\0\0" + b"\0" * 32


def write_sheet(path, seed, filled):
    rng = random.Random(seed)
    records = []
    for n in range(1, 21):
        if n > filled:
            records.append(blank(n))
            continue
        total = round(rng.uniform(1, 900), rng.choice([2, 3, 7]))
        records.append(record(n, f"item {n}", total, rng.choice([0.0, 2.5, 0.1]),
                              total * rng.uniform(0, 0.15), total * rng.uniform(0, 0.1)))
    with open(path, "wb") as f:
        f.write(b"FLW" + b"".join(records) + b"0.000000")


def run(flowe, folder, env, *args):
    done = subprocess.run([flowe, *args], cwd=folder, env=env, capture_output=True, timeout=60)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def form_totals(flowe, folder, env, names):
    """TAX/GST, PST and expenses as the claim form of `names` writes them."""
    status, out, err = run(flowe, folder, env, "--form", *names)
    if status != 0:
        return f"--form {names}: status {status}, {err!r}"
    found = {}
    for line in out.split("\r\n"):
        for label in ("Total TAX/GST", "Total PST", "Total expenses"):
            if line.startswith(f"  {label}: "):
                found[label] = line.split(": ", 1)[1]
    return [found.get("Total expenses"), found.get("Total TAX/GST"), found.get("Total PST")]


def main():
    flowe = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        config = os.path.join(folder, "config")
        env = dict(os.environ, LC_ALL="C.UTF-8", XDG_CONFIG_HOME=config)
        # The user's file for Ontario, with the form's PST total; two trips of their own.
        for code, where in (("ON", []), ("QC", ["qc"]), ("BC", ["bc"])):
            if where:
                os.mkdir(os.path.join(folder, where[0]))
            status, _, err = run(flowe, folder, env, "--settings", "--province", code, "--write",
                                 *[os.path.join(folder, w) for w in where])
            if status != 0:
                failures.append(f"--write {code}: {status} {err!r}")
        with open(os.path.join(config, "flowe", "flowe.conf"), "a") as f:
            f.write("form-pst-total = yes\n")
        os.mkdir(os.path.join(folder, "ontario"))
        sheets = [("qc/HOTEL.FLW", "QC"), ("bc/TAXI.FLW", "BC"), ("ontario/MEALS.FLW", "ON"),
                  ('qc/LE COQ, "2".FLW', "QC")]
        for seed, (name, _) in enumerate(sheets):
            write_sheet(os.path.join(folder, name), seed, 5 + 4 * seed)
        names = [name for name, _ in sheets]

        status, out, err = run(flowe, folder, env, "--totals", *names, "--csv")
        if status != 0 or err:
            failures.append(f"--totals --csv: status {status}, {err!r}")
        rows = list(csv.reader(io.StringIO(out, newline="")))
        header = ["KIND", "FILE", "PROVINCE", "RECORDS", "TOTAL", "OTHER", "TAX/GST", "PST"]
        if not rows or rows[0] != header:
            failures.append(f"header {rows[:1]!r}")
        rows = rows[1:]
        taxes = {"QC": "GST and QST", "BC": "GST and PST", "ON": "HST"}
        wanted = []
        for seed, (name, code) in enumerate(sheets):
            wanted.append((["sheet", name, code, str(5 + 4 * seed)], [name]))
        for code in ("QC", "BC", "ON"):
            own = [name for name, c in sheets if c == code]
            count = sum(5 + 4 * s for s, (_, c) in enumerate(sheets) if c == code)
            wanted.append((["province", taxes[code], code, str(count)], own))
        wanted.append((["all", "", "", str(sum(5 + 4 * s for s in range(4)))], names))
        if len(rows) != len(wanted):
            failures.append(f"{len(rows)} lines, wanted {len(wanted)}: {rows!r}")
        for row, (head, form_of) in zip(rows, wanted):
            if row[:4] != head:
                failures.append(f"line {row!r}, wanted it to begin {head!r}")
            form = form_totals(flowe, folder, env, form_of)
            if [row[4], row[6], row[7]] != form:
                failures.append(f"{head}: {row[4:]!r}, the form of {form_of} gives {form!r}")

        # The table holds the same lines, its columns as wide as their widest field.
        status, out, err = run(flowe, folder, env, "--totals", *names)
        table = out.split("\n")
        if status != 0 or err or table[-1] != "" or len(table) != len(rows) + 2:
            failures.append(f"--totals: status {status}, {err!r}, {len(table)} lines")
        for line, row in zip(table[1:], rows):
            if line.split()[-5:] != row[3:] or not line.startswith(row[0]) or row[1] not in line:
                failures.append(f"table line {line!r}, CSV line {row!r}")
    for failure in failures[:40]:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
