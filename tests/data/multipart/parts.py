"""Reads a multipart body with Python's email package, as a server would.

The file named by the argument holds a "Content-Type: ..." line, an empty line and the body.
Prints one line per part: its name, its file name (or "-") and its payload in hex, joined by a
tab, the names as UTF-8. Exits non-zero when the body is not multipart.
"""
import sys
from email import policy
from email.parser import BytesParser


def text(value):
    if value is None:
        return "-"
    return value.encode("utf-8", "surrogateescape").decode("utf-8")


def main():
    # parsebytes keeps the line ends of every part as sent (parse would read a file in text
    # mode, where CR LF becomes LF).
    with open(sys.argv[1], "rb") as f:
        message = BytesParser(policy=policy.HTTP).parsebytes(f.read())
    if not message.is_multipart():
        print("not multipart")
        return 1
    out = []
    for part in message.iter_parts():
        name = part.get_param("name", header="content-disposition")
        payload = part.get_payload(decode=True) or b""
        out.append("\t".join([text(name), text(part.get_filename()), payload.hex()]))
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
