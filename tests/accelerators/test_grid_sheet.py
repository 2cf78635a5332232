"""halbraum_grid_sheet: tensor Chebyshev interpolation on the cells of one sheet, the R^-rpow
scaling, the off-sheet rule, thread independence and every argument check."""

import numpy as np
import pytest
from scipy.interpolate import BarycentricInterpolator, barycentric_interpolate

RHO_EDGES = np.array([0.25, 1.0, 2.5, 4.0])
S_EDGES = np.array([0.5, 1.5, 3.0])
PLANE_ZP = -0.5  # s = z - zp >= 0.5 covers every z >= 0 of the plane sheet
HEIGHT_Z = 0.5   # and every zp <= 0 of the height sheet


def chebyshev(n):
    """First-kind Chebyshev nodes with SciPy's barycentric weights (not the closed form)."""
    x = np.cos((2 * np.arange(n) + 1) * np.pi / (2 * n))
    return x, BarycentricInterpolator(x).wi.copy() if n > 1 else np.ones(1)


def cell_points(edges, i, x):
    return edges[i] + (x + 1) / 2 * (edges[i + 1] - edges[i])


def make_sheet(n, functions, rho_edges=RHO_EDGES, s_edges=S_EDGES, seed=1):
    """Tabulates functions f(rho, s) -> complex on every cell, the cells stored in shuffled
    order with unused rows between them, so that cell_off really matters."""
    x, bw = chebyshev(n)
    a, b = len(rho_edges) - 1, len(s_edges) - 1
    rng = np.random.default_rng(seed)
    order = rng.permutation(a * b)
    block = n * n
    vals = np.full((a * b * (block + 2) + 3, len(functions)), np.nan + 1j * np.nan)
    cell_off = np.zeros((a, b), dtype=np.int64)
    for place, cell in enumerate(order):
        i, j = divmod(cell, b)
        off = 3 + place * (block + 2)
        cell_off[i, j] = off
        rho, s = np.meshgrid(cell_points(rho_edges, i, x), cell_points(s_edges, j, x),
                             indexing="ij")
        for k, f in enumerate(functions):
            vals[off:off + block, k] = f(rho, s).ravel()
    return dict(rho_edges=rho_edges, s_edges=s_edges, cell_off=cell_off, x=x, bw=bw, vals=vals)


def rows_on(sheet_kind, rho, s):
    if sheet_kind == "plane":
        return np.column_stack([rho, s + PLANE_ZP, np.full_like(rho, PLANE_ZP)])
    return np.column_stack([rho, np.full_like(rho, HEIGHT_Z), HEIGHT_Z - s])


def sheet_args(sheet_kind):
    return dict(fixed=PLANE_ZP if sheet_kind == "plane" else HEIGHT_Z,
                height=sheet_kind == "height")


def call(accel, sub, sheet, rpow, idx=None, n_threads=0, out=None, **extra):
    m = len(sub)
    if out is None:
        out = np.full((m, len(rpow)), 7 + 7j)
    if idx is None:
        idx = np.arange(m, dtype=np.int64)
    args = dict(sub=sub, idx=idx, out=out, n_threads=n_threads, rpow=np.asarray(rpow), **sheet)
    args.update(extra)
    accel.halbraum_grid_sheet(**args)
    return out


def random_rows(rng, m):
    rho = rng.uniform(RHO_EDGES[0], RHO_EDGES[-1], m)
    s = rng.uniform(S_EDGES[0], S_EDGES[-1], m)
    return rho, s


@pytest.mark.parametrize("sheet_kind", ["plane", "height"])
@pytest.mark.parametrize("n", [1, 2, 5, 9, 16, 32])
def test_polynomials_below_the_node_count_are_reproduced(accel, sheet_kind, n):
    rng = np.random.default_rng(n)
    coef = rng.normal(size=(3, n, n)) + 1j * rng.normal(size=(3, n, n))
    # scaled so that the terms stay of order one on the cells
    functions = [lambda r, s, c=c: np.polynomial.polynomial.polyval2d(r / 4, s / 3, c)
                 for c in coef]
    sheet = make_sheet(n, functions)
    rho, s = random_rows(rng, 400)
    sub = rows_on(sheet_kind, rho, s)
    rpow = [0, 2, 4]
    out = call(accel, sub, dict(sheet, **sheet_args(sheet_kind)), rpow)
    R = np.hypot(rho, s)
    for k, f in enumerate(functions):
        expected = f(rho, s)
        got = out[:, k] * R ** rpow[k]
        scale = np.sum(np.abs(coef[k]))
        assert np.max(np.abs(got - expected)) <= 1e-13 * n * scale


def test_agrees_with_scipy_barycentric_interpolation(accel):
    n = 12
    functions = [lambda r, s: np.exp(1j * r * s) / (1 + s),
                 lambda r, s: np.cos(r) * np.log(s + 1) + 1j * r]
    sheet = make_sheet(n, functions)
    x = sheet["x"]
    rng = np.random.default_rng(5)
    rho, s = random_rows(rng, 60)
    rpow = [1, 3]
    out = call(accel, rows_on("plane", rho, s), dict(sheet, **sheet_args("plane")), rpow)
    for r, (rho_r, s_r) in enumerate(zip(rho, s)):
        i = min(max(np.searchsorted(RHO_EDGES, rho_r, side="right") - 1, 0), 2)
        j = min(max(np.searchsorted(S_EDGES, s_r, side="right") - 1, 0), 1)
        u = (2 * rho_r - RHO_EDGES[i] - RHO_EDGES[i + 1]) / (RHO_EDGES[i + 1] - RHO_EDGES[i])
        v = (2 * s_r - S_EDGES[j] - S_EDGES[j + 1]) / (S_EDGES[j + 1] - S_EDGES[j])
        off = sheet["cell_off"][i, j]
        block = sheet["vals"][off:off + n * n].reshape(n, n, 2)
        for k in range(2):
            along_s = np.array([barycentric_interpolate(x, block[alpha, :, k], v)
                                for alpha in range(n)])
            reference = barycentric_interpolate(x, along_s, u) / np.hypot(rho_r, s_r) ** rpow[k]
            assert abs(out[r, k] - reference) <= 1e-13 * max(1, abs(reference))


def test_one_node_takes_the_cells_only_row(accel):
    name = [lambda r, s: 10 * np.floor(r) + np.floor(s) + 1j]
    sheet = make_sheet(1, name * 2)
    rho = np.array([0.3, 1.7, 3.9, 2.6])
    s = np.array([0.7, 2.9, 1.0, 1.6])
    out = call(accel, rows_on("plane", rho, s), dict(sheet, **sheet_args("plane")), [0, 1])
    node_rho = (RHO_EDGES[:-1] + RHO_EDGES[1:]) / 2
    node_s = (S_EDGES[:-1] + S_EDGES[1:]) / 2
    cell_value = 10 * np.floor(node_rho[[0, 1, 2, 2]]) + np.floor(node_s[[0, 1, 0, 1]]) + 1j
    np.testing.assert_allclose(out[:, 0], cell_value, rtol=1e-15)
    np.testing.assert_allclose(out[:, 1], cell_value / np.hypot(rho, s), rtol=1e-15)


def test_a_row_on_nodes_returns_the_table_row_exactly(accel):
    n = 7
    sheet = make_sheet(n, [lambda r, s: np.sin(r) + 1j * s, lambda r, s: r * s - 2j])
    x = sheet["x"]
    alpha, beta, i, j = 2, 5, 1, 0
    # node coordinates that map back onto the nodes within 1e-15
    rho = cell_points(RHO_EDGES, i, x)[alpha]
    s = cell_points(S_EDGES, j, x)[beta]
    out = call(accel, rows_on("plane", np.array([rho]), np.array([s])),
               dict(sheet, **sheet_args("plane")), [0, 2])
    row = sheet["vals"][sheet["cell_off"][i, j] + alpha * n + beta]
    g = 1 / np.hypot(rho, s)
    assert out[0, 0] == row[0]
    assert out[0, 1] == row[1] * (g * g)


def test_result_is_bitwise_the_same_for_every_thread_count(accel):
    n = 10
    sheet = make_sheet(n, [lambda r, s: np.exp(1j * r) / s, lambda r, s: r + s * 1j,
                           lambda r, s: np.sqrt(r + s) + 0j])
    rng = np.random.default_rng(9)
    rho, s = random_rows(rng, 20001)
    sub = rows_on("height", rho, s)
    idx = rng.permutation(len(sub))[:15000].astype(np.int64)
    args = dict(sheet, **sheet_args("height"))
    results = [call(accel, sub, args, [1, 0, 3], idx=idx, n_threads=t) for t in (1, 3, 8, 0)]
    for other in results[1:]:
        assert np.array_equal(results[0].view(np.uint64), other.view(np.uint64))
    assert np.array_equal(results[0][np.setdiff1d(np.arange(len(sub)), idx)], np.full(
        (len(sub) - len(idx), 3), 7 + 7j))


def test_only_listed_rows_are_written_and_generic_changes_nothing(accel):
    sheet = make_sheet(4, [lambda r, s: r * s + 1j])
    rho, s = random_rows(np.random.default_rng(2), 6)
    sub = rows_on("plane", rho, s)
    args = dict(sheet, **sheet_args("plane"))
    idx = np.array([4, 0, 2], dtype=np.int64)
    out = call(accel, sub, args, [0], idx=idx)
    np.testing.assert_allclose(out[idx, 0], rho[idx] * s[idx] + 1j, rtol=1e-14)
    assert np.all(out[[1, 3, 5]] == 7 + 7j)
    again = call(accel, sub, args, [0], idx=idx, generic=True)
    assert np.array_equal(out, again)
    untouched = call(accel, sub, args, [0], idx=np.zeros(0, dtype=np.int64))
    assert np.all(untouched == 7 + 7j)


TOL = 1e-12 * max(abs(RHO_EDGES[-1]), 1)
S_TOL = 1e-12 * max(abs(S_EDGES[-1]), 1)


@pytest.mark.parametrize("sheet_kind, row, on_sheet", [
    ("plane", (RHO_EDGES[0] - TOL / 2, 1.0, PLANE_ZP), True),
    ("plane", (RHO_EDGES[0] - 2 * TOL, 1.0, PLANE_ZP), False),
    ("plane", (RHO_EDGES[-1] + TOL / 2, 1.0, PLANE_ZP), True),
    ("plane", (RHO_EDGES[-1] + 2 * TOL, 1.0, PLANE_ZP), False),
    ("plane", (1.0, S_EDGES[-1] + PLANE_ZP + S_TOL / 4, PLANE_ZP), True),
    ("plane", (1.0, 2.6, PLANE_ZP), False),           # s = 3.1 beyond the last s edge
    ("plane", (1.0, 0.5, PLANE_ZP * (1 + 1e-15)), False),  # zp must equal the plane's exactly
    ("plane", (1.0, -0.0, PLANE_ZP), True),            # z = -0 is z >= 0
    ("plane", (1.0, -1e-300, PLANE_ZP), False),
    ("plane", (-1e-300, 1.0, PLANE_ZP), False),
    ("plane", (np.nan, 1.0, PLANE_ZP), False),
    ("plane", (1.0, np.nan, PLANE_ZP), False),
    ("height", (1.0, HEIGHT_Z, -1.0), True),
    ("height", (1.0, HEIGHT_Z, 1e-300), False),
    ("height", (1.0, HEIGHT_Z * (1 + 1e-15), -1.0), False),
    ("height", (1.0, HEIGHT_Z, 0.0), True),           # s on the first s edge
    ("height", (1.0, HEIGHT_Z, -0.0), True),
])
def test_off_sheet_rows(accel, sheet_kind, row, on_sheet):
    sheet = make_sheet(3, [lambda r, s: r + 1j * s])
    good = rows_on(sheet_kind, np.array([1.2, 3.0]), np.array([1.1, 2.2]))
    sub = np.vstack([good[:1], [row], good[1:]])
    args = dict(sheet, **sheet_args(sheet_kind))
    out = np.full((3, 1), 7 + 7j)
    if on_sheet:
        call(accel, sub, args, [0], out=out)
        assert np.isfinite(out[1, 0])
    else:
        with pytest.raises(ValueError) as raised:
            call(accel, sub, args, [0], out=out)
        assert str(raised.value) == (
            "a row lies off the sheet (need z' == the plane's and z >= 0, or on a height sheet "
            "z == its h and z' <= 0; rho >= 0 and (rho, z - z') inside the table)")
        assert out[1, 0] == 0
    # the rows on the sheet are written either way
    np.testing.assert_allclose(out[[0, 2], 0], [1.2 + 1.1j, 3.0 + 2.2j], rtol=1e-14)


def test_edge_rows_fall_into_the_cell_that_starts_there(accel):
    # each cell holds a constant (n = 1) that names it
    sheet = make_sheet(1, [lambda r, s: 10 * np.floor(r * 2 / 3) + np.floor(s - 0.5)])
    rho = np.array([0.25, 1.0, 2.5, 4.0, 1.0])
    s = np.array([0.5, 1.5, 1.5, 3.0, 0.5])
    out = call(accel, rows_on("plane", rho, s), dict(sheet, **sheet_args("plane")), [0])
    cell_rho = [0, 1, 2, 2, 1]
    cell_s = [0, 1, 1, 1, 0]
    centre_rho = ((RHO_EDGES[:-1] + RHO_EDGES[1:]) / 2)[cell_rho]
    centre_s = ((S_EDGES[:-1] + S_EDGES[1:]) / 2)[cell_s]
    expected = 10 * np.floor(centre_rho * 2 / 3) + np.floor(centre_s - 0.5)
    np.testing.assert_array_equal(out[:, 0], expected)


def good_arguments():
    sheet = make_sheet(3, [lambda r, s: r + 0j, lambda r, s: s + 0j])
    rho, s = random_rows(np.random.default_rng(3), 4)
    return dict(sub=rows_on("plane", rho, s), idx=np.arange(4, dtype=np.int64),
                out=np.full((4, 2), 7 + 7j), n_threads=0, rpow=np.array([0, 1]),
                **sheet, **sheet_args("plane"))


def fortran_out(args):
    return np.asfortranarray(np.full((4, 2), 7 + 7j))


def strided_out(args):
    return np.full((4, 4), 7 + 7j)[:, ::2]


def readonly_out(args):
    out = np.full((4, 2), 7 + 7j)
    out.flags.writeable = False
    return out


def unaligned_out(args):
    raw = np.zeros(4 * 2 * 16 + 1, dtype=np.uint8)
    out = raw[1:].view(np.complex128).reshape(4, 2)
    out[:] = 7 + 7j
    return out


# (what to change, message): in the order the checks are made, each case passing the earlier
# checks, so the message also pins the order
ARGUMENT_CASES = [
    ({"sub": np.zeros((4, 2))}, "sub must be (m, 3)"),
    ({"sub": np.zeros(12)}, "sub must be (m, 3)"),
    ({"rpow": np.zeros((1, 2), dtype=np.int64)}, "rpow must be 1-D with 1..16 entries"),
    ({"rpow": np.zeros(0, dtype=np.int64)}, "rpow must be 1-D with 1..16 entries"),
    ({"rpow": np.zeros(17, dtype=np.int64)}, "rpow must be 1-D with 1..16 entries"),
    ({"rpow": np.array([0, 5])}, "rpow entries must be in 0..4"),
    ({"rpow": np.array([-1, 0]), "out": np.zeros(3)}, "rpow entries must be in 0..4"),
    ({"out": np.zeros((4, 3), complex)}, "out must be a writeable (m, len(rpow)) complex array"),
    ({"out": np.zeros((5, 2), complex)}, "out must be a writeable (m, len(rpow)) complex array"),
    ({"out": readonly_out}, "out must be a writeable (m, len(rpow)) complex array"),
    ({"out": [[0j, 0j]] * 4}, "out must be a writeable (m, len(rpow)) complex array"),
    ({"out": np.zeros((4, 2))},
     "out must be an aligned, C-contiguous complex128 array (it is written in place)"),
    ({"out": np.zeros((4, 2), np.complex64)},
     "out must be an aligned, C-contiguous complex128 array (it is written in place)"),
    ({"out": np.zeros((4, 2), ">c16")},
     "out must be an aligned, C-contiguous complex128 array (it is written in place)"),
    ({"out": fortran_out},
     "out must be an aligned, C-contiguous complex128 array (it is written in place)"),
    ({"out": strided_out},
     "out must be an aligned, C-contiguous complex128 array (it is written in place)"),
    ({"out": unaligned_out},
     "out must be an aligned, C-contiguous complex128 array (it is written in place)"),
    ({"idx": np.zeros((2, 2), dtype=np.int64)}, "idx must be 1-D"),
    ({"fixed": 0.0}, "a plane sheet needs zp < 0"),
    ({"fixed": 0.5}, "a plane sheet needs zp < 0"),
    ({"fixed": np.nan}, "a plane sheet needs zp < 0"),
    ({"fixed": -0.5, "height": True}, "a height sheet needs h > 0"),
    ({"fixed": 0.0, "height": True}, "a height sheet needs h > 0"),
    ({"rho_edges": np.array([1.0])}, "edges must be 1-D with at least 2 entries"),
    ({"s_edges": np.zeros((2, 2))}, "edges must be 1-D with at least 2 entries"),
    ({"cell_off": np.zeros((3, 3), dtype=np.int64)},
     "cell_off must be (len(rho_edges) - 1, len(s_edges) - 1)"),
    ({"cell_off": np.zeros(6, dtype=np.int64)},
     "cell_off must be (len(rho_edges) - 1, len(s_edges) - 1)"),
    ({"x": np.zeros(0), "bw": np.zeros(0)}, "bad Chebyshev nodes (1..32)"),
    ({"x": np.zeros(33), "bw": np.zeros(33)}, "bad Chebyshev nodes (1..32)"),
    ({"bw": np.ones(4)}, "bad Chebyshev nodes (1..32)"),
    ({"x": np.zeros((3, 0)), "bw": np.zeros((3, 0))}, "bad Chebyshev nodes (1..32)"),
    ({"x": np.array(0.5), "bw": np.array(1.0)}, "bad Chebyshev nodes (1..32)"),
    ({"vals": np.zeros((60, 3), complex)}, "vals must be (nodes, len(rpow))"),
    ({"vals": np.zeros(60, complex)}, "vals must be (nodes, len(rpow))"),
    ({"rho_edges": np.array([0.0, 1.0, 1.0, 4.0])}, "rho edges must rise"),
    ({"rho_edges": np.array([0.0, np.nan, 2.5, 4.0])}, "rho edges must rise"),
    ({"s_edges": np.array([0.5, 3.0, 1.5])}, "s edges must rise"),
    ({"cell_off": lambda a: a["cell_off"] - a["cell_off"].min() - 1}, "inconsistent sheet cells"),
    ({"cell_off": lambda a: np.full((3, 2), len(a["vals"]) - 8)}, "inconsistent sheet cells"),
    # o + n^2 would wrap round to a negative number and pass a naive check
    ({"cell_off": lambda a: np.full((3, 2), 2**63 - 5, dtype=np.int64)},
     "inconsistent sheet cells"),
    ({"cell_off": lambda a: np.full((3, 2), 0, dtype=np.int64),
      "vals": np.zeros((8, 2), complex)}, "inconsistent sheet cells"),
    ({"idx": np.array([0, 4])}, "idx out of range"),
    ({"idx": np.array([-1])}, "idx out of range"),
    # two threads would write one row at once
    ({"idx": np.array([1, 3, 1])}, "idx must not list a row twice"),
]


@pytest.mark.parametrize("change, message", ARGUMENT_CASES)
def test_argument_checks(accel, change, message):
    args = good_arguments()
    for key, value in change.items():
        args[key] = value(args) if callable(value) else value
    out = args["out"]
    before = np.array(out, copy=True)
    with pytest.raises(ValueError) as raised:
        accel.halbraum_grid_sheet(**args)
    assert str(raised.value) == message
    # nothing is written when an argument is refused
    np.testing.assert_array_equal(np.asarray(out), before)


def test_the_good_arguments_pass_and_the_last_offset_fits(accel):
    args = good_arguments()
    accel.halbraum_grid_sheet(**args)
    np.testing.assert_allclose(args["out"][:, 0], args["sub"][:, 0], rtol=1e-14)
    # a cell may end exactly at the last table row
    args["cell_off"] = np.full((3, 2), len(args["vals"]) - 9, dtype=np.int64)
    args["vals"][-9:] = 1.0
    accel.halbraum_grid_sheet(**args)
    np.testing.assert_allclose(args["out"][:, 0], 1.0, rtol=1e-14)


def test_positional_call_and_docstring(accel):
    a = good_arguments()
    assert accel.halbraum_grid_sheet(a["sub"], a["idx"], a["fixed"], a["height"], a["rho_edges"],
                                     a["s_edges"], a["cell_off"], a["x"], a["bw"], a["vals"],
                                     a["out"], 2, a["rpow"], False) is None
    assert accel.halbraum_grid_sheet.__doc__.rstrip().endswith(
        "Interpolate the rows sub[idx] (rho, z, zp) of one sheet -- the plane z' = fixed < 0, or "
        "with height=True the height z = fixed > 0 -- from a _halbraum.PlaneSheet strip grid "
        "into out[idx] ((m, len(rpow)) complex, KEYS order; column k was tabulated times "
        "R^rpow[k]). Row-parallel; the answer does not depend on the thread count. `generic` "
        "(TEST-ONLY) takes the width-generic cell sum, the reference the fixed-width ones are "
        "gated against.")
    assert accel.grid_sheet_1173 is True and accel.grid_sheet_width_1221 is True
    assert accel.grid_sheet_fixed_1290 is False
