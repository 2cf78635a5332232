// Hankel functions of complex argument from SciPy's AMOS routines (scipy.special.cython_special
// exports them as C functions). Taken once at import; afterwards callable from any thread
// without the interpreter lock.
#pragma once

#include "complex_rules.hpp"

namespace kv680 {

// Takes hankel1 and hankel2 from scipy.special.cython_special.__pyx_capi__. Needs the
// interpreter lock. Throws std::runtime_error when a capsule is missing or its C signature is
// not the one this code calls; Python errors (SciPy not importable) pass through.
void load_hankel();

// H1_0, H2_0, H1_1 and H2_1, unscaled. A NaN part in the argument gives NaN + i NaN without a
// call; H2_0(0) is NaN + i inf without a call; argument errors, overflow and lost precision that
// AMOS reports as "no result" come back as NaN + i NaN (SciPy's own rule), partial loss and
// underflow as the routine's value. Must not be called before load_hankel().
cplx hankel1_0(cplx a);
cplx hankel2_0(cplx a);
cplx hankel1_1(cplx a);
cplx hankel2_1(cplx a);

}  // namespace kv680
