# Parses each line of the file named on the command line as one JSON document (strict: no
# NaN or infinity), and prints "ok" and the number of documents.
import json
import sys


def refuse(name):
    raise ValueError("not JSON: " + name)


count = 0
with open(sys.argv[1], encoding="ascii") as documents:
    for line in documents.read().splitlines():
        json.loads(line, parse_constant=refuse)
        count += 1
print("ok", count)
