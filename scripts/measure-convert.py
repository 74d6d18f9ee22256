#!/usr/bin/env python3
"""Measures `kestrova --convert` as whole processes, side by side with the tools it stands
beside, and prints:

- .psf.gz -> raw over every console font, of every cell (6x12 to 16x32, 8 wide at 8 to 18
  rows), against `gzip -dc F.psf.gz > file`: total times and the median of the per-font ratios
  (target <= 2);
- BDF -> PSF of Terminus 8x16 (pcf2bdf of ter-u16n_iso-8859-1) against Debian's bdf2psf
  (target: ratio < 1);
- start-up: `kestrova --version` against `gzip -dc` of one console font to a file;
- peak memory (VmHWM, as GNU time reports it) of every conversion above, of the largest
  valid inputs (PSF2 of 65,536 glyphs plain up to 8 MiB and compressed, BDF of 40,000 to 80,000
  glyphs, from files and through pipes, 32x32 sheets at scale 64) and of hostile inputs (bombs,
  absurd headers, BDF with endless lines, giant bitmaps or a million glyphs beyond 255; target:
  under 8 MB each).

Runs alternate between the two sides so that both see the same machine load; times are
medians. Usage: measure-convert.py [BUILD_DIR]   (default: build)
"""
import glob
import gzip
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROUNDS = 7  # passes over the console fonts
RUNS = 21  # runs of each single comparison
MEMORY_TARGET_KB = 8 * 1024
CONSOLE_FONTS = "/usr/share/consolefonts/*.psf.gz"
TERMINUS_PCF = "/usr/share/fonts/X11/misc/ter-u16n_iso-8859-1.pcf.gz"
BDF2PSF_DATA = "/usr/share/bdf2psf"


def run(argv, stdout_path=os.devnull, stdin_path=os.devnull):
    """Runs argv with standard input from a file, standard output to a file and standard error
    discarded; returns (seconds, exit status, peak resident kilobytes)."""
    actions = [
        (os.POSIX_SPAWN_OPEN, 0, stdin_path, os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
        (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0),
    ]
    started = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - started
    return elapsed, os.waitstatus_to_exitcode(status), usage.ru_maxrss


def peak_memory(argv, scratch, stdin_path=os.devnull):
    """(exit status, peak resident kilobytes) of argv, as GNU time reports it. A child's own
    rusage from here would start from this Python's resident size, which the kernel carries
    across exec; time's child starts from time's, which is far smaller than any converter."""
    report = os.path.join(scratch, "time.txt")
    _, status, _ = run(["/usr/bin/time", "-f", "%M", "-o", report] + argv, os.devnull, stdin_path)
    with open(report) as lines:
        return status, int(lines.read().split()[-1])


def psf_cell(path):
    """(width, height) of a PSF file, read independently of the program."""
    data = gzip.decompress(open(path, "rb").read())
    if data[:2] == b"\x36\x04":
        return 8, data[3]
    if data[:4] == b"\x72\xb5\x4a\x86":
        height, width = struct.unpack("<2I", data[24:32])
        return width, height
    return None


def real_data_fonts():
    """Every console font; a PSF states its cell, so none needs --width or --height."""
    return [path for path in sorted(glob.glob(CONSOLE_FONTS)) if psf_cell(path)]


def compare(label, ours, theirs, runs=RUNS):
    """Alternates the two commands (argv, stdout file) and prints their medians and ratio."""
    ours_times, theirs_times = [], []
    for index in range(runs):
        pair = [(ours, ours_times), (theirs, theirs_times)]
        for (argv, out), times in pair if index % 2 == 0 else reversed(pair):
            elapsed, status, _ = run(argv, out)
            if status != 0:
                sys.exit("%s: %s exited %d" % (label, " ".join(argv), status))
            times.append(elapsed)
    ours_median = statistics.median(ours_times)
    theirs_median = statistics.median(theirs_times)
    print("%-34s %8.2f ms  vs %8.2f ms   ratio %.2f" % (
        label, ours_median * 1e3, theirs_median * 1e3, ours_median / theirs_median))
    return ours_median / theirs_median


def measure_psf_to_raw(kestrova, fonts, scratch):
    """Every font each round, the two sides alternating per font; the ratio per font is of the
    medians over the rounds."""
    raw, plain = os.path.join(scratch, "out.fon"), os.path.join(scratch, "out.psf")
    ours = {font: [] for font in fonts}
    theirs = {font: [] for font in fonts}
    for round_index in range(ROUNDS):
        for index, font in enumerate(fonts):
            pair = [
                (([kestrova, "--convert", font, raw], os.devnull), ours[font]),
                ((["gzip", "-dc", font], plain), theirs[font]),
            ]
            for (argv, out), times in pair if (round_index + index) % 2 == 0 else reversed(pair):
                elapsed, status, _ = run(argv, out)
                if status != 0:
                    sys.exit("%s exited %d" % (" ".join(argv), status))
                times.append(elapsed)
    ratios = [statistics.median(ours[f]) / statistics.median(theirs[f]) for f in fonts]
    ours_total = sum(statistics.median(ours[f]) for f in fonts)
    theirs_total = sum(statistics.median(theirs[f]) for f in fonts)
    print("%-34s %8.1f ms  vs %8.1f ms   ratio %.2f (per font: median %.2f, worst %.2f; "
          "target <= 2)" % ("%d .psf.gz -> raw, total" % len(fonts), ours_total * 1e3,
                             theirs_total * 1e3, ours_total / theirs_total,
                             statistics.median(ratios), max(ratios)))


def png_chunk(kind, payload):
    return (struct.pack(">I", len(payload)) + kind + payload +
            struct.pack(">I", zlib.crc32(kind + payload)))


def png_of_size(width, height, whole=False, depth=1, colour=0):
    """A PNG of this size (1-bit grey unless told), all ink when `whole`, else with too little
    image data."""
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
    rows = b"\0" * (((width + 7) // 8 + 1) * height if whole else 1024)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(rows, 9)) + png_chunk(b"IEND", b""))


def gzip_bomb(path, inflated_bytes):
    """A gzip stream of zeros, written a megabyte at a time."""
    zeros = b"\0" * (1 << 20)
    with gzip.open(path, "wb", compresslevel=9) as out:
        for _ in range(inflated_bytes >> 20):
            out.write(zeros)


def hostile_inputs(scratch, font):
    """(name, argv tail) of inputs that must be refused cheaply."""
    def put(name, data):
        path = os.path.join(scratch, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    psf = gzip.decompress(open(font, "rb").read())
    psf2 = b"\x72\xb5\x4a\x86" + struct.pack("<7I", 0, 32, 0, 0xFFFFFFFF, 16, 16, 8)
    bomb = os.path.join(scratch, "bomb.psf.gz")
    gzip_bomb(bomb, 1 << 30)
    return [
        ("gzip bomb (1 GiB of zeros)", [bomb]),
        ("absurd PSF2 header", [put("absurd.psf", psf2 + b"\0" * 64)]),
        ("truncated PSF", [put("cut.psf", psf[: len(psf) // 2])]),
        ("corrupt gzip", [put("corrupt.psf.gz", open(font, "rb").read()[:40] + b"\xff" * 400)]),
        ("huge PNG dimensions", [put("huge.png", png_of_size(1 << 30, 1 << 30))]),
        ("PNG of no sheet (8192 x 65536)", [put("tall.png", png_of_size(8192, 65536, True))]),
        ("16-bit RGBA PNG of 8192 x 32768", [put("deep.png", png_of_size(8192, 32768, False,
                                                                       16, 6))]),
        ("corrupt PNG", [put("corrupt.png", png_of_size(128, 256)[:60] + b"\xff" * 100)]),
        ("random bytes as PSF", [put("random.psf", os.urandom(65536))]),
        ("/dev/zero as PSF", ["/dev/zero", "--from", "psf"]),
        ("a directory as PSF", [scratch + "/", "--from", "psf"]),
    ]


def many_glyph_psf(path, width, height, compressed):
    """A PSF2 of 65,536 glyphs of this cell, each numbered in its first bytes."""
    row = (width + 7) // 8
    glyph_bytes = row * height
    header = b"\x72\xb5\x4a\x86" + struct.pack("<7I", 0, 32, 0, 65536, glyph_bytes, height,
                                                   width)
    glyphs = b"".join(struct.pack(">H", code) + b"\x55" * (glyph_bytes - 2)
                      for code in range(65536))
    with (gzip.open(path, "wb") if compressed else open(path, "wb")) as out:
        out.write(header + glyphs)
    return path


def large_bdf(path, count):
    """A BDF of `count` glyphs 16x16, about 130 bytes of text each, as Unifont's are."""
    with open(path, "w") as out:
        out.write("STARTFONT 2.1\nFONTBOUNDINGBOX 16 16 0 -2\nCHARS %d\n" % count)
        for code in range(count):
            out.write("STARTCHAR U%d\nENCODING %d\nSWIDTH 1000 0\nDWIDTH 16 0\n"
                      "BBX 16 16 0 -2\nBITMAP\n%s" % (code, code, ("%04X\n" % (code & 0xFFFF)) * 16))
            out.write("ENDCHAR\n")
        out.write("ENDFONT\n")
    return path


def hostile_bdfs(scratch):
    """(name, argv tail) of BDF inputs that must be refused, or read, with bounded work."""
    head = "STARTFONT 2.1\nFONTBOUNDINGBOX 16 16 0 -2\n"

    def put(name, writer):
        path = os.path.join(scratch, name)
        with open(path, "w") as out:
            writer(out)
        return path

    def huge_chars(out):
        out.write(head + "CHARS 4294967295\nSTARTCHAR A\nENCODING 65\nBBX 1 1 0 0\nBITMAP\n80\n"
                  "ENDCHAR\nENDFONT\n")

    def giant_bitmap(out):
        out.write(head + "STARTCHAR A\nENCODING 65\nBBX 1000 1000 0 0\nBITMAP\n")
        row = "F" * 250 + "\n"
        for _ in range(1 << 17):
            out.write(row)

    def endless_line(out):
        out.write(head + "COMMENT ")
        chunk = "x" * (1 << 20)
        for _ in range(64):
            out.write(chunk)

    def beyond_255(out):
        out.write(head)
        glyph = "STARTCHAR U\nENCODING 70000\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n"
        for _ in range(10):
            out.write(glyph * 100000)
        out.write("ENDFONT\n")

    return [
        ("BDF with CHARS 4294967295", [put("chars.bdf", huge_chars)], 0),
        ("BDF bitmap of 131072 rows of 1000 px", [put("rows.bdf", giant_bitmap)], 1),
        ("BDF line of 64 MiB", [put("line.bdf", endless_line)], 1),
        ("BDF of 1e6 glyphs beyond 255 (56 MB)", [put("beyond.bdf", beyond_255)], 0),
    ]


def measure_memory(kestrova, fonts, bdf, scratch):
    raw = os.path.join(scratch, "mem.fon")
    console = [[f, raw] for f in fonts]
    widest = os.path.join(scratch, "widest.fon")
    with open(widest, "wb") as out:
        out.write(os.urandom(256 * 32 * 4))
    cell = ["--width", "32", "--height", "32"]
    conversions = [
        ("Terminus BDF -> PSF", [bdf, os.path.join(scratch, "mem.psf")]),
        ("raw -> .psf.gz", [raw, os.path.join(scratch, "mem.psf.gz")]),
        ("raw -> PNG", [raw, os.path.join(scratch, "mem.png")]),
        ("raw -> PNG --scale 64", [raw, os.path.join(scratch, "big.png"), "--scale", "64"]),
        ("PNG at scale 64 -> raw", [os.path.join(scratch, "big.png"), raw]),
        ("32x32 raw -> PNG --scale 64", [widest, os.path.join(scratch, "widest.png"),
                                         "--scale", "64"] + cell),

        ("32x32 raw -> BDF", [widest, os.path.join(scratch, "widest.bdf")] + cell),
        ("PSF2 of 65536 glyphs 8x16 (1 MiB)",
         [many_glyph_psf(os.path.join(scratch, "many.psf"), 8, 16, False), raw]),
        ("PSF2.gz of 65536 glyphs 32x32 (8 MiB)",
         [many_glyph_psf(os.path.join(scratch, "many.psf.gz"), 32, 32, True), raw]),
        ("BDF of 40000 glyphs",
         [large_bdf(os.path.join(scratch, "large.bdf"), 40000), raw]),
        ("BDF of 80000 glyphs",
         [large_bdf(os.path.join(scratch, "larger.bdf"), 80000), raw]),
        ("BDF of 62000 glyphs (10 MB, as Unifont)",
         [large_bdf(os.path.join(scratch, "unifont.bdf"), 62000), raw]),
        ("PSF2 of 65536 glyphs 32x32 (8 MiB)",
         [many_glyph_psf(os.path.join(scratch, "widest-many.psf"), 32, 32, False), raw]),
    ]
    # Through a pipe: standard input, read as it comes.
    piped = [
        ("BDF of 80000 glyphs from standard input", os.path.join(scratch, "larger.bdf"),
         ["-", raw, "--from", "bdf"], 0),
        ("PSF2 of 8 MiB from standard input", os.path.join(scratch, "widest-many.psf"),
         ["-", raw, "--from", "psf"], 0),
        ("/dev/zero as BDF from standard input", "/dev/zero", ["-", raw, "--from", "bdf"], 1),
    ]
    refusals = [(name, tail[:1] + [os.path.join(scratch, "refused.fon")] + tail[1:])
                for name, tail in hostile_inputs(scratch, fonts[0])]
    bounded = [(name, tail + [raw], expected) for name, tail, expected in hostile_bdfs(scratch)]
    peaks = []

    def measure(name, tail, expected, stdin_path=os.devnull):
        started = time.perf_counter()
        status, peak = peak_memory([kestrova, "--convert"] + tail, scratch, stdin_path)
        elapsed = time.perf_counter() - started
        if status != expected:
            print("  unexpected exit %d for %s" % (status, name))
        peaks.append((peak, name))
        return peak, elapsed, status

    console_peaks = [measure(os.path.basename(tail[0]), tail, 0)[0] for tail in console]
    print("peak memory (VmHWM), target under %d KB:" % MEMORY_TARGET_KB)
    print("  %-40s %6d KB  (largest of %d)" % (".psf.gz -> raw", max(console_peaks),
                                                len(console_peaks)))
    for expected, cases in ((0, conversions), (1, refusals)):
        for name, tail in cases:
            peak, elapsed, status = measure(name, tail, expected)
            size = os.path.getsize(tail[0]) if os.path.isfile(tail[0]) else 0
            print("  %-40s %6d KB  %7.1f ms  exit %d  (input %d KB)" % (
                name, peak, elapsed * 1e3, status, size >> 10))
    for name, tail, expected in bounded:
        peak, elapsed, status = measure(name, tail, expected)
        print("  %-40s %6d KB  %7.1f ms  exit %d  (input %d KB)" % (
            name, peak, elapsed * 1e3, status, os.path.getsize(tail[0]) >> 10))
    for name, source, tail, expected in piped:
        peak, elapsed, status = measure(name, tail, expected, source)
        print("  %-40s %6d KB  %7.1f ms  exit %d" % (name, peak, elapsed * 1e3, status))
    endless = os.path.join(scratch, "endless.sh")
    with open(endless, "w") as out:
        out.write("yes COMMENT | %s --convert - %s --from bdf\n" % (kestrova, raw))
    started = time.perf_counter()
    status, peak = peak_memory(["sh", endless], scratch)
    peaks.append((peak, "endless COMMENT lines"))
    print("  %-40s %6d KB  %7.1f ms  exit %d  (the shell, yes and the converter)" % (
        "endless COMMENT lines from standard input", peak,
        (time.perf_counter() - started) * 1e3, status))
    over = [name for peak, name in peaks if peak >= MEMORY_TARGET_KB]
    print("  largest %d KB (%s) over %d conversions; %s" % (
        max(peaks)[0], max(peaks)[1], len(peaks),
        "all under 8 MB" if not over else "OVER 8 MB: " + ", ".join(over)))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    kestrova = os.path.abspath(os.path.join(build, "kestrova"))
    fonts = real_data_fonts()
    with tempfile.TemporaryDirectory(prefix="measure-convert-") as scratch:
        bdf = os.path.join(scratch, "ter-u16n.bdf")
        with open(bdf, "wb") as out:
            subprocess.run(["pcf2bdf", TERMINUS_PCF], stdout=out, check=True)
        measure_psf_to_raw(kestrova, fonts, scratch)
        equivalents = os.path.join(BDF2PSF_DATA, "standard.equivalents")
        symbols = os.path.join(BDF2PSF_DATA, "ascii.set") + "+:" + os.path.join(
            BDF2PSF_DATA, "useful.set")
        compare("BDF -> PSF vs bdf2psf (target < 1)",
                ([kestrova, "--convert", bdf, os.path.join(scratch, "ours.psf")], os.devnull),
                (["bdf2psf", bdf, equivalents, symbols, "256",
                  os.path.join(scratch, "theirs.psf")], os.devnull))
        compare("start-up: --version vs gzip -dc",
                ([kestrova, "--version"], os.devnull),
                (["gzip", "-dc", fonts[0]], os.path.join(scratch, "plain.psf")))
        measure_memory(kestrova, fonts, bdf, scratch)


if __name__ == "__main__":
    main()
