"""Prints what an independent reader (openpyxl) finds in an .xlsx file, as
JSON: the sheets in order with their cells, column widths and charts, and the
index of the active sheet. Exit code 1 with the reason when the file does not
load."""
import datetime
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def rich_text(title):
    if title is None or title.tx is None or title.tx.rich is None:
        return None
    return "".join(run.t for p in title.tx.rich.p for run in (p.r or []))


def reference(data):
    if data is None:
        return None
    for kind in ("numRef", "strRef"):
        ref = getattr(data, kind, None)
        if ref is not None:
            return ref.f
    return None


def cell_value(cell):
    value = cell.value
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        return value.isoformat()
    return value


def chart_info(chart):
    anchor = chart.anchor._from
    return {
        "type": chart.tagname,
        "direction": getattr(chart, "type", None),
        "title": rich_text(chart.title),
        "row": anchor.row,
        "column": anchor.col,
        # The cell of the bottom-right corner, where the anchor has one.
        "toRow": getattr(getattr(chart.anchor, "to", None), "row", None),
        "toColumn": getattr(getattr(chart.anchor, "to", None), "col", None),
        "series": [
            {"values": reference(s.val), "categories": reference(s.cat),
             "name": s.tx.strRef.f if s.tx is not None and s.tx.strRef is not None else None}
            for s in chart.series
        ],
    }


def main(path):
    try:
        book = openpyxl.load_workbook(path)
    except Exception as error:  # any reason the file does not load
        print("cannot load: %s" % error, file=sys.stderr)
        return 1
    sheets = []
    for sheet in book.worksheets:
        cells = {}
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is not None:
                    cells[cell.coordinate] = {"type": cell.data_type, "value": cell_value(cell),
                                              "format": cell.number_format}
        widths = {}
        for letter, dimension in sheet.column_dimensions.items():
            if dimension.customWidth:
                first = dimension.min or 1
                last = dimension.max or first
                for column in range(first, last + 1):
                    widths[get_column_letter(column)] = dimension.width
        sheets.append({"name": sheet.title, "cells": cells, "widths": widths,
                       "charts": [chart_info(c) for c in sheet._charts]})
    print(json.dumps({"sheets": sheets, "active": book.index(book.active)}, allow_nan=True))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
