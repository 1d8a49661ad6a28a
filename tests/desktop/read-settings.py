#!/usr/bin/env python3
# Prints each top-level key of a property list with its value, read with Python's own reader:
# "KEY<TAB>VALUE", the value in Python's spelling, data in hexadecimal, dates in ISO form in the
# local time zone ($TZ).
import datetime
import plistlib
import sys

with open(sys.argv[1], "rb") as file:
    settings = plistlib.load(file)
for key in sorted(settings):
    value = settings[key]
    if isinstance(value, bytes):
        value = value.hex()
    elif isinstance(value, datetime.datetime):
        value = value.replace(tzinfo=datetime.timezone.utc).astimezone().isoformat()
    else:
        value = repr(value)
    print(f"{key}\t{value}")
