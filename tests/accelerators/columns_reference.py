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


def six_reference(k_p, k_m, rho, z, zp, dps=20):
    """The six integrals for one member, rho > 0, to about dps digits."""
    with mp.workdps(dps):
        k_p, k_m = mp.mpf(k_p), mp.mpc(k_m)
        rho, z, zp = mp.mpf(rho), mp.mpf(z), mp.mpf(zp)
        a = mp.mpf("0.25") * k_p
        Q = mp.mpf(2) * max(k_p, abs(k_m.real))
        reach = mp.mpf(70) / rho  # exp(-70): far below double precision
        memo = {}

        def values(lam, factor):
            key = (lam, factor)
            if key not in memo:
                memo[key] = [v * factor(lam * rho) for v in kernels(lam, k_p, k_m, z, zp)]
            return memo[key]

        def j0(x):
            return mp.besselj(0, x)

        def h1(x):
            return mp.hankel1(0, x) / 2

        def h2(x):
            return mp.hankel2(0, x) / 2

        # (start, direction, parameter breakpoints, Bessel factor)
        legs = [
            (mp.mpc(0), mp.mpc(0, 1), [0, a], j0),
            (mp.mpc(0, a), mp.mpc(1), [0, k_p, abs(k_m.real), Q], j0),
            (mp.mpc(Q, a), mp.mpc(0, 1), [0, reach / 8, reach / 2, reach], h1),
            (mp.mpc(Q, a), mp.mpc(0, -1), [0, a, a + reach / 8, a + reach / 2, a + reach], h2),
        ]
        result = []
        for k in range(6):
            total = mp.mpc(0)
            for start, direction, breaks, factor in legs:
                total += direction * mp.quad(
                    lambda t: values(start + direction * t, factor)[k], breaks
                )
            result.append(complex(total))
        return result
