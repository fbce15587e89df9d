# Reads the request bodies of the file named by the first argument (separated by lines
# holding a single ASCII record separator, 0x1E) with Python's json module, strictly: an
# object at the top, no NaN or Infinity, no control character inside a string, no member
# twice in one object. Prints a line per body, "invalid" for one that does not pass; for one
# that passes, the body again, compact, members in their order, every non-ASCII character
# escaped, or with the second argument "strings" the UTF-8 bytes of every string value in
# it, in hex, in document order and separated by blanks.
import json
import sys


def unique_members(items):
    if len({name for name, _ in items}) != len(items):
        raise ValueError("a member twice")
    return dict(items)


def no_constants(name):
    raise ValueError("not JSON: " + name)


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for item in value.values():
            yield from strings(item)
    elif isinstance(value, list):
        for item in value:
            yield from strings(item)


as_strings = len(sys.argv) > 2 and sys.argv[2] == "strings"
with open(sys.argv[1], encoding="utf-8") as f:
    bodies = f.read().split("\n\x1e\n")
for body in bodies:
    try:
        value = json.loads(body, object_pairs_hook=unique_members, parse_constant=no_constants)
        if not isinstance(value, dict):
            raise ValueError("not an object")
        if as_strings:
            print(" ".join(s.encode("utf-8").hex() for s in strings(value)))
        else:
            print(json.dumps(value, ensure_ascii=True, separators=(",", ":")))
    except ValueError:
        print("invalid")
