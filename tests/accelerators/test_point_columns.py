"""_halbraum_point_accel: the module frame, halbraum_point_columns against mpmath and the closed
forms of a homogeneous space, the point-key rule on the six-kernel rule's own nodes, the
RuntimeError of a rule whose J1 weights lose their nodes, thread independence and every
argument check in its order."""

import sys

import numpy as np
import pytest

from conftest import wavenumbers
from module_loading import check_other_interpreters_refuse, load_in
from point_reference import homogeneous_keys, point_reference


@pytest.fixture(scope="module")
def point():
    import _halbraum_point_accel

    return _halbraum_point_accel


@pytest.fixture(scope="module")
def probe():
    import _point_probe

    return _point_probe


def keys_of(point, gauss, k_p, k_m, rho, offsets, z, zp, p=3, n_threads=0, lam_mult=30.0,
            detour=0.1):
    gx, gw = gauss
    return point.halbraum_point_columns(k_p, k_m, np.asarray(rho, float), np.asarray(offsets),
                                        np.asarray(z, float), np.asarray(zp, float), lam_mult, p,
                                        detour, n_threads, gx, gw)


# ---- module frame ------------------------------------------------------------------------


def test_module_registers_docstring_flag_and_function_in_order(point):
    assert [name for name in vars(point) if not name.startswith("__")] == [
        "point_columns_1224", "halbraum_point_columns"]
    assert point.point_columns_1224 is True
    first, second = point.__doc__.split(". ", 1)
    assert "kelvane#1224" in first and "_halbraum.point_keys_columns" in first
    assert "column twin" in first
    assert second == "Optional; _halbraum falls back to the numpy route without it."
    assert point.halbraum_point_columns.__doc__.rstrip().endswith(
        "point_keys_columns over CONCATENATED columns -> (n, 4) complex in POINT_KEYS order. "
        "halbraum_six_columns' contract otherwise.")


def import_in(python, path, prelude=""):
    return load_in(python, "_halbraum_point_accel", path, prelude)


def test_import_checks_the_interpreter_and_scipy(point):
    assert import_in(sys.executable, point.__file__).strip() == "imported"
    failed = import_in(sys.executable, point.__file__,
                       "sys.modules['scipy.special.cython_special'] = None\n").splitlines()
    assert failed[0] == "ImportError: initialization failed"
    assert failed[1].startswith("cause: ModuleNotFoundError(")
    check_other_interpreters_refuse("_halbraum_point_accel", point.__file__)


# ---- values --------------------------------------------------------------------------------

LOSSY_POINTS = [(3.0, 1.0, 0.0), (0.5, 0.2, -0.1)]


@pytest.fixture(scope="module")
def lossy_references():
    k_p, k_m = wavenumbers()
    return [np.array(point_reference(k_p, k_m, *pt, dps=15)) for pt in LOSSY_POINTS]


def test_lossy_ground_keys_converge_to_mpmath(point, gauss, ground, lossy_references):
    k_p, k_m = ground
    for (rho, z, zp), reference in zip(LOSSY_POINTS, lossy_references):
        errors = []
        for p in (0, 1, 3):
            got = keys_of(point, gauss, k_p, k_m, [rho], [0, 1], [z], [zp], p=p)[0]
            errors.append(np.max(np.abs(got - reference)) / np.max(np.abs(reference)))
        assert errors[2] < 1e-11, errors
        assert errors[0] > errors[1] > errors[2]


@pytest.mark.parametrize("rho, z, zp", [
    (3.0, 1.0, 0.0), (10.0, 2.0, -0.3), (0.5, 0.2, -0.1), (0.0, 0.1, 0.0), (0.0, 1.5, -0.5),
    (8.0, 0.0, 0.0), (25.0, 0.3, 0.0),
])
def test_homogeneous_space_gives_the_closed_forms(point, gauss, rho, z, zp):
    k = wavenumbers()[0]
    got = keys_of(point, gauss, k, complex(k, 0.0), [rho], [0, 1], [z], [zp], p=4)[0]
    expected = np.array(homogeneous_keys(k, rho, z, zp))
    scale = np.max(np.abs(expected))
    assert np.max(np.abs(got - expected)) < 1e-9 * scale
    # with equal media gamma_m == gamma_p at every node: key 2 vanishes, key 3 is -key 1
    assert got[2] == 0
    assert got[3] == -got[1]
    if rho == 0:
        assert got[0] == 0


def test_rho_zero_has_no_j1_keys(point, gauss, ground):
    k_p, k_m = ground
    got = keys_of(point, gauss, k_p, k_m, [0.0], [0, 3], [0.1, 1.0, 0.0], [0.0, -0.2, -0.7])
    assert np.all(got[:, 0] == 0) and np.all(got[:, 2] == 0)
    assert np.all(np.isfinite(got)) and np.all(got[:, 1] != 0)


# ---- the rule on the six-kernel nodes ------------------------------------------------------

RULE_CASES = [  # rho, dz, lam_mult, p, detour
    (3.0, 1.0, 30.0, 1, 0.1),
    (0.0, 0.4, 30.0, 2, 0.1),
    (1e-9, 0.3, 30.0, 0, 0.05),
    (12.0, 0.0, 8.0, 1, 0.2),     # dz = 0: no dead range
    (0.7, 5.0, 30.0, 1, 0.1),     # a deep column with a short path
    (2.0, 0.5, 1.05, 0, 0.1),     # P < X: the middle runs backwards
]


def bits(a):
    return np.ascontiguousarray(a).view(np.uint64)


@pytest.mark.parametrize("rho, dz, lam_mult, p, detour", RULE_CASES)
def test_rule_takes_the_six_kernel_nodes_and_weights(probe, gauss, ground, rho, dz, lam_mult, p,
                                                     detour):
    k_p, k_m = ground
    gx, gw = gauss
    rule = probe.rule(rho, k_p, k_m, dz, lam_mult, p, detour, gx, gw)
    six = probe.six_kernel_column(rho, k_p, k_m, dz, lam_mult, p, detour, gx, gw)
    assert rule["ok"]
    for name in ("lam", "wj", "gp", "gm"):
        assert np.array_equal(bits(rule[name]), bits(six[name])), name
    assert len(rule["j1"]) == len(rule["lam"])


def tail_count(probe, gauss, k_p, k_m, rho, dz, lam_mult, p):
    """Nodes on one tail ray: the ray's panels 0, f, 3f, 7f, ... up to 60 s0, 2^p parts of the
    Gauss rule each."""
    P = probe.lambda_end(k_p, k_m, dz, lam_mult)
    s0 = np.sqrt(2) / (rho + dz)
    breaks, f = [0.0], min(P, 0.25 * s0)
    while 60 * s0 > breaks[-1]:
        breaks.append(breaks[-1] + f)
        f *= 2
    return (len(breaks) - 1) * 2**p * len(gauss[0])


@pytest.mark.parametrize("rho, dz, lam_mult, p, detour", RULE_CASES)
def test_j1_weights_and_key_factors(probe, gauss, ground, rho, dz, lam_mult, p, detour):
    from scipy.special import hankel1, hankel2, jv

    k_p, k_m = ground
    rule = probe.rule(rho, k_p, k_m, dz, lam_mult, p, detour, *gauss)
    lam, wj, j1 = rule["lam"], rule["wj"], rule["j1"]
    N = len(lam)
    m = tail_count(probe, gauss, k_p, k_m, rho, dz, lam_mult, p)
    path = np.arange(N - (2 * m if rho else m))
    # head and middle: the J1 weight is the J0 weight with J1 in place of J0
    arg = lam[path] * rho
    good = np.abs(jv(0, arg)) > 1e-3
    np.testing.assert_allclose(j1[path][good], (wj[path] * jv(1, arg) / jv(0, arg))[good],
                               rtol=1e-12, atol=1e-300)
    if rho == 0:
        assert np.all(j1 == 0)
    else:
        up, down = np.arange(N - 2 * m, N - m), np.arange(N - m, N)
        # up-ray first, then the down-ray at the conjugate nodes
        assert np.all(lam[up].imag > 0) and np.array_equal(lam[down], np.conj(lam[up]))
        # the J0 tail's halved ray weights, with Hankel functions of order 1
        for ray, h0, h1 in ((up, hankel1(0, lam[up] * rho), hankel1(1, lam[up] * rho)),
                            (down, hankel2(0, lam[down] * rho), hankel2(1, lam[down] * rho))):
            np.testing.assert_allclose(j1[ray], wj[ray] / h0 * h1, rtol=1e-13, atol=1e-300)
    f = rule["f"].reshape(4, N)
    gp, gm = rule["gp"], rule["gm"]
    # key 3 = -gamma_m/gamma_p times key 1 at every node
    np.testing.assert_allclose(f[3], -gm / gp * f[1], rtol=1e-13, atol=1e-300)
    J = 2 * lam / (k_m**2 * gp + k_p**2 * gm)
    np.testing.assert_allclose(f[0], -lam * J * j1, rtol=1e-13, atol=1e-300)
    np.testing.assert_allclose(f[1], -gp * J * wj, rtol=1e-13, atol=1e-300)
    np.testing.assert_allclose(f[2], -lam * (gp - gm) * J * j1, rtol=1e-12, atol=1e-300)


def test_a_nan_node_fails_the_second_pass(probe, gauss, ground):
    k_p, k_m = ground
    rule = probe.rule(2.0, k_p, k_m, 0.5, 30.0, 0, np.nan, *gauss)
    assert not rule["ok"]
    assert len(rule["j1"]) < len(rule["lam"])


# ---- the driver ----------------------------------------------------------------------------

J1_MESSAGE = "the J1 weights no longer follow _column_rule's nodes"


def test_lost_j1_weights_raise_runtime_error(point, gauss, ground):
    k_p, k_m = ground
    with pytest.raises(RuntimeError) as raised:
        keys_of(point, gauss, k_p, k_m, [2.0], [0, 2], [0.3, 0.1], [0.0, -0.2], detour=np.nan)
    assert str(raised.value) == J1_MESSAGE
    # one bad column among good ones, as a unit column and as a big column; a NaN rho passes
    # the argument checks and makes NaN nodes
    rho = [1.0, np.nan, 3.0]
    for offsets in ([0, 2, 4, 6], [0, 1, 6, 7]):
        z = np.full(offsets[-1], 0.4)
        zp = np.full(offsets[-1], -0.1)
        for threads in (1, 4):
            with pytest.raises(RuntimeError, match="^the J1 weights no longer follow"):
                keys_of(point, gauss, k_p, k_m, rho, offsets, z, zp, p=0, n_threads=threads)


def test_nan_ground_reaches_the_keys(point, gauss, ground):
    # A NaN ground wavenumber leaves the nodes finite but makes every exponent NaN; that is no
    # decay, so the rows must say NaN rather than a plausible exact zero. The second column is
    # big, so both drivers' paths are covered.
    k_p = ground[0]
    rho, offsets = [2.0, 0.5], [0, 2, 40]
    z, zp = np.full(40, 0.3), np.full(40, -0.2)
    for k_m in (complex(np.nan, -0.5), complex(1.0, np.nan)):
        for threads in (1, 4):
            got = keys_of(point, gauss, k_p, k_m, rho, offsets, z, zp, p=0, n_threads=threads)
            assert np.all(np.isnan(got))


def mixed_fill(rng, columns=40, big=(3, 17)):
    rho = rng.uniform(0.0, 20.0, columns)
    rho[5] = 0.0
    counts = rng.integers(0, 5, columns)
    for c in big:
        counts[c] = 150
    offsets = np.concatenate([[0], np.cumsum(counts)])
    n = offsets[-1]
    z = rng.uniform(0.0, 3.0, n)
    zp = -rng.uniform(0.0, 1.0, n)
    z[offsets[5]:offsets[6]] += 0.05  # rho = 0 needs z - zp > 0
    return rho, offsets, z, zp


def test_every_thread_count_gives_the_same_bits(point, gauss, ground):
    k_p, k_m = ground
    rho, offsets, z, zp = mixed_fill(np.random.default_rng(4))
    results = [keys_of(point, gauss, k_p, k_m, rho, offsets, z, zp, p=1, n_threads=t)
               for t in (1, 2, 3, 4, 8, 0, -2, 10**6)]
    for other in results[1:]:
        assert np.array_equal(bits(results[0]), bits(other))


def test_members_keep_their_order_and_columns_are_independent(point, gauss, ground):
    k_p, k_m = ground
    rho, offsets, z, zp = mixed_fill(np.random.default_rng(8), columns=12, big=(2,))
    whole = keys_of(point, gauss, k_p, k_m, rho, offsets, z, zp, p=1)
    assert whole.shape == (offsets[-1], 4) and whole.dtype == np.complex128
    for c in range(len(rho)):
        part = slice(offsets[c], offsets[c + 1])
        alone = keys_of(point, gauss, k_p, k_m, [rho[c]], [0, offsets[c + 1] - offsets[c]],
                        z[part], zp[part], p=1)
        assert np.array_equal(bits(whole[part]), bits(alone))


def test_empty_calls_and_empty_columns(point, gauss, ground):
    k_p, k_m = ground
    none = keys_of(point, gauss, k_p, k_m, [], [0], [], [], p=20)
    assert none.shape == (0, 4) and none.dtype == np.complex128
    # an empty column's rho is never looked at
    got = keys_of(point, gauss, k_p, k_m, [-1.0, 2.0, np.nan], [0, 0, 1, 1], [0.5], [-0.1])
    alone = keys_of(point, gauss, k_p, k_m, [2.0], [0, 1], [0.5], [-0.1])
    assert np.array_equal(bits(got), bits(alone))


def good_arguments(ground, gauss):
    k_p, k_m = ground
    gx, gw = gauss
    return dict(k_p=k_p, k_m=k_m, rho=np.array([1.0, 0.0]), offsets=np.array([0, 2, 3]),
                z=np.array([0.5, 0.0, 0.2]), zp=np.array([-0.1, 0.0, 0.0]), lam_mult=30.0, p=0,
                detour=0.1, n_threads=0, gx=gx, gw=gw)


# (what to change, message), in the order the checks are made
ARGUMENT_CASES = [
    ({"rho": np.zeros((2, 1))}, "rho, offsets, z and zp must be 1-D"),
    ({"offsets": np.array([[0, 2, 3]])}, "rho, offsets, z and zp must be 1-D"),
    ({"z": np.zeros((3, 0)), "zp": np.zeros((3, 0))}, "rho, offsets, z and zp must be 1-D"),
    ({"offsets": np.array([0, 3])}, "offsets must have len(rho) + 1 entries"),
    ({"zp": np.zeros(2), "offsets": np.array([0, 2, 4])}, "z and zp must have the same length"),
    ({"offsets": np.array([1, 2, 3])}, "offsets must span 0 .. len(z)"),
    ({"offsets": np.array([0, 2, 4]), "gx": np.zeros(0)}, "offsets must span 0 .. len(z)"),
    ({"offsets": np.array([0, 4, 3]), "p": -1}, "offsets must be non-decreasing"),
    ({"gx": np.zeros(0), "gw": np.zeros(0)}, "bad Gauss rule"),
    ({"gw": np.ones(7)}, "bad Gauss rule"),
    ({"gx": np.zeros((8, 1))}, "bad Gauss rule"),
    ({"p": 21}, "column p out of range"),
    ({"p": -1, "lam_mult": 0.0}, "column p out of range"),
    # a lambda end that is not positive would leave the tail without an end
    ({"lam_mult": 0.0}, "lam_mult must be > 0"),
    ({"lam_mult": -3.0, "z": np.array([-1.0, 0.0, 0.2])}, "lam_mult must be > 0"),
    ({"k_p": 0.0, "k_m": 0j}, "need max(k_p, |k_m|) > 0"),
    ({"lam_mult": np.inf}, "lam_mult * max(k_p, |k_m|) must be finite"),
    ({"lam_mult": np.nan}, "lam_mult * max(k_p, |k_m|) must be finite"),
    ({"z": np.array([0.5, -0.1, 0.2])}, "need z >= 0 >= zp"),
    ({"zp": np.array([-0.1, 0.0, 1e-300])}, "need z >= 0 >= zp"),
    ({"z": np.array([np.nan, 0.0, 0.2])}, "need z >= 0 >= zp"),
    ({"zp": np.array([np.nan, 0.0, 0.0])}, "need z >= 0 >= zp"),
    ({"rho": np.array([1.0, -1e-300])}, "need R > 0"),
    ({"rho": np.array([0.0, 0.0])}, "need R > 0"),  # rho = 0 with z = zp = 0
]


@pytest.mark.parametrize("change, message", ARGUMENT_CASES)
def test_argument_checks(point, ground, gauss, change, message):
    args = good_arguments(ground, gauss)
    args.update(change)
    with pytest.raises(ValueError) as raised:
        point.halbraum_point_columns(**args)
    assert str(raised.value) == message


def test_the_good_arguments_pass(point, ground, gauss):
    args = good_arguments(ground, gauss)
    got = point.halbraum_point_columns(**args)
    assert got.shape == (3, 4) and np.all(np.isfinite(got))
    # rho = 0 with z > 0 is accepted; positional arguments work as well
    again = point.halbraum_point_columns(*args.values())
    assert np.array_equal(bits(got), bits(again))
