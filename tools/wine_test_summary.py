#!/usr/bin/env python3
"""Summary of the Windows test run under Wine.

usage: wine_test_summary.py <Windows build folder>

Lists each test program ctest ran with the GoogleTest results it wrote (tests run, passed,
failed, skipped), the totals, and every skipped test with its stated reason. A program that
left no result file (it crashed or never started) is listed as such, and so is every test
program the Windows build leaves out (registered LINUX_ONLY), with its reason.
"""
import os
import subprocess
import sys
import xml.etree.ElementTree as ET


def ctest_names(build_dir):
    listing = subprocess.run(["ctest", "--test-dir", build_dir, "-N"], capture_output=True,
                             text=True, check=False).stdout
    names = []
    for line in listing.splitlines():
        line = line.strip()
        if line.startswith("Test") and ":" in line:
            names.append(line.split(":", 1)[1].strip())
    return names


def read_results(path):
    """(run, passed, failed, skipped, [(test, reason)]) of one GoogleTest XML file."""
    root = ET.parse(path).getroot()
    run = passed = failed = 0
    skips = []
    for case in root.iter("testcase"):
        if case.get("status") == "notrun":
            continue
        name = f"{case.get('classname')}.{case.get('name')}"
        skipped = case.find("skipped")
        if case.get("result") == "skipped" or skipped is not None:
            message = (skipped.get("message") if skipped is not None else "") or ""
            reason = message.strip().splitlines()[-1] if message.strip() else "(no reason given)"
            skips.append((name, reason))
            continue
        run += 1
        if case.find("failure") is not None or case.find("error") is not None:
            failed += 1
        else:
            passed += 1
    return run, passed, failed, len(skips), skips


def linux_only(build_dir):
    """The programs the Windows build leaves out, as "name: reason" lines."""
    path = os.path.join(build_dir, "linux-only-tests.txt")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as listing:
        return [line.strip() for line in listing if line.strip()]


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build_dir = sys.argv[1]
    results_dir = os.path.join(build_dir, "test-results")
    rows = []
    totals = [0, 0, 0, 0]
    all_skips = []
    programs = 0
    others = []
    for name in ctest_names(build_dir):
        path = os.path.join(results_dir, name + ".xml")
        if not os.path.exists(path):
            others.append(name)
            continue
        programs += 1
        run, passed, failed, skipped, skips = read_results(path)
        rows.append((name, run, passed, failed, skipped))
        for i, value in enumerate((run, passed, failed, skipped)):
            totals[i] += value
        all_skips += [(name, test, reason) for test, reason in skips]

    print(f"Windows tests under Wine ({build_dir})")
    width = max([len(r[0]) for r in rows] + [10])
    for name, run, passed, failed, skipped in rows:
        print(f"  {name:<{width}}  {run:4} run  {passed:4} passed  {failed:3} failed  {skipped:3} skipped")
    print(f"  total: {programs} test programs, {totals[0]} tests run, {totals[1]} passed, "
          f"{totals[2]} failed, {totals[3]} skipped")
    if others:
        print("  without GoogleTest results (checks run by ctest, or programs that did not finish; "
              "see ctest's verdict above): " + ", ".join(others))
    if all_skips:
        print("  skipped on Windows:")
        for program, test, reason in all_skips:
            print(f"    {program}: {test}: {reason}")
    left_out = linux_only(build_dir)
    if left_out:
        print(f"  Linux only ({len(left_out)}, not built for Windows):")
        for line in left_out:
            print(f"    {line}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
