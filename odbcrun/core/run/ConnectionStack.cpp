/*
 * Wraps the driver in the layers that were asked for: each new layer takes the current top as its
 * inner connection and then becomes the top, so a batch passes stop-on-error, then merging, then
 * cancellable, then the driver.
 */
#include "odbcrun/core/run/ConnectionStack.h"

namespace odbcrun {

ConnectionStack::ConnectionStack(Connection& driver, const ConnectionLayers& layers,
                                 std::atomic<int>& runState)
    : m_pTop(&driver) {
    if (layers.m_cancel) {
        m_cancellable = std::make_unique<CancellableConnection>(*m_pTop, layers.m_cancel);
        m_pTop = m_cancellable.get();
    }
    if (layers.m_bMergeInserts) {
        m_merging = std::make_unique<MergingConnection>(*m_pTop, runState);
        m_pTop = m_merging.get();
    }
    if (layers.m_bStopOnError) {
        m_stopOnError = std::make_unique<StopOnErrorConnection>(*m_pTop, runState);
        m_pTop = m_stopOnError.get();
    }
}

} // namespace odbcrun
