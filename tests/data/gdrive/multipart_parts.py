# Parses a multipart body with Python's email package: the argument names the body file, and
# the file beside it with ".type" added holds the request's Content-Type. Prints one JSON
# object per part (form field name, file name, content type, content) in ASCII.
import json
import sys
from email import message_from_bytes, policy

with open(sys.argv[1], "rb") as f:
    body = f.read()
with open(sys.argv[1] + ".type", encoding="ascii") as f:
    content_type = f.read()
message = message_from_bytes(
    b"Content-Type: " + content_type.encode("ascii") + b"\r\n\r\n" + body, policy=policy.HTTP)
parts = []
for part in message.iter_parts():
    parts.append({
        "name": part.get_param("name", header="content-disposition"),
        "filename": part.get_filename(),
        "type": part.get_content_type(),
        "content": part.get_payload(decode=True).decode("latin-1"),
    })
print(json.dumps(parts, ensure_ascii=True, sort_keys=True))
