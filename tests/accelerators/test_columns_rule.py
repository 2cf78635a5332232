"""The fixed column rule through the test-only probe module: range rule, panel refinement, Gauss
placement, node lists and weights (checked on transforms with closed forms) and the tables of
the cached and uncached builds."""

import os
import subprocess
import sys

import numpy as np
import pytest

import _columns_probe as probe
import _halbraum_test as inner
from conftest import wavenumbers

K_P, K_M = wavenumbers()
GX, GW = np.polynomial.legendre.leggauss(8)


@pytest.mark.parametrize(
    "breaks, rho, expected",
    [
        ([0, 0.1, 1.0], 0.0, [0, 0.1, 0.2, 0.4, 0.8, 1.0]),
        # cap 1 (one period of J0): doubling from 3.3 would exceed it
        ([3.3, 6.0], 2 * np.pi, [3.3, 4.3, 5.3, 6.0]),
        # P < X: one backward panel
        ([3.3, 2.0], 1.0, [3.3, 2.0]),
        # from 0 the first panel spans min(cap, v)
        ([0, 5.0], np.pi, [0, 2.0, 4.0, 5.0]),
        # an infinite rho (cap 0) must not refine forever
        ([0, 1.0], np.inf, [0, 1.0]),
    ],
)
def test_sub_seed(breaks, rho, expected):
    np.testing.assert_allclose(probe.sub_seed(breaks, rho), expected, rtol=0, atol=1e-15)


def test_fixed_gauss_parts_end_on_panel_ends():
    gx, gw = np.array([-1.0, 1.0]), np.array([1.0, 1.0])
    panels = [0.0, 0.1, 0.7]
    nodes, weights = probe.fixed_gauss(panels, 3, gx, gw)
    assert len(nodes) == 2 * 8 * 2
    # last part of each panel ends exactly on the panel end; weights sum to the length
    assert nodes[15] == 0.1 and nodes[31] == 0.7
    assert weights.sum() == pytest.approx(0.7, rel=1e-15)
    # descending rule: descending nodes inside each part
    nodes_desc, _ = probe.fixed_gauss(panels, 0, gx[::-1].copy(), gw)
    np.testing.assert_allclose(nodes_desc, [0.1, 0.0, 0.7, 0.1], rtol=0, atol=1e-16)
    # fewer than two panel ends: nothing
    assert len(probe.fixed_gauss([1.0], 2, gx, gw)[0]) == 0


def test_head_breakpoints_are_panel_ends():
    # k_p = 1, |Re k_m| = 3, X = 3.3 with rho = 0 (no cap): every breakpoint is a panel end, so
    # with the end-point rule (nodes at -1 and 1) and p = 0 it is the real part of a head node.
    gx, gw = np.array([-1.0, 1.0]), np.array([1.0, 1.0])
    lam, _ = probe.head_mid(0.0, 1.0, 3 - 0.5j, 3.3, 3.3, 0, 0.0, gx, gw)
    ends = set(np.round(lam.real, 12))
    expected = [0, 0.6, 0.85, 1, 1.15, 1.4, 1.8, 2.55, 3, 3.3] + [m * 3.3 / 7 for m in range(1, 7)]
    assert set(np.round(expected, 12)) <= ends
    assert max(ends) == pytest.approx(3.3)


CASES = [(0.0, 1.0), (1.0, 0.5), (10.0, 2.0), (50.0, 20.0), (3.0, 0.05), (0.5, 0.0)]


@pytest.mark.parametrize("rho, dz", CASES)
def test_nodes_and_weights_integrate_sommerfeld_identity(rho, dz):
    # With the column's weights (Gauss weight, path derivative and J0(lambda rho) included):
    #   int_0^inf J0(l rho) e^{-l d} dl = 1/sqrt(rho^2 + d^2)
    #   int_0^inf J0(l rho) l e^{-l d} dl = d/(rho^2 + d^2)^{3/2}
    # The head detour and the tail rays deform the path; both integrands are entire, so the
    # sums must reproduce the real-axis values.
    d = dz if dz > 0 else 0.25
    col = probe.column(rho, K_P, K_M, dz, 20.0, 2, 0.3, GX, GW)
    lam, wj = col["lam"], col["wj"]
    assert len(lam) == col["N"] > 0
    r = np.hypot(rho, d)
    np.testing.assert_allclose(np.sum(wj * np.exp(-lam * d)), 1 / r, rtol=1e-13)
    np.testing.assert_allclose(np.sum(wj * lam * np.exp(-lam * d)), d / r**3, rtol=1e-10)


def test_identity_converges_with_p():
    # A shallow member (d = 0.01) with a coarse 4-point rule: every step of p halves the parts,
    # so an 8th-order rule gains a factor near 2^8.
    gx, gw = np.polynomial.legendre.leggauss(4)
    d, rho = 0.01, 3.0
    exact = d / np.hypot(rho, d) ** 3
    errors = []
    for p in range(6):
        col = probe.column(rho, K_P, K_M, d, 20.0, p, 0.3, gx, gw)
        errors.append(abs(np.sum(col["wj"] * col["lam"] * np.exp(-col["lam"] * d)) - exact) / exact)
    assert all(errors[p] > 100 * errors[p + 1] for p in range(1, 4)), errors
    assert errors[5] < 1e-10


def tail_of(col):
    head = probe.head_mid(1.5, K_P, K_M, *inner.range_rule(K_P, K_M, 1.0, 20.0), 1, 0.3, GX, GW)
    return col["lam"][len(head[0]) :], col["wj"][len(head[0]) :]


def test_tail_rays():
    col = probe.column(1.5, K_P, K_M, 1.0, 20.0, 1, 0.3, GX, GW)
    lam, wj = tail_of(col)
    m = len(lam) // 2
    assert len(lam) == 2 * m > 0
    _, P = inner.range_rule(K_P, K_M, 1.0, 20.0)
    up, down = lam[:m], lam[m:]
    np.testing.assert_array_equal(down, np.conj(up))
    # up-ray leaves P at +45 degrees, the down-ray at -45 degrees
    np.testing.assert_allclose(np.angle(up - P), np.pi / 4, rtol=1e-12)
    # 8 doubling panels reach 60 s0 when P >= s0/4: 8 panels of 2^1 parts of 8 nodes each
    assert m == 8 * 2 * 8

    # rho = 0: one ray, weights (c45 + i s45) w with no Hankel factor
    col0 = probe.column(0.0, K_P, K_M, 1.0, 20.0, 0, 0.3, GX, GW)
    head0 = probe.head_mid(0.0, K_P, K_M, *inner.range_rule(K_P, K_M, 1.0, 20.0), 0, 0.3, GX, GW)
    tail_lam, tail_w = col0["lam"][len(head0[0]) :], col0["wj"][len(head0[0]) :]
    assert np.all(tail_lam.imag >= 0)
    np.testing.assert_allclose(np.angle(tail_w), np.pi / 4, rtol=1e-12)


def test_middle_runs_backwards_when_p_below_x():
    # lam_mult below 1.1 and no dead range: P < X, so the middle nodes lie in [P, X] and carry
    # negative weights; head, middle and tail still integrate over [0, inf).
    X, P = inner.range_rule(K_P, K_M, 0.0, 1.05)
    assert P < X
    lam, wj = probe.head_mid(2.0, K_P, K_M, X, P, 1, 0.3, GX, GW)
    middle = np.abs(lam.imag) == 0
    assert np.all((lam[middle].real >= P) & (lam[middle].real <= X))
    col = probe.column(2.0, K_P, K_M, 0.0, 1.05, 2, 0.3, GX, GW)
    d = 0.7
    np.testing.assert_allclose(
        np.sum(col["wj"] * np.exp(-col["lam"] * d)), 1 / np.hypot(2.0, d), rtol=1e-12
    )


@pytest.mark.parametrize("rho, dz, p", [(0.0, 1.0, 1), (2.5, 0.0, 2), (40.0, 7.0, 0)])
def test_cached_and_uncached_tables_are_identical(rho, dz, p):
    plain = probe.column(rho, K_P, K_M, dz, 20.0, p, 0.3, GX, GW)
    cached = probe.column(rho, K_P, K_M, dz, 20.0, p, 0.3, GX, GW, cached=True)
    assert plain["N"] == cached["N"]
    for table in ("gp_re", "gp_im", "gm_re", "gm_im", "f_re", "f_im"):
        assert plain[table].tobytes() == cached[table].tobytes(), table


def test_equal_media_zero_components():
    # k_m = k_p: gamma_m = gamma_p at every node, so components 3, 4 and 6 vanish exactly
    col = probe.column(2.0, K_P, complex(K_P), 1.0, 20.0, 0, 0.3, GX, GW)
    N = col["N"]
    for k in (2, 3, 5):
        assert not np.any(col["f_re"][k * N : (k + 1) * N])
        assert not np.any(col["f_im"][k * N : (k + 1) * N])


def test_thread_count_rule():
    # OpenMP's maximum, lowered to n_threads only when 1 <= n_threads <= maximum
    script = (
        "import _columns_probe as p; "
        "print([p.thread_count(t) for t in (0, -1, 1, 2, 3, 4, 1000)])"
    )
    env = {**os.environ, "OMP_NUM_THREADS": "3"}
    result = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True,
                            text=True, check=True)
    assert result.stdout.strip() == "[3, 3, 1, 2, 3, 3, 3]"
