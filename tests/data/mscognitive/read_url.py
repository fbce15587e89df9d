# Reads a request body with the JSON reader of Python and prints the one pair it must hold,
# "url", as UTF-8; exits with 1 when the body is no object of exactly that pair.
import json
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    body = json.load(f)
if not isinstance(body, dict) or list(body) != ["url"] or not isinstance(body["url"], str):
    sys.exit(1)
sys.stdout.buffer.write(body["url"].encode("utf-8"))
