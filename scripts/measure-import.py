#!/usr/bin/env python3
"""Measures importing fonts through FreeType with `kestrova --convert` and prints:

- DejaVu Sans Mono at 16 rows: the converter's time against the floor, a minimal C program
  (scripts/freetype-floor.c) that only opens the same font with FreeType, draws the same 256
  glyphs monochrome at the same size and writes the bytes; whole processes, alternating,
  medians and the median of the pairwise ratios (target: at most 1.5);
- peak memory (VmHWM, from the kernel's maxrss of each process) of every import of the tests
  and of hostile inputs (target: under 16 MiB).

The floor's size is the one whose output equals the converter's, which also shows that both
draw the same glyphs.

With a second build directory (the same program without FreeType, say), also compares the
paths that never draw a font: `--version` and a .psf.gz console font to raw, alternating,
medians and median ratio (target: 1.00, nothing slower).

Usage: measure-import.py [BUILD_DIR [BASELINE_BUILD_DIR]]   (default: build)
"""
import gzip
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 61
TIMEOUT = 20  # seconds
MIB = 1024 * 1024
HERE = os.path.dirname(os.path.abspath(__file__))
DEJAVU_MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
UNIFONT = "/usr/share/fonts/opentype/unifont/unifont.otf"
TERMINUS_OTB = "/usr/share/fonts/opentype/terminus/terminus-normal.otb"
TERMINUS_PCF = "/usr/share/fonts/X11/misc/ter-u%dn_iso-8859-1.pcf.gz"
# Code page 437's characters for the codes 1 to 31 and 127; Python's cp437 has controls there.
CP437_GRAPHICS = ("\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640"
                  "\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191"
                  "\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc")


def cp437_code_points():
    table = bytes(range(256)).decode("cp437")
    points = [0] + [ord(c) for c in CP437_GRAPHICS] + [ord(c) for c in table[32:127]]
    points += [0x2302] + [ord(c) for c in table[128:]]
    return ",".join("%x" % p for p in points)


def run(command, stdin=None):
    """Runs a whole process, with standard input from the file `stdin`; returns (seconds, exit
    status, last line of stderr)."""
    started = time.perf_counter()
    try:
        with open(stdin or os.devnull, "rb") as source:
            process = subprocess.run(command, stdin=source, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return TIMEOUT, "timeout", ""
    elapsed = time.perf_counter() - started
    lines = process.stderr.decode(errors="replace").strip().splitlines()
    return elapsed, process.returncode, lines[-1] if lines else ""


def timed(command):
    """Runs a whole process with no output kept; returns (wall seconds, CPU seconds)."""
    started = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(process.pid, 0)
    process.returncode = 0
    return time.perf_counter() - started, usage.ru_utime + usage.ru_stime


def peak_kib(command, directory, stdin=None):
    """The process's VmHWM through GNU time, whose own small image is all that precedes exec
    (a child forked from this Python would count Python's memory too)."""
    report = os.path.join(directory, "time.out")
    _, status, error = run(["/usr/bin/time", "-f", "%M", "-o", report] + command, stdin)
    with open(report) as f:
        lines = f.read().split()
    return int(lines[-1]) if lines and lines[-1].isdigit() else -1, status, error


def build_floor(directory):
    floor = os.path.join(directory, "freetype-floor")
    subprocess.run(["cc", "-O2", "-I/usr/include/freetype2", os.path.join(HERE, "freetype-floor.c"),
                    "-lfreetype", "-o", floor], check=True)
    return floor


def floor_size(kestrova, floor, directory, height):
    """The size at which the floor draws exactly what the converter imports."""
    ours, theirs = os.path.join(directory, "ours.fon"), os.path.join(directory, "floor.fon")
    _, status, error = run([kestrova, "--convert", DEJAVU_MONO, ours, "--height", str(height)])
    if status != 0:
        sys.exit("the converter failed: " + error)
    with open(ours, "rb") as f:
        imported = f.read()
    for size in range(1, 64):
        run([floor, DEJAVU_MONO, str(size), str(height), theirs, cp437_code_points()])
        with open(theirs, "rb") as f:
            if f.read() == imported:
                return size
    sys.exit("the floor draws the converter's glyphs at no size")


def time_against_floor(kestrova, floor, directory):
    size = floor_size(kestrova, floor, directory, 16)
    ours = [kestrova, "--convert", DEJAVU_MONO, os.path.join(directory, "ours.fon"),
            "--height", "16"]
    theirs = [floor, DEJAVU_MONO, str(size), "16", os.path.join(directory, "floor.fon"),
              cp437_code_points()]
    walls, cpus = ([], []), ([], [])
    for _ in range(RUNS):
        for side, command in enumerate((ours, theirs)):
            wall, cpu = timed(command)
            walls[side].append(wall)
            cpus[side].append(cpu)
    print("DejaVu Sans Mono at 16 rows (size %d px), %d runs each, alternating:" % (size, RUNS))
    for name, (mine, floors) in (("wall", walls), ("CPU", cpus)):
        ratio = statistics.median(a / b for a, b in zip(mine, floors) if b > 0)
        print("  %-4s kestrova --convert %.2f ms, freetype-floor %.2f ms, median ratio %.2fx"
              " (target <= 1.5x)" % (name, 1000 * statistics.median(mine),
                                     1000 * statistics.median(floors), ratio))


def hostile_inputs(directory):
    """Files the converter must refuse: (name, path, extra options, standard input)."""
    with open(DEJAVU_MONO, "rb") as f:
        font = f.read()
    cases = {"half.ttf": font[:len(font) // 2],
             "random.ttf": random.Random(13).randbytes(65536)}
    paths = []
    # A PCF whose gzip stream inflates to 200 MiB of zeros.
    bomb = os.path.join(directory, "bomb.pcf.gz")
    with gzip.open(bomb, "wb", compresslevel=9) as f:
        f.write(b"\x01fcp")
        for _ in range(200):
            f.write(bytes(MIB))
    paths.append(("bomb.pcf.gz", bomb, [], None))
    for name, data in cases.items():
        path = os.path.join(directory, name)
        with open(path, "wb") as f:
            f.write(data)
        paths.append((name, path, [], None))
    paths.append(("/dev/zero as ttf", "/dev/zero", ["--from", "ttf"], None))
    paths.append(("a directory named .ttf", os.path.join(directory, "dir.ttf"), [], None))
    # 64 MiB of zeros through a pipe: read up to the cap and no further.
    zeros = os.path.join(directory, "zeros")
    with open(zeros, "wb") as f:
        f.truncate(64 * MIB)
    paths.append(("64 MiB of zeros as stdin", "-", ["--from", "ttf"], zeros))
    os.mkdir(os.path.join(directory, "dir.ttf"))
    return paths


def peak_memory(kestrova, directory):
    out = os.path.join(directory, "out.fon")
    imports = [("Unifont, 16 rows", UNIFONT, []),
               ("Unifont, latin1", UNIFONT, ["--codepage", "latin1"]),
               ("Terminus OTB, 14 rows", TERMINUS_OTB, ["--height", "14"]),
               ("Terminus OTB, 16 rows", TERMINUS_OTB, []),
               ("Terminus PCF 8x14", TERMINUS_PCF % 14, ["--height", "14"]),
               ("Terminus PCF 8x16", TERMINUS_PCF % 16, []),
               ("DejaVu Sans Mono, 8 rows", DEJAVU_MONO, ["--height", "8"]),
               ("DejaVu Sans Mono, 14 rows", DEJAVU_MONO, ["--height", "14"]),
               ("DejaVu Sans Mono, 16 rows", DEJAVU_MONO, []),
               ("DejaVu Sans Mono, size 24", DEJAVU_MONO, ["--size", "24"]),
               ("DejaVu Sans, 16 rows", DEJAVU_SANS, [])]
    imports = [case + (None,) for case in imports]
    print("Peak memory (VmHWM), target < 16 MiB:")
    worst = 0
    for name, path, options, stdin in imports + hostile_inputs(directory):
        kib, status, error = peak_kib([kestrova, "--convert", path, out] + options, directory,
                                      stdin)
        worst = max(worst, kib)
        print("  %-28s %5.1f MiB  exit %s  %s" % (name, kib / 1024, status, error))
    print("  worst %.1f MiB" % (worst / 1024))


def compare_with_baseline(kestrova, baseline, directory):
    console_font = "/usr/share/consolefonts/Lat15-VGA16.psf.gz"
    out = os.path.join(directory, "console.fon")
    print("Paths without FreeType against %s, %d runs each, alternating:" % (baseline, RUNS))
    for name, arguments in (("--version", ["--version"]),
                            ("psf.gz -> raw", ["--convert", console_font, out])):
        ours, theirs, ratios = [], [], []
        for _ in range(RUNS):
            a = run([kestrova] + arguments)[0]
            b = run([baseline] + arguments)[0]
            ours.append(a)
            theirs.append(b)
            ratios.append(a / b)
        print("  %-14s %.2f ms against %.2f ms, median ratio %.2fx" % (
            name, 1000 * statistics.median(ours), 1000 * statistics.median(theirs),
            statistics.median(ratios)))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    kestrova = os.path.abspath(os.path.join(build, "kestrova"))
    with tempfile.TemporaryDirectory() as directory:
        floor = build_floor(directory)
        time_against_floor(kestrova, floor, directory)
        peak_memory(kestrova, directory)
        if len(sys.argv) > 2:
            compare_with_baseline(kestrova, os.path.abspath(os.path.join(sys.argv[2], "kestrova")),
                                  directory)


main()
