#!/usr/bin/env python3
"""The tests of the last ctest run that passed only on a second run.

usage: ctest_retries.py <build folder> <name of the pass>

A pass that runs its tests with `--repeat until-pass:2` gives a failed test a second run; the
first failure shows only in the log above. This reads every run of every test from ctest's
own record (Testing/Temporary/LastTest.log) and prints one line that starts with
"RETRIED TESTS" and names each test that failed and then passed, or says none. A test named
there in two passes in a row is a fault to find, not to retry.
"""
import os
import re
import sys

RUN_START = re.compile(r"^\d+/\d+ Test: (.+)$")
OUTCOME = re.compile(r"^Test (Passed|Failed)")


def runs(log_text):
    """(test name, passed) for every run of a test, in the order ctest recorded them."""
    name = None
    in_output = False
    result = []
    for line in log_text.splitlines():
        if in_output:
            if line == "<end of output>":
                in_output = False
            continue
        start = RUN_START.match(line)
        if start:
            name = start.group(1).strip()
            continue
        if line == "Output:":
            in_output = True
            continue
        outcome = OUTCOME.match(line)
        if outcome and name is not None:
            result.append((name, outcome.group(1) == "Passed"))
            name = None
    return result


def passed_on_second_run(log_text):
    """The tests whose last run passed after a failed one, sorted."""
    failed_before = set()
    retried = set()
    for name, passed in runs(log_text):
        if not passed:
            failed_before.add(name)
            retried.discard(name)
        elif name in failed_before:
            retried.add(name)
    return sorted(retried)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build_dir, label = sys.argv[1], sys.argv[2]
    path = os.path.join(build_dir, "Testing", "Temporary", "LastTest.log")
    if not os.path.exists(path):
        print(f"RETRIED TESTS ({label}): unknown, ctest left no record at {path}")
        return 0
    with open(path, encoding="utf-8", errors="replace") as log:
        retried = passed_on_second_run(log.read())
    if retried:
        print(f"RETRIED TESTS ({label}): {len(retried)} passed only on a second run: "
              + ", ".join(retried))
    else:
        print(f"RETRIED TESTS ({label}): none, every test that passed did on its first run")
    return 0


if __name__ == "__main__":
    sys.exit(main())
