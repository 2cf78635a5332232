"""Loading a built accelerator module in a fresh interpreter, as the solver's import would: the
helpers of both modules' import tests."""

import glob
import os
import subprocess
import sys

import pytest


def load_in(python, name, path, prelude="", own_path=True):
    """Imports the extension module `name` from `path` in `python` after running `prelude`;
    returns what it printed: "imported", or the ImportError and its cause."""
    script = (
        "import importlib.machinery, importlib.util, sys\n" + prelude +
        f"path = {path!r}\n"
        f"loader = importlib.machinery.ExtensionFileLoader({name!r}, path)\n"
        f"location = importlib.util.spec_from_file_location({name!r}, path, loader=loader)\n"
        "try:\n"
        "    location.loader.exec_module(importlib.util.module_from_spec(location))\n"
        "    print('imported')\n"
        "except ImportError as e:\n"
        "    print('ImportError:', e)\n"
        "    print('cause:', repr(e.__cause__))\n")
    env = dict(os.environ)
    env.pop("PYTHONPATH", None)
    if own_path:
        env["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    done = subprocess.run([python, "-c", script], capture_output=True, text=True, env=env,
                          timeout=120)
    return done.stdout


def other_interpreters():
    built_for = "%d.%d" % sys.version_info[:2]
    found = []
    for python in sorted(glob.glob("/root/.pyenv/versions/3.*/bin/python3") +
                         glob.glob("/usr/local/bin/python3.*") + glob.glob("/usr/bin/python3.*")):
        if not os.access(python, os.X_OK) or python.endswith("-config"):
            continue
        version = subprocess.run([python, "-c", "import sys; print(sys.version)"],
                                 capture_output=True, text=True).stdout.strip()
        if version and not version.startswith(built_for + "."):
            found.append((python, version))
    return found


def check_other_interpreters_refuse(name, path):
    """Every interpreter of another minor version must refuse the module, with pybind11's version
    message where it gets that far; skips when none gets that far."""
    built_for = "%d.%d" % sys.version_info[:2]
    checked = 0
    for python, version in other_interpreters():
        out = load_in(python, name, path, own_path=False)
        assert out.startswith("ImportError:"), (python, out)
        # interpreters whose C API lacks a symbol fail in the dynamic loader before the check
        if "undefined symbol" in out:
            continue
        assert out.split("\ncause:")[0] == (
            "ImportError: Python version mismatch: module was compiled for Python "
            f"{built_for}, but the interpreter version is incompatible: {version}.")
        checked += 1
    if checked == 0:
        pytest.skip("no interpreter of another minor version that loads the module")
