#!/usr/bin/env python3
"""flowe --json read back by Python's own JSON parser: over sheets of random bytes, every
amount reads back to the very same double (bit for bit, -0.0 and subnormals included), a
value that is not finite is null, texts are their code page 437 glyphs up to the zero byte
and never past their room, the document is the same UTF-8 whatever the locale, and a file
name that is not UTF-8 reads back, through surrogateescape, to its very bytes.

Usage: json_readback.py PATH-TO-FLOWE
"""
import json
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

# The PC glyphs of bytes 1-31 and 127; 128-255 are Python's cp437 codec.
LOW_GLYPHS = ("\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640"
              "\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191"
              "\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc")


def glyphs(field, room):
    text = field[:room].split(b"\0")[0]
    out = []
    for byte in text:
        if 1 <= byte < 32:
            out.append(LOW_GLYPHS[byte - 1])
        elif byte == 127:
            out.append("\u2302")
        else:
            out.append(bytes([byte]).decode("cp437"))
    return "".join(out)


def random_amount(rng):
    kind = rng.randrange(6)
    if kind == 0:
        return struct.pack("<Q", rng.getrandbits(64))  # any bit pattern: NaNs, subnormals
    if kind == 1:
        return struct.pack("<d", rng.choice([0.0, -0.0, math.inf, -math.inf, math.nan,
                                             5e-324, 1.7976931348623157e308, 0.1, 0.3]))
    if kind == 2:
        total = round(rng.uniform(0, 2000), 2)
        return struct.pack("<d", total - total / 1.07)
    return struct.pack("<d", round(rng.uniform(-1e6, 1e6), rng.randrange(4)))


def random_text(rng, size):
    field = bytes(rng.randrange(1, 256) for _ in range(size))
    if rng.random() < 0.8:  # most have a zero byte somewhere; some none at all
        at = rng.randrange(size)
        field = field[:at] + b"\0" + field[at + 1:]
    return field


def make_sheet(rng):
    records = []
    for _ in range(20):
        record = struct.pack("<h", rng.randrange(-32768, 32768))
        record += random_text(rng, 10) + random_text(rng, 26)
        record += b"".join(random_amount(rng) for _ in range(4))
        records.append(record)
    odometer = struct.unpack("<f", struct.pack("<f", rng.uniform(0, 300000)))[0]
    return records, odometer


def check_sheet(got, name, records, odometer, failures):
    def expect(what, actual, wanted):
        if actual != wanted:
            failures.append(f"{name} {what}: {actual!r}, wanted {wanted!r}")

    expect("file", got["file"], name)
    expect("odometer_start", struct.pack("<f", got["odometer_start"]), struct.pack("<f", odometer))
    expect("record count", len(got["records"]), 20)
    for index, (record, raw) in enumerate(zip(got["records"], records)):
        where = f"record {index}"
        expect(where + " keys", list(record),
               ["number", "date", "description", "total", "other", "tax_gst", "pst"])
        expect(where + " number", record["number"], struct.unpack("<h", raw[0:2])[0])
        expect(where + " date", record["date"], glyphs(raw[2:12], 9))
        expect(where + " description", record["description"], glyphs(raw[12:38], 25))
        for i, key in enumerate(["total", "other", "tax_gst", "pst"]):
            stored = raw[38 + 8 * i:46 + 8 * i]
            value = struct.unpack("<d", stored)[0]
            if math.isfinite(value):
                expect(f"{where} {key}", struct.pack("<d", float(record[key])), stored)
            else:
                expect(f"{where} {key}", record[key], None)


def refuse_constant(token):
    raise ValueError(f"not JSON: {token}")


def main():
    flowe = sys.argv[1]
    rng = random.Random(14)
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        sheets = {}
        for n in range(8):
            name = f"S{n}.FLW"
            records, odometer = make_sheet(rng)
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"FLW" + b"".join(records) + b"%.9g" % odometer)
            sheets[name] = (records, odometer)
        # A quote, a backslash and glyph bytes in a text, and a NaN, by hand.
        records, _ = make_sheet(rng)
        assert len(records[0]) == 70
        records[0] = (struct.pack("<h", 1) + b'a"b\\c\x01\0zzz' + b"\x1b[2J\x7f\xe9" + b"\0" * 20 + struct.pack("<dddd", math.nan, -0.0, 1e300, 5e-324))
        with open(os.path.join(folder, "HAND.FLW"), "wb") as f:
            f.write(b"FLW" + b"".join(records) + b"12.5")
        sheets["HAND.FLW"] = (records, 12.5)

        names = [name[:-4].lower() for name in sheets]
        outputs = {}
        for locale in ("C", "C.UTF-8"):
            env = dict(os.environ, LC_ALL=locale)
            run = subprocess.run([flowe, "--json", *names], cwd=folder, env=env,
                                 capture_output=True, timeout=60)
            if run.returncode != 0 or run.stderr:
                failures.append(f"{locale}: status {run.returncode}, {run.stderr!r}")
            outputs[locale] = run.stdout
        if outputs["C"] != outputs["C.UTF-8"]:
            failures.append("the document differs between the C and the UTF-8 locale")

        document = json.loads(outputs["C"].decode("utf-8"), parse_constant=refuse_constant)
        if [sheet["file"] for sheet in document] != list(sheets):
            failures.append(f"files: {[sheet['file'] for sheet in document]}")
        for got in document:
            if got["file"] in sheets:
                check_sheet(got, got["file"], *sheets[got["file"]], failures)
        hand = document[-1]["records"][0]
        if (hand["date"], hand["description"], hand["total"]) != ('a"b\\c\u263a', "\u2190[2J\u2302\u0398",
                                                                 None):
            failures.append(f"by hand: {hand}")

        # Names that are not UTF-8 come back, through surrogateescape, as their very bytes.
        odd_names = [b"A\xe9.FLW", b"A\xe8.FLW", b"B\xe2\x82.FLW", b"C\xed\xa0\x80.FLW",
                     "D\u00e9.FLW".encode()]
        for name in odd_names:
            with open(os.path.join(folder.encode(), name), "wb") as f:
                f.write(b"FLW" + b"".join(records) + b"12.5")
        run = subprocess.run([flowe, "--json", *odd_names], cwd=folder, capture_output=True,
                             timeout=60)
        files = [sheet["file"] for sheet in json.loads(run.stdout.decode("utf-8"))]
        if [name.encode("utf-8", "surrogateescape") for name in files] != odd_names:
            failures.append(f"names that are not UTF-8: {files!r}")

    for failure in failures[:40]:
        print(failure)
    print(f"{len(failures)} failures over {len(sheets)} sheets")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
