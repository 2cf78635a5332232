// Small building blocks that every view shares.
#pragma once
