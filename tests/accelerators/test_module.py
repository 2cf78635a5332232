"""The frame of _halbraum_accel: what it registers and in which order, its texts, the
interpreter check and the refusal of a SciPy whose Hankel functions it cannot call."""

import sys
import sysconfig

import numpy as np

import module_loading

# Everything the module may register, in registration order; later features fill the gaps.
ORDER = ["AcceleratorAborted", "halbraum_680", "halbraum_columns_899",
         "halbraum_hankel_conj_mismatches", "ColumnCache", "halbraum_six_batch",
         "halbraum_six_columns", "six_columns_lanes_1441", "grid_sheet_1173",
         "grid_sheet_width_1221", "grid_sheet_fixed_1290", "halbraum_grid_sheet"]

FEATURE_FLAGS = {
    "halbraum_six_batch": {"halbraum_680": True},
    "halbraum_six_columns": {"halbraum_columns_899": True, "six_columns_lanes_1441": True},
    "halbraum_grid_sheet": {"grid_sheet_1173": True, "grid_sheet_width_1221": True,
                            "grid_sheet_fixed_1290": False},
}


def test_registration_order(accel):
    public = [name for name in vars(accel) if not name.startswith("__")]
    assert public == [name for name in ORDER if name in public]
    for name in ["AcceleratorAborted", "halbraum_680", "halbraum_hankel_conj_mismatches",
                 "halbraum_six_batch"]:
        assert name in public


def test_capability_flags_come_with_their_features(accel):
    for feature, flags in FEATURE_FLAGS.items():
        for flag, value in flags.items():
            if hasattr(accel, feature):
                assert getattr(accel, flag) is value
            else:
                assert not hasattr(accel, flag), flag


def test_module_docstring(accel):
    first, second = accel.__doc__.split(". ", 1)
    assert "kelvane#680 U2 and #899 item 1" in first
    assert "_halbraum.six_point" in first and "_halbraum.six_columns" in first
    assert second == "Optional; _halbraum falls back to the numpy walks without it."


def test_function_docstrings(accel):
    assert accel.halbraum_six_batch.__doc__.rstrip().endswith(
        "six_point over parallel (rho, z, zp) arrays -> (n, 6) complex. k_p/k_m arrive derived "
        "(k_medium keeps the branch choice); the U1 memo layer in Python hands this UNIQUE "
        "triples only.")
    assert accel.halbraum_hankel_conj_mismatches.__doc__.rstrip().endswith(
        "How many w break H2_0(conj w) == conj(H1_0(w)) as uint64 -- the identity the column "
        "tail's down-ray rests on (TEST-ONLY).")


def test_aborted_is_a_plain_exception_class(accel):
    aborted = accel.AcceleratorAborted
    assert aborted.__bases__ == (Exception,)
    assert aborted.__module__ == "_halbraum_accel" and aborted.__name__ == "AcceleratorAborted"


def module_path(accel):
    return accel.__file__


def load_in(python, path, prelude=""):
    return module_loading.load_in(python, "_halbraum_accel", path, prelude)


def test_other_interpreter_is_refused_with_the_version_message(accel):
    module_loading.check_other_interpreters_refuse("_halbraum_accel", module_path(accel))


FAKE_CAPSULE = (
    "import ctypes, types\n"
    "new = ctypes.pythonapi.PyCapsule_New\n"
    "new.restype = ctypes.py_object\n"
    "new.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]\n"
    "NAME = ctypes.create_string_buffer({signature!r})\n"
    "fake = types.ModuleType('scipy.special.cython_special')\n"
    "fake.__pyx_capi__ = {{'hankel1': new(ctypes.addressof(NAME), NAME, None),"
    " 'hankel2': new(ctypes.addressof(NAME), NAME, None)}}\n"
    "import scipy.special\n"
    "sys.modules['scipy.special.cython_special'] = fake\n")


def test_hankel_capsule_with_another_signature_is_refused(accel):
    signature = b"double complex (double, double complex)"
    out = load_in(sys.executable, module_path(accel), FAKE_CAPSULE.format(signature=signature))
    assert out.splitlines()[0] == (
        "ImportError: scipy.special.cython_special.hankel1 has the C signature "
        "\"double complex (double, double complex)\", expected \"__pyx_t_double_complex (double, "
        "__pyx_t_double_complex, int __pyx_skip_dispatch)\"")


def test_missing_hankel_capsule_is_refused(accel):
    prelude = ("import types, scipy.special\n"
               "fake = types.ModuleType('scipy.special.cython_special')\n"
               "fake.__pyx_capi__ = {}\n"
               "sys.modules['scipy.special.cython_special'] = fake\n")
    out = load_in(sys.executable, module_path(accel), prelude)
    assert out.splitlines()[0] == (
        "ImportError: scipy.special.cython_special.hankel1 is not exported as a C function")


def test_missing_scipy_fails_the_import_with_its_cause(accel):
    prelude = "sys.modules['scipy.special.cython_special'] = None\n"
    out = load_in(sys.executable, module_path(accel), prelude).splitlines()
    assert out[0] == "ImportError: initialization failed"
    assert out[1].startswith("cause: ModuleNotFoundError(")


def test_plain_import_succeeds(accel):
    assert load_in(sys.executable, module_path(accel)).strip() == "imported"
    assert sysconfig.get_config_var("EXT_SUFFIX") in module_path(accel)
    assert np.asarray(accel.halbraum_hankel_conj_mismatches(np.ones(3))).item() >= 0
