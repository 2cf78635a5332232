"""mpmath references for the six ground-interaction integrals, on a path of their own.

The integral over lambda from 0 to infinity is taken along 0 -> i*a -> Q + i*a with the full
Bessel factor J0, and from Q + i*a onwards split as J0 = (H1 + H2)/2: H1 straight up to
Q + i*inf, H2 straight down to Q - i*inf. Q lies right of both branch points, so neither ray
crosses a cut; both decay like exp(-|Im lambda| * rho). This path shares nothing with the
column rule's contour, panels or Gauss rule.
"""

import mpmath as mp


def gamma_cut(lam, k):
    """sqrt(lambda^2 - k^2) with the cuts running vertically from +-k (principal roots)."""
    return mp.sqrt(-1j * (lam - k)) * mp.sqrt(1j * (lam + k))


def kernels(lam, k_p, k_m, z, zp):
    gp = gamma_cut(lam, k_p)
    gm = gamma_cut(lam, k_m)
    t = 2 * mp.exp(gm * zp - gp * z) * lam
    k1 = t / (gp + gm)
    j = t / (gp * k_m**2 + gm * k_p**2)
    d = (gp - gm) * j
    return [k1, j, d, -gp * d, -(gp * gm) * j, gm * d]


def reference_legs(k_p, k_m, rho):
    """The legs of the reference path as (start, direction, parameter breakpoints, Bessel kind):
    kind "j" takes the full Bessel function, "h1" and "h2" half the Hankel function of that kind.
    Call inside the working precision; k_p and rho mp.mpf, k_m mp.mpc."""
    a = mp.mpf("0.25") * k_p
    Q = mp.mpf(2) * max(k_p, abs(k_m.real))
    reach = mp.mpf(70) / rho  # exp(-70): far below double precision
    return [
        (mp.mpc(0), mp.mpc(0, 1), [0, a], "j"),
        (mp.mpc(0, a), mp.mpc(1), [0, k_p, abs(k_m.real), Q], "j"),
        (mp.mpc(Q, a), mp.mpc(0, 1), [0, reach / 8, reach / 2, reach], "h1"),
        (mp.mpc(Q, a), mp.mpc(0, -1), [0, a, a + reach / 8, a + reach / 2, a + reach], "h2"),
    ]


def bessel(kind, nu, x):
    """The Bessel factor of a leg of kind `kind` (see reference_legs), of order nu."""
    if kind == "j":
        return mp.besselj(nu, x)
    if kind == "h1":
        return mp.hankel1(nu, x) / 2
    return mp.hankel2(nu, x) / 2


def six_reference(k_p, k_m, rho, z, zp, dps=20):
    """The six integrals for one member, rho > 0, to about dps digits."""
    with mp.workdps(dps):
        k_p, k_m = mp.mpf(k_p), mp.mpc(k_m)
        rho, z, zp = mp.mpf(rho), mp.mpf(z), mp.mpf(zp)
        memo = {}

        def values(lam, kind):
            key = (lam, kind)
            if key not in memo:
                memo[key] = [v * bessel(kind, 0, lam * rho) for v in kernels(lam, k_p, k_m, z, zp)]
            return memo[key]

        result = []
        for k in range(6):
            total = mp.mpc(0)
            for start, direction, breaks, kind in reference_legs(k_p, k_m, rho):
                total += direction * mp.quad(
                    lambda t: values(start + direction * t, kind)[k], breaks
                )
            result.append(complex(total))
        return result
