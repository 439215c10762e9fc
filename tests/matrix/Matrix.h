#pragma once

#include "job/Job.h"
#include "support/ScriptedServices.h"
#include "support/Window.h"

#include <QFileInfo>
#include <QHash>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <optional>

#include <unistd.h>

namespace testing {

// A row of the bad-input matrix runs in a window of its own with every completion action switched
// on, so a job that wrongly ends well shows as a power-off and a closed window.
class MatrixWindow : public Window {
public:
    explicit MatrixWindow(Encoder kind = Fake, const std::function<void(const ProgramFolder&)>& prepare = {})
        : Window(kind, prepare) {
        completion(true, true, true);
    }

    // What is wrong with the window after a row: empty when it is idle again and nothing was
    // reported as success.
    QString aftermath() const {
        if (!main->isVisible())
            return QStringLiteral("the window closed");
        if (scripted().powerOffCalls != 0)
            return QStringLiteral("the computer was asked to power off");
        for (const ShownMessage& m : scripted().messages)
            if (m.text == QStringLiteral("The joining is completed successfully."))
                return QStringLiteral("success was reported");
        if (!scripted().shellOpened.isEmpty())
            return QStringLiteral("the output folder was opened");
        if (!button("tbtnStart")->isEnabled() || button("tbtnStop")->isEnabled() || !list()->isEnabled())
            return QStringLiteral("the buttons are not idle");
        if (control<QWidget>("panBottomCenter")->isHidden() || !control<QWidget>("panBottomLeft")->isHidden())
            return QStringLiteral("the progress panel still shows");
        if (main->findChild<QTimer*>(QStringLiteral("timerTime")))
            return QStringLiteral("the elapsed time still runs");
        return QString();
    }
};

// The files a row must leave as they were: their bytes, or their absence, when kept.
class UntouchedFiles {
public:
    void keep(const QString& path) { m_files.insert(path, snapshot(path)); }
    void keep(const QStringList& paths) {
        for (const QString& path : paths)
            keep(path);
    }
    // The first kept file that changed, or nothing.
    QString changed() const {
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
            if (snapshot(it.key()) != it.value())
                return it.key();
        return QString();
    }

private:
    static std::optional<QByteArray> snapshot(const QString& path) {
        if (!QFileInfo(path).isFile())
            return std::nullopt;
        return readFile(path);
    }
    QHash<QString, std::optional<QByteArray>> m_files;
};

// Root reads and writes whatever the permission bits say.
inline bool RunningAsRoot() {
    return ::geteuid() == 0;
}

} // namespace testing
