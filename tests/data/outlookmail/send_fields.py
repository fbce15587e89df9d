# Reads the mail send body in the file given strictly (UTF-8, JSON without raw control
# characters) and prints, one a line: the hex of the UTF-8 bytes of the subject and of the
# body, the body's content type, the To, Cc and Bcc addresses joined by blanks ("-" for a
# list that is not there), then per attachment its "@odata.type", the hex of its name and the
# hex of the bytes its "ContentBytes" decodes to (strict base64). Exits non-zero when the body
# does not read.
import base64
import binascii
import json
import sys

with open(sys.argv[1], "rb") as f:
    body = json.loads(f.read().decode("utf-8"))
message = body["Message"]
assert list(body) == ["Message"], list(body)
print(message["Subject"].encode("utf-8").hex())
print(message["Body"]["Content"].encode("utf-8").hex())
print(message["Body"]["ContentType"])
for kind in ("ToRecipients", "CcRecipients", "BccRecipients"):
    if kind in message:
        print(" ".join(r["EmailAddress"]["Address"] for r in message[kind]))
    else:
        print("-")
for attachment in message.get("Attachments", []):
    data = base64.b64decode(attachment["ContentBytes"], validate=True)
    print(attachment["@odata.type"], attachment["Name"].encode("utf-8").hex(), binascii.hexlify(data).decode())
