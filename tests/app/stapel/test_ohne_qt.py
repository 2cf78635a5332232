"""The program answers the usage, the version and a run without a window without loading Qt:
neither linked (ldd) nor loaded while it runs (the dynamic loader's own list of what it opened).
The window's module is loaded only for a window, from the tree the program lies in; a tree
without it still answers all of those, and says for a window that it cannot load it."""

import os
import shutil
import subprocess

import pytest

from test_stapel import FEROLITH, umgebung


def geladen(programm, ordner, *argumente, **mehr):
    """What the dynamic loader opened for the run, and the run itself."""
    lauf = subprocess.run([programm, *argumente], cwd=ordner, capture_output=True, text=True,
                          timeout=300, env=umgebung(ordner, LD_DEBUG="files", **mehr))
    bibliotheken = [zeile.split("file=", 1)[1].split()[0] for zeile in lauf.stderr.splitlines()
                    if "file=" in zeile and ("needed by" in zeile or "dynamically loaded by" in zeile)]
    return bibliotheken, lauf


def test_programm_ist_ohne_qt_gelinkt():
    ldd = subprocess.run(["ldd", FEROLITH], capture_output=True, text=True, check=True).stdout
    assert "libicuuc" in ldd
    assert "libQt" not in ldd and "libGL" not in ldd


@pytest.mark.parametrize("argumente", [
    ["--version"],
    ["--hilfe"],
    ["--stapel", "--beispiel", "Halbwellendipol"],
])
def test_laedt_kein_qt(tmp_path, argumente):
    bibliotheken, lauf = geladen(FEROLITH, tmp_path, *argumente)
    assert lauf.returncode == 0, lauf.stderr[-2000:]
    assert any("libicuuc" in b for b in bibliotheken), bibliotheken
    assert not [b for b in bibliotheken if "Qt" in b or "ferolith-fenster" in b], bibliotheken


def test_fenster_laedt_sein_modul_aus_dem_eigenen_baum(tmp_path):
    """The window loads its module from lib/ferolith beside the program's bin/, and Qt with it;
    the snapshot shows that the window came up."""
    bild = tmp_path / "fenster.png"
    bibliotheken, lauf = geladen(FEROLITH, tmp_path, "--beispiel", "Halbwellendipol",
                                 "--schnappschuss", str(bild), QT_QPA_PLATFORM="offscreen")
    assert lauf.returncode == 0, lauf.stderr[-2000:]
    modul = os.path.join(os.path.dirname(os.path.dirname(os.path.realpath(FEROLITH))), "lib",
                         "ferolith", "ferolith-fenster.so")
    assert modul in bibliotheken
    assert any("libQt6Widgets" in b for b in bibliotheken)
    assert bild.read_bytes().startswith(b"\x89PNG")


def test_baum_ohne_fenstermodul(tmp_path):
    """A copy of the program without its window module: the usage, the version and a run without
    a window work as ever; the window says in German why it cannot come, with status 1."""
    (tmp_path / "bin").mkdir()
    programm = tmp_path / "bin" / "ferolith"
    shutil.copy2(FEROLITH, programm)
    arbeit = tmp_path / "arbeit"
    arbeit.mkdir()
    for argumente in (["--version"], ["--hilfe"]):
        lauf = subprocess.run([programm, *argumente], capture_output=True, text=True, timeout=60,
                              env=umgebung(arbeit))
        assert lauf.returncode == 0 and lauf.stdout, lauf.stderr
    lauf = subprocess.run([programm, "--beispiel", "yagi"], capture_output=True, text=True,
                          timeout=60, env=umgebung(arbeit, QT_QPA_PLATFORM="offscreen"))
    assert lauf.returncode == 1
    assert lauf.stderr.startswith("ferolith: Das Fenster lässt sich nicht laden: "), lauf.stderr
    assert str(tmp_path / "lib" / "ferolith" / "ferolith-fenster.so") in lauf.stderr
    assert lauf.stdout == ""
