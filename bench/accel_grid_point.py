#!/usr/bin/python3
"""Benchmark of halbraum_grid_sheet and halbraum_point_columns against plain NumPy/SciPy
evaluations of the same arithmetic, with 1, 2, 4 and all threads, side by side in one run:

- grid sheet: 200 000 rows of a plane sheet of 40 x 30 cells with 12 x 12 Chebyshev nodes and
  six columns, against a vectorised NumPy barycentric evaluation (searchsorted cells, weight
  matrices, one einsum per chunk of rows);
- point columns: a solver-like fill of a few hundred columns with tens of thousands of members
  at 14 MHz over lossy ground, against the same fixed rule in NumPy/SciPy (scipy.special's
  Bessel and Hankel functions for the J0 and J1 weights, one matrix product per column).

Run by hand after building, with the folder of the built modules (build/accelerators by
default):

    /usr/bin/python3 bench/accel_grid_point.py [modulordner]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from accel_args import modules_folder  # noqa: E402

# The command line, before NumPy and the modules are imported.
modules_folder("_halbraum_accel", "_halbraum_point_accel")

import numpy as np  # noqa: E402

# The column benchmark finds the modules (argument 1 or the build tree) and holds the ground
# (14 MHz, eps_r 13, sigma 5 mS/m), the fixed rule's settings and its NumPy member sums.
from accel_columns import (DETOUR, GW, GX, LAM_MULT, P_RULE, best_of, fill,  # noqa: E402
                           numpy_sums)
from accel_six_batch import K_M, K_P, _halbraum_accel  # noqa: E402

import _halbraum_point_accel  # noqa: E402  (found through the path the batch benchmark set)

THREADS = [1, 2, 4, 0]


def thread_label(t):
    return str(t) if t > 0 else f"all ({os.cpu_count()})"


def table(title, unit, count, t_numpy, timed, difference):
    print(f"\n{title}")
    print(f"{'evaluation':<36}{'threads':>10}{'seconds':>10}{unit + '/s':>14}{'vs NumPy':>10}"
          f"{'vs 1 thread':>13}")
    print(f"{'NumPy/SciPy, same arithmetic':<36}{'BLAS':>10}{t_numpy:>10.3f}"
          f"{count / t_numpy:>14.3e}{1.0:>10.1f}{'':>13}")
    one = timed[0][1]
    for t, seconds in timed:
        print(f"{'compiled':<36}{thread_label(t):>10}{seconds:>10.3f}{count / seconds:>14.3e}"
              f"{t_numpy / seconds:>10.1f}{one / seconds:>13.2f}")
    print(f"largest difference compiled vs NumPy, relative to the largest value: {difference:.2e}")


# -- grid sheet --------------------------------------------------------------------------------

SHEET_ZP = -1.5
RPOW = np.array([0, 1, 2, 3, 4, 1], dtype=np.int64)


def sheet(n=12, a=40, b=30, seed=3):
    x = np.cos((2 * np.arange(n) + 1) * np.pi / (2 * n))
    bw = (-1.0) ** np.arange(n) * np.sin((2 * np.arange(n) + 1) * np.pi / (2 * n))
    rho_edges = np.concatenate([[0.0], np.geomspace(0.05, 80.0, a)])
    s_edges = np.linspace(-SHEET_ZP, 30.0, b + 1)
    rng = np.random.default_rng(seed)
    vals = rng.normal(size=(a * b * n * n, len(RPOW))) + 1j * rng.normal(size=(a * b * n * n,
                                                                             len(RPOW)))
    cell_off = (np.arange(a * b, dtype=np.int64) * n * n).reshape(a, b)
    return dict(rho_edges=rho_edges, s_edges=s_edges, cell_off=cell_off, x=x, bw=bw, vals=vals)


def sheet_rows(sh, m, seed=4):
    rng = np.random.default_rng(seed)
    rho = rng.uniform(0.0, sh["rho_edges"][-1], m)
    z = rng.uniform(0.0, sh["s_edges"][-1] + SHEET_ZP, m)
    return np.column_stack([rho, z, np.full(m, SHEET_ZP)])


def numpy_weights(u, x, bw):
    d = u[:, None] - x[None, :]
    on = np.abs(d) < 1e-15
    with np.errstate(divide="ignore", invalid="ignore"):
        w = bw / d
    w /= w.sum(axis=1, keepdims=True)
    hit = on.any(axis=1)
    w[hit] = on[hit] & (np.cumsum(on[hit], axis=1) == 1)
    return w


def numpy_sheet(sh, sub, chunk=8192):
    x, bw, n = sh["x"], sh["bw"], len(sh["x"])
    e, f = sh["rho_edges"], sh["s_edges"]
    out = np.empty((len(sub), len(RPOW)), complex)
    block = (np.arange(n)[:, None] * n + np.arange(n)[None, :]).ravel()
    for lo in range(0, len(sub), chunk):
        rho, s = sub[lo:lo + chunk, 0], sub[lo:lo + chunk, 1] - sub[lo:lo + chunk, 2]
        i = np.clip(np.searchsorted(e, rho, side="right") - 1, 0, len(e) - 2)
        j = np.clip(np.searchsorted(f, s, side="right") - 1, 0, len(f) - 2)
        wu = numpy_weights((2 * rho - (e[i] + e[i + 1])) / (e[i + 1] - e[i]), x, bw)
        wv = numpy_weights((2 * s - (f[j] + f[j + 1])) / (f[j + 1] - f[j]), x, bw)
        rows = sh["vals"][sh["cell_off"][i, j][:, None] + block].reshape(-1, n, n, len(RPOW))
        acc = np.einsum("ma,mb,mabk->mk", wu, wv, rows, optimize=True)
        out[lo:lo + chunk] = acc / np.hypot(rho, s)[:, None] ** RPOW
    return out


def bench_sheet(m=200_000):
    sh = sheet()
    sub = sheet_rows(sh, m)
    idx = np.arange(m, dtype=np.int64)

    def compiled(t):
        out = np.empty((m, len(RPOW)), complex)
        _halbraum_accel.halbraum_grid_sheet(sub, idx, SHEET_ZP, False, sh["rho_edges"],
                                            sh["s_edges"], sh["cell_off"], sh["x"], sh["bw"],
                                            sh["vals"], out, t, RPOW)
        return out

    t_numpy, ref = best_of(3, lambda: numpy_sheet(sh, sub))
    timed, results = [], []
    for t in THREADS:
        seconds, out = best_of(5, lambda: compiled(t))
        timed.append((t, seconds))
        results.append(out)
    assert all(r.tobytes() == results[0].tobytes() for r in results)
    difference = np.max(np.abs(results[0] - ref)) / np.max(np.abs(ref))
    n = len(sh["x"])
    table(f"halbraum_grid_sheet: {m} rows, {len(sh['rho_edges']) - 1} x "
          f"{len(sh['s_edges']) - 1} cells of {n} x {n} nodes, {len(RPOW)} columns", "rows", m,
          t_numpy, timed, difference)


# -- point columns -----------------------------------------------------------------------------


def point_factors(lam, weights, gp, gm):
    w0, w1 = weights
    J = 2 * lam / (K_M**2 * gp + K_P**2 * gm)
    return np.stack([-lam * J * w1, -gp * J * w0, -lam * (gp - gm) * J * w1, gm * J * w0])


def numpy_points(rho, offsets, z, zp):
    return numpy_sums(rho, offsets, z, zp, 4, (0, 1), point_factors)


def bench_points(rho, offsets, z, zp):
    def compiled(t):
        return _halbraum_point_accel.halbraum_point_columns(K_P, K_M, rho, offsets, z, zp,
                                                            LAM_MULT, P_RULE, DETOUR, t, GX, GW)

    n = len(z)
    t_numpy, ref = best_of(1, lambda: numpy_points(rho, offsets, z, zp))
    timed, results = [], []
    for t in THREADS:
        seconds, out = best_of(3, lambda: compiled(t))
        timed.append((t, seconds))
        results.append(out)
    assert all(r.tobytes() == results[0].tobytes() for r in results)
    difference = np.max(np.abs(results[0] - ref) / np.abs(ref).max(axis=1, keepdims=True))
    table(f"halbraum_point_columns: {len(rho)} columns, {n} members "
          f"({n / len(rho):.0f} per column on average)", "members", n, t_numpy, timed,
          difference)


def main():
    print(f"14 MHz, eps_r 13, sigma 5 mS/m; p = {P_RULE}, {len(GX)}-point Gauss rule, "
          f"lam_mult {LAM_MULT}, detour {DETOUR}; load average before: "
          f"{os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")
    bench_sheet()
    bench_points(*fill(400, 240))
    bench_points(*fill(1000, 50, seed=6))


if __name__ == "__main__":
    main()
