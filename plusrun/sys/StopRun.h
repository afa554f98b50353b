#pragma once

#include <atomic>

// The process's stop flag: set by a cancel (the wizard's Cancel, the batch mode's Ctrl-C)
// and by a SQL*Plus run that met a recognised error or could not start; cleared when a
// script run starts. The core receives it as a parameter.
extern std::atomic<bool> g_bStopRun;
