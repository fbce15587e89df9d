"""Prints the values an independent vCard parser (python3-vobject) reads from vCard files.

Takes a folder and prints, for each *.vcf file in it (sorted by name), a line "== <file>",
the values of all its properties, a line "-- neutral" and the version-neutral values (see
below), or a line "error: ..." when the file cannot be parsed.

One line per property, sorted within each card: "<card>|<group>|<NAME>|<JSON of the value>".
VERSION, REV and PRODID are left out (a writer puts its own). Structured values (N, ADR,
ORG) are printed as lists; the categories of a card are printed once, as one sorted list, so
that one CATEGORIES line and several give the same output; line breaks in values are printed
as LF, without a final one. With "--neutral" only the properties whose value reads the same in
vCard 2.1, 3.0 and 4.0 are printed (GEO, PHOTO, LABEL and SORT-STRING change form between
versions).
"""
import json
import os
import sys

import vobject

SKIPPED = {"VERSION", "REV", "PRODID"}
VERSION_FORMS = {"GEO", "PHOTO", "LABEL", "SORT-STRING"}


def plain(value):
    if isinstance(value, vobject.vcard.Name):
        return [plain(v) for v in (value.family, value.given, value.additional, value.prefix,
                                   value.suffix)]
    if isinstance(value, vobject.vcard.Address):
        return [plain(v) for v in (value.box, value.extended, value.street, value.city,
                                   value.region, value.code, value.country)]
    if isinstance(value, list):
        return [plain(v) for v in value]
    if isinstance(value, bytes):
        return value.decode("utf-8", "replace")
    text = str(value).replace("\r\n", "\n").replace("\r", "\n")
    return text[:-1] if text.endswith("\n") else text


def values(text, neutral):
    out = []
    for i, card in enumerate(vobject.readComponents(text)):
        lines = []
        categories = []
        for line in card.getChildren():
            name = line.name.upper()
            if name in SKIPPED or (neutral and name in VERSION_FORMS):
                continue
            if name == "CATEGORIES":
                value = plain(line.value)
                categories += value if isinstance(value, list) else [value]
                continue
            group = (line.group or "").lower()
            lines.append("%d|%s|%s|%s" % (i, group, name,
                                           json.dumps(plain(line.value), ensure_ascii=False)))
        if categories:
            lines.append("%d||CATEGORIES|%s" % (i, json.dumps(sorted(categories),
                                                             ensure_ascii=False)))
        out += sorted(lines)
    return out


def main(folder):
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".vcf"):
            continue
        print("== " + name)
        try:
            with open(os.path.join(folder, name), "rb") as f:
                text = f.read().decode("utf-8")
            out = values(text, False) + ["-- neutral"] + values(text, True)
        except Exception as e:  # the caller decides whether a file must parse
            out = ["error: %r" % (e,)]
        print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
