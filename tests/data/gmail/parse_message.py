"""Reads a MIME message with Python's email package (default policy), as a mail system would.

The file named by the argument holds the message. Prints one JSON object: the top-level
header names in order, the subject, the From, To, Cc and Bcc addresses as [name, address]
pairs (null for a header that is absent), the first part's type, charset and text, each later
part's file name and bytes (hex), every defect the parser found (of the message, its parts and
its address headers), the longest line and the count of line breaks other than CR LF.
"""
import email
import email.policy
import json
import re
import sys


def main():
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    message = email.message_from_bytes(raw, policy=email.policy.default)
    out = {"headers": list(message.keys()), "defects": [repr(d) for d in message.defects]}
    out["subject"] = str(message["subject"]) if message["subject"] is not None else None
    for name in ("from", "to", "cc", "bcc"):
        header = message[name]
        if header is None:
            out[name] = None
            continue
        out["defects"] += [repr(d) for d in header.defects]
        out[name] = [[a.display_name, a.addr_spec] for a in header.addresses]
    parts = list(message.iter_parts())
    text = parts[0]
    out["text_type"] = text.get_content_type()
    out["text_charset"] = text.get_content_charset()
    out["text"] = text.get_content()
    out["attachments"] = [[p.get_filename(), p.get_payload(decode=True).hex()] for p in parts[1:]]
    for part in parts:
        out["defects"] += [repr(d) for d in part.defects]
    out["max_line"] = max(len(line) for line in raw.split(b"\r\n"))
    out["bare_breaks"] = len(re.findall(rb"\r(?!\n)|(?<!\r)\n", raw))
    print(json.dumps(out, ensure_ascii=True))
    return 0


if __name__ == "__main__":
    sys.exit(main())
