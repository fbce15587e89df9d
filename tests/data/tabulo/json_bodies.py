# Reads the request bodies of the file named by the argument (separated by lines holding a
# single ASCII record separator, 0x1E) with Python's json module, strictly: no NaN or
# Infinity, no control character inside a string, no duplicate member, an object at the
# top. Prints each again on a line of its own, compact, members in their order, every
# non-ASCII character escaped; "invalid" for a body that does not pass.
import json
import sys


def pairs(items):
    names = [name for name, _ in items]
    if len(names) != len(set(names)):
        raise ValueError("duplicate member")
    return dict(items)


def refuse(constant):
    raise ValueError("not JSON: " + constant)


with open(sys.argv[1], encoding="utf-8") as f:
    bodies = f.read().split("\n\x1e\n")
for body in bodies:
    try:
        value = json.loads(body, object_pairs_hook=pairs, parse_constant=refuse)
        if not isinstance(value, dict):
            raise ValueError("not an object")
        print(json.dumps(value, ensure_ascii=True, separators=(",", ":")))
    except ValueError:
        print("invalid")
