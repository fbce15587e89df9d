"""Parses a multipart body with Python's email package, as an independent reader.

The file named by the first argument holds a "Content-Type: ..." line, an empty line and the
body. Prints one JSON list: per part [name, file name or null, payload as text], the names
decoded as UTF-8.
"""
import json
import sys
from email import policy
from email.parser import BytesParser


def text(value):
    if value is None:
        return None
    return value.encode("utf-8", "surrogateescape").decode("utf-8")


def main():
    with open(sys.argv[1], "rb") as f:
        message = BytesParser(policy=policy.HTTP).parse(f)
    parts = []
    for part in message.iter_parts():
        name = part.get_param("name", header="content-disposition")
        payload = part.get_payload(decode=True).decode("utf-8", "replace")
        parts.append([text(name), text(part.get_filename()), payload])
    print(json.dumps(parts))


main()
