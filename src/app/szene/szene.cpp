#include "szene/szene.hpp"
