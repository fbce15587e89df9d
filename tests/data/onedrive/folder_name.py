# Prints the "name" of the JSON body in the file given, as UTF-8, checking the body's four
# lines and its "folder" facet on the way; exits non-zero when the body is not that JSON.
import json
import sys

with open(sys.argv[1], "rb") as f:
    raw = f.read()
lines = raw.split(b"\r\n")
assert len(lines) == 4, lines
body = json.loads(raw.decode("utf-8"))
assert body["folder"] == {}, body
sys.stdout.buffer.write(body["name"].encode("utf-8"))
