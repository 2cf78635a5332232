#include "ansichten/bausteine.hpp"
