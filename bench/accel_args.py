"""The command line of the accelerator benchmarks: at most one argument, the folder of the built
modules (the build tree's by default). It is checked before anything is imported that may be
missing, so that a wrong argument prints what was wrong and the usage and ends the program with
status 2, as the C++ benchmarks do (argumente.hpp), instead of a traceback of a failed import.
Standard library only.
"""

import importlib.machinery
import os
import sys

USAGE = "[modulordner]"
DEFAULT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "accelerators")


def wrong(reason):
    name = sys.argv[0]
    print(f"{name}: {reason}.\nAufruf: /usr/bin/python3 {name} {USAGE}", file=sys.stderr)
    sys.exit(2)


def holds(folder, module):
    """Whether `folder` holds the compiled `module` for this interpreter."""
    return any(os.path.isfile(os.path.join(folder, module + suffix))
               for suffix in importlib.machinery.EXTENSION_SUFFIXES)


def modules_folder(*modules):
    """The folder of the compiled `modules`, absolute, from the command line; the program ends with
    the usage when the command line is wrong or the folder does not hold them all."""
    if len(sys.argv) > 2:
        wrong(f"„{sys.argv[2]}“ ist ein Argument zu viel")
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(DEFAULT)
    if not all(holds(folder, module) for module in modules):
        wrong(f"modulordner: „{folder}“ ist kein Ordner mit {' und '.join(modules)}")
    return os.path.abspath(folder)
