/*
 * Wires the batch load's parts together on the one stop flag.
 */
#include "plusrun/cli/BatchLoad.h"

#include "plusrun/sys/PlatformClient.h"

namespace plusrun {

// Declaration order builds m_log, m_folders and m_view before m_runner and m_session, which are
// handed references to them.
BatchLoad::BatchLoad(std::ostream& out, std::ostream& err, std::atomic<bool>& bStopRun)
    : m_bStopRun(bStopRun), m_view(out, err, bStopRun), m_runner(RunHost{&m_log, m_view, bStopRun}),
      m_session(m_app,
                LoadPorts{m_log, m_runner, m_view, bStopRun, PlatformClientNames(), m_folders}) {}

} // namespace plusrun
