#!/usr/bin/env python3
"""The README's printing recipe, run as it stands there: the claim form through iconv,
enscript and ps2pdf to a PDF, whose text (read back by pdftotext) holds every line of the
form, accents included.

Usage: print_readback.py PATH-TO-FLOWE README
Exits 77 (skipped) when a tool of the recipe is missing; scripts/deps.sh test installs them.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

MARK = "flowe --form trip --name"


def recipe(readme):
    """The indented block of the Printing section that starts with the form's command."""
    lines = open(readme, encoding="utf-8").read().split("\n")
    start = next(i for i, line in enumerate(lines) if line.strip().startswith(MARK))
    block = []
    for line in lines[start:]:
        if not line.startswith("    "):
            break
        block.append(line[4:])
    return "\n".join(block)


def field(text, size):
    raw = text.encode("cp437")
    return raw + b"\0" * (size - len(raw))


def write_sheet(path):
    records = []
    for n in range(20):
        date, description, total = " " * 9, " " * 24, 0.0
        if n == 0:
            date, description, total = "05/11/94", "Café Crème, Québec", 23.0
        elif n == 1:
            date, description, total = "06/11/94", "Hôtel Château Frontenac", 412.5
        records.append(struct.pack("<h", n + 1) + field(date, 10) + field(description, 26) +
                       struct.pack("<dddd", total, 0.0, total / 21, total / 11))
    with open(path, "wb") as f:
        f.write(b"FLW" + b"".join(records) + b"0")


def words(line):
    return " ".join(line.split())


def main():
    flowe, readme = os.path.abspath(sys.argv[1]), sys.argv[2]
    missing = [tool for tool in ("iconv", "enscript", "ps2pdf", "pdftotext") if not shutil.which(tool)]
    if missing:
        print("missing: " + " ".join(missing) + " (scripts/deps.sh test installs them)")
        return 77
    command = recipe(readme)
    with tempfile.TemporaryDirectory() as folder:
        write_sheet(os.path.join(folder, "TRIP.FLW"))
        # The recipe finds the flowe under test first, as an installed one would be found.
        env = dict(os.environ, LC_ALL="C.UTF-8",
                   PATH=os.path.dirname(flowe) + os.pathsep + os.environ.get("PATH", ""))
        run = subprocess.run(["bash", "-euo", "pipefail", "-c", command], cwd=folder, env=env,
                             capture_output=True, timeout=60)
        if run.returncode != 0:
            print(f"the recipe failed, status {run.returncode}: {run.stderr!r}\n{command}")
            return 1
        text = subprocess.run(["pdftotext", "-layout", "TRIP.pdf", "-"], cwd=folder,
                              capture_output=True, timeout=60, check=True).stdout.decode("utf-8")
        # The form itself, as the recipe's own first command writes it.
        form_command = command.split("|")[0]
        form = subprocess.run(["bash", "-c", form_command], cwd=folder, env=env,
                              capture_output=True, timeout=60, check=True).stdout.decode("utf-8")
    printed = [words(line) for line in text.split("\n")]
    failures = []
    for line in form.split("\r\n"):
        if words(line) and words(line) not in printed:
            failures.append(f"not in the PDF: {line!r}")
    for accented in ("Zoë Tremblay", "Salon à Montréal", "Café Crème, Québec", "Hôtel Château"):
        if accented not in text:
            failures.append(f"no {accented!r} in the PDF's text")
    for failure in failures:
        print(failure)
    if failures:
        print(text)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
