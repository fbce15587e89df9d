# Parses the JSON text of the file named by the argument with Python's json module and prints
# it again with every non-ASCII character escaped and the keys sorted, or "invalid".
import json
import sys

try:
    with open(sys.argv[1], encoding="utf-8") as f:
        print(json.dumps(json.load(f), ensure_ascii=True, sort_keys=True))
except ValueError:
    print("invalid")
