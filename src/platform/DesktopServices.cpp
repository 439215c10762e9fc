/*
 * Implements the services with Qt and the desktop. Message boxes map the program's icon and button
 * flags onto QMessageBox. The file dialogs turn the pipe-separated filters into Qt's form through
 * the helpers of Services. shellOpen hands addresses or local paths to QDesktopServices, and
 * powerOff asks logind over the system bus.
 */
#include "platform/DesktopServices.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace platform {

namespace {
QMessageBox::Icon qtIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::None:
        break;
    }
    // MsgIcon::None gives a box without an icon.
    return QMessageBox::NoIcon;
}

bool isAddress(const QString& target) {
    const QUrl url(target);
    const QString scheme = url.scheme().toLower();
    // Only http, https and mailto count as addresses, in any letter case; every other text, such
    // as "/home/x/out.mp4", is opened as a local file.
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}
} // namespace

MsgButton DesktopServices::messageBox(QWidget* owner, const QString& text, const QString& title, MsgIcon icon,
                                      MsgButtons buttons) {
    QMessageBox box(qtIcon(icon), title, text, QMessageBox::NoButton, owner);
    struct Pair {
        MsgButton ours;
        QMessageBox::StandardButton qt;
    };
    static constexpr Pair pairs[] = {
        {Ok, QMessageBox::Ok}, {Yes, QMessageBox::Yes}, {No, QMessageBox::No}, {Cancel, QMessageBox::Cancel}};
    // Buttons are added in the table's order, whatever order the bits have in `buttons`; bits
    // outside the table are ignored.
    for (const Pair& pair : pairs)
        if (buttons & pair.ours)
            box.addButton(pair.qt);
    const int pressed = box.exec();
    // The StandardButton from exec() is mapped back to its flag. A result matching no table entry
    // takes the fallback below, which prefers No, then Cancel, then Ok: for Yes|Cancel it returns
    // Cancel.
    for (const Pair& pair : pairs)
        if (pressed == pair.qt)
            return pair.ours;
    // Closed with Escape or the close box: the box's cancelling answer.
    return (buttons & No) ? No : (buttons & Cancel) ? Cancel : Ok;
}

QStringList DesktopServices::openFileNames(QWidget* owner, const OpenFilesRequest& request) {
    QFileDialog dialog(owner, request.title);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QtFilterFromPairs(request.filter));
    // The preselected entry is built the same way as the filter list, so the texts match; an
    // out-of-range filterIndex gives an empty text.
    dialog.selectNameFilter(QtFilterEntry(request.filter, request.filterIndex));
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString DesktopServices::saveFileName(QWidget* owner, const SaveFileRequest& request) {
    QFileDialog dialog(owner, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QtFilterFromPairs(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The job asks about an existing output file itself, under the overwrite policy.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Cancelling and an empty selection both return an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> DesktopServices::chooseFolder(QWidget* owner, const QString& title, const QString& start) {
    // Qt returns an empty string on cancel, which becomes nullopt here.
    const QString folder = QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

void DesktopServices::shellOpen(QWidget*, const QString& target) {
    QDesktopServices::openUrl(isAddress(target) ? QUrl(target) : QUrl::fromLocalFile(target));
}

void DesktopServices::powerOff() {
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), QDBusConnection::systemBus());
    // Not interactive: the request is not forced, and logind may refuse it; nothing is reported.
    manager.call(QStringLiteral("PowerOff"), false);
}

} // namespace platform
