#!/usr/bin/python3
"""Benchmark of halbraum_six_batch: the compiled batch against the same integrals done with
plain NumPy/SciPy adaptive quadrature (scipy.integrate.quad per real component, and quad_vec on
all six at once) along the same path pieces, at matched accuracy, and the batch with 1, 2, 4 and
all OpenMP threads. Run by hand after building, with the folder of the built modules
(build/accelerators by default):

    /usr/bin/python3 bench/accel_six_batch.py [modulordner]

Prints one table. The thread rows run in child processes, since OpenMP takes its thread count
from OMP_NUM_THREADS when the runtime starts.
"""

import json
import math
import os
import subprocess
import sys
import time

from accel_args import modules_folder

MODULES = modules_folder("_halbraum_accel")

import numpy as np  # noqa: E402
from scipy import integrate, special  # noqa: E402

sys.path.insert(0, MODULES)
import _halbraum_accel  # noqa: E402

# Set in the child processes of the thread rows: how many points the child times.
CHILD = "ACCEL_SIX_BATCH_CHILD"

# 14 MHz over average ground (eps_r 13, sigma 5 mS/m), time factor exp(+j omega t)
F = 14e6
K_P = 2 * math.pi * F / 299792458.0
K_M = K_P * np.sqrt(complex(13.0, -0.005 / (2 * math.pi * F * 8.8541878128e-12)))
LAM_MULT, DEPTH, DETOUR = 40.0, 20, 0.5
GX, GW = np.polynomial.legendre.leggauss(8)
TOLERANCE = 1e-8
UP = complex(0.7071067811865476, 0.7071067811865475)


def points(n, seed=1):
    """Point pairs of a wire antenna a few metres over ground and its image-side partners."""
    rng = np.random.default_rng(seed)
    rho = rng.uniform(0.05, 25.0, n)
    rho[:: max(1, n // 16)] = 0.0
    z = rng.uniform(0.5, 12.0, n)
    zp = -rng.uniform(0.0, 12.0, n)
    return rho, z, zp


def batch(rho, z, zp, rtol):
    return _halbraum_accel.halbraum_six_batch(K_P, K_M, rho, z, zp, rtol, LAM_MULT, DEPTH,
                                              DETOUR, GX, GW)


# -- the same integrals in NumPy/SciPy -------------------------------------------------------


def gamma(lam, k):
    return np.sqrt(-1j * (lam - k)) * np.sqrt(1j * (lam + k))


def kernels(lam, z, zp):
    gp, gm = gamma(lam, K_P), gamma(lam, K_M)
    t = 2 * np.exp(gm * zp - gp * z) * lam
    j = t / (gp * K_M ** 2 + gm * K_P ** 2)
    d = (gp - gm) * j
    return np.array([t / (gp + gm), j, d, -gp * d, -gp * gm * j, gm * d])


def pieces(rho, z, zp):
    """(integrand, a, b, breakpoints) of head, middle and tail rays, as the batch splits them."""
    M = max(K_P, abs(K_M))
    X, P = 1.1 * M, LAM_MULT * M
    dz = z - zp
    if dz > 0 and P > 60 / dz:
        X = max(2.2 * K_P, min(60 / dz, X))
        P = max(60 / dz, 1.5 * X)
    h = min(DETOUR / max(rho, 1e-12), 0.35 * X)
    h = max(h, 1e-6 * X)
    breaks = [X * j / 7 for j in range(1, 7)]
    for b in (K_P, abs(K_M.real)):
        breaks += [f * b for f in (1.0, 0.85, 1.15, 0.6, 1.4) if 0 < f * b < X]

    def head(t):
        lam = t + 1j * h * math.sin(math.pi * t / X)
        slope = 1 + 1j * (math.pi / X) * h * math.cos(math.pi * t / X)
        return kernels(lam, z, zp) * special.jv(0, lam * rho) * slope

    def middle(t):
        return kernels(t, z, zp) * special.jv(0, t * rho)

    out = [(head, 0.0, X, sorted(set(breaks))), (middle, X, P, None)]
    if rho != 0:
        out.append((lambda s: kernels(P + UP * s, z, zp) * UP
                    * special.hankel1(0, (P + UP * s) * rho) / 2, 0.0, math.inf, None))
        out.append((lambda s: kernels(P + UP.conjugate() * s, z, zp) * UP.conjugate()
                    * special.hankel2(0, (P + UP.conjugate() * s) * rho) / 2, 0.0, math.inf,
                    None))
    else:
        out.append((lambda s: kernels(P + UP * s, z, zp) * UP, 0.0, math.inf, None))
    return out


def scipy_quad_vec(rho, z, zp, rtol):
    rows = []
    for r, a, b in zip(rho, z, zp):
        total = np.zeros(6, dtype=complex)
        for f, lo, hi, brk in pieces(r, a, b):
            total += integrate.quad_vec(f, lo, hi, epsrel=rtol, epsabs=0, points=brk,
                                        limit=10000)[0]
        rows.append(total)
    return np.array(rows)


def scipy_quad(rho, z, zp, rtol):
    """One scipy.integrate.quad per real and imaginary part of each kernel (QUADPACK)."""
    rows = []
    for r, a, b in zip(rho, z, zp):
        total = np.zeros(6, dtype=complex)
        for f, lo, hi, brk in pieces(r, a, b):
            for k in range(6):
                for part, unit in ((np.real, 1), (np.imag, 1j)):
                    value = integrate.quad(lambda t: part(f(t)[k]), lo, hi, epsrel=rtol,
                                           epsabs=0, points=brk, limit=500)[0]
                    total[k] += unit * value
        rows.append(total)
    return np.array(rows)


def timed(f, *args, repeat=1):
    best, result = math.inf, None
    for _ in range(repeat):
        start = time.perf_counter()
        result = f(*args)
        best = min(best, time.perf_counter() - start)
    return best, result


def error(got, want):
    """Largest deviation of a row, relative to the largest kernel of that row."""
    return float(np.max(np.max(np.abs(got - want), axis=1) / np.max(np.abs(want), axis=1)))


def child(n):
    rho, z, zp = points(n, seed=2)
    batch(rho[:8], z[:8], zp[:8], TOLERANCE)  # OpenMP threads start
    seconds, _ = timed(batch, rho, z, zp, TOLERANCE, repeat=3)
    print(json.dumps({"seconds": seconds}))


def main():
    if CHILD in os.environ:
        child(int(os.environ[CHILD]))
        return
    n_compare, n_quad, n_threads = 64, 12, 2000
    rho, z, zp = points(n_compare)
    reference = batch(rho, z, zp, 1e-13)

    t_batch, r_batch = timed(batch, rho, z, zp, TOLERANCE, repeat=3)
    t_tight, r_tight = timed(batch, rho, z, zp, TOLERANCE * 1e-2, repeat=3)
    t_vec, r_vec = timed(scipy_quad_vec, rho, z, zp, TOLERANCE)
    t_quad, r_quad = timed(scipy_quad, rho[:n_quad], z[:n_quad], zp[:n_quad], TOLERANCE)

    cores = os.cpu_count() or 1
    print(f"halbraum_six_batch, 14 MHz over eps_r 13 / 5 mS/m, rtol {TOLERANCE:g}, "
          f"8 Gauss nodes, lam_mult {LAM_MULT:g}; {cores} cores, load average "
          f"{os.getloadavg()[0]:.1f} (other work on the machine caps the thread speed-up)")
    print(f"reference: the batch at rtol 1e-13 (agrees with mpmath to ~1e-15 in the tests)\n")
    print(f"{'method':44s} {'points':>6s} {'ms/point':>10s} {'max rel. error':>15s}")
    rows = [
        ("halbraum_six_batch (OpenMP default threads)", n_compare, t_batch / n_compare,
         error(r_batch, reference)),
        (f"halbraum_six_batch, rtol {TOLERANCE * 1e-2:g}", n_compare, t_tight / n_compare,
         error(r_tight, reference)),
        ("scipy.integrate.quad_vec, six at once", n_compare, t_vec / n_compare,
         error(r_vec, reference)),
        ("scipy.integrate.quad, 12 real parts", n_quad, t_quad / n_quad,
         error(r_quad, reference[:n_quad])),
    ]
    for name, count, per_point, err in rows:
        print(f"{name:44s} {count:6d} {per_point * 1e3:10.3f} {err:15.2e}")

    print(f"\nthreads ({n_threads} points, best of 3)   seconds   points/s   speed-up")
    base = None
    for threads in sorted({1, 2, 4, cores}):
        env = dict(os.environ, OMP_NUM_THREADS=str(threads), **{CHILD: str(n_threads)})
        out = subprocess.run([sys.executable, __file__, MODULES],
                             env=env, capture_output=True, text=True, check=True).stdout
        seconds = json.loads(out)["seconds"]
        base = base or seconds
        print(f"{threads:7d}{'':27s} {seconds:8.3f} {n_threads / seconds:10.0f} "
              f"{base / seconds:9.2f}")
    print(f"\nspeed-up of the batch (default threads) over quad_vec: {t_vec / t_batch:.0f}x at "
          f"rtol {TOLERANCE:g}, {t_vec / t_tight:.0f}x at rtol {TOLERANCE * 1e-2:g}; over quad: "
          f"{(t_quad / n_quad) / (t_batch / n_compare):.0f}x")


if __name__ == "__main__":
    main()
