"""mpmath references for the four point keys, on a path of its own.

As for the six kernels: lambda runs 0 -> i*a -> Q + i*a with the full Bessel factor, and from
Q + i*a onwards J_nu = (H1_nu + H2_nu)/2 is split, H1 straight up, H2 straight down. Q lies right
of both branch points, so neither ray crosses a cut. Nothing here is shared with the column
rule's contour, panels or Gauss rule.
"""

import mpmath as mp

from columns_reference import bessel, gamma_cut, reference_legs


def keys(lam, k_p, k_m, z, zp):
    """The four key integrands without their Bessel factor, each with its Bessel order."""
    gp = gamma_cut(lam, k_p)
    gm = gamma_cut(lam, k_m)
    j = 2 * lam * mp.exp(gm * zp - gp * z) / (k_m**2 * gp + k_p**2 * gm)
    return [(-lam * j, 1), (-gp * j, 0), (-lam * (gp - gm) * j, 1), (gm * j, 0)]


def point_reference(k_p, k_m, rho, z, zp, dps=20):
    """The four point keys of one member, rho > 0, to about dps digits."""
    with mp.workdps(dps):
        k_p, k_m = mp.mpf(k_p), mp.mpc(k_m)
        rho, z, zp = mp.mpf(rho), mp.mpf(z), mp.mpf(zp)
        result = []
        for k in range(4):
            total = mp.mpc(0)
            for start, direction, breaks, kind in reference_legs(k_p, k_m, rho):
                def integrand(t):
                    lam = start + direction * t
                    value, nu = keys(lam, k_p, k_m, z, zp)[k]
                    return value * bessel(kind, nu, lam * rho)

                total += direction * mp.quad(integrand, breaks)
            result.append(complex(total))
        return result


def homogeneous_keys(k, rho, z, zp):
    """The four keys when both media have the wavenumber k (time factor exp(+j omega t)).

    From the Sommerfeld identity, integral of lambda J0(lambda rho) exp(-gamma h)/gamma over
    lambda = exp(-jkR)/R, differentiated by h and by rho:
    key0 = -rho (1 + jkR) exp(-jkR) / (k^2 R^3), key1 = -h (1 + jkR) exp(-jkR) / (k^2 R^3),
    key2 = 0 and key3 = -key1, with h = z - zp and R = hypot(rho, h).
    """
    with mp.workdps(30):
        k, rho, h = mp.mpf(k), mp.mpf(rho), mp.mpf(z) - mp.mpf(zp)
        R = mp.hypot(rho, h)
        common = (1 + 1j * k * R) * mp.exp(-1j * k * R) / (k**2 * R**3)
        return [complex(-rho * common), complex(-h * common), 0j, complex(h * common)]
