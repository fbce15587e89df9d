"""Parses a request body with Python's json module and prints it again in one canonical form
(keys sorted, ASCII only), as an independent check of the JSON the library writes."""
import json
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    print(json.dumps(json.load(f), sort_keys=True))
