#include "plusrun/sys/StopRun.h"

std::atomic<bool> g_bStopRun{false};
