"""Prints what an independent vCard parser (python3-vobject) reads from a file.

One line per value: "<card index>.<field>=<JSON text of the value>"; list fields repeat
the field name once per item. Exits with status 1 when parsing fails.
"""
import json
import sys

import vobject


def emit(out, i, field, value):
    out.append("%d.%s=%s" % (i, field, json.dumps(value, ensure_ascii=False)))


def main(path):
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    out = []
    for i, card in enumerate(vobject.readComponents(text)):
        contents = card.contents
        if "n" in contents:
            n = contents["n"][0].value
            emit(out, i, "n", [n.family, n.given, n.additional, n.prefix, n.suffix])
        for field in ("fn", "title", "nickname", "note"):
            for line in contents.get(field, []):
                emit(out, i, field, line.value)
        for line in contents.get("email", []):
            emit(out, i, "email", line.value)
        for line in contents.get("tel", []):
            emit(out, i, "tel", line.value)
        for line in contents.get("adr", []):
            a = line.value
            emit(out, i, "adr", [a.box, a.extended, a.street, a.city, a.region, a.code, a.country])
        for line in contents.get("categories", []):
            emit(out, i, "categories", line.value)
    print("\n".join(out))


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except Exception as e:  # any parse failure is the test's failure
        print("error: %r" % (e,))
        sys.exit(1)
