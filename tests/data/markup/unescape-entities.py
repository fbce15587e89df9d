"""Reads entity texts, one a line, and prints the code points that HTML gives each, in hex.

An independent reading of the markup entity table: Python's html.unescape knows every named
reference of HTML (the legacy ones without ";" included) and numeric references.
"""
import html
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    for line in f.read().split("\n"):
        if line:
            print(" ".join("%X" % ord(c) for c in html.unescape(line)))
