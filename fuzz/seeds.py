#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/ (run from anywhere).

The seeds are the cases the description and the tests name — the table of the comma-text
splitting, the line ends, the cell grammar's corners, the extended range's edges, the example
data files — so that each run starts from inputs that reach every branch. Each file is named
after what it holds.
"""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
EXAMPLES = os.path.join(HERE, "..", "examples")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def comma_text():
    cases = {
        "plain": "1,10,2.5",
        "blanks-around": "  1 ,\t10 , 2.5  ",
        "empty-items": "3,,",
        "empty-first": ",10,2",
        "blank-splits": "1,1 000,5",
        "quoted-blank": '1,"1 000",5',
        "doubled-quotes": '1,"a ""b""",5',
        "empty": "",
        "blanks-only": " \t \x01",
        "unclosed-quote": '1,"10,2.5',
        "quote-inside": '1,a"b,5',
        "after-closing-quote": '"a"b,c',
        "trailing-comma": "1,2,",
        "trailing-comma-blank": "1,2, ",
        "nul-inside": "1,2\x00,3,4",
        "cp932": "1,\x83\x66\x81\x5B\x83\x5E,\x8E\x68\x8C\x83",
        "cp932-lead-before-comma": "\x81,\x81\x2C,\xE0",
        "cp932-lead-at-end": "1,2,\x9F",
        "many-commas": ",,,,,,",
    }
    for name, line in cases.items():
        write("comma_text", name, line)


def line_reader():
    cases = {
        "crlf": "Data-No,Stimulus,Rating\r\n1,10,2.5\r\n2,20,4\r\n",
        "lf": "Data-No,Stimulus,Rating\n1,10,2.5\n2,20,4\n",
        "no-last-line-end": "Data-No,Stimulus,Rating\r\n1,10,2.5",
        "lone-cr": "a\rb\r\r\nc\r",
        "ctrl-z": "Data-No,Stimulus,Rating\r\n1,10,2.5\r\n\x1a2,20,4\r\n",
        "ctrl-z-in-line": "1,1\x1a0,2\r\n",
        "empty": "",
        "line-ends-only": "\r\n\n\r\n",
        "extra-empty-line": "h\r\n1,2,3\r\n\r\n",
        "nul-bytes": "h\r\n1,\x00,2\r\n",
    }
    for name, text in cases.items():
        write("line_reader", name, text)


def text_to_float():
    # First byte: even for the full stop, odd for the comma as the separator.
    point = [
        "12.5", " 12.5 ", "1e2", "-0", ".", "-.", "+.5e-3", "1e", "1E+", "00012.50000e-0003",
        "1e4932", "1.18973149535723176502e4932", "1.18973149535723176503e4932", "1.2e4932",
        "1e-4951", "3.6451995318824746025e-4951", "1.8e-4951", "1.9e-4951", "1e-4952",
        "0.000000e99999999999999999999", "1e99999999999999999999", "9" * 300, "0." + "0" * 300 + "1",
        "1 000", "\t1", "1,5", "0x10", "inf", "nan", "", " ", "--1", "1..2", "1e2.5", "e5",
    ]
    comma = ["1,5", "12,5e1", "1.5", ",", "-,0e-0"]
    for i, text in enumerate(point):
        write("text_to_float", "point-%02d" % i, "P" + text)
    for i, text in enumerate(comma):
        write("text_to_float", "comma-%02d" % i, "C" + text)


def pattern(sign_exponent, significand):
    return struct.pack("<QH", significand, sign_exponent)


def exact(n, shift):
    """The pattern of the exact value n * 2**shift (n > 0 with at most 64 bits)."""
    bits = n.bit_length()
    return pattern(0x3FFF + bits - 1 + shift, n << (64 - bits))


def notation():
    one = 0x8000000000000000
    patterns = {
        "zero": pattern(0x0000, 0),
        "minus-zero": pattern(0x8000, 0),
        "one": pattern(0x3FFF, one),
        "minus-one-and-half": pattern(0xBFFF, 0xC000000000000000),
        "largest": pattern(0x7FFE, 0xFFFFFFFFFFFFFFFF),
        "smallest-normal": pattern(0x0001, one),
        "smallest-denormal": pattern(0x0000, 1),
        "two-to-120": pattern(0x3FFF + 120, one),
        "below-two-to-120": pattern(0x3FFF + 119, 0xFFFFFFFFFFFFFFFF),
        "infinity": pattern(0x7FFF, one),
        "minus-infinity": pattern(0xFFFF, one),
        "nan": pattern(0x7FFF, 0xC000000000000000),
        "unnormal": pattern(0x3FFF, 1),
        "pseudo-denormal": pattern(0x0000, 0xFB00E2FFFB002F00),
        "nine-and-half": pattern(0x4002, 0x9800000000000000),
        "ten-to-18-minus-half": exact(2 * 10**18 - 1, -1),
        "five-over-1024": exact(5, -10),
        "eighteen-nines": exact(10**18 - 1, 0),
    }
    # (kind byte: notation = byte % 3, comma when byte & 4; then width or precision, decimals
    # or exponent digits)
    arguments = [(0, 9, 2), (1, 9, 2), (2, 5, 4), (4, 12, 3), (5, 18, 18), (6, 2, 0), (0, 30, 20),
                 (1, 0x80, 0x7F), (2, 0xFF, 0xFF)]
    for i, (name, bits) in enumerate(patterns.items()):
        for k, (kind, a, b) in enumerate(arguments):
            if k % 3 == i % 3 or kind in (0, 1):
                write("notation", "%s-%d" % (name, k), bits + bytes([kind, a, b]))


def data_files(target):
    header = "Data-No,Stimulus,Rating\r\n"
    cases = {
        "two-rows": header + "1,10,2.5\r\n2,20,4\r\n",
        "empty": "",
        "header-only": header,
        "extra-empty-line": header + "1,10,2.5\r\n\r\n",
        "two-items": header + "1,10\r\n",
        "four-items": header + "1,10,2.5,x\r\n2,20,4\r\n",
        "quoted": header + '1,"1 000","2,5"\r\n',
        "cp932": header + "1,\x83\x66\x81\x5B\x83\x5E,\x8E\x68\x8C\x83\r\n",
        "invalid-cp932": header + "1,\x81\x20,2\r\n",
        "ctrl-z": header + "1,10,2\r\n\x1a2,20,3\r\n",
        "nul": header + "1,1\x000,2\r\n",
    }
    for name, text in cases.items():
        write(target, name, text)
    for example in sorted(os.listdir(EXAMPLES)):
        if example.endswith(".csv"):
            shutil.copyfile(os.path.join(EXAMPLES, example), os.path.join(CORPUS, target, "example-" + example))


def batch_extra():
    header = "Data-No,Stimulus,Rating\r\n"
    cases = {
        "zero-rating": header + "1,10,0\r\n2,20,3\r\n3,40,5\r\n",
        "negative-stimulus": header + "1,-10,2\r\n2,20,3\r\n3,40,5\r\n",
        "identical-stimuli": header + "1,10,2\r\n2,10,3\r\n3,10,5\r\n",
        "one-row": header + "1,10,2\r\n",
        "exact-power-law": header + "".join("%d,%d,%d\r\n" % (i, 4 ** i, 2 ** i) for i in range(1, 7)),
        "falling": header + "1,10,8\r\n2,20,4\r\n3,40,2\r\n4,80,1\r\n",
        "huge": header + "1,1e4932,1e4932\r\n2,1e4931,1e4930\r\n3,1e4000,1e3000\r\n",
        "tiny": header + "1,1e-4951,1e-4951\r\n2,1e-4950,1e-4940\r\n3,1e-4000,1e-3000\r\n",
        "not-a-number": header + "1,10,abc\r\n",
    }
    for name, text in cases.items():
        write("batch", name, text)


def study():
    """First byte: the reading and the analysis (see fuzz/study.cpp); then a long table."""
    tables = os.path.join(HERE, "..", "tests", "data", "tables")
    example = os.path.join(EXAMPLES, "study", "loudness-study.csv")
    with open(example, "rb") as f:
        lines = f.read().split(b"\n")
    head = b"\n".join(lines[:60]) + b"\n"
    for byte, name in ((0, "points"), (8, "drop"), (16, "modulus"), (32, "means"), (64, "global"), (48, "means-modulus")):
        write("study", "example-" + name, bytes([byte]) + head)
    for name in sorted(os.listdir(tables)):
        if name.endswith(".csv"):
            with open(os.path.join(tables, name), "rb") as f:
                write("study", "table-" + name[:-4], b"\x00" + f.read()[:4000])
    header = "Observer,Condition,Stimulus,Rating\n"
    cases = {
        "missing-cells": header + "a,x,10,2\na,x,NA,3\na,x,40,\n,x,80,5\na,,20,3\nb,x,10,1\nb,x,20,2\nb,x,40,2.5\n",
        "nonpositive": header + "a,x,10,0\na,x,20,3\na,x,40,5\nb,x,-10,2\nb,x,20,3\nb,x,40,4\n",
        "one-point": header + "a,x,10,2\nb,x,10,2\nb,x,20,3\nb,x,40,5\n",
        "equal-ratings": header + "a,x,10,2\na,x,20,2\na,x,40,2\n",
        "two-conditions": header + "".join("%s,%s,%d,%g\n" % (o, c, s, s ** e)
                                           for o, e in (("a", 0.5), ("b", 0.6)) for c in ("q", "n")
                                           for s in (10, 20, 40, 80)),
        "huge-ratings": header + "a,x,10,1e4000\na,x,20,1e4500\na,x,40,1e4900\nb,x,10,1e-4900\nb,x,20,1\nb,x,40,2\n",
    }
    for name, text in cases.items():
        write("study", name, b"\x00" + text.encode())
        write("study", name + "-modulus-means", b"\x30" + text.encode())
    write("study", "decimal-comma", b"\x04" + "被験者;条件;刺激;評定\nP1;a;10;2,5\nP1;a;20;3,5\nP1;a;40;5,25\n".encode())


if __name__ == "__main__":
    # The targets written here start afresh; the table target's seeds are kept as files.
    for target in ("comma_text", "line_reader", "text_to_float", "notation", "load_grid", "batch", "study"):
        shutil.rmtree(os.path.join(CORPUS, target), ignore_errors=True)
    comma_text()
    line_reader()
    text_to_float()
    notation()
    data_files("load_grid")
    data_files("batch")
    batch_extra()
    study()
    for target in sorted(os.listdir(CORPUS)):
        print(target, len(os.listdir(os.path.join(CORPUS, target))))
