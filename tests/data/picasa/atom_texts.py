"""Reads Atom entries with Python's own XML parser and prints the texts they carry.

The argument is a file with one entry per line, hex-encoded. For each entry the script
prints one line per element that holds text, "tag<TAB>hex of its UTF-8 text" (the tag with
its namespace in braces), in document order, then an empty line. An entry that is not
well-formed prints "invalid: <reason>" instead.
"""
import sys
import xml.etree.ElementTree as ElementTree

with open(sys.argv[1], encoding="ascii") as entries:
    for line in entries:
        line = line.strip()
        if not line:
            continue
        try:
            root = ElementTree.fromstring(bytes.fromhex(line))
            for element in root.iter():
                if element.text is not None and element.text.strip(" \r\n") != "":
                    print(element.tag + "\t" + element.text.encode("utf-8").hex())
        except ElementTree.ParseError as error:
            print("invalid: " + str(error))
        print()
