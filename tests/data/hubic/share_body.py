# Reads a link request body from the file named by the first argument with Python's json
# module and prints its uri, comment and type joined by "|".
import json
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    body = json.load(f)
sys.stdout.write(body["uri"] + "|" + body["comment"] + "|" + body["type"])
