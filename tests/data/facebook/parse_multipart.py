"""Reads a multipart/form-data body with Python's email package, as a server would.

The file named by the argument holds the Content-Type value on its first line and the body
after it. Prints one line per part: its name, its file name (or "-") and its payload, joined
by "|", with CR and LF shown as \\r and \\n so that each part stays on one line.
"""
import email.parser
import email.policy
import sys


def text(value):
    if value is None:
        return "-"
    # Header bytes beyond ASCII come back surrogate-escaped: turn them into their UTF-8 text.
    value = value.encode("utf-8", "surrogateescape").decode("utf-8")
    return value.replace("\r", "\\r").replace("\n", "\\n")


def main():
    with open(sys.argv[1], "rb") as f:
        content_type, body = f.read().split(b"\n", 1)
    head = b"MIME-Version: 1.0\r\nContent-Type: " + content_type.strip() + b"\r\n\r\n"
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head + body)
    if not message.is_multipart():
        print("not multipart")
        return 1
    for part in message.iter_parts():
        name = part.get_param("name", header="content-disposition")
        payload = part.get_payload(decode=True).decode("utf-8")
        print("|".join([text(name), text(part.get_filename()), text(payload)]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
