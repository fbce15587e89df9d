# Reads every event body (*.json) of the folder given, in name order, strictly (UTF-8, JSON
# without raw control characters), and prints a line per body: the hex of the UTF-8 bytes of
# "Subject", "Body"/"Content", "Location"/"DisplayName", "Start"/"TimeZone" and the first
# attendee's address, separated by blanks. Exits non-zero when a body does not read.
import json
import os
import sys

folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    if not name.endswith(".json"):
        continue
    with open(os.path.join(folder, name), "rb") as f:
        body = json.loads(f.read().decode("utf-8"))
    fields = [
        body["Subject"],
        body["Body"]["Content"],
        body["Location"]["DisplayName"],
        body["Start"]["TimeZone"],
        body["Attendees"][0]["EmailAddress"]["Address"],
    ]
    print(" ".join(field.encode("utf-8").hex() for field in fields))
