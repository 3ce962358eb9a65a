"""Prints the cells and column widths of a workbook as JSON, read by openpyxl."""
import datetime
import json
import shutil
import sys
import tempfile

import openpyxl

# openpyxl judges a file by its name; the program's files may end in .xls.
with tempfile.NamedTemporaryFile(suffix=".xlsx") as copy:
    shutil.copyfile(sys.argv[1], copy.name)
    book = openpyxl.load_workbook(copy.name)
sheet = book.active
cells = {}
for row in sheet.iter_rows():
    for cell in row:
        value = cell.value
        if value is None:
            continue
        if isinstance(value, datetime.datetime):
            value = {"datetime": value.isoformat(timespec="milliseconds")}
        cells[cell.coordinate] = value
print(json.dumps({"sheet": sheet.title, "cells": cells}))
