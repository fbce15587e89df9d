"""Prints what an independent iCalendar parser (python3-icalendar) reads from a file, as a set
of lines to compare between two files.

One line per property of every component but VTIMEZONE (whose effect shows in the instants):
"<component path> <NAME>;<parameters>=<value>", date-times in UTC. DTSTAMP, PRODID and
VERSION are left out. For each VEVENT with an RRULE, its first occurrences expanded with
python-dateutil in the event's own zone follow as "<path> OCCURRENCE <n>=<UTC instant>".
Exits with status 1 when parsing fails.
"""
import datetime
import sys

import icalendar
from dateutil import rrule

from ics_summary import text as utc

SKIP = {"DTSTAMP", "PRODID", "VERSION"}
NOT_PARAMS = {"ENCODING", "CHARSET", "VALUE", "TZID"}


def show(value):
    if isinstance(value, list):
        return "|".join(show(v) for v in value)
    if hasattr(value, "dts"):
        return ",".join(show(v) for v in value.dts)
    if hasattr(value, "cats"):
        return ",".join(str(c) for c in value.cats)
    if hasattr(value, "dt"):
        dt = value.dt
        if isinstance(dt, tuple):
            return "/".join(utc(d) for d in dt)
        return utc(dt)
    if isinstance(value, bytes):
        return value.decode("utf-8", "replace")
    if isinstance(value, str):
        return str(value)
    if hasattr(value, "to_ical"):
        text = value.to_ical()
        return text.decode("utf-8", "replace") if isinstance(text, bytes) else str(text)
    return str(value)


def unresolved(value):
    """A TZID this parser found no zone for leaves a floating time: nothing to compare."""
    dt = getattr(value, "dt", None)
    return ("TZID" in (getattr(value, "params", {}) or {}) and
            isinstance(dt, datetime.datetime) and dt.tzinfo is None)


def params(value):
    ps = getattr(value, "params", {}) or {}
    return ";".join("%s=%s" % (k, ps[k]) for k in sorted(ps) if k.upper() not in NOT_PARAMS)


def localize(naive, tz):
    if tz is None:
        return naive
    if hasattr(tz, "localize"):
        return tz.normalize(tz.localize(naive))
    return naive.replace(tzinfo=tz)


def occurrences(path, comp, out):
    if "RRULE" not in comp or "DTSTART" not in comp:
        return
    start = comp["DTSTART"].dt
    rules = comp["RRULE"]
    rules = rules if isinstance(rules, list) else [rules]
    tz = start.tzinfo if isinstance(start, datetime.datetime) else None
    naive = start.replace(tzinfo=None) if tz is not None else start
    if not isinstance(naive, datetime.datetime):
        naive = datetime.datetime.combine(naive, datetime.time())
    for rule in rules:
        text = rule.to_ical().decode()
        # UNTIL in UTC cannot bound a rule expanded in wall time: bound by count instead.
        parts = [p for p in text.split(";") if not p.upper().startswith("UNTIL=")]
        expanded = rrule.rrulestr(";".join(parts), dtstart=naive)
        for n, occ in enumerate(expanded):
            if n >= 40:
                break
            out.add("%s OCCURRENCE %d=%s" % (path, n, utc(localize(occ, tz))))


def walk(comp, path, out):
    counts = {}
    for sub in comp.subcomponents:
        if sub.name == "VTIMEZONE":
            continue
        index = counts.get(sub.name, 0)
        counts[sub.name] = index + 1
        sub_path = "%s/%s#%d" % (path, sub.name, index)
        for name, value in sub.property_items(recursive=False):
            if name in ("BEGIN", "END") or name in SKIP or unresolved(value):
                continue
            out.add("%s %s;%s=%s" % (sub_path, name, params(value), show(value)))
        if sub.name == "VEVENT":
            occurrences(sub_path, sub, out)
        walk(sub, sub_path, out)


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    out = set()
    for n, cal in enumerate(icalendar.Calendar.from_ical(data, multiple=True)):
        for name, value in cal.property_items(recursive=False):
            if name in ("BEGIN", "END") or name in SKIP:
                continue
            out.add("CAL%d %s;%s=%s" % (n, name, params(value), show(value)))
        walk(cal, "CAL%d" % n, out)
    for line in sorted(out):
        print(line)


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except Exception as e:  # any failure to read is reported the same way
        print("error: %r" % (e,))
        sys.exit(1)
