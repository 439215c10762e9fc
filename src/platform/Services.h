#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Everything Tessaly asks of the desktop goes through one Services object: message boxes, the open,
// save and folder dialogs, handing a file or address to the shell, and powering the computer off.
// The program installs the real desktop; the tests install a scripted stand-in, so no test can block
// on a modal box or reach the real power-off.
namespace platform {

enum class MsgIcon { None, Information, Question, Warning, Error };

enum MsgButton : int { NoButton = 0, Ok = 0x1, Yes = 0x2, No = 0x4, Cancel = 0x8 };
using MsgButtons = int;

struct OpenFilesRequest {
    QString title;
    QString filter; // "description|pattern|..." pairs
    int filterIndex = 0;
};

struct SaveFileRequest {
    QString title;
    QString filter; // "description|pattern|..." pairs
    QString defaultSuffix;
};

class Services {
public:
    virtual ~Services() = default;
    // Shows a modal box; returns the button pressed.
    virtual MsgButton messageBox(QWidget* owner, const QString& text, const QString& title, MsgIcon icon,
                                 MsgButtons buttons) = 0;
    // Existing files chosen in the open dialog, in the order the dialog returns them; empty on cancel.
    virtual QStringList openFileNames(QWidget* owner, const OpenFilesRequest& request) = 0;
    // The chosen full path, or empty on cancel.
    virtual QString saveFileName(QWidget* owner, const SaveFileRequest& request) = 0;
    // An existing folder chosen by the user, or nothing on cancel.
    virtual std::optional<QString> chooseFolder(QWidget* owner, const QString& title, const QString& start) = 0;
    // Opens a local file or folder, or a web or mail address, with the desktop's program for it.
    virtual void shellOpen(QWidget* parent, const QString& target) = 0;
    virtual void powerOff() = 0;
};

// The installed services; a call before installServices() is a programming error and aborts.
Services& services();
// Installs `s` (not owned) and returns the previous one.
Services* installServices(Services* s);

// Shorthands for the calls made all over the program.
MsgButton MessageBox(QWidget* owner, const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons);
void ShellOpen(QWidget* parent, const QString& target);
void PowerOff();

// Converts a "description|pattern|description|pattern" filter into Qt's ";;"-separated form, one
// "description (pattern pattern)" entry per pair.
QString QtFilterFromPairs(const QString& pairs);
// The Qt form of pair `index` of `pairs` (for preselecting it), or an empty text.
QString QtFilterEntry(const QString& pairs, int index);

} // namespace platform
