# Reads hex-encoded request bodies, one per line, and prints for each the JSON value that
# python's json module reads from it, compact and with sorted keys, or "invalid".
import json
import sys

with open(sys.argv[1]) as lines:
    for line in lines:
        text = bytes.fromhex(line.strip()).decode("utf-8")
        try:
            print(json.dumps(json.loads(text), sort_keys=True, separators=(",", ":")))
        except ValueError:
            print("invalid")
