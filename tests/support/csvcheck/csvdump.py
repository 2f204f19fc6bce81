"""Prints the records an independent reader (Python's csv module) finds in a
CSV file, as JSON: a list of records, each a list of its fields. The file is
read as UTF-8 after an optional byte-order mark, with the separator given as
the second argument. Exit code 1 with the reason when the reader refuses the
file (strict quoting)."""
import csv
import json
import sys


def main():
    path, separator = sys.argv[1], sys.argv[2]
    try:
        with open(path, newline="", encoding="utf-8-sig") as file:
            records = list(csv.reader(file, delimiter=separator, strict=True))
    except (OSError, UnicodeError, csv.Error) as error:
        print(error, file=sys.stderr)
        return 1
    json.dump(records, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
