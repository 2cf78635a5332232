"""halbraum_six_columns: argument checks in their order, accuracy against mpmath and the
adaptive batch, identical results for every thread count, cache state and `lanes`, and
cancellation and out-of-memory reporting."""

import ctypes
import os
import re
import subprocess
import sys
import textwrap
import threading
import time

import numpy as np
import pytest

import _halbraum_accel as accel
from columns_reference import six_reference
from conftest import wavenumbers

K_P, K_M = wavenumbers()
GX, GW = np.polynomial.legendre.leggauss(8)


def fill(columns=40, seed=7, big=(3, 400)):
    """A solver-like fill: columns of 1 to 30 members, a rho = 0 column, empty columns and a few
    big ones (index, size)."""
    rng = np.random.default_rng(seed)
    sizes = rng.integers(1, 30, columns)
    sizes[5] = sizes[11] = 0
    sizes[big[0]] = big[1]
    rho = rng.uniform(0.2, 60.0, columns)
    rho[8] = 0.0
    offsets = np.concatenate([[0], np.cumsum(sizes)])
    n = offsets[-1]
    z = rng.uniform(0.0, 12.0, n)
    zp = -rng.uniform(0.0, 12.0, n)
    z[0] = zp[0] = 0.0
    return rho, offsets, z, zp


def columns(rho, offsets, z, zp, p=2, n_threads=0, **kw):
    return accel.halbraum_six_columns(
        K_P, K_M, rho, offsets, z, zp, 20.0, p, 0.3, n_threads, GX, GW, **kw
    )


def test_docstring_and_defaults():
    assert accel.halbraum_six_columns.__doc__.rstrip().endswith(
        "six_columns over CONCATENATED columns -> (n, 6) complex. Column c owns members "
        "offsets[c]..offsets[c+1], all at rho[c]; the answer keeps the members' order. Parallel "
        "over columns, and over the MEMBERS of any column too big to be a unit, so a whole fill's "
        "grouping belongs in ONE call. `n_threads` <= 0 takes OpenMP's own count and is never "
        "raised above it. No rtol: the fixed rule's resolution is `p` and its extents the "
        "e^{-60} dead range."
    )
    rho, offsets, z, zp = fill(columns=12, big=(3, 5))
    by_keyword = accel.halbraum_six_columns(
        k_p=K_P, k_m=K_M, rho=rho, offsets=offsets, z=z, zp=zp, lam_mult=20.0, p=1, detour=0.3,
        n_threads=2, gx=GX, gw=GW, cancel_flag=0, cache=None, lanes=False,
    )
    assert by_keyword.tobytes() == columns(rho, offsets, z, zp, p=1).tobytes()


def test_empty_calls():
    empty = np.zeros(0)
    out = columns(empty, np.array([0]), empty, empty)
    assert out.shape == (0, 6) and out.dtype == np.complex128
    # empty columns only
    assert columns(np.array([1.0, 2.0]), np.array([0, 0, 0]), empty, empty).shape == (0, 6)


# Each fault in check order; a case carries its own fault and every later one, so the expected
# message proves which check runs first.
FAULTS = [
    ("rho, offsets, z and zp must be 1-D", {"rho": np.array([[1.0, 2.0]])}),
    ("offsets must have len(rho) + 1 entries", {"offsets": np.array([0, 2])}),
    ("z and zp must have the same length", {"zp": np.array([-1.0])}),
    ("bad Gauss rule", {"gw": GW[:-1]}),
    ("column p out of range", {"p": 21}),
    ("cancel_flag must be 0 or the address of an aligned 32-bit integer", {"cancel_flag": 6}),
    ("offsets must span 0 .. len(z)", {"offsets": np.array([0, 1, 3])}),
    ("offsets must be non-decreasing", {"offsets": np.array([0, 3, 2])}),
    ("lam_mult must be > 0", {"lam_mult": 0.0}),
    ("need max(k_p, |k_m|) > 0", {"k_p": 0.0, "k_m": 0j}),
    ("lam_mult * max(k_p, |k_m|) must be finite", {"lam_mult": np.inf}),
    ("need z >= 0 >= zp", {"zp": np.array([0.5, -1.0])}),
    ("need R > 0", {"rho": np.array([1.0, -1.0])}),
]


def good_arguments():
    return dict(
        k_p=K_P, k_m=K_M, rho=np.array([1.0, 2.0]), offsets=np.array([0, 1, 2]),
        z=np.array([1.0, 1.0]), zp=np.array([-1.0, -1.0]), lam_mult=20.0, p=2, detour=0.3,
        n_threads=0, gx=GX, gw=GW, cancel_flag=0,
    )


@pytest.mark.parametrize("first", range(len(FAULTS)))
def test_value_errors_in_order(first):
    args = good_arguments()
    for _, fault in reversed(FAULTS[first:]):
        args.update(fault)
    cache = accel.ColumnCache(1 << 30)
    with pytest.raises(ValueError) as error:
        accel.halbraum_six_columns(**args, cache=cache)
    assert str(error.value) == FAULTS[first][0]
    # refused before any work: the cache saw nothing
    assert (cache.hits, cache.misses, cache.entries) == (0, 0, 0)


@pytest.mark.parametrize(
    "change, message",
    [
        ({"p": -1}, "column p out of range"),
        ({"cancel_flag": -8}, "cancel_flag must be 0 or the address of an aligned 32-bit integer"),
        ({"lam_mult": -2.0}, "lam_mult must be > 0"),
        ({"z": np.array([np.nan, 1.0])}, "need z >= 0 >= zp"),
        # rho = z = zp = 0
        ({"rho": np.array([0.0, 2.0]), "z": np.array([0.0, 1.0]), "zp": np.array([0.0, -1.0])},
         "need R > 0"),
        ({"rho": np.float64(1.0)}, "rho, offsets, z and zp must be 1-D"),
        ({"gx": np.zeros(0), "gw": np.zeros(0)}, "bad Gauss rule"),
    ],
)
def test_single_faults(change, message):
    args = good_arguments()
    args.update(change)
    with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
        accel.halbraum_six_columns(**args)


def test_cache_argument_must_be_a_column_cache():
    # The binding layer's cast error, raised after the wrapper's own checks and before the
    # driver's: a bad p is reported first, bad offsets only once the cache is one.
    for change in ({}, {"offsets": np.array([0, 1, 3])}):
        with pytest.raises(RuntimeError, match="^Unable to cast"):
            accel.halbraum_six_columns(**{**good_arguments(), **change}, cache=object())
    with pytest.raises(ValueError, match="^column p out of range$"):
        accel.halbraum_six_columns(**{**good_arguments(), "p": 21}, cache=object())


MEMBERS = [(1.0, 2.0, -1.0), (30.0, 10.0, -10.0), (30.0, 2.0, -0.5)]


@pytest.fixture(scope="module")
def references():
    return np.array([six_reference(K_P, K_M, *m, dps=15) for m in MEMBERS])


def test_columns_converge_to_mpmath(references):
    # members 2 and 3 share one column: its dz is the smaller of the two
    rho = np.array([1.0, 30.0])
    offsets = np.array([0, 1, 3])
    z = np.array([m[1] for m in MEMBERS])
    zp = np.array([m[2] for m in MEMBERS])
    scale = np.abs(references).max(axis=1)
    errors = []
    for p in range(5):
        out = columns(rho, offsets, z, zp, p=p)
        errors.append((np.abs(out - references).max(axis=1) / scale).max())
    assert errors[0] > errors[1] > errors[2], errors
    assert errors[3] < 1e-13 and errors[4] < 1e-13, errors


def test_columns_agree_with_batch():
    rho, offsets, z, zp = fill(columns=25, big=(3, 40))
    members_rho = np.repeat(rho, np.diff(offsets))
    out = columns(rho, offsets, z, zp, p=4)
    batch = accel.halbraum_six_batch(K_P, K_M, members_rho, z, zp, 1e-12, 20.0, 40, 0.3, GX, GW)
    scale = np.abs(batch).max(axis=1, keepdims=True)
    assert (np.abs(out - batch) / scale).max() < 1e-10


def test_same_bits_for_every_thread_count_cache_state_and_lanes():
    rho, offsets, z, zp = fill()
    reference = columns(rho, offsets, z, zp, n_threads=1).tobytes()
    cache = accel.ColumnCache(1 << 30)
    for n_threads in (2, 3, 5, 8, 0, -1, 1000):
        for lanes in (True, False):
            assert columns(rho, offsets, z, zp, n_threads=n_threads, lanes=lanes).tobytes() == \
                reference, (n_threads, lanes)
            # first pass builds into the cache, the later ones read from it
            out = columns(rho, offsets, z, zp, n_threads=n_threads, lanes=lanes, cache=cache)
            assert out.tobytes() == reference, (n_threads, lanes, "cache")
    assert cache.hits > 0
    # a member keeps its row wherever its column lands: one column alone gives the same row
    c = 3
    alone = columns(rho[c : c + 1], np.array([0, offsets[c + 1] - offsets[c]]),
                    z[offsets[c] : offsets[c + 1]], zp[offsets[c] : offsets[c + 1]])
    assert alone.tobytes() == np.frombuffer(reference, np.complex128).reshape(-1, 6)[
        offsets[c] : offsets[c + 1]].tobytes()


def test_decayed_members_give_exact_zeros():
    # exp(-gamma dz) below e^-746 at every node: the blocks are skipped
    out = columns(np.array([1.0]), np.array([0, 1]), np.array([4000.0]), np.array([-4000.0]))
    assert not np.any(out)


def test_nan_ground_reaches_the_results():
    # A NaN wavenumber makes every exponent NaN; that is no decay, and the rows must say NaN (as
    # the adaptive batch does) rather than a plausible exact zero.
    rho, offsets = np.array([2.0, 0.0]), np.array([0, 2, 3])
    z, zp = np.array([1.0, 0.0, 3.0]), np.array([-1.0, 0.0, -2.0])
    out = accel.halbraum_six_columns(K_P, complex(np.nan, 0.0), rho, offsets, z, zp,
                                     20.0, 1, 0.3, 0, GX, GW)
    assert np.all(np.isnan(out))
    batch = accel.halbraum_six_batch(K_P, complex(np.nan, 0.0), np.repeat(rho, np.diff(offsets)),
                                     z, zp, 1e-8, 20.0, 10, 0.3, GX, GW)
    assert np.all(np.isnan(batch))


def long_fill():
    rng = np.random.default_rng(3)
    C, per = 400, 50
    offsets = np.arange(C + 1) * per
    return (rng.uniform(0.5, 60, C), offsets, rng.uniform(0.5, 15, C * per),
            -rng.uniform(0, 15, C * per))


def set_later(flag, delay):
    def run():
        time.sleep(delay)
        flag.value = 1

    thread = threading.Thread(target=run)
    thread.start()
    return thread


@pytest.mark.parametrize("n_threads", [0, 1])
def test_cancel_from_another_thread(n_threads):
    # unit columns on every thread (0) or everything on one thread (1); both see the flag
    rho, offsets, z, zp = long_fill()
    flag = ctypes.c_int32(0)
    cache = accel.ColumnCache(1 << 32)
    setter = set_later(flag, 0.2)
    with pytest.raises(accel.AcceleratorAborted, match="^accelerator solve aborted$"):
        columns(rho, offsets, z, zp, p=5, n_threads=n_threads, cache=cache,
                cancel_flag=ctypes.addressof(flag))
    setter.join()
    assert (cache.entries, cache.bytes, cache.evictions) == (0, 0, 0)
    assert cache.misses == len(rho)


def test_cancel_inside_a_big_column():
    # one column: bigger than any thread's share, so its members run in the member region
    rng = np.random.default_rng(4)
    n = 200_000
    z, zp = rng.uniform(0.5, 15, n), -rng.uniform(0, 15, n)
    flag = ctypes.c_int32(0)
    setter = set_later(flag, 0.2)
    with pytest.raises(accel.AcceleratorAborted):
        columns(np.array([40.0]), np.array([0, n]), z, zp, p=5, n_threads=4,
                cancel_flag=ctypes.addressof(flag))
    setter.join()


def test_flag_already_set():
    rho, offsets, z, zp = fill()
    flag = ctypes.c_int32(-7)
    cache = accel.ColumnCache(1 << 30)
    columns(rho, offsets, z, zp, cache=cache)
    before = (cache.entries, cache.bytes, cache.evictions)
    hits = cache.hits
    # units only (one thread), then with big columns (all threads): both raise, insert nothing,
    # and their lookups count
    part = 20
    looked_up = np.count_nonzero(np.diff(offsets[: part + 1]))
    for n_threads in (1, 0):
        with pytest.raises(accel.AcceleratorAborted):
            columns(rho[:part], offsets[: part + 1], z[: offsets[part]], zp[: offsets[part]],
                    n_threads=n_threads, cache=cache, cancel_flag=ctypes.addressof(flag))
    assert (cache.entries, cache.bytes, cache.evictions) == before
    assert cache.hits == hits + 2 * looked_up
    # a cleared flag lets the same call through
    flag.value = 0
    out = columns(rho, offsets, z, zp, cancel_flag=ctypes.addressof(flag))
    assert out.tobytes() == columns(rho, offsets, z, zp).tobytes()


OUT_OF_MEMORY = textwrap.dedent(
    """
    import resource, sys
    import numpy as np
    import _halbraum_accel as accel
    from conftest import wavenumbers
    k_p, k_m = wavenumbers()
    gx, gw = np.polynomial.legendre.leggauss(8)
    with open("/proc/self/statm") as f:
        pages = int(f.read().split()[0])
    limit = pages * resource.getpagesize() + (256 << 20)
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    # p = 20: 2^20 parts in every panel, far beyond the limit
    args = (k_p, k_m, np.array([5.0, 6.0]), np.array([0, 1, 2]), np.array([1.0, 1.0]),
            np.array([-1.0, -1.0]), 20.0, 20, 0.3)
    for n_threads in (2, 1):  # unit columns in a parallel region; then on one thread
        try:
            accel.halbraum_six_columns(*args, n_threads, gx, gw)
        except MemoryError:
            print("MemoryError", n_threads)
    """
)


def test_out_of_memory_raises_memory_error():
    result = subprocess.run(
        [sys.executable, "-c", OUT_OF_MEMORY], capture_output=True, text=True, timeout=300,
        env={**os.environ, "OMP_STACKSIZE": "1M"}, cwd=os.path.dirname(__file__),
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.split("\n")[:2] == ["MemoryError 2", "MemoryError 1"]
