# Reads the request bodies in the file named by the argument (separated by lines holding a
# single ASCII record separator, 0x1E) strictly with Python's json module: an object at the
# top, no NaN or Infinity, no control character inside a string, no member twice in one
# object. Prints each body again on a line of its own, compact and in ASCII, or "invalid".
import json
import sys


def unique_members(items):
    if len({name for name, _ in items}) != len(items):
        raise ValueError("a member twice")
    return dict(items)


def no_constants(name):
    raise ValueError("not JSON: " + name)


with open(sys.argv[1], encoding="utf-8") as f:
    for body in f.read().split("\n\x1e\n"):
        try:
            value = json.loads(body, object_pairs_hook=unique_members, parse_constant=no_constants)
            if not isinstance(value, dict):
                raise ValueError("not an object")
            print(json.dumps(value, separators=(",", ":")))
        except ValueError:
            print("invalid")
