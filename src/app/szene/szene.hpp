// The 3D scene as plain data, built from one computed frequency.
#pragma once
