"""Prints what an independent iCalendar parser (python3-icalendar) reads from a file.

One line per value: "<event index>.<field>=<JSON text of the value>". Date-times are given
in UTC as YYYYMMDDTHHMMSSZ, dates as YYYYMMDD. Exits with status 1 when parsing fails.
"""
import datetime
import json
import sys

import icalendar


def text(value):
    if isinstance(value, datetime.datetime):
        if value.tzinfo is None:
            return value.strftime("%Y%m%dT%H%M%S")
        return value.astimezone(datetime.timezone.utc).strftime("%Y%m%dT%H%M%SZ")
    if isinstance(value, datetime.date):
        return value.strftime("%Y%m%d")
    if isinstance(value, datetime.timedelta):
        return str(value)
    return str(value)


def main(path):
    with open(path, "rb") as f:
        cal = icalendar.Calendar.from_ical(f.read())
    out = []
    for i, event in enumerate(cal.walk("VEVENT")):
        for field in ("SUMMARY", "DESCRIPTION", "LOCATION", "UID", "STATUS", "TRANSP"):
            if field in event:
                out.append("%d.%s=%s" % (i, field.lower(), json.dumps(str(event[field]))))
        for field in ("DTSTART", "DTEND"):
            if field in event:
                out.append("%d.%s=%s" % (i, field.lower(), json.dumps(text(event[field].dt))))
        for j, alarm in enumerate(event.walk("VALARM")):
            for field in ("ACTION", "DESCRIPTION"):
                if field in alarm:
                    out.append("%d.alarm%d.%s=%s" % (i, j, field.lower(), json.dumps(str(alarm[field]))))
            if "TRIGGER" in alarm:
                out.append("%d.alarm%d.trigger=%s" % (i, j, json.dumps(text(alarm["TRIGGER"].dt))))
    print("\n".join(out))


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except Exception as e:  # any parse failure is the test's failure
        print("error: %r" % (e,))
        sys.exit(1)
