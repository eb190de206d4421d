"""What failed tests printed, cut to why they failed.

failed_blocks(output): each failed GoogleTest case's lines from its start to its verdict.
As a program, `failures.py LOG...` prints, for each test a ctest log (Testing/Temporary/
LastTest*.log) records as failed, the failed cases' blocks of its output: ctest's own
--output-on-failure prints them among thousands of lines, and a run's reader sees its tail.
"""

import re
import sys


def failed_blocks(output, limit=200):
    """What each failed test printed, from its start to its verdict: the tail alone shows only
    the list of names, not why a test that passes on its own failed in the whole run."""
    lines = output.splitlines()
    shown = []
    names = {l.split("]", 1)[1].strip().split(" ")[0] for l in lines
             if l.startswith("[  FAILED  ]") and "(" in l}
    for name in sorted(names):
        start = next((i for i, l in enumerate(lines) if l.startswith("[ RUN      ] " + name)), None)
        if start is None:
            continue
        end = next((i for i in range(start + 1, len(lines))
                    if lines[i].startswith("[  FAILED  ] " + name)), len(lines) - 1)
        block = lines[start:end + 1]
        if len(block) > limit:
            block = block[:limit // 2] + ["(... %d lines ...)" % (len(block) - limit)] + block[-(limit // 2):]
        shown.extend(block)
    return "\n".join(shown)


def ctest_failures(log_text):
    """(name, output) of each test the ctest log records as failed, in the log's order."""
    found = []
    # A record: '"NAME" start time: ...', then 'Output:' and the output up to '<end of output>',
    # then 'Test Passed.' or 'Test Failed.'.
    for match in re.finditer(r'^"(?P<name>[^"\n]+)" start time:.*?\nOutput:\n-+\n(?P<out>.*?)<end of output>\n'
                             r'(?P<tail>.*?)^"(?P=name)" end time:', log_text, re.S | re.M):
        if "Test Passed." not in match.group("tail"):
            found.append((match.group("name"), match.group("out")))
    return found


def main(paths):
    for path in paths:
        try:
            with open(path, errors="replace") as f:
                text = f.read()
        except OSError:
            continue
        for name, output in ctest_failures(text):
            block = failed_blocks(output, limit=80) or "\n".join(output.splitlines()[-40:])
            print("---- why %s failed" % name)
            print(block)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
