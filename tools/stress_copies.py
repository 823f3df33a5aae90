#!/usr/bin/env python3
"""Runs several copies of each test program at once, for tools/stress-tests.sh -k.

usage: stress_copies.py <build folder> <pass> <copies> <run> <logs folder> <program>...

Takes the tests of each program as ctest has them (command, environment, working folder),
and starts <copies> copies of the program together: a copy runs the program's tests one after
another, as ctest would (on Linux each test case is a process of its own; under Wine the
whole program is one). The programs go one after another, so the copies of one program share
the cores only with each other and the busy processes. A program whose tests hold a resource
lock (the Wine programs on the virtual display, which share its cursor and focus) runs its
copies one after another instead. The fixtures the tests need (the Wine prefix, the virtual
display) are set up before and cleaned up after, with ctest.

Prints one line per program: "<program> <green> <red> <longest seconds> [<failed test>...]";
keeps the output of every red copy in the logs folder. Exits 0 (the caller counts).
"""
import json
import os
import re
import subprocess
import sys
import threading
import time

# A copy that has not ended by then is stopped and counted red.
TIMEOUT_SECONDS = 1200
FAILED_CASE = re.compile(r"^\[  FAILED  \] ([\w/.]+)(?:, where| \(|$)")


def ctest_tests(build):
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    tests = []
    for test in json.loads(listing)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        tests.append({"name": test["name"], "command": test.get("command", []), "properties": properties})
    return tests


def program_of(test, pass_name, programs):
    if pass_name == "wine":
        name = test["name"]
        base = name[: -len("_dpi192")] if name.endswith("_dpi192") else name
        return base if base in programs else None
    for label in test["properties"].get("LABELS", []):
        if label in programs:
            return label
    return None


def environment(test):
    env = dict(os.environ)
    for pair in test["properties"].get("ENVIRONMENT", []):
        name, _, value = pair.partition("=")
        env[name] = value
    # ENVIRONMENT_MODIFICATION "NAME=string_append:text" (the ThreadSanitizer suppressions).
    for change in test["properties"].get("ENVIRONMENT_MODIFICATION", []):
        name, _, rest = change.partition("=")
        operation, _, value = rest.partition(":")
        if operation == "string_append":
            env[name] = env.get(name, "") + value
        elif operation == "set":
            env[name] = value
    return env


def own_result_file(command, copy):
    """The command with its GoogleTest result file named for the copy, so copies do not share one."""
    out = []
    for argument in command:
        if argument.startswith("--gtest_output=xml:"):
            argument = re.sub(r"\.xml$", f".copy{copy}.xml", argument)
        out.append(argument)
    return out


def run_test(test, copy, log):
    """True when the test passed; its output goes to the log."""
    properties = test["properties"]
    try:
        result = subprocess.run(own_result_file(test["command"], copy), env=environment(test),
                                cwd=properties.get("WORKING_DIRECTORY"), stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                errors="replace", timeout=TIMEOUT_SECONDS)
        output, status = result.stdout, result.returncode
    except subprocess.TimeoutExpired as expired:
        output = (expired.output or b"").decode(errors="replace") if isinstance(expired.output, bytes) \
            else (expired.output or "")
        output += f"\n*** stopped after {TIMEOUT_SECONDS} s\n"
        status = -1
    log.write(f"=== {test['name']}: exit {status}\n{output}\n")
    failed_by_output = any(re.search(pattern, output) for pattern in properties.get("FAIL_REGULAR_EXPRESSION", []))
    failed = status != 0 or failed_by_output
    cases = [m.group(1) for line in output.splitlines() if (m := FAILED_CASE.match(line))]
    return not failed, (cases or [test["name"]]) if failed else []


def run_copy(tests, copy, log_path, outcome):
    start = time.monotonic()
    failed = []
    with open(log_path, "w") as log:
        for test in tests:
            _, cases = run_test(test, copy, log)
            failed.extend(cases)
    outcome[copy] = (time.monotonic() - start, failed)


def run_setup(build, names):
    if names:
        subprocess.run(["ctest", "--test-dir", build, "-R", "^(" + "|".join(map(re.escape, names)) + ")$"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, check=False)


def main():
    if len(sys.argv) < 7:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    build, pass_name, copies, run, logs = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
    programs = sys.argv[6:]
    tests = ctest_tests(build)
    by_program = {p: [] for p in programs}
    fixtures = set()
    for test in tests:
        program = program_of(test, pass_name, set(programs))
        if program:
            by_program[program].append(test)
            fixtures.update(test["properties"].get("FIXTURES_REQUIRED", []))
    setups = [t["name"] for t in tests if set(t["properties"].get("FIXTURES_SETUP", [])) & fixtures]
    cleanups = [t["name"] for t in tests if set(t["properties"].get("FIXTURES_CLEANUP", [])) & fixtures]
    run_setup(build, setups)
    try:
        for program in programs:
            program_tests = by_program[program]
            if not program_tests:
                continue
            outcome = {}
            logs_of = {c: os.path.join(logs, f"{pass_name}-{run}-{program}-copy{c}.log") for c in range(1, copies + 1)}
            if any(t["properties"].get("RESOURCE_LOCK") for t in program_tests):
                for c in range(1, copies + 1):
                    run_copy(program_tests, c, logs_of[c], outcome)
            else:
                threads = [threading.Thread(target=run_copy, args=(program_tests, c, logs_of[c], outcome))
                           for c in range(1, copies + 1)]
                for thread in threads:
                    thread.start()
                for thread in threads:
                    thread.join()
            red = [c for c in outcome if outcome[c][1]]
            for c in outcome:
                if c not in red:
                    os.remove(logs_of[c])
            longest = max(seconds for seconds, _ in outcome.values())
            failed = sorted({case for c in red for case in outcome[c][1]})
            print(program, copies - len(red), len(red), f"{longest:.1f}", *failed, flush=True)
    finally:
        run_setup(build, cleanups)
    return 0


if __name__ == "__main__":
    sys.exit(main())
