/*
 * Keeps the one installed Services pointer that every shorthand forwards to, and converts
 * pipe-separated filter pairs into Qt name-filter strings.
 */
#include "platform/Services.h"

#include <QRegularExpression>
#include <QtGlobal>

namespace platform {

namespace {
Services* g_services = nullptr;

QStringList filterEntries(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList entries;
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    // Parts are read two at a time, and a last description without a pattern is dropped. Example:
    // "Images (*.png)|*.png;*.jpg|All|*" gives "Images (*.png *.jpg)" and "All (*)"; the old
    // parenthesised list in the description is replaced.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(trailingPatterns);
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        entries << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries;
}
} // namespace

Services& services() {
    if (!g_services)
        qFatal("Tessaly: no desktop services installed");
    return *g_services;
}

Services* installServices(Services* s) {
    // Installing nullptr uninstalls, after which services() aborts again.
    Services* previous = g_services;
    g_services = s;
    return previous;
}

MsgButton MessageBox(QWidget* owner, const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) {
    return services().messageBox(owner, text, title, icon, buttons);
}

void ShellOpen(QWidget* parent, const QString& target) {
    services().shellOpen(parent, target);
}

void PowerOff() {
    services().powerOff();
}

QString QtFilterFromPairs(const QString& pairs) {
    return filterEntries(pairs).join(QStringLiteral(";;"));
}

QString QtFilterEntry(const QString& pairs, int index) {
    const QStringList entries = filterEntries(pairs);
    return index >= 0 && index < entries.size() ? entries[index] : QString();
}

} // namespace platform
