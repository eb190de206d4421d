"""The tests of a build as ctest would run them, read from ctest itself.

listed(build): each registered test as (name, command, folder, environment, properties), the
environment being this process's with the test's own variables set and changed as ctest does.
"""

import json
import os
import subprocess


def listed(build):
    shown = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, check=True,
                           capture_output=True, text=True).stdout
    found = []
    for test in json.loads(shown).get("tests", []):
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        env = dict(os.environ)
        for item in props.get("ENVIRONMENT", []):
            name, _, value = item.partition("=")
            env[name] = value
        for item in props.get("ENVIRONMENT_MODIFICATION", []):
            name, _, change = item.partition("=")
            op, _, value = change.partition(":")
            if op == "set":
                env[name] = value
            elif op == "unset":
                env.pop(name, None)
        found.append((test.get("name", ""), test.get("command") or [], props.get("WORKING_DIRECTORY", build), env,
                      props))
    return found
