#!/usr/bin/env python3
"""The retry summary (tools/ctest_retries.py) on real ctest runs with --repeat until-pass:2.

usage: retry_summary_test.py <ctest_retries.py> <scratch folder>

A small ctest project holds a test that fails on its first run only, one that always passes
and one that always fails; each case runs ctest as the passes of CI do and reads the one line.
"""
import os
import shutil
import subprocess
import sys
import unittest

PROJECT = """cmake_minimum_required(VERSION 3.18)
project(retries NONE)
enable_testing()
# Fails on its first run, passes on the next: the marker file remembers the first run.
add_test(NAME flaky.FirstRunFails COMMAND sh -c
  "if [ -f first-run-done ]; then echo 'Test Passed.'; exit 0; fi; touch first-run-done; echo 'Test Failed.'; exit 1")
add_test(NAME steady COMMAND sh -c "echo 'Test Failed.'; exit 0")
add_test(NAME broken COMMAND sh -c "echo 'Test Passed.'; exit 1")
"""

TOOL = None
SCRATCH = None


def ctest_pass(folder, tests, repeat):
    """Runs the chosen tests of a fresh copy of the project; returns the summary line."""
    source = os.path.join(folder, "source")
    build = os.path.join(folder, "build")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(source)
    with open(os.path.join(source, "CMakeLists.txt"), "w", encoding="utf-8") as f:
        f.write(PROJECT)
    subprocess.run(["cmake", "-S", source, "-B", build], check=True, capture_output=True)
    command = ["ctest", "--test-dir", build, "-R", tests]
    if repeat:
        command += ["--repeat", "until-pass:2"]
    subprocess.run(command, check=False, capture_output=True)
    result = subprocess.run([sys.executable, TOOL, build, "a pass"], check=True,
                            capture_output=True, text=True)
    lines = result.stdout.splitlines()
    return lines[0] if len(lines) == 1 else "\n".join(lines)


class RetrySummary(unittest.TestCase):
    def test_names_each_test_that_passed_on_its_second_run_only(self):
        line = ctest_pass(os.path.join(SCRATCH, "retried"), "flaky|steady|broken", True)
        self.assertEqual(line, "RETRIED TESTS (a pass): 1 passed only on a second run: flaky.FirstRunFails")

    def test_says_none_when_every_test_passed_first_time_or_failed_twice(self):
        line = ctest_pass(os.path.join(SCRATCH, "none"), "steady|broken", True)
        self.assertEqual(line, "RETRIED TESTS (a pass): none, every test that passed did on its first run")

    def test_a_pass_without_retries_names_none(self):
        line = ctest_pass(os.path.join(SCRATCH, "single"), "flaky|steady", False)
        self.assertEqual(line, "RETRIED TESTS (a pass): none, every test that passed did on its first run")


if __name__ == "__main__":
    TOOL, SCRATCH = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
