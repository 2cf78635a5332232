"""Branch cut of the vertical wavenumber, the complex arithmetic rules and the six kernel values
at one lambda, against mpmath at 30 digits."""

import math

import mpmath
import numpy as np
import pytest
from scipy import special

mpmath.mp.dps = 30
INF = math.inf


def gamma(inner, lam, k):
    return inner.gamma_cut(np.asarray(lam, dtype=complex), complex(k))


# -- gamma_cut --------------------------------------------------------------------------------


@pytest.mark.parametrize("k", [1.0, 0.2934 - 0.05j, 3 + 2j, 1e-3 - 1e-4j])
def test_branch_point_gives_exact_zero(inner, k):
    g = gamma(inner, [k], k)[0]
    assert g == 0


@pytest.mark.parametrize("lam, k, expected", [
    (3.0, 5.0, 4j),
    (5.0, 3.0, 4.0),
    (0.0, 2.0, 2j),
    (3e-200, 5e-200, 4e-200j),  # library root below 2^-500
    (5e200, 3e200, 4e200),      # and above 2^500
])
def test_real_axis_values(inner, lam, k, expected):
    g = gamma(inner, [lam], k)[0]
    assert g == pytest.approx(expected, rel=1e-15, abs=0)


def test_real_axis_of_real_k_is_positive_or_positive_imaginary(inner):
    k = 2.0
    lam = np.linspace(0, 6, 601)
    g = gamma(inner, lam, k)
    above, below = lam > k, lam < k
    assert np.allclose(g[above].real, np.sqrt(lam[above] ** 2 - k * k), rtol=4e-16 * 8, atol=0)
    assert np.all(g[above].imag == 0)
    assert np.allclose(g[below].imag, np.sqrt(k * k - lam[below] ** 2), rtol=4e-16 * 8, atol=0)
    assert np.all(g[below].real == 0)


@pytest.mark.parametrize("k", [0.29 - 0.07j, 1.09 - 0.25j, 1.09 + 0.25j, 2 + 0j, 5 - 3j])
def test_square_is_lambda_squared_minus_k_squared_off_the_cuts(inner, k):
    rng = np.random.default_rng(11)
    lam = rng.uniform(-8, 8, 2000) + 1j * rng.uniform(-8, 8, 2000)
    # stay a little away from both cuts (vertical lines below k and above -k)
    off = (np.abs(lam.real - k.real) > 1e-6) & (np.abs(lam.real + k.real) > 1e-6)
    lam = lam[off]
    g = gamma(inner, lam, k)
    for value, l in zip(g, lam):
        want = mpmath.mpc(l) ** 2 - mpmath.mpc(k) ** 2
        got = mpmath.mpc(value) ** 2
        scale = abs(l) ** 2 + abs(k) ** 2
        assert abs(got - want) <= 8 * 2.2e-16 * scale


def test_cuts_hang_down_from_k_and_up_from_minus_k(inner):
    k = 1.0 - 0.1j
    d = 1e-9
    for y in [-0.5, -3.0]:
        left, right = gamma(inner, [k.real - d + 1j * y, k.real + d + 1j * y], k)
        assert left == pytest.approx(-right, abs=1e-6)
        left, right = gamma(inner, [-k.real - d - 1j * y, -k.real + d - 1j * y], k)
        assert left == pytest.approx(-right, abs=1e-6)
    # continuous across the real axis and above k
    for x in [0.3, 1.0, 2.5]:
        below, above = gamma(inner, [x - 1e-9j, x + 1e-9j], k)
        assert below == pytest.approx(above, abs=1e-6)


def test_proper_sheet_on_the_path(inner):
    # On the first quadrant the cut choice agrees with the principal sqrt(lambda^2 - k^2),
    # whose real part is positive there: the fields decay away from the interface.
    k = complex(1.0879984620432512, -0.25399753126669955)
    rng = np.random.default_rng(5)
    lam = rng.uniform(0, 20, 500) + 1j * rng.uniform(0, 3, 500)
    g = gamma(inner, lam, k)
    assert np.allclose(g, np.sqrt(lam * lam - k * k), rtol=1e-13, atol=0)
    assert np.all(g.real > 0)


# -- complex product and scaled quotient ---------------------------------------------------------


@pytest.mark.parametrize("a, b, expected", [
    (complex(INF, 0), 1 + 1j, complex(INF, INF)),
    (complex(INF, INF), 0 + 1j, complex(-INF, INF)),
    (complex(INF, math.nan), 2 + 0j, complex(INF, math.nan)),  # one part already not NaN
    (complex(1e300, 1e300), complex(1e300, -1e300), complex(INF, math.nan)),  # overflow stays
])
def test_product_recovers_infinities(inner, a, b, expected):
    got = inner.cmul(np.array([a]), np.array([b]))[0]
    for g, e in [(got.real, expected.real), (got.imag, expected.imag)]:
        assert (math.isnan(g) and math.isnan(e)) or g == e


def test_product_of_infinity_and_nan_part_recovers(inner):
    got = inner.cmul(np.array([complex(INF, INF)]), np.array([complex(math.nan, 1)]))[0]
    assert math.isinf(got.real) or math.isinf(got.imag)


@pytest.mark.parametrize("a, b, expected", [
    (1 + 1j, 0j, complex(INF, INF)),
    (complex(INF, 2), 1 + 1j, complex(INF, -INF)),
    (1 + 2j, complex(INF, 1), 0j),
    (complex(1e300, 1e300), complex(1e300, 1e300), 1 + 0j),   # no intermediate overflow
    (complex(1e-300, 3e-300), complex(2e-300, -1e-300), complex(-0.2, 1.4)),
    (complex(1e308, 1e308), complex(1e-308, 1e-308), complex(INF, 0)),
])
def test_quotient_special_values_and_scaling(inner, a, b, expected):
    got = inner.cdiv(np.array([a]), np.array([b]))[0]
    assert got == pytest.approx(expected, rel=1e-15, abs=0) or got == expected


def test_quotient_is_correct_to_a_few_ulps(inner):
    rng = np.random.default_rng(2)
    exps = rng.uniform(-250, 250, (4, 300))
    parts = rng.uniform(-1, 1, (4, 300)) * 10.0 ** exps
    a = parts[0] + 1j * parts[1]
    b = parts[2] + 1j * parts[3]
    got = inner.cdiv(a, b)
    for g, x, y in zip(got, a, b):
        want = mpmath.mpc(x) / mpmath.mpc(y)
        if abs(want) > 1e300 or abs(want) < 1e-300:
            continue
        assert abs(mpmath.mpc(g) - want) <= 4 * 2.2e-16 * abs(want)


# -- kernel values ---------------------------------------------------------------------------


def kernels_exact(lam, z, zp, k_p, k_m, rho=None):
    lam, k_p, k_m = mpmath.mpc(lam), mpmath.mpc(k_p), mpmath.mpc(k_m)
    gp = mpmath.sqrt(lam * lam - k_p * k_p)
    gm = mpmath.sqrt(lam * lam - k_m * k_m)
    t = 2 * mpmath.exp(gm * zp - gp * z) * lam
    j = t / (gp * k_m ** 2 + gm * k_p ** 2)
    d = (gp - gm) * j
    values = [t / (gp + gm), j, d, -gp * d, -gp * gm * j, gm * d]
    if rho is not None:
        values = [v * mpmath.besselj(0, lam * rho) for v in values]
    return np.array([complex(v) for v in values])


def test_kernels_on_the_path_against_mpmath(inner, ground):
    k_p, k_m = ground
    lams = [0.05 + 0.02j, 0.29 + 0.1j, 0.3, 1.0 + 0.3j, 1.2, 3.0, 10.0]
    for z, zp in [(2.0, -1.0), (0.0, 0.0), (7.5, -0.3)]:
        got = inner.core_six(z, zp, k_p, k_m, np.array(lams, dtype=complex))
        for row, lam in zip(got, lams):
            want = kernels_exact(lam, z, zp, k_p, k_m)
            assert np.allclose(row, want, rtol=1e-13, atol=1e-15 * np.max(np.abs(want)))
        with_j0 = inner.j0_core(z, zp, k_p, k_m, 4.0, np.array(lams, dtype=complex))
        for row, lam in zip(with_j0, lams):
            want = kernels_exact(lam, z, zp, k_p, k_m, rho=4.0)
            assert np.allclose(row, want, rtol=1e-13, atol=1e-15 * np.max(np.abs(want)))


def test_kernels_vanish_at_lambda_zero_on_the_interface(inner, ground):
    k_p, k_m = ground
    got = inner.core_six(0.0, 0.0, k_p, k_m, np.array([0j]))
    assert np.all(got == 0)


def test_homogeneous_space_leaves_only_the_first_two_and_fifth(inner):
    k = 0.2934
    lams = np.array([0.1 + 0.05j, 0.5, 2.0 + 0.1j])
    got = inner.core_six(1.0, -0.5, k, complex(k), lams)
    gam = np.sqrt(lams * lams - k * k)
    e = np.exp(-gam * 1.5)
    assert np.all(got[:, 2] == 0) and np.all(got[:, 3] == 0) and np.all(got[:, 5] == 0)
    assert np.allclose(got[:, 0], lams * e / gam, rtol=1e-14)
    assert np.allclose(got[:, 1], lams * e / (k * k * gam), rtol=1e-14)
    assert np.allclose(got[:, 4], -lams * gam * e / (k * k), rtol=1e-14)


def test_ray_integrand_kinds(inner, ground):
    k_p, k_m = ground
    start = complex(12.0, 0)
    up = complex(0.7071067811865476, 0.7071067811865475)
    t = np.array([0.0, 0.3, 2.0, 9.0])
    lam = start + up * t
    plain = inner.core_six(2.0, -1.0, k_p, k_m, lam)
    kinds = {k: inner.ray_integrand(2.0, -1.0, k_p, k_m, start, up, 3.0, k, t) for k in (0, 1, 2)}
    assert np.allclose(kinds[0], plain * up, rtol=1e-15, atol=0)
    h1 = special.hankel1(0, lam * 3.0)
    h2 = special.hankel2(0, lam * 3.0)
    assert np.allclose(kinds[1], plain * (up * h1 / 2)[:, None], rtol=1e-14, atol=0)
    assert np.allclose(kinds[2], plain * (up * h2 / 2)[:, None], rtol=1e-14, atol=0)
    # the two halves rebuild J0
    j0 = inner.j0_core(2.0, -1.0, k_p, k_m, 3.0, lam)
    assert np.allclose((kinds[1] + kinds[2]) / up, j0, rtol=1e-12, atol=0)
