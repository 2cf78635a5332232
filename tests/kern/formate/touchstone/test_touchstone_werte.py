"""The Touchstone reader against one-port files written here from the format's definition
(version 1.x): known impedances turned into S, Z or Y values at the file's reference R, in RI,
MA or DB form, at frequencies in Hz, kHz, MHz or GHz. Every file must read back the same
frequencies and impedances to 9 significant digits."""

import itertools
import os
import subprocess

import numpy as np
import pytest

LESER = os.environ.get("TOUCHSTONE_LESEN", "build/bin/touchstone_lesen")

# Impedances of a measured antenna and beyond: near resonance, both signs of X, a short and a
# high resistance, a nearly pure reactance.
IMPEDANZEN = np.array(
    [49.8 + 0.3j, 36.4 - 21.7j, 72.123456789 + 15.5j, 3.2 + 410.0j, 1250.0 - 8.0j,
     0.75 - 0.5j, 18.0 + 2.5e-4j]
)
MHZ = np.array([13.5, 13.95, 14.0, 14.0625, 14.1234567891, 14.35, 15.0])
EINHEIT_JE_MHZ = {"Hz": 1e6, "kHz": 1e3, "MHz": 1.0, "GHz": 1e-3}


def parameter(z, art, r):
    """The file's values for the impedance z at the reference r (normalised for Z and Y)."""
    zn = z / r
    if art == "S":
        return (zn - 1) / (zn + 1)
    if art == "Z":
        return zn
    return 1 / zn


def paar(w, form):
    if form == "RI":
        return w.real, w.imag
    winkel = np.degrees(np.angle(w))
    if form == "MA":
        return np.abs(w), winkel
    return 20 * np.log10(np.abs(w)), winkel


def datei_schreiben(pfad, einheit, art, form, r, optionszeile):
    zeilen = ["! Messung, von Hand geschrieben", optionszeile, "!freq  a  b"]
    for mhz, z in zip(MHZ, IMPEDANZEN):
        a, b = paar(parameter(z, art, r), form)
        zeilen.append(f"{mhz * EINHEIT_JE_MHZ[einheit]!r}\t{a!r}  {b!r} ! Punkt")
    pfad.write_text("\n".join(zeilen) + "\n")


def lesen(pfad):
    lauf = subprocess.run([LESER, str(pfad)], capture_output=True, text=True, check=False)
    assert lauf.returncode == 0, lauf.stderr
    return np.array([[float(x) for x in zeile.split()] for zeile in lauf.stdout.splitlines()])


def pruefen(gelesen):
    assert gelesen.shape == (len(MHZ), 3)
    np.testing.assert_allclose(gelesen[:, 0], MHZ, rtol=1e-9, atol=0)
    z = gelesen[:, 1] + 1j * gelesen[:, 2]
    assert np.all(np.abs(z - IMPEDANZEN) <= 1e-9 * np.abs(IMPEDANZEN)), z - IMPEDANZEN


FAELLE = list(itertools.product(["Hz", "kHz", "MHz", "GHz"], ["S", "Z", "Y"],
                                ["RI", "MA", "DB"], [50, 75]))


@pytest.mark.parametrize("einheit,art,form,r", FAELLE)
def test_gelesen_wie_geschrieben(tmp_path, einheit, art, form, r):
    # The parts of the option line come in any order and letter case.
    teile = [einheit, art, form, f"R {r}"]
    index = FAELLE.index((einheit, art, form, r))
    teile = teile[index % 4:] + teile[:index % 4]
    teile = [t.upper() if index % 3 == 0 else t.lower() if index % 3 == 1 else t for t in teile]
    pfad = tmp_path / "antenne.s1p"
    datei_schreiben(pfad, einheit, art, form, r, "# " + "  ".join(teile))
    pruefen(lesen(pfad))


def test_ohne_optionen_gelten_ghz_s_ma_r50(tmp_path):
    for optionszeile in ["", "#"]:
        pfad = tmp_path / "ohne.s1p"
        datei_schreiben(pfad, "GHz", "S", "MA", 50, optionszeile)
        pruefen(lesen(pfad))


def test_nur_genannte_teile_weichen_ab(tmp_path):
    # "# MHz" alone keeps S, MA and R 50; "# db r 75" keeps GHz and S.
    pfad = tmp_path / "teil.s1p"
    datei_schreiben(pfad, "MHz", "S", "MA", 50, "# MHz")
    pruefen(lesen(pfad))
    datei_schreiben(pfad, "GHz", "S", "DB", 75, "# db r 75")
    pruefen(lesen(pfad))
