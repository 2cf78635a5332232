"""ColumnCache through halbraum_six_columns: signature, keys, byte bound, FIFO eviction and
counters, aborted calls, and calls with different signatures sharing one cache."""

import ctypes
import threading

import numpy as np
import pytest

import _halbraum_accel as accel
from conftest import wavenumbers

K_P, K_M = wavenumbers()
GX, GW = np.polynomial.legendre.leggauss(8)


def call(cache, rho, z=0.5, zp=-0.5, lam_mult=20.0, detour=0.3, gx=GX, gw=GW, cancel_flag=0):
    """One member per column; dz = 1 keeps P = lam_mult * M below the dead range."""
    rho = np.atleast_1d(np.asarray(rho, dtype=float))
    C = len(rho)
    return accel.halbraum_six_columns(
        K_P, K_M, rho, np.arange(C + 1), np.full(C, z), np.full(C, zp), lam_mult, 1, detour, 0,
        gx, gw, cancel_flag=cancel_flag, cache=cache,
    )


def counters(cache):
    return dict(hits=cache.hits, misses=cache.misses, evictions=cache.evictions,
                entries=cache.entries, bytes=cache.bytes)


@pytest.fixture(scope="module")
def table_bytes():
    """Charged size of one head-and-middle table of the small-rho columns used below (their
    panels never reach the cap 2 pi/rho, so they all have the same node count)."""
    sizes = set()
    for rho in (0.1, 0.2, 0.3, 0.4):
        cache = accel.ColumnCache(1 << 30)
        call(cache, rho)
        sizes.add(cache.bytes)
    assert len(sizes) == 1
    size = sizes.pop()
    assert size > 0 and size % 128 == 0
    return size


def test_new_cache():
    cache = accel.ColumnCache(12345)
    assert counters(cache) == dict(hits=0, misses=0, evictions=0, entries=0, bytes=0)
    assert cache.max_bytes == 12345
    assert accel.ColumnCache(2**64 - 1).max_bytes == 2**64 - 1
    for bad in (-1, 2**64, "many"):
        with pytest.raises(TypeError):
            accel.ColumnCache(bad)


def test_zero_budget_stores_nothing():
    cache = accel.ColumnCache(0)
    call(cache, [0.1, 0.2, 0.3])
    call(cache, [0.1, 0.2, 0.3])
    assert counters(cache) == dict(hits=0, misses=6, evictions=0, entries=0, bytes=0)


def test_table_above_budget_is_not_inserted_and_evicts_nothing(table_bytes):
    small = accel.ColumnCache(table_bytes - 1)
    call(small, [0.1, 0.2])
    assert counters(small) == dict(hits=0, misses=2, evictions=0, entries=0, bytes=0)


def test_room_for_one_evicts_on_every_insertion(table_bytes):
    cache = accel.ColumnCache(table_bytes)
    for i, rho in enumerate((0.1, 0.2, 0.3, 0.4)):
        call(cache, rho)
        assert counters(cache) == dict(hits=0, misses=i + 1, evictions=i, entries=1,
                                       bytes=table_bytes)


def test_eviction_is_first_in_first_out(table_bytes):
    cache = accel.ColumnCache(2 * table_bytes)
    call(cache, 0.1)  # A
    call(cache, 0.2)  # B
    call(cache, 0.1)  # a hit on A does not make it young again
    assert (cache.hits, cache.entries) == (1, 2)
    call(cache, 0.3)  # C evicts A, the oldest
    assert cache.evictions == 1
    call(cache, 0.2)  # B is still there
    assert cache.hits == 2
    call(cache, 0.1)  # A is gone
    assert (cache.hits, cache.misses) == (2, 4)


def test_keys_and_lookups():
    cache = accel.ColumnCache(1 << 30)
    # empty columns are not looked up; equal (rho, X, P) in one call are two lookups
    rho = np.array([0.1, 0.2, 0.1, 0.3])
    offsets = np.array([0, 1, 1, 2, 2])
    z, zp = np.array([0.5, 0.5]), np.array([-0.5, -0.5])
    accel.halbraum_six_columns(K_P, K_M, rho, offsets, z, zp, 20.0, 1, 0.3, 0, GX, GW,
                               cache=cache)
    assert (cache.hits, cache.misses, cache.entries) == (0, 2, 1)
    # +0 and -0 are different keys
    call(cache, 0.0)
    call(cache, -0.0)
    assert (cache.misses, cache.entries) == (4, 3)
    # another lam_mult keeps the signature (P is in the key): no flush, new keys
    call(cache, 0.1, lam_mult=25.0)
    assert (cache.misses, cache.entries) == (5, 4)
    call(cache, 0.1)
    assert cache.hits == 1


GX6, GW6 = np.polynomial.legendre.leggauss(6)


@pytest.mark.parametrize(
    "change", [dict(detour=0.5), dict(gx=GX[::-1].copy(), gw=GW[::-1].copy()),
               dict(gx=GX6, gw=GW6)],
)
def test_other_signature_flushes(change, table_bytes):
    cache = accel.ColumnCache(1 << 30)
    call(cache, [0.1, 0.2, 0.3])
    call(cache, [0.1, 0.2])
    assert counters(cache)["entries"] == 3 and cache.hits == 2
    call(cache, 0.1, **change)
    # the flush emptied the cache and counted no eviction; counters kept counting
    assert (cache.hits, cache.misses, cache.evictions, cache.entries) == (2, 4, 0, 1)
    if len(change.get("gx", GX)) == len(GX):
        assert cache.bytes == table_bytes


def test_aborted_call_inserts_nothing_but_keeps_its_flush_and_counts():
    cache = accel.ColumnCache(1 << 30)
    call(cache, [0.1, 0.2])
    flag = ctypes.c_int32(1)
    with pytest.raises(accel.AcceleratorAborted):
        call(cache, [0.1, 0.3], cancel_flag=ctypes.addressof(flag))
    assert counters(cache) == dict(hits=1, misses=3, evictions=0, entries=2,
                                   bytes=cache.bytes)
    before = cache.bytes
    with pytest.raises(accel.AcceleratorAborted):
        call(cache, [0.1, 0.3], detour=0.7, cancel_flag=ctypes.addressof(flag))
    assert counters(cache) == dict(hits=1, misses=5, evictions=0, entries=0, bytes=0)
    assert before > 0


def test_repeated_fill_reads_identical_tables():
    rho = np.linspace(0.5, 50.0, 30)
    cache = accel.ColumnCache(1 << 30)
    cold = call(cache, rho, z=2.0, zp=-3.0)
    warm = call(cache, rho, z=2.0, zp=-3.0)
    assert cache.hits == 30 and cold.tobytes() == warm.tobytes()
    assert cold.tobytes() == call(None, rho, z=2.0, zp=-3.0).tobytes()


def test_calls_with_different_signatures_sharing_one_cache():
    # Two threads alternate between two detours on one small cache. A table must never be read
    # or stored under the other signature: every result equals the uncached one, bit for bit.
    rho = np.linspace(0.5, 40.0, 24)
    expected = {d: call(None, rho, detour=d).tobytes() for d in (0.3, 0.6)}
    cache = accel.ColumnCache(1 << 30)
    wrong = []

    def worker(first, second):
        for i in range(12):
            detour = first if i % 2 == 0 else second
            if call(cache, rho, detour=detour).tobytes() != expected[detour]:
                wrong.append(detour)

    threads = [threading.Thread(target=worker, args=(0.3, 0.6)),
               threading.Thread(target=worker, args=(0.6, 0.3))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert wrong == []
    assert cache.hits + cache.misses == 24 * 24
    # whatever signature the cache holds now, its tables are that signature's
    for detour in (0.3, 0.6):
        assert call(cache, rho, detour=detour).tobytes() == expected[detour]
