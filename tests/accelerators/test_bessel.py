"""J0(z) and J1(z)/z of the contour kernels against SciPy and 30-digit mpmath."""

import math

import mpmath
import numpy as np
import pytest
from scipy import special

mpmath.mp.dps = 30


def exact(z):
    z = mpmath.mpc(z)
    if z == 0:
        return 1.0 + 0j, 0.5 + 0j
    return complex(mpmath.besselj(0, z)), complex(mpmath.besselj(1, z) / z)


def evaluate(inner, values):
    j0, j1x = inner.bessel_j0_j1x(np.asarray(values, dtype=complex))
    return j0, j1x


def test_tiny_form_is_the_two_term_taylor_polynomial(inner):
    j0, j1x = evaluate(inner, [0.0, 1e-7, 1e-7j, 3e-7 + 4e-7j])
    assert j0[0] == 1 and j1x[0] == 0.5
    assert j0[1].real == 1 - 2.5e-15 and j0[1].imag == 0
    assert j0[2].real == 1 + 2.5e-15
    z = 3e-7 + 4e-7j
    assert j0[3] == pytest.approx(1 - 0.25 * z * z, abs=1e-18)
    assert j1x[3] == pytest.approx(0.5 - 0.0625 * z * z, abs=1e-18)


# (x, largest absolute deviation from the exact values): the series cancels just below 8.
REAL_CASES = [
    (0.5, 3e-16),
    (3.0, 2e-15),
    (7.99, 1.2e-14),
    (8.01, 3e-16),
    (15.0, 3e-16),
    (24.99, 3e-16),
    (25.01, 3e-16),
    (100.0, 3e-16),
    (1000.0, 3e-16),
]


@pytest.mark.parametrize("x, tolerance", REAL_CASES)
def test_real_arguments_against_mpmath(inner, x, tolerance):
    j0, j1x = evaluate(inner, [x, -x])
    r0, r1 = exact(x)
    for k in range(2):
        assert abs(j0[k] - r0) <= tolerance
        assert abs(j1x[k] - r1) <= tolerance
        # real arithmetic: imaginary parts are +0
        assert math.copysign(1, j0[k].imag) == 1 and j0[k].imag == 0
        assert math.copysign(1, j1x[k].imag) == 1 and j1x[k].imag == 0
    # with y = 0 the routine works on |x|: both signs agree bit for bit
    assert j0[0] == j0[1] and j1x[0] == j1x[1]


def test_real_line_against_scipy(inner):
    x = np.concatenate([np.linspace(1e-6, 40, 4001), np.geomspace(40, 1e4, 500)])
    j0, j1x = evaluate(inner, x)
    assert np.max(np.abs(j0.real - special.jv(0, x))) < 2e-14
    assert np.max(np.abs(j1x.real - special.jv(1, x) / x)) < 2e-14


def test_complex_arguments_near_the_real_axis(inner):
    # The contour keeps |Im(lambda rho)| small (the detour height over rho): there the routine
    # is accurate to a few units of 1e-14 in all three methods.
    rng = np.random.default_rng(7)
    x = rng.uniform(-60, 60, 400)
    y = rng.uniform(-3, 3, 400)
    z = x + 1j * y
    j0, j1x = evaluate(inner, z)
    for k in range(len(z)):
        r0, r1 = exact(z[k])
        assert abs(j0[k] - r0) <= 5e-14 * max(1, abs(r0)), z[k]
        assert abs(j1x[k] - r1) <= 5e-14 * max(1, abs(r1)), z[k]


def test_complex_arguments_far_from_the_axis(inner):
    # Away from the axis the recurrence's normalisation sum cancels: the relative error grows
    # like 1e-16 e^|Im z| up to |z| = 25 and is back at rounding level beyond.
    for r in [5.0, 12.0, 20.0, 24.9, 25.1, 40.0]:
        for degrees in [10, 30, 60, 80, 90]:
            z = r * complex(math.cos(math.radians(degrees)), math.sin(math.radians(degrees)))
            j0, j1x = evaluate(inner, [z])
            r0, r1 = exact(z)
            bound = 1e-13 + 1e-15 * math.exp(abs(z.imag))
            assert abs(j0[0] - r0) <= bound * abs(r0), z
            assert abs(j1x[0] - r1) <= bound * abs(r1), z


def test_method_thresholds_are_seamless(inner):
    # |z|^2 = 64 and 625 switch series -> recurrence -> expansion; either side of each switch
    # holds the accuracy of its method.
    eps = 1e-9
    z = np.array([r * np.exp(1j * t) for r in (8 - eps, 8 + eps, 25 - eps, 25 + eps)
                  for t in (0.0, 0.05, -0.12, 0.3, math.pi / 2)])
    j0, j1x = evaluate(inner, z)
    for k in range(len(z)):
        r0, r1 = exact(z[k])
        bound = 2e-14 + 1e-15 * math.exp(abs(z[k].imag))
        assert abs(j0[k] - r0) <= bound * max(1, abs(r0)), z[k]
        assert abs(j1x[k] - r1) <= bound * max(1, abs(r1)), z[k]


def test_even_symmetry_is_exact(inner):
    rng = np.random.default_rng(3)
    z = rng.uniform(0.1, 50, 300) * np.exp(1j * rng.uniform(-1.5, 1.5, 300))
    j0, j1x = evaluate(inner, z)
    m0, m1x = evaluate(inner, -z)
    assert np.array_equal(j0, m0) and np.array_equal(j1x, m1x)


def test_imaginary_axis_gives_modified_bessel(inner):
    y = np.array([0.5, 3.0, 7.5, 9.0, 20.0, 30.0])
    j0, j1x = evaluate(inner, 1j * y)
    assert np.allclose(j0.real, special.iv(0, y), rtol=1e-13 + 1e-15 * np.exp(y), atol=0)
    assert np.all(np.abs(j0.imag) <= 1e-15 * np.abs(j0.real))
    # J1(iy)/(iy) = I1(y)/y
    assert np.allclose(j1x.real, special.iv(1, y) / y, rtol=1e-13 + 1e-15 * np.exp(y), atol=0)


@pytest.mark.parametrize("z", [complex(math.nan, 0), complex(0, math.nan), complex(5, math.nan),
                               complex(math.nan, 30), complex(-math.nan, -2)])
def test_nan_in_nan_out(inner, z):
    j0, j1x = evaluate(inner, [z])
    assert math.isnan(j0[0].real) or math.isnan(j0[0].imag)
    assert math.isnan(j1x[0].real) or math.isnan(j1x[0].imag)
