#!/usr/bin/env python3
# Writes cmake/first_screen.ld anew: the sections of code and constants the released flowe
# runs and reads from its start to its first screen, found by running it to that screen
# under valgrind's lackey, which traces every instruction and load. Run it after a change
# to what the start does (the bench's memory figure says when), then rebuild:
#   make && scripts/first_screen_layout.py build && make
# Needs valgrind and the build's flowe, flowe-demo and the link map flowe.map.
import bisect
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SCREEN_UP = b"browse"  # the status line, drawn last
# Where the traced sections go: code and constants the start does not touch stay behind.
TEXT_OUTPUTS = (".text.first_screen", ".text")
RODATA_OUTPUTS = (".rodata.first_screen", ".rodata.rest", ".rodata")


def read_map(path):
    """The input sections the link placed, as (address, size, output, input, object)."""
    sections = []
    output = pending = None
    with open(path) as lines:
        for line in lines:
            if line.startswith("Linker script and memory map"):
                break
        for line in lines:
            line = line.rstrip("\n")
            top = re.match(r"^(\.\S+)(\s+0x[0-9a-f]+\s+0x[0-9a-f]+)?", line)
            if top:
                output, pending = top.group(1), None
                continue
            alone = re.match(r"^ (\.\S+)$", line)
            if alone:
                pending = alone.group(1)
                continue
            placed = re.match(r"^ (\.\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)$", line)
            if placed and output in TEXT_OUTPUTS + RODATA_OUTPUTS:
                name = placed.group(1) or pending
                size = int(placed.group(3), 16)
                if name and size:
                    sections.append((int(placed.group(2), 16), size, output, name,
                                     os.path.basename(placed.group(4))))
            pending = None
    sections.sort()
    return sections


def entry_point(binary):
    header = subprocess.run(["readelf", "-h", binary], capture_output=True, text=True).stdout
    return int(re.search(r"Entry point address:\s+0x([0-9a-f]+)", header).group(1), 16)


def run_to_first_screen(argv, folder, answer=None, then=None, locale="C.UTF-8"):
    """Runs argv in a pseudo-terminal in `folder` until the first screen is up, answering
    the new-sheet question with `answer`; `then(fd)` acts on the screen before the run is
    ended."""
    env = {"TERM": "xterm-256color", "LANG": locale, "LC_ALL": locale, "HOME": folder,
           "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
           "XDG_CONFIG_HOME": os.path.join(folder, "no-config"), "LOCPATH": folder}
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execvpe(argv[0], argv, env)
    shown = b""
    deadline = time.time() + 60
    up_since = None
    while time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if ready:
            try:
                shown += os.read(fd, 65536)
            except OSError:
                break
            if answer and b"Y/N" in shown:
                os.write(fd, answer)
                answer = None
        if up_since is None and SCREEN_UP in shown:
            up_since = time.time()
        # Once the screen is up the program waits for a key: a trace is complete.
        if up_since is not None and time.time() - up_since > 2:
            break
    if up_since is not None and then:
        then(fd)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(fd)
    if up_since is None:
        sys.exit("first_screen_layout: %s showed no first screen: %r" % (argv, shown[-300:]))


def save_blank_sheet(build, folder, name):
    """A new sheet saved with F2, as the bench starts from."""
    def save(fd):
        os.write(fd, b"\x1bOQ")
        deadline = time.time() + 10
        while not os.path.exists(os.path.join(folder, name.upper() + ".FLW")):
            if time.time() > deadline:
                sys.exit("first_screen_layout: F2 saved no " + name.upper() + ".FLW")
            time.sleep(0.05)
    run_to_first_screen([os.path.join(build, "flowe"), name], folder, b"y", save)


def touched_sections(log, binary, sections):
    """The input sections of `sections` the trace ran (code) or read (constants), in the
    order of the first touch."""
    starts = [s[0] for s in sections]
    entry = entry_point(binary)
    base = None
    touched = {}
    with open(log) as trace:
        for line in trace:
            kind = line[:2].strip()
            if kind not in ("I", "L", "S", "M"):
                continue
            address = int(line.split()[1].split(",")[0], 16)
            if base is None:
                # The first instruction run in the program itself is its entry point
                # (valgrind loads the program low, itself and the libraries from 64 MB up).
                if kind == "I" and address < 0x4000000 and (address - entry) % 4096 == 0:
                    base = address - entry
                continue
            offset = address - base
            i = bisect.bisect_right(starts, offset) - 1
            # Merged strings share addresses with their neighbours: every section that
            # covers the address counts.
            while i >= 0 and offset - sections[i][0] < 0x40000:
                start, size, output, name, obj = sections[i]
                if offset < start + size and (output in TEXT_OUTPUTS) == (kind == "I"):
                    touched.setdefault((output in TEXT_OUTPUTS, name, obj), size)
                i -= 1
    if base is None:
        sys.exit("first_screen_layout: the trace never ran " + binary)
    return touched


def pattern(name, obj):
    """A section by its own name; one with a name every object uses, by its object too."""
    if name not in (".text", ".rodata") and not name.startswith(".text.startup.main"):
        return "*(%s)" % name
    member = re.match(r"(.*)\((.*)\)$", obj)
    return "*%s(%s)" % ("%s:%s" % member.groups() if member else obj, name)


def ours(obj):
    return re.search(r"\.cpp\.o\)?$", obj) is not None


def write_script(path, code, constants):
    with open(path, "w") as out:
        out.write(
            "/* The code and constants flowe runs and reads from its start to its first screen,\n"
            "   found by scripts/first_screen_layout.py; the link of the released flowe puts\n"
            "   them together (the code at the front of the text, the constants at the front of\n"
            "   the read-only data), so a start maps a few pages of the program instead of\n"
            "   nearly all of it. A section no longer there is skipped; one the start has come\n"
            "   to need but not listed here only costs pages. */\n")
        out.write("SECTIONS\n{\n  .text.first_screen :\n  {\n")
        for line in code:
            out.write("    %s\n" % line)
        out.write("  }\n}\nINSERT BEFORE .text;\n\n")
        out.write("SECTIONS\n{\n  .rodata.first_screen :\n  {\n"
                  "    /* Ours whole, strings and literal constants of all, and then the runtime's\n"
                  "       tables the start reads, the small ones first. */\n"
                  "    *.cpp.o(.rodata .rodata.*)\n"
                  "    *(.rodata.str1.* .rodata.*.str1.* .rodata.cst*)\n")
        for line in constants:
            out.write("    %s\n" % line)
        out.write("  }\n"
                  "  /* Every other constant after them, so theirs are the first pages of the\n"
                  "     read-only segment. */\n"
                  "  .rodata.rest :\n  {\n    *(.rodata .rodata.* .gnu.linkonce.r.*)\n  }\n"
                  "}\nINSERT AFTER .rodata1;\n")


def main():
    if len(sys.argv) != 2:
        sys.exit("Usage: scripts/first_screen_layout.py BUILD")
    if not shutil.which("valgrind"):
        sys.exit("first_screen_layout: needs valgrind (apt-get install valgrind)")
    build = os.path.abspath(sys.argv[1])
    binary = os.path.join(build, "flowe")
    sections = read_map(os.path.join(build, "flowe.map"))
    touched = {}
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([os.path.join(build, "flowe-demo"), os.path.join(folder, "TRIP.FLW")],
                       check=True)
        save_blank_sheet(build, folder, "blank")
        log = os.path.join(folder, "trace")
        # A blank sheet, as the bench starts one, then a sheet with every field filled, a
        # new one after its question, and the blank one in Latin-1, whose tables come from
        # iconv: the code each adds comes after the code of those before it, so the
        # commonest start reaches the fewest pages.
        runs = [("blank", None, "C.UTF-8"), ("trip", None, "C.UTF-8"), ("new", b"y", "C.UTF-8")]
        latin1 = "fr_CA.ISO-8859-1"
        if subprocess.run(["localedef", "-i", "fr_CA", "-f", "ISO-8859-1",
                           os.path.join(folder, latin1)], capture_output=True).returncode == 0:
            runs.append(("blank", None, latin1))
        else:
            print("first_screen_layout: no Latin-1 run (localedef could not make %s)" % latin1)
        for name, answer, locale in runs:
            run_to_first_screen(["valgrind", "--tool=lackey", "--trace-mem=yes",
                                 "--log-file=" + log, binary, name], folder, answer,
                                locale=locale)
            for key, size in touched_sections(log, binary, sections).items():
                touched.setdefault(key, size)
    code = [pattern(name, obj) for (is_code, name, obj) in touched if is_code]
    tables = sorted((size, name, obj) for (is_code, name, obj), size in touched.items()
                    if not is_code and not ours(obj) and ".str1." not in name
                    and not name.startswith(".rodata.cst"))
    constants = [pattern(name, obj) for size, name, obj in tables]
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake",
                          "first_screen.ld")
    write_script(script, list(dict.fromkeys(code)), list(dict.fromkeys(constants)))
    print("first_screen_layout: %d code sections, %d tables in %s" %
          (len(code), len(constants), os.path.normpath(script)))


if __name__ == "__main__":
    main()
