# Reads a multipart/form-data upload (its Content-Type header line, an empty line, the body)
# with the email package and prints the "attributes" part's name and parent id and the file
# part's file name, separated by NUL, as UTF-8; exits non-zero when the body does not parse.
import email
import email.policy
import json
import sys

with open(sys.argv[1], "rb") as f:
    raw = f.read()
msg = email.message_from_bytes(raw, policy=email.policy.HTTP)
parts = list(msg.iter_parts())
assert len(parts) == 2, parts
attributes = json.loads(parts[0].get_payload(decode=True).decode("utf-8"))
assert parts[0].get_param("name", header="content-disposition") == "attributes"
filename = parts[1].get_filename()
filename = filename.encode("utf-8", "surrogateescape").decode("utf-8")
out = attributes["name"] + "\0" + attributes["parent"]["id"] + "\0" + filename
sys.stdout.buffer.write(out.encode("utf-8"))
