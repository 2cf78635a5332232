"""halbraum_six_batch against an independent mpmath quadrature of the same integrals (along the
real axis, with mpmath's own Bessel function and square roots) for lossy ground, against the
closed forms of a homogeneous space, and its argument checks."""

import math
import os
import subprocess
import sys

import mpmath
import numpy as np
import pytest

RTOL = 1e-10
LAM_MULT = 40.0
DEPTH = 20
DETOUR = 0.5


def batch(accel, gauss, k_p, k_m, rho, z, zp, rtol=RTOL, lam_mult=LAM_MULT, depth=DEPTH,
          detour=DETOUR):
    gx, gw = gauss
    return accel.halbraum_six_batch(k_p, k_m, np.asarray(rho, dtype=float),
                                    np.asarray(z, dtype=float), np.asarray(zp, dtype=float),
                                    rtol, lam_mult, depth, detour, gx, gw)


def reference(k_p, k_m, rho, z, zp, digits=20):
    """The six Sommerfeld integrals along the real lambda axis, where the lossy ground leaves
    only the branch point k_p (an integrable square-root edge that tanh-sinh takes in its
    stride). The upper limit leaves exp(-lambda dz) below e^-50."""
    with mpmath.workdps(digits):
        kp, km = mpmath.mpf(k_p), mpmath.mpc(k_m)
        memo = {}

        def six(lam):
            if lam not in memo:
                gp = mpmath.sqrt(lam * lam - kp * kp)
                gm = mpmath.sqrt(lam * lam - km * km)
                t = 2 * mpmath.exp(gm * zp - gp * z) * lam * mpmath.besselj(0, lam * rho)
                j = t / (gp * km ** 2 + gm * kp ** 2)
                d = (gp - gm) * j
                memo[lam] = [t / (gp + gm), j, d, -gp * d, -gp * gm * j, gm * d]
            return memo[lam]

        top = 50 / (z - zp)
        step = math.pi / rho if rho > 0 else top
        points = sorted({0.0, 0.6 * k_p, k_p, 1.4 * k_p, abs(k_m.real), top}
                        | set(np.arange(2 * k_p, top, step).tolist()))
        points = [mpmath.mpf(p) for p in points if p <= top]
        return np.array([complex(mpmath.quad(lambda lam, k=k: six(lam)[k], points))
                         for k in range(6)])


LOSSY_POINTS = [
    (5.0, 3.0, -1.0),    # ordinary pair, both rays with Hankel factors
    (0.0, 2.0, -1.0),    # on the axis: one ray without Hankel factor
    (8.0, 0.5, -2.0),    # far and low
    (0.3, 1.0, -0.2),    # close
]


@pytest.mark.parametrize("rho, z, zp", LOSSY_POINTS)
def test_lossy_ground_against_mpmath(accel, gauss, ground, rho, z, zp):
    k_p, k_m = ground
    got = batch(accel, gauss, k_p, k_m, [rho], [z], [zp])[0]
    want = reference(k_p, k_m, rho, z, zp)
    scale = np.max(np.abs(want))
    # rtol 1e-10 with eight Gauss nodes per segment lands near rounding level
    assert np.max(np.abs(got - want)) <= 1e-11 * scale
    for k in range(6):
        assert abs(got[k] - want[k]) <= 1e-9 * abs(want[k]) + 1e-12 * scale


def homogeneous(k, rho, dz):
    """K1 ... K6 of a space filled with one medium: exp(-jkR)/R, its k^-2 multiple, zeros, and
    -(1/k^2) d^2/d dz^2 of exp(-jkR)/R."""
    R = math.hypot(rho, dz)
    g = np.exp(-1j * k * R) / R
    g1 = -(1 + 1j * k * R) * np.exp(-1j * k * R) / R ** 2
    g2 = (2 + 2j * k * R - (k * R) ** 2) * np.exp(-1j * k * R) / R ** 3
    second = g2 * (dz / R) ** 2 + g1 * rho ** 2 / R ** 3
    return np.array([g, g / k ** 2, 0, 0, -second / k ** 2, 0])


HOMOGENEOUS_POINTS = [(5.0, 3.0, -1.0), (0.0, 2.0, -1.0), (3.0, 0.0, 0.0), (12.0, 0.0, -0.5),
                      (0.01, 0.4, -0.1), (40.0, 1.0, -1.0)]


def test_homogeneous_space_against_closed_forms(accel, gauss):
    k = 2 * math.pi * 14e6 / 299792458.0
    rho, z, zp = (np.array(c) for c in zip(*HOMOGENEOUS_POINTS))
    got = batch(accel, gauss, k, complex(k), rho, z, zp)
    for row, r, zz, zzp in zip(got, rho, z, zp):
        want = homogeneous(k, r, zz - zzp)
        scale = np.max(np.abs(want))
        assert np.max(np.abs(row - want)) <= 1e-11 * scale, (r, zz, zzp)
        # with k_m == k_p the differences of the two media vanish exactly
        assert row[2] == 0 and row[3] == 0 and row[5] == 0


def test_empty_batch(accel, gauss, ground):
    out = batch(accel, gauss, *ground, [], [], [])
    assert out.shape == (0, 6) and out.dtype == np.complex128


def test_rows_follow_points_and_inputs_are_converted(accel, gauss, ground):
    k_p, k_m = ground
    rho = np.array([[5.0, 0.0], [8.0, 1.0]])[:, 0]  # strided view
    z = [3, 2]                                       # integers
    zp = np.array([-1.0, -1.0], dtype=np.float32)
    together = batch(accel, gauss, k_p, k_m, rho, z, zp)
    for i in range(2):
        alone = batch(accel, gauss, k_p, k_m, [rho[i]], [z[i]], [float(zp[i])])
        assert np.array_equal(together[i], alone[0])


def test_depth_zero_takes_the_plain_halves(accel, gauss, ground):
    k_p, k_m = ground
    coarse = batch(accel, gauss, k_p, k_m, [5.0], [3.0], [-1.0], depth=0)[0]
    fine = batch(accel, gauss, k_p, k_m, [5.0], [3.0], [-1.0])[0]
    assert np.all(np.isfinite(coarse))
    assert not np.array_equal(coarse, fine)
    assert np.max(np.abs(coarse - fine)) < 0.1 * np.max(np.abs(fine))


def test_zero_weights_give_zero_rows(accel, ground):
    k_p, k_m = ground
    gx, _ = np.polynomial.legendre.leggauss(8)
    out = accel.halbraum_six_batch(k_p, k_m, np.array([5.0, 0.0]), np.array([3.0, 1.0]),
                                   np.array([-1.0, 0.0]), RTOL, LAM_MULT, DEPTH, DETOUR, gx,
                                   np.zeros(8))
    assert np.all(out == 0)


def test_nan_in_a_point_ends_in_its_row_unreported(accel, gauss, ground):
    out = batch(accel, gauss, *ground, [math.nan, 5.0], [3.0, 3.0], [-1.0, -1.0])
    assert np.all(np.isnan(out[0]))
    assert np.all(np.isfinite(out[1]))


def test_result_does_not_depend_on_the_thread_count(gauss, ground):
    script = (
        "import sys, numpy as np, _halbraum_accel as m\n"
        "gx, gw = np.polynomial.legendre.leggauss(8)\n"
        "rng = np.random.default_rng(4)\n"
        "rho = rng.uniform(0, 30, 64); z = rng.uniform(0, 5, 64); zp = -rng.uniform(0, 5, 64)\n"
        f"out = m.halbraum_six_batch({ground[0]!r}, {ground[1]!r}, rho, z, zp, 1e-9, 40.0, 20,"
        " 0.5, gx, gw)\n"
        "sys.stdout.write(out.tobytes().hex())\n")
    results = []
    for threads in ("1", "3", "8"):
        env = dict(os.environ, OMP_NUM_THREADS=threads, PYTHONPATH=os.pathsep.join(sys.path))
        done = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True,
                              text=True, check=True)
        results.append(done.stdout)
    assert results[0] == results[1] == results[2] and len(results[0]) == 64 * 6 * 32


# -- range rule ------------------------------------------------------------------------------


@pytest.mark.parametrize("k_p, k_m, dz, lam_mult, X, P", [
    (1.0, 0.5 + 0j, 0.0, 40.0, 1.1, 40.0),          # dz = 0: no dead range, M = k_p
    (1.0, 3 - 1j, 0.0, 40.0, 1.1 * math.hypot(3, 1), 40 * math.hypot(3, 1)),
    (1.0, 2 + 0j, 0.5, 40.0, 2.2, 80.0),            # 60/dz = 120 > P: unchanged
    (1.0, 2 + 0j, 10.0, 40.0, 2.2, 6.0),            # 60/dz = 6 < 1.1 M: X = max(2.2 k_p, 6)...
    (1.0, 3 + 0j, 20.0, 40.0, 3.0, 4.5),            # 60/dz = 3: X = 3, P = max(3, 4.5)
])
def test_range_rule(inner, k_p, k_m, dz, lam_mult, X, P):
    got = inner.range_rule(k_p, k_m, dz, lam_mult)
    assert got == pytest.approx((X, P), rel=1e-15)


def sevenths(X):
    return [X / 7, (X + X) / 7] + [(j * X) / 7 for j in range(3, 7)]


@pytest.mark.parametrize("X, k_p, k_m, near", [
    # both wavenumbers inside: 3.45 and 4.2 (1.15 and 1.4 times 3) fall beyond X
    (3.3, 1.0, 3 - 1j, [0.6, 0.85, 1.0, 1.15, 1.4, 1.8, 2.55, 3.0]),
    # X = 1.1 k_p: 1.15 k_p and 1.4 k_p are left out
    (1.1, 1.0, 0.5 - 0.2j, [0.3, 0.425, 0.5, 0.575, 0.6, 0.7, 0.85, 1.0]),
    # Re k_m = 0 adds nothing; a negative real part counts by its magnitude
    (2.0, 1.0, -0.3j, [0.6, 0.85, 1.0, 1.15, 1.4]),
    (2.0, 0.0, -1.0 - 0.1j, [0.6, 0.85, 1.0, 1.15, 1.4]),
])
def test_head_breakpoints(inner, X, k_p, k_m, near):
    got = inner.head_breakpoints(X, k_p, k_m)
    assert got == pytest.approx(sorted(set([0.0, X] + sevenths(X) + near)), rel=1e-15)
    assert 8 <= len(got) <= 18 and got == sorted(got)


def test_repeated_head_breakpoint_is_kept_once(inner):
    X = 7.0
    got = inner.head_breakpoints(X, 1.0, 2.0 / 0.6 + 0j)   # 0.6 |Re k_m| = 2 = 2 X / 7
    assert got.count(2.0) == 1


# -- argument checks -------------------------------------------------------------------------

GOOD = dict(rho=np.array([1.0]), z=np.array([1.0]), zp=np.array([-1.0]))


@pytest.mark.parametrize("change, message", [
    (dict(z=np.array([1.0, 2.0])), "rho, z and zp must have the same length"),
    (dict(zp=np.array([], dtype=float)), "rho, z and zp must have the same length"),
    (dict(rho=np.zeros((1, 0))), "rho, z and zp must be 1-D"),
    (dict(rho=np.zeros((5, 0)), z=np.zeros((5, 0)), zp=np.zeros((5, 0))),
     "rho, z and zp must be 1-D"),
    (dict(zp=np.array(-1.0)), "rho, z and zp must be 1-D"),
    (dict(gx=np.zeros((2, 2)), gw=np.zeros((2, 2))), "bad Gauss rule"),
    (dict(gx=np.zeros(3)), "bad Gauss rule"),
    (dict(gx=np.zeros(0), gw=np.zeros(0)), "bad Gauss rule"),
    (dict(z=np.array([-1e-300])), "need z >= 0 >= zp"),
    (dict(zp=np.array([1e-300])), "need z >= 0 >= zp"),
    (dict(z=np.array([math.nan])), "need z >= 0 >= zp"),
    (dict(zp=np.array([math.nan])), "need z >= 0 >= zp"),
    (dict(rho=np.array([-1.0])), "need R > 0"),
    (dict(rho=np.array([0.0]), z=np.array([0.0]), zp=np.array([0.0])), "need R > 0"),
    (dict(lam_mult=0.0), "lam_mult must be > 0"),
    (dict(lam_mult=-3.0), "lam_mult must be > 0"),
    (dict(k_p=0.0, k_m=0j), "need max(k_p, |k_m|) > 0"),
])
def test_value_errors(accel, gauss, ground, change, message):
    gx, gw = gauss
    args = dict(k_p=ground[0], k_m=ground[1], rtol=RTOL, lam_mult=LAM_MULT, depth=DEPTH,
                detour=DETOUR, gx=gx, gw=gw, **GOOD)
    args.update(change)
    with pytest.raises(ValueError) as raised:
        accel.halbraum_six_batch(**args)
    assert str(raised.value) == message


def test_first_failing_point_decides(accel, gauss, ground):
    with pytest.raises(ValueError, match="^need R > 0$"):
        batch(accel, gauss, *ground, [-1.0, 1.0], [1.0, -1.0], [-1.0, -1.0])
    with pytest.raises(ValueError, match=r"^need z >= 0 >= zp$"):
        batch(accel, gauss, *ground, [1.0, -1.0], [-1.0, 1.0], [-1.0, -1.0])


def test_tail_that_never_goes_quiet_is_a_runtime_error(accel, gauss, ground):
    # rtol = 0: a panel is quiet only while the total is exactly 0
    with pytest.raises(RuntimeError) as raised:
        batch(accel, gauss, *ground, [1.0, 0.0], [3.0, 3.0], [-1.0, -1.0], rtol=0.0, depth=2)
    assert str(raised.value) == "rotated tail did not go quiet inside the panel budget"


def test_arguments_by_keyword_and_none_optional(accel, gauss, ground):
    gx, gw = gauss
    out = accel.halbraum_six_batch(gw=gw, gx=gx, detour=DETOUR, depth=DEPTH, lam_mult=LAM_MULT,
                                   rtol=RTOL, zp=[-1.0], z=[1.0], rho=[1.0], k_m=ground[1],
                                   k_p=ground[0])
    assert out.shape == (1, 6)
    with pytest.raises(TypeError):
        accel.halbraum_six_batch(ground[0], ground[1], [1.0], [1.0], [-1.0], RTOL, LAM_MULT,
                                 DEPTH, DETOUR, gx)


def test_out_of_memory_inside_the_thread_loop_is_a_memory_error(inner):
    assert inner.rows_with_failure(200, -1) == 200
    with pytest.raises(MemoryError):
        inner.rows_with_failure(200, 37)
    # the process and its thread pool stay usable
    assert inner.rows_with_failure(50, -1) == 50
