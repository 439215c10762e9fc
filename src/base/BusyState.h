#pragma once

#include <QObject>

// What the main window is busy with, and so what its handlers may do now. A job and a folder add
// both run from the event loop (the encoder's runs, the files of a large folder one by one);
// meanwhile the list accepts no change and no second job starts. Every handler asks this one object.
class TBusyState : public QObject {
    Q_OBJECT

public:
    // Check: Start asks the encoder about the first clip before the job begins.
    enum class Work { Job, FolderAdd, Check };

    // Work in progress for the life of the scope; scopes may nest.
    class Scope {
    public:
        Scope(TBusyState& state, Work work);
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope();

    private:
        TBusyState& m_state;
        Work m_work;
    };

    [[nodiscard]] Scope Enter(Work work) { return Scope(*this, work); }

    bool Idle() const { return m_jobs == 0 && m_folderAdds == 0 && m_checks == 0; }
    bool JobRunning() const { return m_jobs > 0; }
    bool FolderAddRunning() const { return m_folderAdds > 0; }

    // Adding, removing, moving and clearing rows, and drops.
    bool MayChangeList() const { return Idle(); }
    bool MayStart() const { return Idle(); }
    bool MayStop() const { return JobRunning(); }

signals:
    // A folder add began (true) or ended (false), the outermost one only.
    void folderAddChanged(bool running);

private:
    int& Count(Work work) { return work == Work::Job ? m_jobs : work == Work::FolderAdd ? m_folderAdds : m_checks; }

    int m_jobs = 0;
    int m_folderAdds = 0;
    int m_checks = 0;
};
