"""Reads JSON bodies with Python's own parser and prints every string they hold.

The argument is a file with one body per line, hex-encoded. For each body the script
prints one line per string value, "path<TAB>hex of its UTF-8 bytes" (the path joins member
names and array positions with "."), then an empty line. A body that is not strict JSON
(a raw control character in a string, say) prints "invalid: <reason>" instead.
"""
import json
import sys


def strings(value, path, out):
    if isinstance(value, dict):
        for name, member in value.items():
            strings(member, path + [name], out)
    elif isinstance(value, list):
        for index, element in enumerate(value):
            strings(element, path + [str(index)], out)
    elif isinstance(value, str):
        out.append(".".join(path) + "\t" + value.encode("utf-8").hex())


with open(sys.argv[1], encoding="ascii") as bodies:
    for line in bodies:
        line = line.strip()
        if not line:
            continue
        try:
            document = json.loads(bytes.fromhex(line).decode("utf-8"))
            found = []
            strings(document, [], found)
            print("\n".join(found))
        except (ValueError, UnicodeError) as error:
            print("invalid: " + str(error))
        print()
