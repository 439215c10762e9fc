/*
 * Stands in for the desktop services in tests by recording every call and answering from the
 * queues that the header's answerNext, chooseFilesNext, saveFileNext and chooseFolderNext fill.
 * installScripted puts one instance into the platform layer and a file-wide pointer, and
 * scripted() hands that instance back. Each call first appends to the public record lists, then
 * takes the next queued answer. messageBox is the only call that checks its answer and fails the
 * running test through QTest::qFail.
 */
#include "support/ScriptedServices.h"

#include <QTest>

namespace testing {

namespace {
// Set only by installScripted; scripted() stops the executable while it is still null.
ScriptedServices* g_scripted = nullptr;

// Picks the answer a box gets when the script fails: No is taken before Cancel, and Cancel before
// Ok. For example, Yes|No|Cancel gives No, and Ok|Cancel gives Cancel.
platform::MsgButton cancelling(platform::MsgButtons buttons) {
    if (buttons & platform::No)
        return platform::No;
    if (buttons & platform::Cancel)
        return platform::Cancel;
    return platform::Ok;
}

// Power-of-two test: exactly one bit is set. Ok alone gives true, Yes|No gives false, and 0 gives
// false.
bool single(platform::MsgButtons buttons) {
    return buttons != 0 && (buttons & (buttons - 1)) == 0;
}
} // namespace

ScriptedServices& scripted() {
    if (!g_scripted)
        qFatal("no scripted services installed");
    return *g_scripted;
}

void installScripted(ScriptedServices& services) {
    platform::installServices(&services);
    g_scripted = &services;
}

void ScriptedServices::reset() {
    m_answers.clear();
    m_openAnswers.clear();
    m_saveAnswers.clear();
    m_folderAnswers.clear();
    messages.clear();
    openRequests.clear();
    saveRequests.clear();
    folderTitles.clear();
    shellOpened.clear();
    powerOffCalls = 0;
    order.clear();
}

// The box is recorded before it is answered, so a failing box still shows up in messages and
// order.
platform::MsgButton ScriptedServices::messageBox(QWidget* owner, const QString& text, const QString& title,
                                                 platform::MsgIcon icon, platform::MsgButtons buttons) {
    messages.append({owner, text, title, icon, buttons});
    order.append(QStringLiteral("message ") + title);
    // A box with one button, such as a plain notice, needs no scripted answer.
    if (m_answers.isEmpty()) {
        if (single(buttons))
            return static_cast<platform::MsgButton>(buttons);
        // qFail marks the test failed but returns here, so the cancelling answer lets the code
        // under test go on instead of blocking.
        QTest::qFail(qPrintable(QStringLiteral("unexpected question \"%1\": %2").arg(title, text)), __FILE__, __LINE__);
        return cancelling(buttons);
    }
    const platform::MsgButton answer = m_answers.dequeue();
    if (!(buttons & answer)) {
        QTest::qFail(qPrintable(QStringLiteral("queued answer not offered by \"%1\"").arg(title)), __FILE__, __LINE__);
        return cancelling(buttons);
    }
    return answer;
}

// With nothing queued, the result is an empty list, which the caller sees as a cancelled dialog.
QStringList ScriptedServices::openFileNames(QWidget*, const platform::OpenFilesRequest& request) {
    openRequests.append(request);
    return m_openAnswers.isEmpty() ? QStringList() : m_openAnswers.dequeue();
}

QString ScriptedServices::saveFileName(QWidget*, const platform::SaveFileRequest& request) {
    saveRequests.append(request);
    return m_saveAnswers.isEmpty() ? QString() : m_saveAnswers.dequeue();
}

// std::nullopt, the answer when nothing is queued, stands for a cancelled folder dialog.
std::optional<QString> ScriptedServices::chooseFolder(QWidget*, const QString& title, const QString&) {
    folderTitles.append(title);
    return m_folderAnswers.isEmpty() ? std::nullopt : m_folderAnswers.dequeue();
}

void ScriptedServices::shellOpen(QWidget*, const QString& target) {
    shellOpened.append(target);
    order.append(QStringLiteral("open ") + target);
}

void ScriptedServices::powerOff() {
    ++powerOffCalls;
}

// With two boxes, for example, this gives "2 messages: a|A / b|B", so a failed comparison shows
// all of them.
QString OneMessage() {
    QStringList shown;
    for (const ShownMessage& m : scripted().messages)
        shown << m.text + QLatin1Char('|') + m.title;
    return shown.size() == 1 ? shown[0] : QStringLiteral("%1 messages: ").arg(shown.size()) + shown.join(" / ");
}

} // namespace testing
