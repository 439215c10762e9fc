#pragma once

#include "platform/Services.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace testing {

struct ShownMessage {
    QWidget* owner = nullptr;
    QString text;
    QString title;
    platform::MsgIcon icon = platform::MsgIcon::None;
    platform::MsgButtons buttons = platform::NoButton;
};

// The desktop as the tests see it: every box is recorded and answered from a queue, dialogs return
// prepared answers, shell calls and power-off requests are only recorded. A box that offers one
// button is answered with it; a question without a queued answer, or an answer the box does not
// offer, fails the running test and gets the box's cancelling answer, so no test can ever block.
class ScriptedServices final : public platform::Services {
public:
    void answerNext(platform::MsgButton answer) { m_answers.enqueue(answer); }
    void chooseFilesNext(const QStringList& files) { m_openAnswers.enqueue(files); }
    void saveFileNext(const QString& path) { m_saveAnswers.enqueue(path); }
    void chooseFolderNext(const std::optional<QString>& folder) { m_folderAnswers.enqueue(folder); }
    // Forgets every answer and record.
    void reset();

    QList<ShownMessage> messages;
    QList<platform::OpenFilesRequest> openRequests;
    QList<platform::SaveFileRequest> saveRequests;
    QStringList folderTitles;
    QStringList shellOpened;
    int powerOffCalls = 0;
    // Boxes and shell calls in the order they came: "message <title>", "open <target>".
    QStringList order;
    // Answers still queued: a test that queued more than was asked is usually wrong.
    qsizetype pendingAnswers() const {
        return m_answers.size() + m_openAnswers.size() + m_saveAnswers.size() + m_folderAnswers.size();
    }

    platform::MsgButton messageBox(QWidget* owner, const QString& text, const QString& title, platform::MsgIcon icon,
                                   platform::MsgButtons buttons) override;
    QStringList openFileNames(QWidget* owner, const platform::OpenFilesRequest& request) override;
    QString saveFileName(QWidget* owner, const platform::SaveFileRequest& request) override;
    std::optional<QString> chooseFolder(QWidget* owner, const QString& title, const QString& start) override;
    void shellOpen(QWidget* parent, const QString& target) override;
    void powerOff() override;

private:
    QQueue<platform::MsgButton> m_answers;
    QQueue<QStringList> m_openAnswers;
    QQueue<QString> m_saveAnswers;
    QQueue<std::optional<QString>> m_folderAnswers;
};

// The scripted services installed by the test entry point.
ScriptedServices& scripted();
// Puts `services` in place of the real desktop and makes them the ones scripted() returns.
void installScripted(ScriptedServices& services);

// The one message shown so far, as "text|title"; a count other than one shows as all of them.
QString OneMessage();

} // namespace testing
