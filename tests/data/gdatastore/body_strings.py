# Reads the request bodies of the file named by the argument (separated by lines holding a
# single ASCII record separator, 0x1E) with Python's json module, strictly: no NaN or
# Infinity, no control character inside a string, no duplicate member, an object at the
# top. Prints a line per body: the UTF-8 bytes of every string value in it, in hex, in
# document order and separated by blanks; "invalid" for a body that does not pass.
import json
import sys


def pairs(items):
    names = [name for name, _ in items]
    if len(names) != len(set(names)):
        raise ValueError("duplicate member")
    return dict(items)


def refuse(constant):
    raise ValueError("not JSON: " + constant)


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for item in value.values():
            yield from strings(item)
    elif isinstance(value, list):
        for item in value:
            yield from strings(item)


with open(sys.argv[1], encoding="utf-8") as f:
    bodies = f.read().split("\n\x1e\n")
for body in bodies:
    try:
        value = json.loads(body, object_pairs_hook=pairs, parse_constant=refuse)
        if not isinstance(value, dict):
            raise ValueError("not an object")
        print(" ".join(s.encode("utf-8").hex() for s in strings(value)))
    except ValueError:
        print("invalid")
