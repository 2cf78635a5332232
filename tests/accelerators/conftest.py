"""Shared set-up of the accelerator tests: the modules from the build tree, a Gauss rule and
the two media of a 14 MHz station over average lossy ground."""

import importlib.util
import os
import sys

import numpy as np
import pytest

# CTest puts the module folder on PYTHONPATH; by hand the default build tree is used.
_BUILD = os.path.join(os.path.dirname(__file__), "..", "..", "build", "accelerators")
if importlib.util.find_spec("_halbraum_accel") is None:
    sys.path.insert(0, os.path.abspath(_BUILD))

C0 = 299792458.0
EPS0 = 8.8541878128e-12
MHZ = 14.0e6


def wavenumbers(eps_r=13.0, sigma=0.005, f=MHZ):
    """k_p in free space and k_m of the ground, time factor exp(+j omega t): Im k_m < 0."""
    omega = 2 * np.pi * f
    k_p = omega / C0
    k_m = k_p * np.sqrt(complex(eps_r, -sigma / (omega * EPS0)))
    return k_p, k_m


@pytest.fixture(scope="session")
def accel():
    import _halbraum_accel

    return _halbraum_accel


@pytest.fixture(scope="session")
def inner():
    import _halbraum_test

    return _halbraum_test


@pytest.fixture(scope="session")
def gauss():
    return np.polynomial.legendre.leggauss(8)


@pytest.fixture(scope="session")
def ground():
    return wavenumbers()
