"""The Hankel wrapper over SciPy's AMOS routines, bit for bit against SciPy's ufuncs, and the
conjugation test function of the module."""

import math

import numpy as np
import pytest
from scipy import special

QUIET_NAN = 0x7FF8000000000000


def bits(values):
    return np.ascontiguousarray(values).view(np.uint64)


def arguments():
    rng = np.random.default_rng(17)
    magnitude = 10.0 ** rng.uniform(-12, 4, 3000)
    angle = rng.uniform(-math.pi, math.pi, 3000)
    z = magnitude * np.exp(1j * angle)
    extra = np.array([1e-300, -1e-300j, 3 + 0j, -3 + 0j, 3j, -3j, 700 - 700j, 20 - 800j,
                      20 + 800j, 1e6 + 1e6j, complex(0.0, -0.0), complex(-0.0, 0.0), 1e308 + 0j])
    return np.concatenate([z, extra])


@pytest.mark.parametrize("name, ufunc, order", [
    ("hankel1_0", special.hankel1, 0), ("hankel2_0", special.hankel2, 0),
    ("hankel1_1", special.hankel1, 1), ("hankel2_1", special.hankel2, 1),
])
def test_wrapper_is_scipy_bit_for_bit(inner, name, ufunc, order):
    z = arguments()
    z = z[(z != 0)]
    with np.errstate(all="ignore"):
        want = ufunc(order, z)
    got = getattr(inner, name)(z)
    assert np.array_equal(bits(got), bits(want))
    # overflow and lost precision reach the caller as NaN, as in SciPy
    assert np.isnan(got).any()


@pytest.mark.parametrize("name", ["hankel1_0", "hankel2_0", "hankel1_1", "hankel2_1"])
def test_nan_argument_gives_positive_quiet_nan(inner, name):
    z = np.array([complex(math.nan, 1), complex(1, math.nan), complex(-math.nan, -math.nan)])
    got = getattr(inner, name)(z)
    assert np.all(bits(got) == QUIET_NAN)


def test_zero_argument(inner):
    zero = np.array([0j, complex(-0.0, 0.0), complex(0.0, -0.0)])
    h1 = inner.hankel1_0(zero)
    h2 = inner.hankel2_0(zero)
    # first kind: AMOS reports an input error -> NaN + i NaN, as SciPy gives it
    assert np.array_equal(bits(h1), bits(special.hankel1(0, zero)))
    assert np.all(np.isnan(h1.real)) and np.all(np.isnan(h1.imag))
    # second kind: the logarithmic singularity, NaN + i inf, without calling AMOS
    assert np.all(np.isnan(h2.real)) and np.all(h2.imag == math.inf)


def expected_mismatches(w):
    """The count from SciPy's values with the wrapper's rules applied here."""
    w = np.asarray(w, dtype=complex).ravel()
    with np.errstate(all="ignore"):
        h1 = special.hankel1(0, w)
        h2 = special.hankel2(0, np.conj(w))
    nan_in = np.isnan(w.real) | np.isnan(w.imag)
    h1[nan_in] = complex(math.nan, math.nan)
    h2[nan_in] = complex(math.nan, math.nan)
    h2[(w == 0) & ~nan_in] = complex(math.nan, math.inf)
    b1, b2 = bits(h1).reshape(-1, 2), bits(h2).reshape(-1, 2)
    sign = np.uint64(1 << 63)
    return int(np.count_nonzero((b2[:, 0] != b1[:, 0]) | (b2[:, 1] != (b1[:, 1] ^ sign))))


def test_conjugation_mismatches(accel):
    assert accel.halbraum_hankel_conj_mismatches(np.array([], dtype=complex)) == 0
    assert accel.halbraum_hankel_conj_mismatches(np.array([complex(math.nan, 0)])) == 1
    assert accel.halbraum_hankel_conj_mismatches(np.array([0j])) == 1
    # a zero-dimensional array is one element; lists and other dtypes are converted
    assert accel.halbraum_hankel_conj_mismatches(np.array(0j)) == 1
    assert accel.halbraum_hankel_conj_mismatches([0, 0, 0]) == 3
    w = arguments().reshape(-1, 1)
    count = accel.halbraum_hankel_conj_mismatches(w)
    assert isinstance(count, int)
    assert count == expected_mismatches(w)
    # the identity holds for ordinary arguments of the tail rays
    ray = 12.0 + (0.7071067811865476 + 0.7071067811865475j) * np.linspace(0, 40, 200)
    assert accel.halbraum_hankel_conj_mismatches(ray * 3.0) == expected_mismatches(ray * 3.0)
