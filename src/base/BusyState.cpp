/*
 * Each Scope counts its work while it lives; only the first FolderAdd scope's entry and the last
 * one's exit emit folderAddChanged.
 */
#include "base/BusyState.h"

TBusyState::Scope::Scope(TBusyState& state, Work work) : m_state(state), m_work(work) {
    if (m_state.Count(m_work)++ == 0 && m_work == Work::FolderAdd)
        emit m_state.folderAddChanged(true);
}

TBusyState::Scope::~Scope() {
    if (--m_state.Count(m_work) == 0 && m_work == Work::FolderAdd)
        emit m_state.folderAddChanged(false);
}
