# Reads an Esendex message document with Python's own XML parser and prints its values, one
# per line: account reference, number, body, character set.
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "messages", root.tag
message = root.find("message")
for value in (root.findtext("accountreference"), message.findtext("to"),
              message.findtext("body"), message.findtext("characterset")):
    sys.stdout.write(value + "\n")
