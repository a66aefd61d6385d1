#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpus of the reader and transform target into tests/fuzz/corpus/: the
sample files and the inputs of the test tables, each behind the byte that names its delimiter
(TransformFuzzer.cpp):
low three bits the delimiter's length, bits 3 to 6 the small buffer size, bit 7 UTF-16 units.
    tests/fuzz/make-corpus.py
Seeds already in the folder and not made here are left as they are. The seeds stay small: the
run lets inputs grow from them (run-fuzz.sh), and a large seed would make every run as slow as
the largest input from the start."""

import pathlib

here = pathlib.Path(__file__).resolve().parent
root = here.parent.parent
corpus = here / "corpus"


def seed(delimiter, text, small=0, wide=False):
    if wide:
        units = delimiter.encode("utf-16-le", "surrogatepass")
    else:
        units = delimiter.encode("latin-1")
    return bytes([len(delimiter) | (small << 3) | (0x80 if wide else 0)]) + units + text


def le16(text):
    return text.encode("utf-16-le")


samples = {
    "comma-fruit.csv": ",",
    "comma-space-books.csv": ", ",
    "other-double-pipe-parts.csv": "||",
    "ragged-rows-readings.csv": ",",
    "semicolon-cities.csv": ";",
    "tab-tides.csv": "\t",
    "utf16-bom-greetings.csv": ",",
    "utf8-bom-words.csv": ",",
}

# The inputs of the transform's and the formats' tables (tests/core), with their delimiters.
tables = {
    "two-rows": (",", b"a,b\n1,2\n3,4"),
    "short-and-long-rows": (",", b"a,b\n1\n1,2,3"),
    "empty-data-line": (",", b"a\n1\n\n2"),
    "quotes-kept": (",", b'a,b\n"x,y"\n"q"'),
    "empty-key": (",", b"a,,b\n1,2,3"),
    "delimiter-at-both-ends": (",", b"a,b,c\n,x,"),
    "comma-space-bare-comma": (", ", b"a, b\n1,2"),
    "delimiter-overlap": ("::", b"a::b\nx:::y"),
    "arrow-delimiter": ("<->", b"k1<->k2\nv1<->v2"),
    "backslashes": (",", b'k\n\\x\\"'),
    "header-only-crlf": (",", b"a,b\r\n"),
    "empty-header": (",", b"\n1,2"),
    "lf-cr": (",", b"a\n\r1\r\n\r\n"),
    "utf8-no-mark": (",", "né,€\nvé,😀".encode()),
    "utf8-mark-replaced": (",", b"\xef\xbb\xbfk\n\xff"),
    "utf8-arrow-delimiter": ("\u2192", "\ufeffa\u2192b\n1\u21922".encode()),
    "utf16be-mark": (",", b"\xfe\xff" + "k,l\n1,2".encode("utf-16-be")),
    "utf32le-mark": (";", b"\xff\xfe\x00\x00" + "k;l\n1;2".encode("utf-32-le")),
    "utf16-odd-byte": (",", b"\xff\xfe" + le16("a,b\n1,2") + b"x"),
    "utf16-lone-surrogate": ("\ud800", b"\xff\xfe" + le16("a") + b"\x00\xd8" + le16("b\n1") + b"\x00\xd8" + le16("2")),
    "decode-cut-sequences": (",", b"k\nx\xf0\x9f\x98\n\xe2\x82x\n\xc0\xaf\xed\xa0\x80\n\xf4\x90\x80\x80"),
    "code-page-bytes": (",", b"k,l\n\x80\xe9!,\x81\x9d\xff"),
    "quoted-rfc4180": (",", b'a,"b ""c"""\n"1,2","multi\r\nline",3\n"",x'),
    "quoted-unclosed": (",", b'a\n"open'),
    "repeated-keys": (",", b"a,a,a_2,2\n1,2,3,4,5,6"),
    "euro-delimiter-code-page": ("\u20ac", b"a\x80b\n1\x802"),
}

wide_delimiters = {"utf16-lone-surrogate", "utf8-arrow-delimiter", "euro-delimiter-code-page"}

made = {}
for name, delimiter in samples.items():
    made["sample-" + name[:-4]] = seed(delimiter, (root / "Samples" / name).read_bytes(), small=1)
for k, (name, (delimiter, text)) in enumerate(tables.items()):
    made["table-" + name] = seed(delimiter, text, small=k % 7, wide=name in wide_delimiters)

corpus.mkdir(exist_ok=True)
for name, data in made.items():
    (corpus / name).write_bytes(data)
print(f"{len(made)} seeds, {sum(len(d) for d in made.values())} bytes")
