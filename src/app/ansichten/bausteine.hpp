// Every small building block of the views at once, for the files that have not yet named the ones
// they use. New code includes the block's own header instead.
#pragma once

#include "ansichten/benannt.hpp"
#include "ansichten/laufanzeige.hpp"
#include "ansichten/layouts.hpp"
#include "ansichten/segmentwahl.hpp"
#include "ansichten/stil.hpp"
#include "ansichten/symbole.hpp"
#include "ansichten/zahlenfeld.hpp"
#include "ansichten/zahltext.hpp"
