"""Prints a workbook's active sheet as JSON, read by openpyxl: for each cell its
value, number format and horizontal alignment, and the widths of columns A-F."""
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
        if cell.value is None and cell.alignment.horizontal is None:
            continue
        value = cell.value
        if isinstance(value, datetime.datetime):
            value = {"datetime": value.isoformat(timespec="seconds")}
        cells[cell.coordinate] = {
            "value": value,
            "format": cell.number_format,
            "align": cell.alignment.horizontal,
        }
widths = {c: sheet.column_dimensions[c].width for c in "ABCDEFG"}
print(json.dumps({"cells": cells, "widths": widths, "max_row": sheet.max_row}))
