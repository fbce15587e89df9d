"""Reads change lists as the service would: percent-decoded, then strict JSON.

The argument is a file with one change list per line, hex-encoded as it travelled in the
query (still percent-encoded). For each list the script prints one line per value,
"path<TAB>value", then an empty line: the path joins array positions and member names with
".", a string value is the hex of its UTF-8 bytes, any other value its JSON text. Object
member names are printed as their own lines too ("path<TAB>name:" and the hex of the name).
A list that does not decode or is not strict JSON prints "invalid: <reason>" instead.
"""
import json
import sys
import urllib.parse


def walk(value, path, out):
    if isinstance(value, dict):
        for name, member in value.items():
            out.append(".".join(path) + "\tname:" + name.encode("utf-8").hex())
            walk(member, path + [name.encode("utf-8").hex()], out)
    elif isinstance(value, list):
        for index, element in enumerate(value):
            walk(element, path + [str(index)], out)
    elif isinstance(value, str):
        out.append(".".join(path) + "\t" + value.encode("utf-8").hex())
    else:
        out.append(".".join(path) + "\t" + json.dumps(value))


with open(sys.argv[1], encoding="ascii") as lists:
    for line in lists:
        line = line.strip()
        if not line:
            continue
        try:
            text = urllib.parse.unquote_to_bytes(bytes.fromhex(line).decode("ascii"))
            document = json.loads(text.decode("utf-8"))
            found = []
            walk(document, [], found)
            print("\n".join(found))
        except (ValueError, UnicodeError) as error:
            print("invalid: " + str(error))
        print()
