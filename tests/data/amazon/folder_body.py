# Prints the "name", the labels and the parents of the folder body in the file given, one a
# line, as UTF-8; exits non-zero when the body is not that JSON.
import json
import sys

with open(sys.argv[1], "rb") as f:
    body = json.loads(f.read().decode("utf-8"))
assert body["kind"] == "FOLDER", body
out = [body["name"]] + body["labels"] + body.get("parents", [])
sys.stdout.buffer.write("\n".join(out).encode("utf-8"))
