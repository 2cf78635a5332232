#!/usr/bin/python3
"""Benchmark of halbraum_six_columns on a realistic fill: a few hundred columns with tens of
thousands of members at 14 MHz over lossy ground. Side by side in one run:

- members per second of the compiled column rule against a vectorised NumPy/SciPy evaluation of
  the same fixed rule (same nodes, weights and tables; member sums as one matrix product per
  column), with the largest difference between the two;
- the compiled rule on 1 thread and on all threads;
- a fill into an empty ColumnCache, and the same fill repeated from the warm cache.

Run by hand after building, with the folder of the built modules (build/accelerators by
default):

    /usr/bin/python3 bench/accel_columns.py [modulordner]
"""

import math
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from accel_args import modules_folder  # noqa: E402

modules_folder("_halbraum_accel")  # the command line, before NumPy and the module are imported

import numpy as np  # noqa: E402
from scipy import special  # noqa: E402

# The batch benchmark finds the module (argument 1 or the build tree) and sets up the ground:
# 14 MHz over average ground (eps_r 13, sigma 5 mS/m), time factor exp(+j omega t).
from accel_six_batch import K_M, K_P, _halbraum_accel  # noqa: E402

LAM_MULT, P_RULE, DETOUR = 20.0, 2, 0.3
GX, GW = np.polynomial.legendre.leggauss(8)
C45, S45 = 0.7071067811865476, 0.7071067811865475


def fill(columns, most, seed=5):
    """Columns as a solver groups a wire structure a few metres over ground: rho up to 60 m,
    1 to `most` members each, heights up to 15 m, image depths down to 15 m."""
    rng = np.random.default_rng(seed)
    sizes = rng.integers(1, most + 1, columns)
    rho = rng.uniform(0.05, 60.0, columns)
    offsets = np.concatenate([[0], np.cumsum(sizes)])
    n = int(offsets[-1])
    return rho, offsets, rng.uniform(0.3, 15.0, n), -rng.uniform(0.0, 15.0, n)


def compiled(rho, offsets, z, zp, n_threads=0, cache=None):
    return _halbraum_accel.halbraum_six_columns(K_P, K_M, rho, offsets, z, zp, LAM_MULT, P_RULE,
                                                DETOUR, n_threads, GX, GW, cache=cache)


# -- the same fixed rule in NumPy/SciPy ------------------------------------------------------


def range_rule(dz):
    M = max(K_P, abs(K_M))
    X, P = 1.1 * M, LAM_MULT * M
    if dz > 0 and P > 60 / dz:
        X = max(2.2 * K_P, min(60 / dz, X))
        P = max(1.5 * X, 60 / dz)
    return X, P


def sub_seed(breaks, rho):
    cap = 2 * math.pi / rho if rho > 0 else math.inf
    panels = [breaks[0]]
    for v in breaks[1:]:
        while True:
            b = panels[-1]
            r = min(cap, v - b)
            step = b if 0 < b < r else r
            if not (b + step < v):
                break
            panels.append(b + step)
        panels.append(v)
    return np.array(panels)


def fixed_gauss(panels):
    parts = 1 << P_RULE
    a, b = panels[:-1, None], panels[1:, None]
    m = np.arange(parts)[None, :]
    d = (b - a) / parts
    left = a + m * d
    right = np.where(m + 1 == parts, b, a + (m + 1) * d)
    mid, half = ((left + right) * 0.5).ravel(), ((right - left) * 0.5).ravel()
    return (mid[:, None] + half[:, None] * GX).ravel(), (half[:, None] * GW).ravel()


def nodes(rho, dz, orders=(0,)):
    """The column's nodes by the fixed rule, with one weight list per Bessel order in `orders`:
    J_nu on the head and the middle, halved H1_nu and H2_nu on the two tail rays, and J_nu(0) on
    the one tail ray of rho 0."""
    X, P = range_rule(dz)
    h = max(min(DETOUR / max(rho, 1e-12), 0.35 * X), 1e-6 * X)
    breaks = [0, X] + [(m * X) / 7 for m in range(1, 7)]
    for b in (K_P, abs(K_M.real)):
        breaks += [v for v in (b, 0.85 * b, 1.15 * b, 0.6 * b, 1.4 * b) if 0 < v < X]
    t, w = fixed_gauss(sub_seed(sorted(set(breaks)), rho))
    head = t + 1j * h * np.sin(t * math.pi / X)
    path = w + 1j * (math.pi / X) * h * np.cos(t * math.pi / X) * w
    lam = [head]
    weights = [[path * special.jv(nu, head * rho)] for nu in orders]
    t, w = fixed_gauss(sub_seed([X, P], rho))
    lam.append(t.astype(complex))
    for nu, parts in zip(orders, weights):
        parts.append(w * special.jv(nu, t * rho))

    s0 = math.sqrt(2) / (rho + dz)
    f, breaks = min(P, 0.25 * s0), [0.0]
    while 60 * s0 > breaks[-1]:
        breaks.append(breaks[-1] + f)
        f *= 2
    s, w = fixed_gauss(np.array(breaks))
    up = P + s * C45 + 1j * s * S45
    if rho == 0:
        lam.append(up)
        for nu, parts in zip(orders, weights):
            parts.append((C45 + 1j * S45) * w * special.jv(nu, 0.0))
    else:
        down = np.conj(up)
        lam += [up, down]
        up_w, down_w = (C45 + 1j * S45) * w * 0.5, (C45 - 1j * S45) * w * 0.5
        for nu, parts in zip(orders, weights):
            parts += [up_w * special.hankel1(nu, up * rho),
                      down_w * special.hankel2(nu, down * rho)]
    return np.concatenate(lam), [np.concatenate(parts) for parts in weights]


def gamma(lam, k):
    return np.sqrt(-1j * (lam - k)) * np.sqrt(1j * (lam + k))


def numpy_sums(rho, offsets, z, zp, count, orders, factors):
    """Every member's `count` integrals by the fixed rule in NumPy: per column the nodes with
    weights of the Bessel orders `orders`, the factor rows factors(lam, weights, gp, gm), and
    one matrix product with the members' exponentials."""
    out = np.empty((len(z), count), complex)
    for c in range(len(rho)):
        lo, hi = offsets[c], offsets[c + 1]
        if lo == hi:
            continue
        lam, weights = nodes(rho[c], float(np.min(z[lo:hi] - zp[lo:hi])), orders)
        gp, gm = gamma(lam, K_P), gamma(lam, K_M)
        E = np.exp(np.outer(zp[lo:hi], gm) - np.outer(z[lo:hi], gp))
        out[lo:hi] = E @ factors(lam, weights, gp, gm).T
    return out


def six_factors(lam, weights, gp, gm):
    (wj,) = weights
    A = 2 * lam / (gp + gm)
    J = 2 * lam / (K_M**2 * gp + K_P**2 * gm)
    D = (gp - gm) * J
    return np.stack([A, J, D, -gp * D, -gp * gm * J, gm * D]) * wj


def numpy_columns(rho, offsets, z, zp):
    return numpy_sums(rho, offsets, z, zp, 6, (0,), six_factors)


# -- timing ----------------------------------------------------------------------------------


def best_of(runs, work):
    best, result = math.inf, None
    for _ in range(runs):
        start = time.perf_counter()
        result = work()
        best = min(best, time.perf_counter() - start)
    return best, result


def measure(rho, offsets, z, zp, threads):
    n = len(z)
    print(f"\nfill: {len(rho)} columns, {n} members ({n / len(rho):.0f} per column on average)")
    t_numpy, ref = best_of(1, lambda: numpy_columns(rho, offsets, z, zp))
    t_one, one = best_of(3, lambda: compiled(rho, offsets, z, zp, n_threads=1))
    t_all, every = best_of(3, lambda: compiled(rho, offsets, z, zp))
    assert one.tobytes() == every.tobytes()
    difference = np.max(np.abs(every - ref) / np.abs(ref).max(axis=1, keepdims=True))

    cold = []
    for _ in range(3):
        cache = _halbraum_accel.ColumnCache(1 << 32)
        cold.append(best_of(1, lambda: compiled(rho, offsets, z, zp, cache=cache))[0])
    t_cold = min(cold)
    t_warm, again = best_of(3, lambda: compiled(rho, offsets, z, zp, cache=cache))
    assert again.tobytes() == every.tobytes()

    rows = [
        ("NumPy/SciPy, same fixed rule", t_numpy, "BLAS"),
        ("halbraum_six_columns, 1 thread", t_one, "1"),
        ("halbraum_six_columns, all threads", t_all, threads),
        ("  into an empty ColumnCache", t_cold, threads),
        ("  repeated from the warm cache", t_warm, threads),
    ]
    print(f"{'evaluation':<34}{'threads':>8}{'seconds':>10}{'members/s':>14}{'vs NumPy':>10}")
    for name, seconds, t in rows:
        print(f"{name:<34}{t:>8}{seconds:>10.3f}{n / seconds:>14.3e}{t_numpy / seconds:>10.1f}")
    print(f"speed-up 1 thread -> all threads: {t_one / t_all:.2f}")
    print(f"speed-up of the repeated fill from the cache: {t_cold / t_warm:.2f} over the cold "
          f"fill, {t_all / t_warm:.2f} over no cache ({cache.entries} tables, "
          f"{cache.bytes / 2**20:.1f} MiB)")
    print(f"largest difference compiled vs NumPy, relative to each member's largest value: "
          f"{difference:.2e}")


def main():
    threads = os.environ.get("OMP_NUM_THREADS", str(os.cpu_count()))
    print(f"14 MHz, eps_r 13, sigma 5 mS/m; p = {P_RULE}, {len(GX)}-point Gauss rule, "
          f"lam_mult {LAM_MULT}, detour {DETOUR}; load average before: "
          f"{os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")
    measure(*fill(400, 240), threads)
    measure(*fill(1000, 50, seed=6), threads)


if __name__ == "__main__":
    main()
