#pragma once

#include "platform/Services.h"

namespace platform {

// The real desktop: Qt's message boxes and file dialogs, the desktop's URL handlers, and logind.
class DesktopServices final : public Services {
public:
    MsgButton messageBox(QWidget* owner, const QString& text, const QString& title, MsgIcon icon,
                         MsgButtons buttons) override;
    QStringList openFileNames(QWidget* owner, const OpenFilesRequest& request) override;
    QString saveFileName(QWidget* owner, const SaveFileRequest& request) override;
    std::optional<QString> chooseFolder(QWidget* owner, const QString& title, const QString& start) override;
    void shellOpen(QWidget* parent, const QString& target) override;
    void powerOff() override;
};

} // namespace platform
